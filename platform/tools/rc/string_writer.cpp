// String-table blocks: 16 strings, each a WORD count of UTF-16 units followed by the units
// (no terminator); an absent string is a zero count.
#include "model.h"

namespace rc {

Bytes write_string_block(const std::u16string (&strings)[16]) {
  Writer w;
  for (const auto &s : strings) {
    w.u16(uint32_t(s.size()));
    for (char16_t c : s) w.u16(c);
  }
  return w.bytes();
}

}  // namespace rc
