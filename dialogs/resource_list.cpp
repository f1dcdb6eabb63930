// The resource list over PointerToPointerMap.
#include "resource_list.h"

#include <new>

namespace {

CRITICAL_SECTION mcsTrackerLock;
bool g_trackerReady = false;

// In the module's static storage, never destroyed by the C++ run time: the map's memory is
// the engine heap's, which detach releases right after Terminate has emptied the map.
PointerToPointerMap *g_map = nullptr;

struct TrackerLock {
  TrackerLock() {
    if (g_trackerReady) EnterCriticalSection(&mcsTrackerLock);
  }
  ~TrackerLock() {
    if (g_trackerReady) LeaveCriticalSection(&mcsTrackerLock);
  }
};

}  // namespace

void InitResourceTracker() {
  if (g_trackerReady) return;
  InitializeCriticalSection(&mcsTrackerLock);
  g_trackerReady = true;
}

void DeleteResourceTracker() {
  if (!g_trackerReady) return;
  g_trackerReady = false;
  DeleteCriticalSection(&mcsTrackerLock);
}

PointerToPointerMap &GetResourceMap() {
  alignas(PointerToPointerMap) static unsigned char storage[sizeof(PointerToPointerMap)];
  if (!g_map) g_map = ::new (storage) PointerToPointerMap(10);
  return *g_map;
}

BOOL AddResourceToList(LONG type, HANDLE handle) {
  if (!handle) return FALSE;
  TrackerLock lock;
  PointerToPointerMap &map = GetResourceMap();
  const UINT_PTR key = reinterpret_cast<UINT_PTR>(handle);
  ManagedObject existing;
  if (map.Lookup(key, existing)) return FALSE;
  ManagedObject *value = map.Find(key, true);
  if (!value) return FALSE;
  value->kind = type == RL_GLOBAL_MEMORY ? MO_GLOBAL_MEMORY : MO_LIBRARY;
  value->pointer = handle;
  return TRUE;
}

BOOL RemoveResourceFromList(LONG type, HANDLE handle, BOOL release) {
  TrackerLock lock;
  PointerToPointerMap &map = GetResourceMap();
  if (!map.RemoveKey(reinterpret_cast<UINT_PTR>(handle))) return FALSE;
  if (release) {
    ManagedObjectRelease &r = ManagedObjectReleasers();
    if (type == RL_GLOBAL_MEMORY) r.freeGlobal(static_cast<HGLOBAL>(handle));
    else if (type == RL_LIBRARY) r.freeLibrary(static_cast<HMODULE>(handle));
  }
  return TRUE;
}

void Terminate() {
  TrackerLock lock;
  PointerToPointerMap &map = GetResourceMap();
  MAPPOSITION position = map.GetStartPosition();
  while (position) {
    UINT_PTR key;
    ManagedObject value;
    map.GetNextAssociation(position, key, value);
    value.DeleteObject();
  }
  map.RemoveAll();
}

int ResourceCount() {
  TrackerLock lock;
  return GetResourceMap().GetCount();
}
