// The engine's process-wide resource list: global memory blocks and libraries the engine
// holds, recorded by handle so that whatever is still recorded is released when the engine
// unloads. Guarded by mcsTrackerLock.
#pragma once

#include <windows.h>

#include "pointer_map.h"

enum : LONG {
  RL_GLOBAL_MEMORY = 1,  // a global memory handle (recorded as MO_GLOBAL_MEMORY)
  RL_LIBRARY = 2,        // a library (any type other than 1 records MO_LIBRARY)
};

// Creates and deletes the tracker lock (module attach and detach).
void InitResourceTracker();
void DeleteResourceTracker();

// 1 when recorded; 0 when the handle was already recorded (or memory is short).
BOOL AddResourceToList(LONG type, HANDLE handle);
// Removes the handle's entry whatever its kind; with release, type 1 unlocks and frees the
// global block and type 2 frees the library. 1 when the handle was recorded, else 0.
BOOL RemoveResourceFromList(LONG type, HANDLE handle, BOOL release);
// The map, made on first use with 10 associations a block. Callers hold the tracker lock.
PointerToPointerMap &GetResourceMap();
// Releases every recorded object by its kind and empties the map (at detach).
void Terminate();
// Number of recorded objects.
int ResourceCount();
