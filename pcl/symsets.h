// The symbol-set list of a device context: the RT_SYMBOLSET resources of the font-resource
// module (through the module handle kept in the MCB), the merged sets shared by every device
// context of the process, and the default set, whose mask is the default mask and without
// which no device context can be created. Sets that no resource gives are merged on demand
// from the single-component sets (symset_merge.h).
#pragma once

#include <windows.h>

#include "pdev.h"
#include "symset_merge.h"

// Offsets of the RT_SYMBOLSET record fields read here.
constexpr DWORD SYMSET_KIND = symset_merge::kKind;
constexpr DWORD SYMSET_SIZE = symset_merge::kSize;
constexpr DWORD SYMSET_COMPONENTS = symset_merge::kComponents;
constexpr DWORD SYMSET_MASK_LOW = symset_merge::kMaskLow;
constexpr DWORD SYMSET_MASK_HIGH = symset_merge::kMaskHigh;
constexpr DWORD SYMSET_PARSE_METHOD = symset_merge::kParseMethod;
constexpr DWORD SYMSET_RANGE_COUNT = symset_merge::kRangeCount;
constexpr DWORD SYMSET_RANGES = symset_merge::kRanges;
constexpr DWORD SYMSET_WIDE_TABLE = symset_merge::kWideTable;
constexpr DWORD SYMSET_COMPONENT_TABLE = symset_merge::kComponentTable;
constexpr DWORD SYMSET_HEADER_SIZE = symset_merge::kMinHeaderSize;
constexpr DWORD SYMSET_COMPONENT_SIZE = symset_merge::kComponentSize;
// Model flag that admits double-byte (kind 2) sets.
constexpr DWORD MODELFLAG_DOUBLEBYTE = 0x100000;

// Empties the list and loads the module's sets (ids 1, 2, 3, ... until one is missing),
// skipping any whose size field differs from the resource's size, whose kind is unknown, or
// whose tables would reach past the resource; then adds the process's shared merged sets;
// when no set has the default mask, merges it from the single-component sets. TRUE when a
// default set exists.
BOOL pdlLoadSymbolSets(PDEV *pdev);
// Appends a set; one whose mask is exactly the default mask becomes the default set.
BOOL pdlAddSymbolSet(PDEV *pdev, const BYTE *set);
// Frees the list (the sets themselves belong to the module, the pool or the shared list).
void pdlReleaseSymbolSets(PDEV *pdev);
// The first loaded set with exactly this mask, else a merge for it; the default mask stands
// for itself and for the masks that name it (high word bit 0x10000000, or (0x07FFFFFF, 0));
// (0, 0) finds none.
const BYTE *pdlFindSymbolSet(PDEV *pdev, DWORD maskLow, DWORD maskHigh);
// Merges the device's single-component sets that share a bit with the mask, in list order;
// the result joins the device's list and the shared list when its mask is exactly the
// request, else nothing is kept. A set another device context already merged for the mask is
// taken from the shared list instead.
const BYTE *pdlMergeSymbolSets(PDEV *pdev, DWORD maskLow, DWORD maskHigh);
// Appends a copy of a merged set to the process's shared list (under the module's semaphore),
// unless a set of that mask is there already; answers the shared copy.
const BYTE *pdlShareSymbolSet(const BYTE *set);
// True when a resource of `size` bytes is a well-formed symbol set this model accepts.
bool pdlSymbolSetUsable(const BYTE *set, ULONG size, DWORD modelFlags);

// Number of merges made in this process and of sets in the shared list (for the tests).
LONG pdlSymbolSetMergeCount();
LONG pdlSharedSymbolSetCount();
const BYTE *pdlSharedSymbolSet(LONG index);

// Accessors of a set already checked.
DWORD pdlSymbolSetKind(const BYTE *set);
DWORD pdlSymbolSetPositions(const BYTE *set);
// The component record number `index` (16 bytes: designator, u16 number, u64 mask).
const BYTE *pdlSymbolSetComponent(const BYTE *set, DWORD index);
WORD pdlSymbolSetComponentCount(const BYTE *set);
// The position of a character in the set's ranges, or -1.
LONG pdlSymbolSetPosition(const BYTE *set, WCHAR ch);

// The code that prints glyph position `glyph`: kind 0 the byte (component 0), kind 1 the
// code record's code with, of the components whose mask meets the record's, the one already
// selected in the language in use (`hpgl`: labels), else the first; kind 2 the 16-bit code.
// 0 when the set cannot print the glyph; *component receives the component's index.
DWORD pdlSymbolSetCode(PDEV *pdev, const BYTE *set, DWORD glyph, BOOL hpgl, DWORD *component);
