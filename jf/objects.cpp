// The recorder's object tables: four tables of 89 buckets keyed by a 32-bit key, made on first
// use and freed at the end of each job. Kind 5 caches the answers to escape permission;
// kinds 3, 4 and 6 hold the font and clip records of the drawing recorders.
#include <cstring>

#include "recorder.h"

namespace {

constexpr size_t kClipDescription = 20;

JFHASHTABLE *&TableOf(JFSTATE *state, int kind) { return state->apTables[kind - JFOBJ_FONT]; }

bool ValidKind(int kind) { return kind >= JFOBJ_FONT && kind <= JFOBJ_CLIP; }

}  // namespace

BOOL jfSameClip(const void *a, const void *b) {
  return a && b && std::memcmp(a, b, kClipDescription) == 0 ? TRUE : FALSE;
}

JFHASHTABLE *jfCreateHashTable(DWORD buckets, PFN_JFCOMPARE compare) {
  if (buckets == 0 || buckets > JF_HASH_BUCKETS) return nullptr;
  auto *t = static_cast<JFHASHTABLE *>(jfAlloc(sizeof(JFHASHTABLE)));
  if (!t) return nullptr;
  t->cBuckets = buckets;
  t->pfnCompare = compare;
  return t;
}

void jfFreeHashTable(JFHASHTABLE *t) {
  if (!t) return;
  for (DWORD i = 0; i < t->cBuckets; ++i) {
    for (JFHASHENTRY *e = t->apBuckets[i]; e;) {
      JFHASHENTRY *next = e->pNext;
      jfFree(e->pData);
      jfFree(e);
      e = next;
    }
  }
  jfFree(t);
}

void jfFreeObjectTables(JFSTATE *state) {
  if (!state) return;
  for (JFHASHTABLE *&t : state->apTables) {
    jfFreeHashTable(t);
    t = nullptr;
  }
}

JFHASHENTRY *jfFindObject(JFSTATE *state, DWORD key, const void *description, int kind) {
  if (!state || !ValidKind(kind)) return nullptr;
  JFHASHTABLE *t = TableOf(state, kind);
  if (!t) return nullptr;
  for (JFHASHENTRY *e = t->apBuckets[key % t->cBuckets]; e; e = e->pNext) {
    if (e->dwKey != key) continue;
    if (t->pfnCompare && !t->pfnCompare(e->pData, description)) continue;
    return e;
  }
  return nullptr;
}

LONG_PTR jfFindObjectId(JFSTATE *state, DWORD key, const void *description, int kind) {
  JFHASHENTRY *e = jfFindObject(state, key, description, kind);
  return e ? e->lValue : 0;
}

BOOL jfAddObject(JFSTATE *state, DWORD key, LONG_PTR value, void *data, int kind) {
  if (!state || !ValidKind(kind)) return FALSE;
  JFHASHTABLE *&t = TableOf(state, kind);
  if (!t) t = jfCreateHashTable(JF_HASH_BUCKETS, kind == JFOBJ_CLIP ? jfSameClip : nullptr);
  if (!t) return FALSE;
  auto *e = static_cast<JFHASHENTRY *>(jfAlloc(sizeof(JFHASHENTRY)));
  if (!e) return FALSE;
  e->dwKey = key;
  e->lValue = value;
  e->pData = data;  // owned by the entry from here on
  JFHASHENTRY *&head = t->apBuckets[key % t->cBuckets];
  e->pNext = head;
  head = e;
  return TRUE;
}
