// The model's field dictionaries: walking Meanings with the alignment rule finds every field of
// the record at its offset and ends at the record's end; WinIniTable lists the printer-sticky
// fields, the document fields from iOrientation to the last UICBPadding word and iPrinterIndex,
// each at its offset and under the name Meanings gives it; every model root carries both.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "modeldata.h"
#include "tables.h"

namespace {

struct Place {
  DWORD offset;
  WORD type, size;
};

// Offsets from the record start of the walk of Meanings, by name.
std::map<std::string, Place> Walk(DWORD *end, size_t *count) {
  std::map<std::string, Place> at;
  DWORD offset = 0;
  size_t n = 0;
  for (const MEANING *m = Meanings; m->wType || m->wSize || m->szName[0]; ++m, ++n) {
    const DWORD align = (m->wType == 6 || m->wType == 13 || m->wType == 19) ? 2 : 4;  // 16-bit values and UTF-16 texts
    offset = (offset + align - 1) / align * align;
    EXPECT_EQ(m->szName[sizeof m->szName - 1], 0);
    EXPECT_TRUE(at.emplace(m->szName, Place{offset, m->wType, m->wSize}).second) << "one name per entry: " << m->szName;
    offset += m->wSize;
  }
  *end = offset;
  *count = n;
  return at;
}

TEST(FieldDictionaries, MeaningsLayTheRecordOut) {
  DWORD end = 0;
  size_t count = 0;
  const auto at = Walk(&end, &count);
  EXPECT_EQ(end, static_cast<DWORD>(sizeof(CDEVMODE))) << "the walk ends at the end of the run-time part";
  EXPECT_EQ(count, 583u);
  struct Case {
    const char *name;
    DWORD offset;
    WORD type, size;
  };
  const DWORD ps = offsetof(CDEVMODE, ps), ss = offsetof(CDEVMODE, ss);
  const Case cases[] = {
      {"dmDeviceName", 0, 19, 64},
      {"dmSpecVersion", 64, 6, 2},
      {"dmFields", 72, 9, 4},
      {"dmOrientation", 76, 6, 2},
      {"dmFormName", 102, 19, 64},
      {"iVersion", 220, 10, 4},
      {"szDeviceName", 224, 19, 64},
      {"iOrientation", 556, 10, 4},
      {"fEdge2Edge", 616, 7, 4},
      {"wRotation", 636, 6, 2},
      {"iPaperDest", 640, 10, 4},  // after the 16-bit field, aligned again
      {"coloradj", static_cast<DWORD>(offsetof(CDEVMODE, coloradj)), 15, 24},
      {"szMacro", 708, 13, 520},
      {"szPinNumber", 1928, 10, 4},
      {"szPinNumber1", 1932, 10, 4},
      {"szPinNumber2", 1936, 10, 4},
      {"szUserName", 1956, 10, 4},
      {"szUserName40", 1956 + 160, 10, 4},
      {"iIPAddressEnable7", 2336 + 28, 9, 4},
      {"lpmcb1", 2424, 9, 4},
      {"UICBPadding23", 2756 + 92, 9, 4},
      {"iDuplexUnit", ps, 10, 4},
      {"szDefaultDir", ps + 12, 13, 520},
      {"DevHTInfo", ps + 532, 16, 132},
      {"iSetStatusLCT", ps + 744, 10, 4},
      {"lpMacroData", static_cast<DWORD>(ss + offsetof(CDEVMODE_SS, lpMacroData)), 14, 4},
      {"szFontName", ss + 84, 17, 80},
      {"hPrinter", ss + 200, 10, 4},
      {"lpfnMimic1", static_cast<DWORD>(ss + offsetof(CDEVMODE_SS, lpfnMimic) + 4), 9, 4},
      {"DummyDialog", ss + 920, 9, 4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const auto it = at.find(c.name);
    ASSERT_NE(it, at.end());
    EXPECT_EQ(it->second.offset, c.offset);
    EXPECT_EQ(it->second.type, c.type);
    EXPECT_EQ(it->second.size, c.size);
  }
  // the padding of the 16-bit field is no field
  EXPECT_EQ(at.count("wRotationPad"), 0u);
  EXPECT_EQ(at.count("szPinNumber3"), 0u);
}

TEST(FieldDictionaries, WinIniTableListsThePersistentFields) {
  DWORD end = 0;
  size_t count = 0;
  const auto at = Walk(&end, &count);
  const DWORD ps = offsetof(CDEVMODE, ps);
  size_t n = 0, sticky = 0;
  const WININIENTRY *e = WinIniTable;
  for (; e->wType != 1000; ++e, ++n) {
    ASSERT_NE(e->pszName, nullptr);
    SCOPED_TRACE(e->pszName);
    EXPECT_EQ(e->wZero, 0);
    const auto it = at.find(e->pszName);
    ASSERT_NE(it, at.end()) << "a name of Meanings";
    const bool isSticky = (e->wType & 0x8000) != 0;
    EXPECT_EQ(isSticky, n < 26u) << "the printer-sticky fields come first";
    sticky += isSticky;
    EXPECT_EQ(static_cast<WORD>(e->wType & 0x7FFF), it->second.type);
    EXPECT_EQ(e->dwOffset + (isSticky ? ps : 0), it->second.offset);
  }
  EXPECT_EQ(e->pszName, nullptr);
  EXPECT_EQ(sticky, 26u);
  EXPECT_EQ(n, 328u);
  EXPECT_STREQ(WinIniTable[26].pszName, "iOrientation");
  EXPECT_STREQ(WinIniTable[n - 2].pszName, "UICBPadding23");
  EXPECT_STREQ(WinIniTable[n - 1].pszName, "iPrinterIndex");
  EXPECT_EQ(WinIniTable[n - 1].dwOffset, static_cast<DWORD>(offsetof(CDEVMODE, iPrinterIndex)));
}

TEST(FieldDictionaries, EveryRootCarriesThem) {
  for (int root = 0; root < 6; ++root) {
    SCOPED_TRACE(root);
    const MODELDATA *m = ModelRoot(root);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(ModelDataPointer(m, MDT_MEANINGS), static_cast<const void *>(Meanings));
    EXPECT_EQ(ModelDataPointer(m, MDT_WININI_TABLE), static_cast<const void *>(WinIniTable));
  }
}

}  // namespace
