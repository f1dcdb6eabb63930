// The font description of the model (MODELDATA id 56), read by the PCL core: the printer's
// resident fonts are the font-metrics resources 1 to 25 of the font-resource module VARKO5X
// (fonts/data/fonts.txt: Courier, CG Times, Univers, Arial and Times New in four styles,
// Letter Gothic in three, Symbol and Wingdings), and the device's font list names one
// font-list resource, id 1, the soft-font file holding the bitmap Line Printer font. The
// values follow the module's own tables, which number their resources this way; every device
// of the model has the same resident fonts.
#include "fontres.h"

namespace {

constexpr LONG DeviceFontList[] = {-1, 0};
const void *g_downloadFont = nullptr;

}  // namespace

const PCLFONTINFO FontInfo = {PCLFONTINFO_KIND, static_cast<LONG>(sizeof(PCLFONTINFO)), 1, 25, DeviceFontList,
                              &g_downloadFont, &SoftFontData, {0, 0, 0, 0}};
