// The string table of the language module: every text by id exactly as the driver shows it,
// no text for any other id, the string blocks present exactly where one of their ids has a
// text, the texts the vocabulary leaves to the module (punch-module codes, the family's model
// codes), and LoadStringW's copying and truncation on a sample.
#include <map>
#include <set>

#include "lang_support.h"
#include "string_fixture.h"
#include "modeldata.h"

namespace langtest {
namespace {

using StringsTest = LangModuleTest;

// The ids whose texts the module chooses: four punch-module accessories after 7238 "None"
// and the model codes of device indexes 1 to 18.
constexpr UINT kPunchModules[] = {7239, 7240, 7241, 7242};
constexpr UINT kFirstModelCode = 7425, kModelCodes = 19;

std::set<UINT> module_chosen_ids() {
  std::set<UINT> ids(std::begin(kPunchModules), std::end(kPunchModules));
  for (UINT i = 1; i < kModelCodes; ++i) ids.insert(kFirstModelCode + i);
  return ids;
}

TEST_F(StringsTest, EveryTextIsExact) {
  for (const StringEntry &e : kStrings) EXPECT_EQ(string(e.id), std::u16string(e.text)) << "string " << e.id;
}

TEST_F(StringsTest, NoOtherIdHasText) {
  std::set<UINT> listed = module_chosen_ids();
  for (const StringEntry &e : kStrings) listed.insert(e.id);
  ASSERT_EQ(listed.size(), 626u);
  size_t with_text = 0;
  for (UINT id = 0; id <= 0xFFFF; ++id) {
    bool has = !string(id).empty();
    with_text += has;
    if (has != (listed.count(id) != 0)) ADD_FAILURE() << "string " << id << (has ? " has a text" : " has none");
  }
  EXPECT_EQ(with_text, 626u);
}

// A reader of the raw table finds a block exactly when one of its sixteen ids has a text.
TEST_F(StringsTest, BlocksExistExactlyWhereTheyHoldText) {
  std::set<UINT> blocks;
  for (const StringEntry &e : kStrings) blocks.insert(e.id / 16 + 1);
  for (UINT id : module_chosen_ids()) blocks.insert(id / 16 + 1);
  for (UINT b = 1; b <= 4096; ++b) {
    Bytes data = resource(b, RT_STRING);
    EXPECT_EQ(!data.empty(), blocks.count(b) != 0) << "block " << b;
    if (data.empty()) continue;
    // Sixteen counted texts, nothing after them.
    Reader r(data);
    for (int i = 0; i < 16; ++i) r.seek(r.pos() + 2 + size_t(r.u16()) * 2);
    EXPECT_TRUE(r.ok()) << "block " << b;
    EXPECT_EQ(r.pos(), data.size()) << "block " << b;
  }
}

TEST_F(StringsTest, BlanksAndDuplicatesAreKept) {
  for (UINT id : {7016u, 7017u, 7018u, 7019u, 7020u, 7177u, 7178u, 7246u, 7247u, 7248u})
    EXPECT_EQ(string(id).substr(0, 1), u" ") << id;
  EXPECT_EQ(string(7425), u"VT-K820 ");
  EXPECT_EQ(string(352), string(353));
  EXPECT_EQ(string(363), string(6520));
  EXPECT_EQ(string(363), string(6530));
  EXPECT_EQ(string(360), string(6545));
  EXPECT_EQ(string(7316), u"&Width:\t[98.4 .. 297.0]");
  EXPECT_EQ(string(7287), u"Place Transparencies in bypass\ntray or tray2 only.");
  EXPECT_EQ(string(19059), u"\u00B0");
}

// Strings 7425 to 7443 name the devices of the device table by index: the device's name is
// the maker, the model code and "PCL5e".
TEST_F(StringsTest, ModelCodesFollowTheDeviceTable) {
  for (UINT i = 0; i < kModelCodes; ++i) {
    std::u16string code = string(kFirstModelCode + i);
    ASSERT_FALSE(code.empty()) << i;
    EXPECT_EQ(code.back(), u' ') << i;
    EXPECT_EQ(u"ZORVA " + code + u"PCL5e", std::u16string(DeviceNameTable[i].szName)) << "device " << i;
  }
}

TEST_F(StringsTest, PunchModulesAreNamedAfterNone) {
  EXPECT_EQ(string(7238), u"None");
  std::set<std::u16string> names;
  for (UINT id : kPunchModules) {
    std::u16string s = string(id);
    EXPECT_FALSE(s.empty()) << id;
    names.insert(s);
  }
  EXPECT_EQ(names.size(), 4u);
}

TEST_F(StringsTest, LoadStringCopiesTruncatesAndTerminates) {
  WCHAR buf[64];
  // 7256 "FONT": whole text and its terminator.
  EXPECT_EQ(LoadStringW(module_, 7256, buf, 64), 4);
  EXPECT_EQ(std::u16string(buf), u"FONT");
  // Room for three characters and the terminator: the text is cut to three.
  EXPECT_EQ(LoadStringW(module_, 7221, buf, 4), 3);
  EXPECT_EQ(std::u16string(buf), u"Con");
  // A buffer of one unit holds only the terminator.
  buf[0] = u'x';
  EXPECT_EQ(LoadStringW(module_, 7221, buf, 1), 0);
  EXPECT_EQ(buf[0], 0);
  // An id without text gives 0 (the caller's fallback applies).
  EXPECT_EQ(LoadStringW(module_, 768, buf, 64), 0);
  // Leading and trailing blanks survive a copy.
  EXPECT_EQ(LoadStringW(module_, 7016, buf, 64), 5);
  EXPECT_EQ(std::u16string(buf), u" 1-Up");
}

// With the module loaded as a data file the texts read the same.
TEST_F(StringsTest, TextsReadTheSameFromADataFile) {
  HMODULE data = LoadLibraryExW(module_path().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(data, nullptr) << GetLastError();
  WCHAR buf[128];
  for (const StringEntry &e : kStrings) {
    int n = LoadStringW(data, e.id, buf, 128);
    std::u16string want(e.text);
    if (want.size() < 128) {
      EXPECT_EQ(std::u16string(buf, size_t(n)), want) << e.id;
    }
  }
  FreeLibrary(data);
}

}  // namespace
}  // namespace langtest
