// AVL search, insertion with rotations, deletion by the largest node of the left subtree.
#include "avl.h"

#include <cstring>

#include "engine_heap.h"

namespace {

AVL *talloc(size_t size) {
  auto *n = static_cast<AVL *>(dlgheap::_malloc(AVL::kDataOffset + size));
  if (!n) return nullptr;
  n->left = n->right = nullptr;
  n->size = size;
  n->balance = 'B';
  return n;
}

void tfree(AVL *n) { dlgheap::_free(n); }

// The left side of *p is two higher. Returns whether the subtree's height went down (always
// after an insertion's rotation; after a deletion unless the left child was balanced).
bool balance_l(AVL **p) {
  AVL *a = *p, *l = a->left;
  if (l->balance != 'R') {
    a->left = l->right;
    l->right = a;
    const bool shrinks = l->balance == 'L';
    if (shrinks) {
      a->balance = l->balance = 'B';
    } else {
      a->balance = 'L';
      l->balance = 'R';
    }
    *p = l;
    return shrinks;
  }
  AVL *lr = l->right;
  l->right = lr->left;
  a->left = lr->right;
  lr->left = l;
  lr->right = a;
  a->balance = lr->balance == 'L' ? 'R' : 'B';
  l->balance = lr->balance == 'R' ? 'L' : 'B';
  lr->balance = 'B';
  *p = lr;
  return true;
}

bool balance_r(AVL **p) {
  AVL *a = *p, *r = a->right;
  if (r->balance != 'L') {
    a->right = r->left;
    r->left = a;
    const bool shrinks = r->balance == 'R';
    if (shrinks) {
      a->balance = r->balance = 'B';
    } else {
      a->balance = 'R';
      r->balance = 'L';
    }
    *p = r;
    return shrinks;
  }
  AVL *rl = r->left;
  r->left = rl->right;
  a->right = rl->left;
  rl->right = r;
  rl->left = a;
  a->balance = rl->balance == 'R' ? 'L' : 'B';
  r->balance = rl->balance == 'L' ? 'R' : 'B';
  rl->balance = 'B';
  *p = rl;
  return true;
}

void *ins(AVL **p, const void *data, size_t size, AVLCOMPARE cmp, bool *grew, bool *existed) {
  if (!*p) {
    AVL *n = talloc(size);
    if (!n) return nullptr;
    std::memcpy(n->data(), data, size);
    *p = n;
    *grew = true;
    return n->data();
  }
  AVL *a = *p;
  const int c = cmp(data, a->data());
  if (c == 0) {
    *existed = true;
    return nullptr;
  }
  void *result = ins(c < 0 ? &a->left : &a->right, data, size, cmp, grew, existed);
  if (!*grew) return result;
  if (c < 0) {
    if (a->balance == 'R') a->balance = 'B', *grew = false;
    else if (a->balance == 'B') a->balance = 'L';
    else balance_l(p), *grew = false;
  } else {
    if (a->balance == 'L') a->balance = 'B', *grew = false;
    else if (a->balance == 'B') a->balance = 'R';
    else balance_r(p), *grew = false;
  }
  return result;
}

// After the left subtree of *p shrank: whether *p shrank too.
bool left_shrank(AVL **p) {
  AVL *a = *p;
  if (a->balance == 'L') {
    a->balance = 'B';
    return true;
  }
  if (a->balance == 'B') {
    a->balance = 'R';
    return false;
  }
  return balance_r(p);
}

bool right_shrank(AVL **p) {
  AVL *a = *p;
  if (a->balance == 'R') {
    a->balance = 'B';
    return true;
  }
  if (a->balance == 'B') {
    a->balance = 'L';
    return false;
  }
  return balance_l(p);
}

// Removes the largest node of *p after copying its data into target; whether *p shrank.
bool descend(AVL **p, AVL *target) {
  AVL *a = *p;
  if (a->right) {
    if (descend(&a->right, target)) return right_shrank(p);
    return false;
  }
  std::memcpy(target->data(), a->data(), a->size < target->size ? a->size : target->size);
  *p = a->left;
  tfree(a);
  return true;
}

bool del(AVL **p, const void *key, AVLCOMPARE cmp, bool *shrunk) {
  AVL *a = *p;
  if (!a) return false;
  const int c = cmp(key, a->data());
  if (c < 0) {
    if (!del(&a->left, key, cmp, shrunk)) return false;
    if (*shrunk) *shrunk = left_shrank(p);
    return true;
  }
  if (c > 0) {
    if (!del(&a->right, key, cmp, shrunk)) return false;
    if (*shrunk) *shrunk = right_shrank(p);
    return true;
  }
  if (!a->left || !a->right) {
    *p = a->left ? a->left : a->right;
    tfree(a);
    *shrunk = true;
    return true;
  }
  *shrunk = descend(&a->left, a) ? left_shrank(p) : false;
  return true;
}

}  // namespace

void *tfind(const void *key, AVL *root, AVLCOMPARE compare) {
  while (root) {
    const int c = compare(key, root->data());
    if (c == 0) return root->data();
    root = c < 0 ? root->left : root->right;
  }
  return nullptr;
}

void *tinsert(const void *data, size_t size, AVL **root, AVLCOMPARE compare, bool *existed) {
  bool grew = false, found = false;
  void *r = ins(root, data, size, compare, &grew, &found);
  if (existed) *existed = found;
  return r;
}

bool tdelete(const void *key, AVL **root, AVLCOMPARE compare) {
  bool shrunk = false;
  return del(root, key, compare, &shrunk);
}

void tdestroy(AVL **root) {
  if (!*root) return;
  tdestroy(&(*root)->left);
  tdestroy(&(*root)->right);
  tfree(*root);
  *root = nullptr;
}

void twalk(AVL *root, void (*visit)(void *, void *), void *context) {
  if (!root) return;
  twalk(root->left, visit, context);
  visit(root->data(), context);
  twalk(root->right, visit, context);
}

int tcheck(AVL *root) {
  if (!root) return 0;
  const int l = tcheck(root->left), r = tcheck(root->right);
  if (l < 0 || r < 0) return -1;
  const char want = l == r ? 'B' : l == r + 1 ? 'L' : r == l + 1 ? 'R' : 0;
  if (!want || root->balance != want) return -1;
  return (l > r ? l : r) + 1;
}
