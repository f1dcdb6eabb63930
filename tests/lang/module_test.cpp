// The language module as a module: it loads as a library and as a data file, its entry and
// its module-information export (ordinal 2000) answer, names of resources compare without
// case, and its menu, icon, cursors and About picture have the documented layouts.
#include <cstring>

#include "lang_support.h"

namespace langtest {
namespace {

using ModuleTest = LangModuleTest;

uint32_t le32(const Bytes &b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t le16(const Bytes &b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

// An export as a function of its real type.
template <typename F>
F proc(HMODULE m, LPCSTR name) {
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(m, name)));
}

TEST_F(ModuleTest, LoadsAsADataFileWithTheSameResources) {
  HMODULE data = LoadLibraryExW(module_path().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(data, nullptr) << GetLastError();
  WCHAR buf[32];
  EXPECT_EQ(LoadStringW(data, 700, buf, 32), 10);
  EXPECT_EQ(std::u16string(buf), u"VARKO5.HLP");
  EXPECT_NE(FindResourceW(data, MAKEINTRESOURCEW(1000), RT_DIALOG), nullptr);
  EXPECT_NE(FindResourceW(data, u"LFACEDNSE", u"METAFILE"), nullptr);
  EXPECT_TRUE(FreeLibrary(data));
}

TEST_F(ModuleTest, EntryKeepsTheModuleAndAnswersOne) {
  using Entry = BOOL(WINAPI *)(HINSTANCE, DWORD, LPVOID);
  auto entry = proc<Entry>(module_, "DllInitialize");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(proc<Entry>(module_, MAKEINTRESOURCEA(1)), entry);
  for (DWORD reason : {DWORD(DLL_PROCESS_ATTACH), DWORD(DLL_THREAD_ATTACH), DWORD(DLL_THREAD_DETACH), DWORD(7)})
    EXPECT_EQ(entry(module_, reason, nullptr), TRUE) << reason;
}

TEST_F(ModuleTest, ModuleInfoIsOrdinal2000WithTwoLines) {
  using Info = const char *const *(WINAPI *)();
  auto info = proc<Info>(module_, MAKEINTRESOURCEA(2000));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(proc<Info>(module_, "ModuleInfo"), info);
  const char *const *lines = info();
  ASSERT_NE(lines, nullptr);
  ASSERT_NE(lines[0], nullptr);
  ASSERT_NE(lines[1], nullptr);
  EXPECT_EQ(lines[2], nullptr);
  EXPECT_STREQ(lines[0], "Module: Printer interface DLL static library");
  std::string version = lines[1];
  EXPECT_EQ(version.rfind("Version: ", 0), 0u) << version;
  const std::string tail = "PCL5 DDK: ER 3.6.2.3  Mini Driver Libraries: ER 3.0.0.8 Time Stamp: 16:26:12 Nov  1 2002";
  ASSERT_GE(version.size(), tail.size());
  EXPECT_EQ(version.substr(version.size() - tail.size()), tail);
  EXPECT_EQ(GetProcAddress(module_, MAKEINTRESOURCEA(3)), nullptr);
}

TEST_F(ModuleTest, NamesCompareWithoutCase) {
  HRSRC about = FindResourceW(module_, u"ABOUTBOX", RT_DIALOG);
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(FindResourceW(module_, u"AboutBox", RT_DIALOG), about);
  EXPECT_EQ(FindResourceW(module_, u"aboutbox", u"#5"), about);
  EXPECT_EQ(FindResourceW(module_, u"PFaceUpLE", u"METAFILE"), FindResourceW(module_, u"PFACEUPLE", u"METAFILE"));
  EXPECT_EQ(FindResourceW(module_, u"#1000", RT_DIALOG), FindResourceW(module_, MAKEINTRESOURCEW(1000), RT_DIALOG));
}

// Menu 300: a standard menu template (version 0, header size 0) with items 301 and 302.
TEST_F(ModuleTest, OptionsMenuHoldsHintsAndMessages) {
  Bytes m = resource(300, RT_MENU);
  ASSERT_GE(m.size(), 4u);
  Reader r(m);
  EXPECT_EQ(r.u16(), 0);
  EXPECT_EQ(r.u16(), 0);
  struct Item {
    uint16_t flags, id;
    std::u16string text;
  };
  std::vector<Item> items;
  for (int guard = 0; guard < 16 && r.ok() && r.pos() < m.size(); ++guard) {
    Item it;
    it.flags = r.u16();
    ASSERT_FALSE(it.flags & 0x10) << "no pop-ups in the options menu";
    it.id = r.u16();
    it.text = r.sz();
    items.push_back(it);
    if (it.flags & 0x80) break;  // MF_END
  }
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.pos(), m.size());
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].id, 301);
  EXPECT_EQ(items[0].text, u"Help H&ints");
  EXPECT_EQ(items[1].id, 302);
  EXPECT_EQ(items[1].text, u"&Messages");
  EXPECT_EQ(items[1].flags & 0x80, 0x80);
}

// Icon 700: a group with one 32 x 32 image of 16 colours; the small icon 702 is not here.
TEST_F(ModuleTest, PlayerIconIs32By32With16Colours) {
  Bytes group = resource(700, RT_GROUP_ICON);
  ASSERT_EQ(group.size(), 6u + 14u);
  EXPECT_EQ(le16(group, 2), 1);  // icons
  EXPECT_EQ(le16(group, 4), 1);
  EXPECT_EQ(group[6], 32);
  EXPECT_EQ(group[7], 32);
  EXPECT_EQ(group[8], 16);
  EXPECT_EQ(le16(group, 12), 4);  // bits per pixel
  Bytes image = resource(le16(group, 18), RT_ICON);
  ASSERT_EQ(image.size(), le32(group, 14));
  ASSERT_GE(image.size(), 40u + 64u + 512u + 128u);
  EXPECT_EQ(le32(image, 0), 40u);
  EXPECT_EQ(le32(image, 4), 32u);
  EXPECT_EQ(le32(image, 8), 64u);  // colour and mask
  EXPECT_EQ(le16(image, 14), 4);
  EXPECT_EQ(resource(702, RT_GROUP_ICON), Bytes());
  EXPECT_EQ(FindResourceW(module_, MAKEINTRESOURCEW(702), RT_GROUP_ICON), nullptr);
}

TEST_F(ModuleTest, CursorsAreMonochrome32By32WithHotSpot5And2) {
  for (UINT id : {19000u, 19001u}) {
    SCOPED_TRACE(id);
    Bytes group = resource(id, RT_GROUP_CURSOR);
    ASSERT_EQ(group.size(), 6u + 14u);
    EXPECT_EQ(le16(group, 2), 2);  // cursors
    EXPECT_EQ(le16(group, 6), 32);
    EXPECT_EQ(le16(group, 8), 64);
    EXPECT_EQ(le16(group, 12), 1);
    Bytes image = resource(le16(group, 18), RT_CURSOR);
    ASSERT_GE(image.size(), 4u + 40u + 8u + 256u);
    EXPECT_EQ(le16(image, 0), 5);  // hot spot
    EXPECT_EQ(le16(image, 2), 2);
    EXPECT_EQ(le32(image, 4), 40u);
    EXPECT_EQ(le32(image, 8), 32u);
    EXPECT_EQ(le32(image, 12), 64u);
    EXPECT_EQ(le16(image, 18), 1);
  }
  EXPECT_NE(resource(19000, RT_GROUP_CURSOR), resource(19001, RT_GROUP_CURSOR));
}

TEST_F(ModuleTest, AboutPictureIs117By70With8BitsPerPixel) {
  Bytes dib = resource(751, RT_BITMAP);
  ASSERT_GE(dib.size(), 40u);
  EXPECT_EQ(le32(dib, 0), 40u);
  EXPECT_EQ(le32(dib, 4), 117u);
  EXPECT_EQ(le32(dib, 8), 70u);
  EXPECT_EQ(le16(dib, 14), 8);
  uint32_t colours = le32(dib, 32) ? le32(dib, 32) : 256;
  uint32_t stride = (117 + 3) & ~3u;
  EXPECT_EQ(dib.size(), 40u + colours * 4 + stride * 70);
}

}  // namespace
}  // namespace langtest
