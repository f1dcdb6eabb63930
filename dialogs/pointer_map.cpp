// PointerToPointerMap and the release of the objects it tracks.
#include "pointer_map.h"

#include <cstring>

namespace {

void FreeHeapBlock(void *p) { dlgheap::_free(p); }
void FreeGlobalBlock(HGLOBAL h) {
  GlobalUnlock(h);
  GlobalFree(h);
}
void FreeModule(HMODULE m) { FreeLibrary(m); }

}  // namespace

ManagedObjectRelease &ManagedObjectReleasers() {
  static ManagedObjectRelease r = {FreeHeapBlock, FreeGlobalBlock, FreeModule};
  return r;
}

void ManagedObject::DeleteObject() {
  if (!pointer) return;
  ManagedObjectRelease &r = ManagedObjectReleasers();
  switch (kind) {
    case MO_HEAP_BLOCK: r.freeHeapBlock(pointer); break;
    case MO_GLOBAL_MEMORY: r.freeGlobal(static_cast<HGLOBAL>(pointer)); break;
    case MO_LIBRARY: r.freeLibrary(static_cast<HMODULE>(pointer)); break;
    default: return;
  }
  pointer = nullptr;
}

TVariableStructure *TVariableStructure::Create(TVariableStructure *&chain, size_t count, size_t size) {
  if (count == 0 || size == 0 || count > (SIZE_MAX - sizeof(TVariableStructure)) / size) return nullptr;
  auto *block = static_cast<TVariableStructure *>(dlgheap::_malloc(sizeof(TVariableStructure) + count * size));
  if (!block) return nullptr;
  block->pNext = chain;
  block->nCapacity = count;
  block->nElementSize = size;
  chain = block;
  return block;
}

void TVariableStructure::FreeDataChain() {
  TVariableStructure *p = this;
  while (p) {
    TVariableStructure *next = p->pNext;
    dlgheap::_free(p);
    p = next;
  }
}

PointerToPointerMap::PointerToPointerMap(int blockSize) : blockSize_(blockSize > 0 ? blockSize : 10) {}

PointerToPointerMap::~PointerToPointerMap() {
  if (buckets_)
    for (UINT i = 0; i < bucketCount_; ++i)
      for (Assoc *a = buckets_[i]; a; a = a->pNext) a->value.DeleteObject();
  RemoveAll();
}

UINT PointerToPointerMap::HashKey(UINT_PTR key, UINT buckets) {
  const UINT low = static_cast<UINT>(key);
  return (((low >> 16) ^ low) & 0xFFFF) % (buckets ? buckets : 1);
}

void PointerToPointerMap::InitHashTable(UINT count) {
  if (buckets_) dlgheap::_free(buckets_);
  buckets_ = nullptr;
  bucketCount_ = count ? count : 17;
  buckets_ = static_cast<Assoc **>(dlgheap::_calloc(sizeof(Assoc *) * bucketCount_));
}

PointerToPointerMap::Assoc *PointerToPointerMap::NewAssoc() {
  if (!freeList_) {
    TVariableStructure *block = TVariableStructure::Create(blocks_, static_cast<size_t>(blockSize_), sizeof(Assoc));
    if (!block) return nullptr;
    Assoc *a = static_cast<Assoc *>(block->data());
    for (int i = blockSize_ - 1; i >= 0; --i) {
      a[i].pNext = freeList_;
      freeList_ = &a[i];
    }
  }
  Assoc *a = freeList_;
  freeList_ = a->pNext;
  std::memset(a, 0, sizeof *a);
  ++count_;
  return a;
}

void PointerToPointerMap::FreeAssoc(Assoc *a) {
  a->pNext = freeList_;
  freeList_ = a;
  --count_;
}

PointerToPointerMap::Assoc *PointerToPointerMap::GetAssocAt(UINT_PTR key, UINT &hash) const {
  hash = HashKey(key, bucketCount_);
  if (!buckets_) return nullptr;
  for (Assoc *a = buckets_[hash]; a; a = a->pNext)
    if (a->key == key) return a;
  return nullptr;
}

BOOL PointerToPointerMap::Lookup(UINT_PTR key, ManagedObject &value) const {
  UINT hash;
  Assoc *a = GetAssocAt(key, hash);
  if (!a) return FALSE;
  value = a->value;
  return TRUE;
}

ManagedObject *PointerToPointerMap::Find(UINT_PTR key, bool create) {
  UINT hash;
  if (Assoc *a = GetAssocAt(key, hash)) return &a->value;
  if (!create) return nullptr;
  if (!buckets_) {
    InitHashTable(bucketCount_);
    if (!buckets_) return nullptr;
  }
  Assoc *a = NewAssoc();
  if (!a) return nullptr;
  a->nHash = hash;
  a->key = key;
  a->pNext = buckets_[hash];
  buckets_[hash] = a;
  return &a->value;
}

BOOL PointerToPointerMap::RemoveKey(UINT_PTR key) {
  if (!buckets_) return FALSE;
  Assoc **link = &buckets_[HashKey(key, bucketCount_)];
  for (Assoc *a = *link; a; link = &a->pNext, a = a->pNext) {
    if (a->key != key) continue;
    *link = a->pNext;
    FreeAssoc(a);
    return TRUE;
  }
  return FALSE;
}

void PointerToPointerMap::GetNextAssociation(MAPPOSITION &position, UINT_PTR &key, ManagedObject &value) const {
  Assoc *a = static_cast<Assoc *>(position);
  if (!buckets_ || !a) {
    position = nullptr;
    return;
  }
  if (position == kBeforeStart) {
    a = nullptr;
    for (UINT i = 0; i < bucketCount_ && !a; ++i) a = buckets_[i];
    if (!a) {
      position = nullptr;
      return;
    }
  }
  Assoc *next = a->pNext;
  for (UINT i = a->nHash + 1; !next && i < bucketCount_; ++i) next = buckets_[i];
  key = a->key;
  value = a->value;
  position = next;
}

void PointerToPointerMap::RemoveAll() {
  if (buckets_) dlgheap::_free(buckets_);
  buckets_ = nullptr;
  if (blocks_) blocks_->FreeDataChain();
  blocks_ = nullptr;
  freeList_ = nullptr;
  count_ = 0;
}
