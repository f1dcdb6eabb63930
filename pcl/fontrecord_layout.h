// The byte layout of an RT_FONTMETRICS record (a resident font of the font-resource module,
// or the record inside a soft-font file): field offsets and flags, shared by the PCL core's
// reader and the generator of the font-resource module. Plain C++ without the system headers.
#pragma once

#include <cstdint>

namespace fontrecord {

constexpr uint32_t kSize = 0, kVersion = 4, kFlags = 8, kMaskLow = 16, kMaskHigh = 20, kDesignRes = 24,
                   kWidthUnits = 26, kPclSelect = 28, kHpglSelect = 32, kKernCount = 40, kKernPairs = 44,
                   kWidths = 48, kIfiMetrics = 52, kGlyphSet = 56, kWidthCount = 60, kSoftFontId = 62,
                   kSpaceCode = 72, kReplacementCode = 73, kExtTextMetric = 74, kSpacing = 128,
                   kVerticalMetrics = 132;
constexpr uint32_t kHeaderSize = 136;
// Flags: fixed-size (bitmap) font, fixed pitch, printed through the default set, double-byte.
constexpr uint32_t kFlagFixedSize = 0x04, kFlagFixedPitch = 0x08, kFlagDefaultSet = 0x10, kFlagDoubleByte = 0x20;
// Width units meaning the widths are in the IFIMETRICS units already.
constexpr uint16_t kWidthUnitsNotional = 7200;

// Little-endian reads of fields that need not be aligned.
inline uint32_t ReadU32(const uint8_t *p, uint32_t at) {
  return uint32_t(p[at]) | uint32_t(p[at + 1]) << 8 | uint32_t(p[at + 2]) << 16 | uint32_t(p[at + 3]) << 24;
}
inline uint16_t ReadU16(const uint8_t *p, uint32_t at) { return static_cast<uint16_t>(p[at] | p[at + 1] << 8); }

}  // namespace fontrecord
