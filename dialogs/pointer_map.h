// PointerToPointerMap: a hash map from pointer-sized handles to the engine's tracked objects
// (ManagedObject), with its associations kept in chained blocks from the engine heap. Keys are
// whole handles: two handles that agree in their low 32 bits share a bucket but stay two
// entries. The map is not locked; its one user, the resource list, holds its own lock.
#pragma once

#include <windows.h>

#include "engine_heap.h"

// What the resource list tracks for a handle.
enum : LONG {
  MO_HEAP_BLOCK = 1,     // an area of the engine heap
  MO_GLOBAL_MEMORY = 3,  // a global memory handle
  MO_LIBRARY = 4,        // a loaded module
};

struct ManagedObject {
  LONG kind;
  void *pointer;
  // Releases the object by its kind (heap area, global block unlocked then freed, library).
  void DeleteObject();
};

// How ManagedObject releases each kind; tests count calls by replacing these.
struct ManagedObjectRelease {
  void (*freeHeapBlock)(void *);
  void (*freeGlobal)(HGLOBAL);
  void (*freeLibrary)(HMODULE);
};
ManagedObjectRelease &ManagedObjectReleasers();

// A block of associations, chained in front of the previous ones.
struct TVariableStructure {
  TVariableStructure *pNext;
  size_t nCapacity;
  size_t nElementSize;
  void *data() { return this + 1; }
  // A new block of count elements of size bytes in front of the chain; null when memory is short.
  static TVariableStructure *Create(TVariableStructure *&chain, size_t count, size_t size);
  void FreeDataChain();
};

// Iteration position: start with kBeforeStart; 0 after the last entry.
typedef void *MAPPOSITION;
inline MAPPOSITION const kBeforeStart = reinterpret_cast<MAPPOSITION>(static_cast<intptr_t>(-1));

class PointerToPointerMap : public EngineHeapObject {
 public:
  explicit PointerToPointerMap(int blockSize = 10);
  // Releases every value's object, then the map's memory.
  ~PointerToPointerMap();
  PointerToPointerMap(const PointerToPointerMap &) = delete;
  PointerToPointerMap &operator=(const PointerToPointerMap &) = delete;

  // Frees and re-creates zeroed buckets (17 unless told).
  void InitHashTable(UINT count);
  BOOL Lookup(UINT_PTR key, ManagedObject &value) const;
  // The value of key, made (zeroed, at the head of its chain) when absent. Null only when
  // memory is short.
  ManagedObject *Find(UINT_PTR key, bool create);
  BOOL RemoveKey(UINT_PTR key);
  // The entry at position and the position after it.
  void GetNextAssociation(MAPPOSITION &position, UINT_PTR &key, ManagedObject &value) const;
  MAPPOSITION GetStartPosition() const { return count_ ? kBeforeStart : nullptr; }
  // Forgets every entry without releasing the objects.
  void RemoveAll();
  int GetCount() const { return count_; }
  UINT GetHashTableSize() const { return bucketCount_; }
  // The bucket of a key: the low 32 bits folded as ((key >> 16) XOR key) in 16 bits.
  static UINT HashKey(UINT_PTR key, UINT buckets);

 private:
  struct Assoc {
    Assoc *pNext;
    UINT nHash;
    UINT_PTR key;
    ManagedObject value;
  };
  Assoc *NewAssoc();
  void FreeAssoc(Assoc *a);
  Assoc *GetAssocAt(UINT_PTR key, UINT &hash) const;

  Assoc **buckets_ = nullptr;
  UINT bucketCount_ = 17;
  int count_ = 0;
  Assoc *freeList_ = nullptr;
  TVariableStructure *blocks_ = nullptr;
  int blockSize_;
};
