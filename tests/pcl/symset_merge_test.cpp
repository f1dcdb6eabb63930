// Symbol sets of a device context: the default set merged from the printer's single-component
// sets equals the module's pre-merged set byte for byte and is shared by the next device
// context; requests the sets cannot make exactly yield nothing; two threads merging at once
// leave one shared set; code lookup by kind.
#include <thread>

#include "devfonts_fixture.h"
#include "fontres.h"

namespace pcltest {
namespace {

using SymbolSetMergeTest = DeviceFontTest;

DWORD Low(const BYTE *s) { return Le32(s + 16); }

TEST_F(SymbolSetMergeTest, SingleSetsMergeIntoThePrintersDefaultSet) {
  PDEV *pdev = Open(singles_);
  ASSERT_NE(pdev, nullptr) << "a module of single-component sets enables";
  const BYTE *def = pdev->symbolSets.pDefault;
  ASSERT_NE(def, nullptr);
  const Bytes stored = Resource(printer_, 11, RT_SYMBOLSET);
  ASSERT_FALSE(stored.empty());
  ASSERT_EQ(Le32(def + 8), stored.size());
  EXPECT_EQ(Bytes(def, def + stored.size()), stored) << "the merge builds the module's own default set";
  EXPECT_EQ(Le32(def + 0), 1u);
  EXPECT_EQ(Le16(def + 4), 256);
  EXPECT_EQ(pdev->symbolSets.pDefaultComponents, def + Le32(def + 48));

  // The text set (every set but Symbol and Wingdings) is merged on demand the same way.
  const Bytes text = Resource(printer_, 12, RT_SYMBOLSET);
  const BYTE *merged = pdlFindSymbolSet(pdev, Le32(&text[16]), Le32(&text[20]));
  ASSERT_NE(merged, nullptr);
  EXPECT_EQ(Bytes(merged, merged + Le32(merged + 8)), text);
}

TEST_F(SymbolSetMergeTest, EveryPrinterSetIsUsableAndTheDefaultCoverageIsExact) {
  DWORD low = 0, high = 0;
  for (int id = 1;; ++id) {
    ULONG size = 0;
    const auto *set = static_cast<const BYTE *>(EngFindResource(printer_, id, RT_SYMBOLSET, &size));
    if (!set) {
      EXPECT_EQ(id, 13) << "ids 1 to 12 without a gap";
      break;
    }
    EXPECT_TRUE(pdlSymbolSetUsable(set, size, 0)) << id;
    if (pdlSymbolSetComponentCount(set) == 1) low |= Le32(set + 16), high |= Le32(set + 20);
  }
  EXPECT_EQ(low, FONTRES_DEFAULT_MASK_LOW) << "the single sets make the default mask exactly";
  EXPECT_EQ(high, FONTRES_DEFAULT_MASK_HIGH);
}

TEST_F(SymbolSetMergeTest, ASecondDeviceContextFindsTheSharedSetWithoutMerging) {
  PDEV *first = Open(singles_);
  ASSERT_NE(first, nullptr);
  const LONG merges = pdlSymbolSetMergeCount();
  const LONG shared = pdlSharedSymbolSetCount();
  PDEV *second = Open(singles_);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(pdlSymbolSetMergeCount(), merges);
  EXPECT_EQ(pdlSharedSymbolSetCount(), shared);
  ASSERT_NE(second->symbolSets.pDefault, nullptr);
  EXPECT_EQ(Low(second->symbolSets.pDefault), FONTRES_DEFAULT_MASK_LOW);
  // A font mask merged by the first context is found by the second without a merge.
  const DWORD low = Le32(&Resource(singles_, 9, RT_SYMBOLSET)[16]) | Le32(&Resource(singles_, 10, RT_SYMBOLSET)[16]);
  const BYTE *s1 = pdlFindSymbolSet(first, low, 0);
  const LONG after = pdlSymbolSetMergeCount();
  const BYTE *s2 = pdlFindSymbolSet(second, low, 0);
  if (s1) {
    ASSERT_NE(s2, nullptr);
    EXPECT_EQ(pdlSymbolSetMergeCount(), after);
    EXPECT_EQ(Bytes(s1, s1 + Le32(s1 + 8)), Bytes(s2, s2 + Le32(s2 + 8)));
  }
}

TEST_F(SymbolSetMergeTest, RequestsTheSetsCannotMakeExactlyYieldNothing) {
  PDEV *singles = Open(singles_);
  ASSERT_NE(singles, nullptr);
  // Collect the single sets' bits.
  DWORD bitsLow = 0;
  for (int id = 1; id <= 10; ++id) {
    const Bytes s = Resource(singles_, id, RT_SYMBOLSET);
    ASSERT_FALSE(s.empty()) << id;
    bitsLow |= Le32(&s[16]);
  }
  EXPECT_TRUE(Resource(singles_, 11, RT_SYMBOLSET).empty()) << "the fixture has no merged set";
  DWORD unusedLow = 0;
  for (int b = 0; b < 32 && !unusedLow; ++b)
    if (!(bitsLow & (1u << b))) unusedLow = 1u << b;
  ASSERT_NE(unusedLow, 0u);
  struct Case {
    const char *what;
    DWORD low, high;
  } cases[] = {
      {"an extra bit no set has", FONTRES_DEFAULT_MASK_LOW | unusedLow, FONTRES_DEFAULT_MASK_HIGH},
      {"only a bit no set has", unusedLow, 0},
      {"(0, 0)", 0, 0},
  };
  for (const Case &c : cases) EXPECT_EQ(pdlFindSymbolSet(singles, c.low, c.high), nullptr) << c.what;
  // The default aliases name the default set.
  EXPECT_EQ(pdlFindSymbolSet(singles, 0x07FFFFFF, 0), singles->symbolSets.pDefault);
  EXPECT_EQ(pdlFindSymbolSet(singles, 0, 0x10000000), singles->symbolSets.pDefault);

  // A set with more bits than its one component (the small fixture's default) cannot be part
  // of a request for fewer bits: the union has a bit the request lacks.
  PDEV *small = Open(fonts_);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(pdlFindSymbolSet(small, FONTRES_DEFAULT_MASK_LOW & ~0x10u, FONTRES_DEFAULT_MASK_HIGH), nullptr);
}

TEST_F(SymbolSetMergeTest, TwoThreadsMergingAtOnceLeaveOneSharedSet) {
  PDEV *a = Open(singles_);
  PDEV *b = Open(singles_);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // Masks no other test asks for: each pair of the first five sets' bits.
  std::vector<std::pair<DWORD, DWORD>> masks;
  std::vector<DWORD> bits;
  for (int id = 1; id <= 5; ++id) bits.push_back(Le32(&Resource(singles_, id, RT_SYMBOLSET)[16]));
  for (size_t i = 0; i < bits.size(); ++i)
    for (size_t j = i + 1; j < bits.size(); ++j)
      if (bits[i] && bits[j]) masks.push_back({bits[i] | bits[j], 0});
  const LONG before = pdlSharedSymbolSetCount();
  const BYTE *ra[16] = {}, *rb[16] = {};
  std::thread ta([&] {
    for (size_t i = 0; i < masks.size(); ++i) ra[i] = pdlFindSymbolSet(a, masks[i].first, masks[i].second);
  });
  std::thread tb([&] {
    for (size_t i = 0; i < masks.size(); ++i) rb[i] = pdlFindSymbolSet(b, masks[i].first, masks[i].second);
  });
  ta.join();
  tb.join();
  EXPECT_LE(pdlSharedSymbolSetCount() - before, static_cast<LONG>(masks.size()));
  for (size_t i = 0; i < masks.size(); ++i) {
    ASSERT_NE(ra[i], nullptr) << i;
    ASSERT_NE(rb[i], nullptr) << i;
    EXPECT_EQ(Low(ra[i]), masks[i].first);
    EXPECT_EQ(Bytes(ra[i], ra[i] + Le32(ra[i] + 8)), Bytes(rb[i], rb[i] + Le32(rb[i] + 8)));
  }
  // Asking again merges nothing: every mask is shared once.
  const LONG merges = pdlSymbolSetMergeCount();
  PDEV *c = Open(singles_);
  ASSERT_NE(c, nullptr);
  for (auto &m : masks) EXPECT_NE(pdlFindSymbolSet(c, m.first, m.second), nullptr);
  EXPECT_EQ(pdlSymbolSetMergeCount(), merges);
}

TEST_F(SymbolSetMergeTest, TwoThreadsEnablingAtOnceShareOneDefaultSet) {
  mcb_->hFontRes = singles_;
  auto work = [&](int *ok) {
    for (int i = 0; i < 20; ++i) {
      PDEV *p = Enable();
      if (p && p->symbolSets.pDefault && Le32(p->symbolSets.pDefault + 16) == FONTRES_DEFAULT_MASK_LOW) ++*ok;
      if (p) Disable(p);
    }
  };
  int okA = 0, okB = 0;
  std::thread a(work, &okA), b(work, &okB);
  a.join();
  b.join();
  EXPECT_EQ(okA, 20);
  EXPECT_EQ(okB, 20);
  int defaults = 0;
  for (LONG i = 0; i < pdlSharedSymbolSetCount(); ++i) {
    const BYTE *s = pdlSharedSymbolSet(i);
    defaults += Low(s) == FONTRES_DEFAULT_MASK_LOW && Le32(s + 20) == FONTRES_DEFAULT_MASK_HIGH;
  }
  EXPECT_EQ(defaults, 1);
  EXPECT_EQ(pdlSharedSymbolSet(pdlSharedSymbolSetCount()), nullptr);
}

TEST_F(SymbolSetMergeTest, CodesByKindPreferTheComponentInUse) {
  PDEV *pdev = Open();
  ASSERT_NE(pdev, nullptr);
  const BYTE *def = pdev->symbolSets.pDefault;
  ASSERT_NE(def, nullptr);
  // 'A' is printed by every Latin set with code 0x41: the first component (Windows Latin 1)
  // unless another one is already selected.
  const LONG pos = pdlSymbolSetPosition(def, u'A');
  ASSERT_GE(pos, 0);
  DWORD component = 99;
  EXPECT_EQ(pdlSymbolSetCode(pdev, def, static_cast<DWORD>(pos), FALSE, &component), 0x41u);
  EXPECT_EQ(component, 0u);
  const BYTE *second = pdlSymbolSetComponent(def, 1);
  ASSERT_NE(second, nullptr);
  pdev->chan.iSymbolSetPCL = Le16(second + 6);
  EXPECT_EQ(pdlSymbolSetCode(pdev, def, static_cast<DWORD>(pos), FALSE, &component), 0x41u);
  EXPECT_EQ(component, 1u);
  // In HP-GL/2 the label code decides, not the PCL one.
  EXPECT_EQ(pdlSymbolSetCode(pdev, def, static_cast<DWORD>(pos), TRUE, &component), 0x41u);
  EXPECT_EQ(component, 0u);
  // A plain set answers its byte; a position past the set answers 0.
  const BYTE *plain = ResourcePtr(printer_, 3, RT_SYMBOLSET);  // 8U
  const LONG p8 = pdlSymbolSetPosition(plain, u'A');
  ASSERT_GE(p8, 0);
  EXPECT_EQ(pdlSymbolSetCode(pdev, plain, static_cast<DWORD>(p8), FALSE, &component), 0x41u);
  EXPECT_EQ(pdlSymbolSetCode(pdev, plain, 0xFFFF, FALSE, &component), 0u);
}

}  // namespace
}  // namespace pcltest
