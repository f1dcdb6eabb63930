// The symbol-set list of a device context: the RT_SYMBOLSET resources of the font-resource
// module (through the module handle kept in the MCB) and the default set, whose mask is the
// default mask and without which no device context can be created.
#pragma once

#include <windows.h>

#include "pdev.h"

// Offsets of the RT_SYMBOLSET record fields read here.
constexpr DWORD SYMSET_KIND = 0;
constexpr DWORD SYMSET_SIZE = 8;
constexpr DWORD SYMSET_COMPONENTS = 12;
constexpr DWORD SYMSET_MASK_LOW = 16;
constexpr DWORD SYMSET_MASK_HIGH = 20;
constexpr DWORD SYMSET_COMPONENT_TABLE = 48;
constexpr DWORD SYMSET_HEADER_SIZE = 52;
constexpr DWORD SYMSET_COMPONENT_SIZE = 16;
// Model flag that admits double-byte (kind 2) sets.
constexpr DWORD MODELFLAG_DOUBLEBYTE = 0x100000;

// Empties the list and loads the module's sets (ids 1, 2, 3, ... until one is missing),
// skipping any whose size field differs from the resource's size, whose kind is unknown, or
// whose tables would reach past the resource. TRUE when a default set exists.
BOOL pdlLoadSymbolSets(PDEV *pdev);
// Appends a set; one whose mask is exactly the default mask becomes the default set.
BOOL pdlAddSymbolSet(PDEV *pdev, const BYTE *set);
// Frees the list (the sets themselves belong to the module or the pool).
void pdlReleaseSymbolSets(PDEV *pdev);
// The first loaded set with exactly this mask; the default mask stands for itself and for
// the masks that name it (high word bit 0x10000000, or (0x07FFFFFF, 0)); (0, 0) finds none.
const BYTE *pdlFindSymbolSet(PDEV *pdev, DWORD maskLow, DWORD maskHigh);
// True when a resource of `size` bytes is a well-formed symbol set this model accepts.
bool pdlSymbolSetUsable(const BYTE *set, ULONG size, DWORD modelFlags);
