// Little-endian byte buffers for the standard resource layouts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rc {

using Bytes = std::vector<uint8_t>;

class Writer {
 public:
  Bytes &bytes() { return b_; }
  size_t size() const { return b_.size(); }
  void u8(uint32_t v) { b_.push_back(uint8_t(v)); }
  void u16(uint32_t v) {
    u8(v & 0xFF);
    u8((v >> 8) & 0xFF);
  }
  void u32(uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  }
  void raw(const Bytes &d) { b_.insert(b_.end(), d.begin(), d.end()); }
  // UTF-16 units and a terminating NUL.
  void wstr(const std::u16string &s) {
    for (char16_t c : s) u16(c);
    u16(0);
  }
  void align(size_t n) {
    while (b_.size() % n) u8(0);
  }
  void put16(size_t at, uint32_t v) {
    b_[at] = uint8_t(v & 0xFF);
    b_[at + 1] = uint8_t((v >> 8) & 0xFF);
  }

 private:
  Bytes b_;
};

}  // namespace rc
