// The engine's balanced binary trees (AVL): nodes from the engine heap, each a header (left,
// right, data size, balance mark "B" balanced, "L" left side higher, "R" right side higher)
// followed by a copy of the caller's data. Used for the custom control types and for a
// sheet's replaced resources. Callers hold their own lock.
#pragma once

#include <cstddef>

typedef int (*AVLCOMPARE)(const void *a, const void *b);

struct AVL {
  AVL *left;
  AVL *right;
  size_t size;
  char balance;
  void *data() { return reinterpret_cast<char *>(this) + kDataOffset; }
  static constexpr size_t kDataOffset = 32;  // keeps the copy 16-byte aligned
};

// The data of the node equal to key, or null.
void *tfind(const void *key, AVL *root, AVLCOMPARE compare);
// Inserts a copy of size bytes. The new node's data; null when an equal node exists
// (*existed true) or memory is short.
void *tinsert(const void *data, size_t size, AVL **root, AVLCOMPARE compare, bool *existed);
// Removes the node equal to key (a node with two children takes the data of the largest node
// of its left subtree, which goes instead). True when one was removed.
bool tdelete(const void *key, AVL **root, AVLCOMPARE compare);
// Frees every node.
void tdestroy(AVL **root);
// Calls visit on every node's data in order.
void twalk(AVL *root, void (*visit)(void *data, void *context), void *context);
// The tree's height when every balance mark is right, else -1.
int tcheck(AVL *root);
