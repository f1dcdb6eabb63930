// The version functions over a module file's version block: the language module's fixed
// part, translation and strings through VerQueryValueW with keys in any case; files without
// a block; short buffers and damaged blocks.
#include <gtest/gtest.h>
#include <machine_test.h>
#include <platform_test.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::u16string LangModule() { return plattest::MapToWindows(plattest::DriverDir() + "/VARKO5L.DLL"); }

class VersionTest : public plattest::MachineTest {
 protected:
  std::vector<BYTE> Block() {
    DWORD handle = 7;
    DWORD size = GetFileVersionInfoSizeW(LangModule().c_str(), &handle);
    EXPECT_EQ(handle, 0u);
    std::vector<BYTE> b(size);
    if (size) {
      EXPECT_TRUE(GetFileVersionInfoW(LangModule().c_str(), 0, size, b.data()));
    }
    return b;
  }
  static std::u16string Str(const void *p, UINT len) {
    std::u16string s(static_cast<const char16_t *>(p), len);
    while (!s.empty() && s.back() == 0) s.pop_back();
    return s;
  }
};

TEST_F(VersionTest, FixedPartOfTheLanguageModule) {
  std::vector<BYTE> b = Block();
  ASSERT_GT(b.size(), 100u);
  void *p = nullptr;
  UINT len = 0;
  ASSERT_TRUE(VerQueryValueW(b.data(), u"\\", &p, &len));
  ASSERT_EQ(len, sizeof(VS_FIXEDFILEINFO));
  VS_FIXEDFILEINFO fi;
  std::memcpy(&fi, p, sizeof fi);
  EXPECT_EQ(fi.dwSignature, static_cast<DWORD>(VS_FFI_SIGNATURE));
  EXPECT_EQ(fi.dwFileType, static_cast<DWORD>(VFT_DRV));
  EXPECT_EQ(fi.dwFileSubtype, static_cast<DWORD>(VFT2_DRV_PRINTER));
  EXPECT_EQ(fi.dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
  EXPECT_EQ(fi.dwProductVersionMS, 0x00030006u);
  EXPECT_EQ(fi.dwProductVersionLS, 0x00020003u);
  EXPECT_EQ(fi.dwFileFlags & VS_FF_DEBUG, 0u);
}

TEST_F(VersionTest, TranslationAndStringsMatchWithoutCase) {
  std::vector<BYTE> b = Block();
  ASSERT_FALSE(b.empty());
  void *p = nullptr;
  UINT len = 0;
  ASSERT_TRUE(VerQueryValueW(b.data(), u"\\VarFileInfo\\Translation", &p, &len));
  ASSERT_EQ(len, 4u);
  WORD pair[2];
  std::memcpy(pair, p, 4);
  EXPECT_EQ(pair[0], 0x0409);
  EXPECT_EQ(pair[1], 0x04B0);

  struct Query {
    const char16_t *path;
    const char16_t *value;
  } queries[] = {
      {u"\\StringFileInfo\\040904b0\\ProductVersion", u"3.6.2.3"},
      {u"\\STRINGFILEINFO\\040904B0\\productversion", u"3.6.2.3"},
      {u"\\StringFileInfo\\040904b0\\FileVersion", u"3.6.2.3"},
      {u"\\StringFileInfo\\040904b0\\OriginalFilename", u"VARKO5L.DLL"},
      {u"\\StringFileInfo\\040904b0\\ProductName", u"ZORVA VT-K820 PCL5e"},
  };
  for (const Query &q : queries) {
    ASSERT_TRUE(VerQueryValueW(b.data(), q.path, &p, &len)) << std::string(q.path, q.path + 8);
    EXPECT_EQ(Str(p, len), q.value);
  }
  const char16_t *missing[] = {u"\\StringFileInfo\\040904b0\\SpecialBuild", u"\\StringFileInfo\\04070000\\ProductVersion",
                               u"\\NoSuchBlock", u"\\StringFileInfo\\040904b0\\ProductVersion\\More"};
  for (const char16_t *m : missing) EXPECT_FALSE(VerQueryValueW(b.data(), m, &p, &len));
  EXPECT_FALSE(VerQueryValueW(nullptr, u"\\", &p, &len));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(VersionTest, FilesWithoutABlock) {
  DWORD handle = 0;
  SetLastError(0);
  EXPECT_EQ(GetFileVersionInfoSizeW(plattest::MapToWindows(root() + "/none.dll").c_str(), &handle), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // A module without resources.
  std::u16string drv = plattest::MapToWindows(std::string(VARKO_TEST_BIN_DIR) + "/drawdrv/DRAWGDI.DLL");
  SetLastError(0);
  EXPECT_EQ(GetFileVersionInfoSizeW(drv.c_str(), &handle), 0u);
  EXPECT_NE(GetLastError(), 0u);
  BYTE buf[64];
  EXPECT_FALSE(GetFileVersionInfoW(drv.c_str(), 0, sizeof buf, buf));
  EXPECT_FALSE(GetFileVersionInfoW(LangModule().c_str(), 0, 0, nullptr));
}

TEST_F(VersionTest, ShortBuffersAndDamagedBlocksStayInside) {
  std::vector<BYTE> full = Block();
  ASSERT_GT(full.size(), 200u);
  // A short buffer holds the block's start: the fixed part, not the strings.
  std::vector<BYTE> part(120);
  ASSERT_TRUE(GetFileVersionInfoW(LangModule().c_str(), 0, static_cast<DWORD>(part.size()), part.data()));
  void *p = nullptr;
  UINT len = 0;
  EXPECT_TRUE(VerQueryValueW(part.data(), u"\\", &p, &len));
  EXPECT_FALSE(VerQueryValueW(part.data(), u"\\StringFileInfo\\040904b0\\ProductVersion", &p, &len));
  // Every 16-bit length field of the block made huge, odd or zero in turn: lookups stay in
  // the block.
  for (size_t at = 0; at + 2 <= full.size(); at += 2) {
    for (uint16_t v : {uint16_t(0xFFFF), uint16_t(0), uint16_t(7)}) {
      std::vector<BYTE> b = full;
      b.push_back(0);  // a guard byte the block does not own
      std::memcpy(&b[at], &v, 2);
      for (const char16_t *q : {u"\\", u"\\VarFileInfo\\Translation", u"\\StringFileInfo\\040904b0\\ProductVersion"}) {
        if (VerQueryValueW(b.data(), q, &p, &len)) {
          const BYTE *v0 = static_cast<const BYTE *>(p);
          EXPECT_GE(v0, b.data());
          EXPECT_LE(v0, b.data() + full.size());
        }
      }
    }
  }
}

}  // namespace
