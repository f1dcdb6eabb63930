// DrvDeviceCapabilities against the model tables: every DC_ index the driver answers, the
// dmFields bits that gate them, list answers with and without an output buffer, the printer's
// installed options (printer-sticky data) and the caller's DEVMODE changing the answers, the
// user papers appended, and -1 for the indexes it does not answer.
#include <algorithm>

#include "devcaps.h"
#include "userpaper.h"
#include "exports.h"
#include "printerdata.h"
#include "ui_fixture.h"

namespace {

using uitest::UiTest;

class Caps : public UiTest {
 protected:
  DWORD Ask(WORD capability, void *out = nullptr, const DEVMODEW *dm = nullptr) {
    std::u16string name = uitest::kPrinter;
    return DrvDeviceCapabilities(nullptr, name.data(), capability, out, const_cast<DEVMODEW *>(dm));
  }
  // A list answer: the count without output, then the filled buffer of `slot` bytes each; the
  // answer with a buffer must equal the count.
  std::vector<BYTE> List(WORD capability, size_t slot, const DEVMODEW *dm = nullptr, DWORD *count = nullptr) {
    const DWORD n = Ask(capability, nullptr, dm);
    if (count) *count = n;
    if (n == DC_NOT_SUPPORTED) return {};
    std::vector<BYTE> out(n * slot + 64, 0xCC);
    EXPECT_EQ(Ask(capability, out.data(), dm), n) << capability;
    for (size_t i = n * slot; i < out.size(); ++i) EXPECT_EQ(out[i], 0xCC) << "written past the answer";
    out.resize(n * slot);
    return out;
  }
  static std::vector<WORD> Words(const std::vector<BYTE> &b) {
    std::vector<WORD> w(b.size() / 2);
    std::memcpy(w.data(), b.data(), w.size() * 2);
    return w;
  }
  static std::vector<LONG> Longs(const std::vector<BYTE> &b) {
    std::vector<LONG> w(b.size() / 4);
    std::memcpy(w.data(), b.data(), w.size() * 4);
    return w;
  }
  static std::vector<std::u16string> Texts(const std::vector<BYTE> &b, size_t units) {
    std::vector<std::u16string> t;
    for (size_t off = 0; off + units * 2 <= b.size(); off += units * 2) {
      const WCHAR *s = reinterpret_cast<const WCHAR *>(b.data() + off);
      size_t n = 0;
      while (n < units && s[n]) ++n;
      EXPECT_LT(n, units) << "every slot is terminated";
      t.emplace_back(s, n);
    }
    return t;
  }
  // Stores a printer-sticky part changed by `tweak` for the printer.
  template <class F>
  void StoreSticky(F tweak) {
    std::vector<BYTE> part(reinterpret_cast<const BYTE *>(mcb_->pDefaultDM) + mcb_->iOffsetPS,
                           reinterpret_cast<const BYTE *>(mcb_->pDefaultDM) + mcb_->iOffsetSS);
    tweak(*reinterpret_cast<CDEVMODE_PS *>(part.data()));
    HANDLE h = uitest::Open(uitest::kPrinter);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(SavePrinterDataToRegistry(h, part.data(), static_cast<DWORD>(part.size())));
    ClosePrinter(h);
  }
  // This driver's DEVMODE with changed public fields.
  std::vector<BYTE> OwnDevmode() const {
    const BYTE *d = reinterpret_cast<const BYTE *>(mcb_->pDefaultDM);
    return std::vector<BYTE>(d, d + mcb_->iOffsetPS);
  }
  std::u16string Language(UINT id, int units) {
    std::vector<WCHAR> b(units, 0);
    LoadStringW(language_, id, b.data(), units);
    return std::u16string(b.data());
  }
};

TEST_F(Caps, ScalarAnswers) {
  const CDEVMODE *d = mcb_->pDefaultDM;
  struct Row {
    WORD cap;
    DWORD want;
  } rows[] = {
      {DC_FIELDS, d->dm.dmFields},
      {DC_MINEXTENT, 1480u * 65536 + 984},
      {DC_MAXEXTENT, 4318u * 65536 + 2970},
      {DC_SIZE, 220},
      {DC_EXTRA, 2632},
      {DC_VERSION, d->dm.dmSpecVersion},
      {DC_DRIVER, d->dm.dmDriverVersion},
      {DC_TRUETYPE, 11},
      {DC_ORIENTATION, 90},
      {DC_COPIES, 999},
      {DC_BINADJUST, 259},
      {DC_EMF_COMPLIANT, 1},
      {DC_COLLATE, 1},
      {DC_PRINTRATE, 35},
      {DC_PRINTRATEUNIT, 1},
      {DC_PRINTRATEPPM, 35},
      {DC_PRINTERMEM, 6144},
      {DC_COLORDEVICE, 0},
      {0, DC_NOT_SUPPORTED},
      {DC_MANUFACTURER, DC_NOT_SUPPORTED},
      {DC_MODEL, DC_NOT_SUPPORTED},
      {DC_MEDIATYPENAMES, DC_NOT_SUPPORTED},
      {DC_MEDIATYPES, DC_NOT_SUPPORTED},
      {36, DC_NOT_SUPPORTED},
      {0xFFFF, DC_NOT_SUPPORTED},
  };
  for (const Row &r : rows) EXPECT_EQ(Ask(r.cap), r.want) << "capability " << r.cap;
}

TEST_F(Caps, PapersSizesAndNames) {
  DWORD n = 0;
  const std::vector<WORD> papers = Words(List(DC_PAPERS, 2, nullptr, &n));
  ASSERT_EQ(n, 18u) << "20 papers, 8K and 16K never valid";
  const std::vector<WORD> want = {8, 9, 11, 12, 13, 3, 1, 5, 7, 6, 14, 27, 28, 20, 37, 43, 34, 256};
  EXPECT_EQ(papers, want);
  const std::vector<LONG> sizes = Longs(List(DC_PAPERSIZE, 8));
  ASSERT_EQ(sizes.size(), 36u);
  EXPECT_EQ(sizes[2], 2100);  // A4
  EXPECT_EQ(sizes[3], 2969);
  // the custom paper reports the record's own size
  EXPECT_EQ(sizes[34], mcb_->pDefaultDM->dm.dmPaperWidth);
  EXPECT_EQ(sizes[35], mcb_->pDefaultDM->dm.dmPaperLength);
  const auto names = Texts(List(DC_PAPERNAMES, 128), 64);
  ASSERT_EQ(names.size(), 18u);
  EXPECT_EQ(names[1], Language(7070, 32));
  EXPECT_FALSE(names[1].empty());
  EXPECT_EQ(names[17], Language(7096, 32));
}

TEST_F(Caps, PaperSizeInLandscape) {
  std::vector<BYTE> dm = OwnDevmode();
  CDEVMODE *r = Rec(dm);
  r->dm.dmFields |= DM_ORIENTATION;
  r->dm.dmOrientation = DMORIENT_PORTRAIT;
  const std::vector<LONG> portrait = Longs(List(DC_PAPERSIZE, 8, &r->dm));
  r->dm.dmOrientation = DMORIENT_LANDSCAPE;
  const std::vector<LONG> sizes = Longs(List(DC_PAPERSIZE, 8, &r->dm));
  ASSERT_EQ(sizes.size(), 36u);
  ASSERT_EQ(portrait.size(), 36u);
  EXPECT_EQ(sizes[2], 2100);
  EXPECT_EQ(sizes[3], 2969);
  EXPECT_NE(portrait[34], portrait[35]);
  EXPECT_EQ(sizes[34], portrait[35]) << "custom size swapped";
  EXPECT_EQ(sizes[35], portrait[34]);
}

struct BinCase {
  LONG drawer;
  LONG bypass;
  std::vector<WORD> bins;
};

class Bins : public Caps, public ::testing::WithParamInterface<BinCase> {};

TEST_P(Bins, FollowInstalledOptions) {
  const BinCase &c = GetParam();
  StoreSticky([&](CDEVMODE_PS &ps) {
    ps.iDrawerUnit = c.drawer;
    ps.fBypassUnit = c.bypass;
  });
  EXPECT_EQ(Words(List(DC_BINS, 2)), c.bins);
  const auto names = Texts(List(DC_BINNAMES, 48), 24);
  ASSERT_EQ(names.size(), c.bins.size());
  EXPECT_EQ(names[0], Language(7127, 24));
  EXPECT_FALSE(names[0].empty());
}

INSTANTIATE_TEST_SUITE_P(Table, Bins,
                         ::testing::Values(BinCase{0, 0, {7, 1}}, BinCase{0, 1, {7, 256, 1}},
                                           BinCase{1, 0, {7, 1, 3}}, BinCase{2, 1, {7, 256, 1, 3, 2, 257}},
                                           BinCase{3, 0, {7, 1, 3, 11}}));

TEST_F(Caps, OptionsChangeDuplexStapleAndMemory) {
  StoreSticky([](CDEVMODE_PS &ps) {
    ps.iDuplexUnit = 1;
    ps.iFinisherUnit = 2;
    ps.iPrinterMemory = 4;
  });
  std::vector<BYTE> dm = OwnDevmode();
  Rec(dm)->dm.dmFields |= DM_DUPLEX;
  EXPECT_EQ(Ask(DC_DUPLEX, nullptr, Dm(dm)), 1u);
  EXPECT_EQ(Ask(DC_STAPLE), 1u);
  EXPECT_EQ(Ask(DC_PRINTERMEM), 10u * 1024);
  StoreSticky([](CDEVMODE_PS &ps) {
    ps.iDuplexUnit = 0;
    ps.iFinisherUnit = 0;
    ps.fSaddleUnit = 0;
    ps.iPrinterMemory = 5;  // past the memory table
  });
  EXPECT_EQ(Ask(DC_DUPLEX, nullptr, Dm(dm)), 0u);
  EXPECT_EQ(Ask(DC_STAPLE), 0u);
  EXPECT_EQ(Ask(DC_PRINTERMEM), 0u);
}

TEST_F(Caps, FieldBitsGateTheirAnswers) {
  std::vector<BYTE> dm = OwnDevmode();
  CDEVMODE *r = Rec(dm);
  // the merged record's dmFields decide; a DEVMODE of this driver brings its own
  r->dm.dmFields &= ~static_cast<DWORD>(DM_DUPLEX);
  EXPECT_EQ(Ask(DC_DUPLEX, nullptr, &r->dm), 0u) << "0, not -1";
  const DWORD fields = Ask(DC_FIELDS);
  EXPECT_TRUE(fields & DM_PAPERSIZE);
  EXPECT_TRUE(fields & DM_DEFAULTSOURCE);
  EXPECT_TRUE(fields & DM_COPIES);
}

TEST_F(Caps, Resolutions) {
  EXPECT_EQ(Longs(List(DC_ENUMRESOLUTIONS, 8)), (std::vector<LONG>{600, 600, 300, 300}));
}

TEST_F(Caps, FileDependencies) {
  const auto files = Texts(List(DC_FILEDEPENDENCIES, 128), 64);
  const std::vector<std::u16string> want = {u"VARKO5L.DLL", u"VARKO5X.DLL", u"VARKO5C.DLL", u"VARKO5P.DLL",
                                            u"VARKO5.HLP",  u"VARKO5J.DLL", u"VARKO5Q.EXE", u"VARKO5S.DLL",
                                            u"VARKO5WK.DLL", u"VARKO5WU.DLL"};
  EXPECT_EQ(files, want);
}

TEST_F(Caps, DataTypesPersonalitiesNup) {
  EXPECT_EQ(Texts(List(DC_DATATYPE_PRODUCED, 128), 64), (std::vector<std::u16string>{u"RAW", u"EMF"}));
  EXPECT_EQ(Texts(List(DC_PERSONALITY, 64), 32), (std::vector<std::u16string>{u"PCL XL"}));
  EXPECT_EQ(Longs(List(DC_NUP, 4)), (std::vector<LONG>{1, 2, 4, 6, 8}));
}

TEST_F(Caps, MediaReadyWithEveryTrayUnknown) {
  StoreSticky([](CDEVMODE_PS &ps) {
    ps.iSetStatusBypass = 99;
    ps.iSetStatusBypassManual = 99;
    ps.iSetStatusTray1 = 99;
    ps.iSetStatusTray2 = 99;
    ps.iSetStatusTray3 = 99;
    ps.iSetStatusTray4 = 99;
    ps.iSetStatusLCT = 99;
  });
  const auto names = Texts(List(DC_MEDIAREADY, 128), 64);
  EXPECT_EQ(names, (std::vector<std::u16string>{Language(7096, 32)})) << "only the custom paper has no tray rule";
}

TEST_F(Caps, PrinterNotOurs) {
  std::u16string unknown = u"No Such Printer";
  EXPECT_EQ(DrvDeviceCapabilities(nullptr, unknown.data(), DC_PAPERS, nullptr, nullptr), DC_NOT_SUPPORTED);
  EXPECT_EQ(DrvDeviceCapabilities(nullptr, nullptr, DC_PAPERS, nullptr, nullptr), DC_NOT_SUPPORTED);
}

TEST_F(Caps, ForeignDevmodeMergedPublicOnly) {
  std::vector<BYTE> foreign = Foreign();
  DEVMODEW *dm = Dm(foreign);
  dm->dmFields = DM_ORIENTATION;
  dm->dmOrientation = DMORIENT_LANDSCAPE;
  const std::vector<LONG> sizes = Longs(List(DC_PAPERSIZE, 8, dm));
  ASSERT_EQ(sizes.size(), 36u);
  EXPECT_EQ(sizes[34], mcb_->pDefaultDM->dm.dmPaperLength) << "the landscape request reached the record";
  EXPECT_EQ(Ask(DC_SIZE, nullptr, dm), 220u);
  EXPECT_EQ(Ask(DC_EXTRA, nullptr, dm), 2632u) << "the answer is this driver's DEVMODE";
}

}  // namespace

namespace {

// A user paper as the printer data stores it, sizes in 1/300 inch.
UPM_PAPER StoredPaper(const char16_t *name, LONG w, LONG l) {
  UPM_PAPER p{};
  std::memcpy(p.szName, name, std::char_traits<char16_t>::length(name) * 2);
  p.portrait = {w, l, w, l, 0, 0};
  p.landscape = {l, w, l, w, 0, 0};
  p.bUnits = 2;
  return p;
}

TEST_F(Caps, UserPapersFollowTheModelsPapers) {
  const UPM_PAPER stored[] = {StoredPaper(u"Card", 1200, 1800), StoredPaper(u"Square", 1500, 1500)};
  HANDLE h = uitest::Open(uitest::kPrinter);
  ASSERT_NE(h, nullptr);
  std::u16string key = u"UserDefinedPaperMetrics";
  ASSERT_EQ(SetPrinterDataW(h, key.data(), REG_BINARY, reinterpret_cast<BYTE *>(const_cast<UPM_PAPER *>(stored)),
                            sizeof stored),
            0u);
  ClosePrinter(h);
  UPMhandler::FreeStorage();  // the store reads the printer data again

  const std::vector<WORD> papers = Words(List(DC_PAPERS, 2));
  ASSERT_EQ(papers.size(), 20u) << "the model's 18 papers and the two user papers";
  EXPECT_EQ(papers[17], 256) << "the model's custom paper stays last of the model's";
  EXPECT_GT(papers[18], 256);
  EXPECT_EQ(papers[19], papers[18] + 1);
  const std::vector<LONG> sizes = Longs(List(DC_PAPERSIZE, 8));
  ASSERT_EQ(sizes.size(), 40u);
  // 4 x 6 inches and a 5-inch square, in tenths of a millimetre
  EXPECT_EQ(std::vector<LONG>(sizes.begin() + 36, sizes.end()), (std::vector<LONG>{1016, 1524, 1270, 1270}));
  const auto names = Texts(List(DC_PAPERNAMES, 128), 64);
  ASSERT_EQ(names.size(), 20u);
  EXPECT_EQ(names[18], u"Card");
  EXPECT_EQ(names[19], u"Square");
  UPMhandler::FreeStorage();
}

}  // namespace
