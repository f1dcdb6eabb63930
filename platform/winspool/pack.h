// Packing spooler records into a caller's buffer: the fixed records first, then the strings
// and DEVMODEs they point to, each aligned (strings to 2 bytes, DEVMODEs to pointer size),
// pointers pointing into the buffer. The same fill code runs twice: once to measure, once to
// write, so the size a query reports is exactly what the second call uses.
#pragma once

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace plat {
namespace spl {

class Packer {
 public:
  // `base` NULL measures only. `fixed` bytes at the start are the records themselves.
  Packer(BYTE *base, size_t fixed) : base_(base), pos_(fixed) {}

  bool writing() const { return base_ != nullptr; }
  size_t needed() const { return pos_; }

  LPWSTR str(const std::u16string &s) { return place(s.data(), (s.size() + 1) * sizeof(char16_t), 2); }
  // A string that is absent (NULL pointer) when empty.
  LPWSTR opt(const std::u16string &s) { return s.empty() ? nullptr : str(s); }
  LPWSTR multi(const std::vector<std::u16string> &list) {
    std::u16string all;
    for (const auto &s : list) {
      all += s;
      all += u'\0';
    }
    all += u'\0';
    return place(all.data(), all.size() * sizeof(char16_t), 2);
  }
  PDEVMODEW devmode(const std::vector<BYTE> &dm) {
    if (dm.empty()) return nullptr;
    return reinterpret_cast<PDEVMODEW>(place(dm.data(), dm.size(), sizeof(void *)));
  }
  // Writes a fixed record at `offset` (done only while writing).
  template <class T>
  void put(size_t offset, const T &record) {
    if (base_) std::memcpy(base_ + offset, &record, sizeof(T));
  }

 private:
  LPWSTR place(const void *data, size_t n, size_t align) {
    pos_ = (pos_ + align - 1) / align * align;
    BYTE *at = base_ ? base_ + pos_ : nullptr;
    if (at) std::memcpy(at, data, n);
    pos_ += n;
    return reinterpret_cast<LPWSTR>(at);
  }

  BYTE *base_;
  size_t pos_;
};

// Runs `fill(Packer&)` to measure, then (when the buffer is big enough) to write. Answers
// the documented way: FALSE with ERROR_INSUFFICIENT_BUFFER and *needed set when it is not.
template <class F>
BOOL pack_into(LPBYTE buffer, DWORD size, LPDWORD needed, size_t fixed, F &&fill) {
  Packer measure(nullptr, fixed);
  fill(measure);
  size_t total = measure.needed();
  if (total > 0xFFFFFFFFu) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  if (needed) *needed = DWORD(total);
  if (total > 0 && (!buffer || size < total)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  if (total == 0) return TRUE;
  std::memset(buffer, 0, fixed);
  Packer write(buffer, fixed);
  fill(write);
  return TRUE;
}

}  // namespace spl
}  // namespace plat
