// Custom control types above 1000: copies of their entries in an AVL tree ordered by type,
// shared by every sheet of the process and guarded by mcsAvlLock (entries 41 and 42).
#include <atomic>

#include "avl.h"
#include "dispatch.h"

namespace {

CRITICAL_SECTION mcsAvlLock;
bool g_avlReady = false;
AVL *lpCustomTable = nullptr;
std::atomic<LONG> g_generation{0};

int CustomDispatchCmp(const void *a, const void *b) {
  const LONG_PTR x = static_cast<const MessageDispatch *>(a)->type;
  const LONG_PTR y = static_cast<const MessageDispatch *>(b)->type;
  return x < y ? -1 : x > y ? 1 : 0;
}

struct AvlLock {
  AvlLock() {
    if (g_avlReady) EnterCriticalSection(&mcsAvlLock);
  }
  ~AvlLock() {
    if (g_avlReady) LeaveCriticalSection(&mcsAvlLock);
  }
};

struct Collect {
  LONG *types;
  int capacity;
  int count;
};

}  // namespace

void InitCustomTypes() {
  if (g_avlReady) return;
  InitializeCriticalSection(&mcsAvlLock);
  g_avlReady = true;
}

// The nodes live in the engine heap, released right after this at detach.
void DeleteCustomTypes() {
  if (!g_avlReady) return;
  {
    AvlLock lock;
    tdestroy(&lpCustomTable);
    g_generation.fetch_add(1);
  }
  g_avlReady = false;
  DeleteCriticalSection(&mcsAvlLock);
}

LONG CustomTypeGeneration() { return g_generation.load(); }

bool CustomFindDispatch(LONG type, MessageDispatch *out) {
  MessageDispatch key{};
  key.type = type;
  AvlLock lock;
  auto *found = static_cast<MessageDispatch *>(tfind(&key, lpCustomTable, CustomDispatchCmp));
  if (found && out) *out = *found;
  return found != nullptr;
}

LONG infAddCustomControl(MessageDispatch *entry, HMODULE module, const WCHAR *baseName) {
  if (!entry || entry->type <= UICT_CUSTOM_BASE) return 0;
  {
    AvlLock lock;
    bool existed = false;
    if (!tinsert(entry, sizeof *entry, &lpCustomTable, CustomDispatchCmp, &existed)) return 0;
  }
  return entry->RegisterClass ? entry->RegisterClass(module, baseName) : 1;
}

LONG infRemoveCustomControl(MessageDispatch *entry, HMODULE module, const WCHAR *baseName) {
  if (!entry) return 0;
  if (!CustomFindDispatch(static_cast<LONG>(entry->type), nullptr)) return 0;
  if (entry->UnRegisterClass) entry->UnRegisterClass(module, baseName);
  AvlLock lock;
  const bool removed = tdelete(entry, &lpCustomTable, CustomDispatchCmp);
  if (removed) g_generation.fetch_add(1);
  return removed ? 1 : 0;
}

int CustomTypesCheck(LONG *types, int capacity, int *count) {
  AvlLock lock;
  Collect c{types, capacity, 0};
  twalk(lpCustomTable, [](void *data, void *context) {
    auto *k = static_cast<Collect *>(context);
    if (k->count < k->capacity) k->types[k->count] = static_cast<LONG>(static_cast<MessageDispatch *>(data)->type);
    ++k->count;
  }, &c);
  if (count) *count = c.count;
  return tcheck(lpCustomTable);
}
