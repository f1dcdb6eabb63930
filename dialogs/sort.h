// QuickSort: the engine's in-place sort of fixed-width elements (not stable).
#pragma once

#include <cstddef>

typedef int (*SORTCOMPARE)(const void *a, const void *b);

// Sorts count elements of width bytes with compare (negative, 0, positive). Width 0 does
// nothing. Partitions around the median of the first, middle and last element, gathers the
// elements equal to the pivot, recurses into the smaller side and loops on the larger.
void QuickSort(void *base, size_t count, size_t width, SORTCOMPARE compare);
// Swaps two elements byte by byte.
void Exchange(void *a, void *b, size_t width);
