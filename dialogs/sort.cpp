// QuickSort with a median-of-three pivot and a three-way partition.
#include "sort.h"

void Exchange(void *a, void *b, size_t width) {
  if (a == b) return;
  auto *x = static_cast<unsigned char *>(a);
  auto *y = static_cast<unsigned char *>(b);
  for (size_t i = 0; i < width; ++i) {
    unsigned char t = x[i];
    x[i] = y[i];
    y[i] = t;
  }
}

namespace {

// Orders three elements in place (a <= b <= c); the middle one is then the median.
void Order3(unsigned char *a, unsigned char *b, unsigned char *c, size_t w, SORTCOMPARE cmp) {
  if (cmp(a, b) > 0) Exchange(a, b, w);
  if (cmp(b, c) > 0) Exchange(b, c, w);
  if (cmp(a, b) > 0) Exchange(a, b, w);
}

void qSortHelp(unsigned char *base, size_t n, size_t w, SORTCOMPARE cmp) {
  while (n > 1) {
    unsigned char *last = base + (n - 1) * w;
    if (n == 2) {
      if (cmp(base, last) > 0) Exchange(base, last, w);
      return;
    }
    unsigned char *mid = base + (n / 2) * w;
    Order3(base, mid, last, w, cmp);
    if (n == 3) return;
    // The median leads; [lt, i) holds the elements equal to it, [0, lt) the smaller ones and
    // (gt, n) the larger ones.
    Exchange(base, mid, w);
    size_t lt = 0, i = 1, gt = n - 1;
    while (i <= gt) {
      int c = cmp(base + i * w, base + lt * w);
      if (c < 0) {
        Exchange(base + i * w, base + lt * w, w);
        ++lt;
        ++i;
      } else if (c > 0) {
        Exchange(base + i * w, base + gt * w, w);
        if (gt == 0) break;
        --gt;
      } else {
        ++i;
      }
    }
    const size_t left = lt;
    const size_t right = n - (gt + 1);
    unsigned char *rightBase = base + (gt + 1) * w;
    if (left < right) {
      qSortHelp(base, left, w, cmp);
      base = rightBase;
      n = right;
    } else {
      qSortHelp(rightBase, right, w, cmp);
      n = left;
    }
  }
}

}  // namespace

void QuickSort(void *base, size_t count, size_t width, SORTCOMPARE compare) {
  if (!base || width == 0 || count < 2 || !compare) return;
  qSortHelp(static_cast<unsigned char *>(base), count, width, compare);
}
