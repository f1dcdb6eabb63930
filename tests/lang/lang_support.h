// Test support of the language-module tests: a fixture that loads VARKO5L.DLL from the
// driver directory (as a library or as a data file), resource bytes by name and type, and
// little-endian readers that never read past the data.
#pragma once

#include <machine_test.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace langtest {

using Bytes = std::vector<uint8_t>;

// Little-endian field readers over a byte range; a read past the end sets `ok` to false and
// answers 0, so a parser can read on and check once.
class Reader {
 public:
  Reader(const uint8_t *p, size_t n) : p_(p), n_(n) {}
  explicit Reader(const Bytes &b) : p_(b.data()), n_(b.size()) {}
  bool ok() const { return ok_; }
  size_t pos() const { return pos_; }
  size_t size() const { return n_; }
  void seek(size_t at) {
    if (at > n_) ok_ = false;
    pos_ = at > n_ ? n_ : at;
  }
  void align4() { seek((pos_ + 3) & ~size_t(3)); }
  uint8_t u8() { return uint8_t(take(1)); }
  uint16_t u16() { return uint16_t(take(2)); }
  int16_t s16() { return int16_t(take(2)); }
  uint32_t u32() { return uint32_t(take(4)); }
  // A zero-terminated UTF-16 text.
  std::u16string sz() {
    std::u16string s;
    for (;;) {
      if (!ok_ || pos_ + 2 > n_) {
        ok_ = false;
        return s;
      }
      char16_t c = char16_t(u16());
      if (c == 0) return s;
      s.push_back(c);
    }
  }

 private:
  uint64_t take(size_t k) {
    if (!ok_ || pos_ + k > n_) {
      ok_ = false;
      return 0;
    }
    uint64_t v = 0;
    for (size_t i = 0; i < k; ++i) v |= uint64_t(p_[pos_ + i]) << (8 * i);
    pos_ += k;
    return v;
  }
  const uint8_t *p_;
  size_t n_;
  size_t pos_ = 0;
  bool ok_ = true;
};

inline std::string narrow(const std::u16string &s) {
  std::string out;
  for (char16_t c : s) out += c < 0x80 ? char(c) : '?';
  return out;
}

// The language module's path in the driver directory, in the Windows form.
inline std::u16string module_path() { return plattest::MapToWindows(plattest::DriverDir() + "/VARKO5L.DLL"); }

// Each test gets a fresh machine and the module loaded as a library.
class LangModuleTest : public plattest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    module_ = LoadLibraryW(module_path().c_str());
    ASSERT_NE(module_, nullptr) << "VARKO5L.DLL does not load, error " << GetLastError();
  }
  void TearDown() override {
    if (module_) FreeLibrary(module_);
    MachineTest::TearDown();
  }
  // The bytes of one resource; empty when it does not exist.
  Bytes resource(LPCWSTR name, LPCWSTR type) const {
    HRSRC r = FindResourceW(module_, name, type);
    if (!r) return {};
    const uint8_t *p = static_cast<const uint8_t *>(LockResource(LoadResource(module_, r)));
    if (!p) return {};
    return Bytes(p, p + SizeofResource(module_, r));
  }
  Bytes resource(UINT id, LPCWSTR type) const { return resource(MAKEINTRESOURCEW(id), type); }
  std::u16string string(UINT id) const {
    const WCHAR *p = nullptr;
    int n = LoadStringW(module_, id, reinterpret_cast<LPWSTR>(&p), 0);
    return n > 0 && p ? std::u16string(p, size_t(n)) : std::u16string();
  }
  HMODULE module_ = nullptr;
};

}  // namespace langtest
