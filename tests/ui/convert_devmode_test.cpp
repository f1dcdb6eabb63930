// DrvConvertDevMode: each mode with its size rules as a table, then conversions of incoming
// DEVMODEs (another driver's, this driver's current and earlier layouts, a newer size, a
// too-short one) as a second table.
#include <winddiui.h>

#include "exports.h"
#include "ui_fixture.h"

namespace {

using uitest::UiTest;

constexpr DWORD kNoError = 0x1234;
constexpr BYTE kSentinel = 0xEE;

struct ModeCase {
  const char *what;
  DWORD mode;
  bool withOutput;
  LONG size;
  BOOL result;
  LONG sizeAfter;
  DWORD error;         // kNoError: the last error is left alone
  LONG bytesWritten;   // bytes of the output that differ from the sentinel fill's region
};

class ConvertModes : public UiTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ConvertModes, SizeRules) {
  const ModeCase &c = GetParam();
  std::vector<BYTE> out(9000, kSentinel);
  LONG size = c.size;
  std::u16string name = uitest::kPrinter;
  const size_t handles = plattest::OpenPrinterHandles();
  SetLastError(kNoError);
  const BOOL r = DrvConvertDevMode(name.data(), nullptr, c.withOutput ? reinterpret_cast<DEVMODEW *>(out.data()) : nullptr,
                                   &size, c.mode);
  EXPECT_EQ(r, c.result) << c.what;
  EXPECT_EQ(size, c.sizeAfter) << c.what;
  EXPECT_EQ(GetLastError(), c.error) << c.what;
  EXPECT_EQ(plattest::OpenPrinterHandles(), handles) << c.what << ": the printer opened for the call is closed";
  if (c.bytesWritten > 0) {
    // exactly the first bytesWritten bytes are the printer's record
    const std::vector<BYTE> def = Defaults();
    const size_t devmodePart = mcb_->iOffsetPS;
    const size_t compare = std::min<size_t>(c.bytesWritten, devmodePart);
    CDEVMODE *o = reinterpret_cast<CDEVMODE *>(out.data());
    EXPECT_EQ(std::memcmp(out.data() + 72, def.data() + 72, compare - 72), 0) << c.what;
    EXPECT_EQ(out[c.bytesWritten], kSentinel) << c.what;
    EXPECT_NE(out[c.bytesWritten - 1] == kSentinel && out[c.bytesWritten - 2] == kSentinel &&
                  out[c.bytesWritten - 3] == kSentinel && out[c.bytesWritten - 4] == kSentinel,
              true)
        << c.what;
    // the header never claims more bytes than the buffer received
    EXPECT_LE(static_cast<LONG>(o->dm.dmSize + o->dm.dmDriverExtra), c.bytesWritten) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConvertModes,
    ::testing::Values(
        ModeCase{"mode 2, 100-byte buffer", CDM_CONVERT351, true, 100, FALSE, 2852, ERROR_INSUFFICIENT_BUFFER, 0},
        ModeCase{"mode 2, no buffer", CDM_CONVERT351, false, 4000, FALSE, 2852, ERROR_INSUFFICIENT_BUFFER, 0},
        ModeCase{"mode 2, the DEVMODE's size", CDM_CONVERT351, true, 2852, TRUE, 2852, kNoError, 2852},
        ModeCase{"mode 1, 8000 bytes copies the whole record", CDM_CONVERT, true, 8000, TRUE, 8000, kNoError, 4524},
        ModeCase{"mode 1, the DEVMODE's size", CDM_CONVERT, true, 2852, TRUE, 2852, kNoError, 2852},
        ModeCase{"mode 1, 1000 bytes", CDM_CONVERT, true, 1000, TRUE, 1000, kNoError, 1000},
        ModeCase{"mode 1, 220 bytes", CDM_CONVERT, true, 220, TRUE, 220, kNoError, 220},
        ModeCase{"mode 1, 219 bytes", CDM_CONVERT, true, 219, FALSE, 219, ERROR_INVALID_PARAMETER, 0},
        ModeCase{"mode 1, no buffer", CDM_CONVERT, false, 8000, FALSE, 8000, ERROR_INVALID_PARAMETER, 0},
        ModeCase{"mode 4, size query", CDM_DRIVER_DEFAULT, false, 0, FALSE, 2852, ERROR_INSUFFICIENT_BUFFER, 0},
        ModeCase{"mode 4, one byte short", CDM_DRIVER_DEFAULT, true, 2851, FALSE, 2852, ERROR_INSUFFICIENT_BUFFER, 0},
        ModeCase{"mode 4, the DEVMODE's size", CDM_DRIVER_DEFAULT, true, 2852, TRUE, 2852, kNoError, 2852},
        ModeCase{"mode 4, size without buffer", CDM_DRIVER_DEFAULT, false, 2852, TRUE, 2852, kNoError, 0},
        ModeCase{"mode 3", 3, true, 8000, FALSE, 8000, kNoError, 0},
        ModeCase{"mode 8", 8, true, 8000, FALSE, 8000, kNoError, 0}));

TEST_F(UiTest, ConvertForAPrinterNotOurs) {
  LONG size = 8000;
  std::vector<BYTE> out(8000, 0);
  std::u16string unknown = u"No Such Printer";
  SetLastError(kNoError);
  EXPECT_FALSE(DrvConvertDevMode(unknown.data(), nullptr, Dm(out), &size, CDM_CONVERT));
  EXPECT_EQ(GetLastError(), kNoError);
  EXPECT_FALSE(DrvConvertDevMode(nullptr, nullptr, Dm(out), &size, CDM_CONVERT));
  EXPECT_EQ(GetLastError(), kNoError);
  std::u16string name = uitest::kPrinter;
  EXPECT_FALSE(DrvConvertDevMode(name.data(), nullptr, Dm(out), nullptr, CDM_CONVERT));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// ---- incoming DEVMODEs ----

struct InputCase {
  const char *what;
  // builds the input from the printer's default record
  std::vector<BYTE> (*make)(const std::vector<BYTE> &defaults);
  short copies;          // expected dmCopies of the output
  short orientation;     // expected dmOrientation
  bool privateTaken;     // the input's fRotate180 reached the output
};

std::vector<BYTE> OwnPart(const std::vector<BYTE> &d) { return std::vector<BYTE>(d.begin(), d.begin() + CDM_DOCUMENT_END); }

std::vector<BYTE> ForeignWithCopies(const std::vector<BYTE> &) {
  std::vector<BYTE> b = UiTest::Foreign();
  DEVMODEW *dm = reinterpret_cast<DEVMODEW *>(b.data());
  dm->dmFields = DM_COPIES | DM_ORIENTATION;
  dm->dmCopies = 5;
  dm->dmOrientation = DMORIENT_LANDSCAPE;
  return b;
}
std::vector<BYTE> CurrentLayout(const std::vector<BYTE> &d) {
  std::vector<BYTE> b = OwnPart(d);
  CDEVMODE *r = reinterpret_cast<CDEVMODE *>(b.data());
  r->dm.dmCopies = 7;
  r->dm.dmFields |= DM_COPIES;
  r->iCopies = 7;
  r->fRotate180 = !r->fRotate180;
  return b;
}
std::vector<BYTE> EarlierLayout(const std::vector<BYTE> &d) {
  std::vector<BYTE> b = CurrentLayout(d);
  CDEVMODE *r = reinterpret_cast<CDEVMODE *>(b.data());
  r->dm.dmSpecVersion = 0x30A;
  r->dm.dmSize = 100;
  r->dm.dmDriverExtra = 2752;
  r->dm.dmCopies = 3;
  r->iCopies = 3;
  return b;
}
std::vector<BYTE> NewerSize(const std::vector<BYTE> &d) {
  std::vector<BYTE> b = CurrentLayout(d);
  b.resize(CDM_DOCUMENT_END + 400, 0);
  reinterpret_cast<CDEVMODE *>(b.data())->dm.dmDriverExtra = static_cast<WORD>(2632 + 400);
  return b;
}
std::vector<BYTE> TooShort(const std::vector<BYTE> &d) {
  std::vector<BYTE> b = CurrentLayout(d);
  b.resize(CDM_PUBLIC_SIZE + 100);
  reinterpret_cast<CDEVMODE *>(b.data())->dm.dmDriverExtra = 100;
  return b;
}
std::vector<BYTE> BadCheckWord(const std::vector<BYTE> &d) {
  std::vector<BYTE> b = CurrentLayout(d);
  reinterpret_cast<CDEVMODE *>(b.data())->iDevModeCheck = 110;
  return b;
}

class ConvertInputs : public UiTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(ConvertInputs, MergedAndMappedBack) {
  const InputCase &c = GetParam();
  const std::vector<BYTE> def = Defaults();
  std::vector<BYTE> in = c.make(def);
  std::vector<BYTE> out(CDM_DOCUMENT_END, 0);
  LONG size = CDM_DOCUMENT_END;
  std::u16string name = uitest::kPrinter;
  const std::vector<BYTE> inBefore = in;
  ASSERT_TRUE(DrvConvertDevMode(name.data(), Dm(in), Dm(out), &size, CDM_CONVERT)) << c.what;
  EXPECT_EQ(in, inBefore) << c.what << ": the input is not written";
  CDEVMODE *o = Rec(out);
  const CDEVMODE *d = reinterpret_cast<const CDEVMODE *>(def.data());
  EXPECT_EQ(o->dm.dmSize, 220) << c.what;
  EXPECT_EQ(o->dm.dmDriverExtra, 2632) << c.what;
  EXPECT_EQ(o->dm.dmSpecVersion, d->dm.dmSpecVersion) << c.what;
  EXPECT_EQ(o->iDevModeCheck, CDM_DEVMODE_CHECK) << c.what;
  EXPECT_EQ(o->dm.dmCopies, c.copies) << c.what;
  EXPECT_EQ(o->iCopies, c.copies) << c.what << ": the settings follow the merged fields";
  EXPECT_EQ(o->dm.dmOrientation, c.orientation) << c.what;
  EXPECT_EQ(o->fRotate180, c.privateTaken ? !d->fRotate180 : d->fRotate180) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConvertInputs,
    ::testing::Values(InputCase{"another driver's", ForeignWithCopies, 5, DMORIENT_LANDSCAPE, false},
                      InputCase{"current layout", CurrentLayout, 7, DMORIENT_PORTRAIT, true},
                      InputCase{"earlier layout", EarlierLayout, 3, DMORIENT_PORTRAIT, true},
                      InputCase{"newer size", NewerSize, 7, DMORIENT_PORTRAIT, false},
                      InputCase{"too short", TooShort, 7, DMORIENT_PORTRAIT, false},
                      InputCase{"wrong check word", BadCheckWord, 7, DMORIENT_PORTRAIT, false}));

}  // namespace
