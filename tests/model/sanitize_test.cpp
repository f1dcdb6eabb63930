// A hostile DEVMODE of this driver's own layout (indexes out of range, header offsets pointing
// anywhere, texts without terminators, CR/LF and quotes in the PJL texts, an overlay path
// leaving its folder, a foreign lpmcb) comes out of the merge sanitised; and the sanitising
// step's own rules: PJL texts, the spool-time line, overlay paths, run-time slots.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "devmode_map.h"
#include "machine_test.h"
#include "sanitize.h"

namespace {

bool PjlClean(const CHAR *text, size_t size) {
  bool terminated = false;
  for (size_t i = 0; i < size; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (!c) {
      terminated = true;
      break;
    }
    if (c < 0x20 || c == 0x7F || c == '"') return false;
  }
  return terminated;
}

template <size_t N>
bool WideTerminated(const WCHAR (&text)[N]) {
  for (size_t i = 0; i < N; ++i)
    if (!text[i]) return true;
  return false;
}

class Sanitize : public plattest::MachineTest {
 protected:
  void SetUp() override {
    plattest::MachineTest::SetUp();
    mcb_ = CreateModelControlBlock(0);
    ASSERT_NE(mcb_, nullptr);
    ModelInstallMappingCallbacks(mcb_);
    ModelDMtoUICB(mcb_, mcb_->pDefaultDM);
    const BYTE *def = reinterpret_cast<const BYTE *>(mcb_->pDefaultDM);
    record_.assign(def, def + mcb_->iFullSize);
    devmode_.assign(def, def + mcb_->iOffsetPS);
  }
  void TearDown() override {
    GlobalFree(static_cast<HGLOBAL>(static_cast<void *>(mcb_)));
    plattest::MachineTest::TearDown();
  }
  CDEVMODE *rec() { return reinterpret_cast<CDEVMODE *>(record_.data()); }
  CDEVMODE *in() { return reinterpret_cast<CDEVMODE *>(devmode_.data()); }
  const CDEVMODE *def() const { return mcb_->pDefaultDM; }
  void Merge() { ASSERT_TRUE(ModelMergeEnvironment(mcb_, rec(), &in()->dm)); }
  MCB *mcb_ = nullptr;
  std::vector<BYTE> record_;
  std::vector<BYTE> devmode_;
};

TEST_F(Sanitize, HostileDevmodeComesOutClean) {
  CDEVMODE *h = in();
  // header words pointing anywhere
  h->iOffsetPS = 0x7FFF0000;
  h->iOffsetSS = -1;
  h->iPublicDevmodeSize = 99999;
  h->iNumberOfAddOns = 70000;
  h->iCompleteDevmodeSize = -8;
  std::memset(h->szDeviceName, 0x41, sizeof(h->szDeviceName));
  // indexes outside every table
  h->iPaperOutput = 99;
  h->iPaperSource = 42;
  h->iResolution = 7;
  h->iMediaType = -3;
  h->iDiffFirstPaperType = 40;
  h->iInterleaveType = 13;
  h->iRetentionList = 9;
  h->iJobEndNotify = 5;
  h->iMarginShift = 100;
  h->iGraphicsQuality = 9;
  h->iBindingEdge = 8;
  h->fRotate180 = 2;
  h->iETech = -1;
  h->iEconomode = 3;
  h->iInterRadioList = 2;
  h->fEdge2Edge = 7;
  h->iOrientation = 5;
  h->iDuplex = 9;
  h->iTTOption = 11;
  h->iColour = 4;
  h->iCollate = 2;
  h->iPaperSize = 500;
  h->iMultiPaperInd = -20;
  h->iMacroMode = 7;
  // texts without terminators and with injected PJL
  std::memset(h->szUserName, 'u', sizeof(h->szUserName));
  std::memcpy(h->szUserName, "bob\r\n@PJL RESET\"", 16);
  std::strcpy(h->szJobName, "job\"\r\n@PJL SET COPIES=99\r\n");
  std::memset(h->szPCName, '\n', sizeof(h->szPCName));
  std::strcpy(h->szAccountNumber, "12\r34\x1b");
  std::memcpy(h->szPinNumber, "\"1\n2345678901", 12);
  std::strcpy(h->szDriverName, "drv\x7f\"x");
  std::strcpy(h->szIPAddress, "10.0.0.1:80\"\r\n@PJL");
  std::strcpy(h->szStartTime, "@PJL SET SPOOLTIME=\"Mon\r\n@PJL SET COPIES=9\"\r\n");
  for (auto &c : h->szPortName) c = u'x';
  for (auto &c : h->szSettingName) c = u's';
  for (auto &c : h->dm.dmFormName) c = u'f';
  // an overlay to be captured over a file outside its folder
  const std::u16string evil = u"C:\\PAGEOVER\\..\\Windows\\win.ini";
  std::memcpy(h->szMacro, evil.c_str(), (evil.size() + 1) * sizeof(WCHAR));
  h->iMacroMode = 1;
  h->iMacroID = 12;
  // a pointer from another process
  h->lpmcb[0] = 0xDEADBEEF;
  h->lpmcb[1] = 0x12345678;
  h->UICBPadding[3] = 9;
  ASSERT_NO_FATAL_FAILURE(Merge());

  const CDEVMODE *r = rec();
  EXPECT_EQ(r->iOffsetPS, def()->iOffsetPS);
  EXPECT_EQ(r->iOffsetSS, def()->iOffsetSS);
  EXPECT_EQ(r->iPublicDevmodeSize, def()->iPublicDevmodeSize);
  EXPECT_EQ(r->iNumberOfAddOns, def()->iNumberOfAddOns);
  EXPECT_EQ(r->iCompleteDevmodeSize, def()->iCompleteDevmodeSize);
  EXPECT_EQ(0, std::memcmp(r->szDeviceName, def()->szDeviceName, sizeof(r->szDeviceName)));
  EXPECT_EQ(r->iDevModeCheck, 111);

  EXPECT_GE(r->iPaperOutput, 0);
  EXPECT_LE(r->iPaperOutput, 13);
  EXPECT_GE(r->iPaperSource, 0);
  EXPECT_LE(r->iPaperSource, 7);
  EXPECT_EQ(r->iResolution, def()->iResolution);
  EXPECT_EQ(r->iMediaType, def()->iMediaType);
  EXPECT_EQ(r->iDiffFirstPaperType, def()->iDiffFirstPaperType);
  EXPECT_EQ(r->iInterleaveType, def()->iInterleaveType);
  EXPECT_EQ(r->iRetentionList, def()->iRetentionList);
  EXPECT_EQ(r->iJobEndNotify, def()->iJobEndNotify);
  EXPECT_EQ(r->iMarginShift, def()->iMarginShift);
  EXPECT_EQ(r->iGraphicsQuality, def()->iGraphicsQuality);
  EXPECT_EQ(r->iBindingEdge, def()->iBindingEdge);
  EXPECT_EQ(r->fRotate180, def()->fRotate180);
  EXPECT_EQ(r->iETech, def()->iETech);
  EXPECT_EQ(r->iEconomode, def()->iEconomode);
  EXPECT_EQ(r->iInterRadioList, def()->iInterRadioList);
  EXPECT_EQ(r->fEdge2Edge, def()->fEdge2Edge);
  EXPECT_EQ(r->iOrientation, def()->iOrientation);
  EXPECT_GE(r->iDuplex, 0);
  EXPECT_LE(r->iDuplex, 3);
  EXPECT_EQ(r->iTTOption, def()->iTTOption);
  EXPECT_EQ(r->iColour, def()->iColour);
  EXPECT_EQ(r->iCollate, def()->iCollate);
  EXPECT_EQ(r->iPaperSize, def()->iPaperSize);
  EXPECT_GE(r->iMultiPaperInd, 0);
  EXPECT_LT(r->iMultiPaperInd, 20);
  EXPECT_EQ(r->iMacroMode, 0);

  EXPECT_TRUE(PjlClean(r->szUserName, sizeof(r->szUserName)));
  EXPECT_EQ(std::string(r->szUserName).substr(0, 15), "bob@PJL RESETuu");
  EXPECT_STREQ(r->szJobName, "job@PJL SET COPIES=99");
  EXPECT_STREQ(r->szPCName, "");
  EXPECT_STREQ(r->szAccountNumber, "1234");
  EXPECT_TRUE(PjlClean(r->szPinNumber, sizeof(r->szPinNumber)));
  EXPECT_STREQ(r->szPinNumber, "123456789");
  EXPECT_STREQ(r->szDriverName, "drvx");
  EXPECT_STREQ(r->szIPAddress, "10.0.0.1:80@PJL");
  EXPECT_STREQ(r->szStartTime, "@PJL SET SPOOLTIME=\"Mon@PJL SET COPIES=9\"\r\n");
  EXPECT_TRUE(WideTerminated(r->szPortName));
  EXPECT_TRUE(WideTerminated(r->szSettingName));
  EXPECT_TRUE(WideTerminated(r->dm.dmFormName));

  EXPECT_EQ(r->szMacro[0], 0);
  EXPECT_EQ(r->iMacroID, 0);
  EXPECT_EQ(r->lpmcb[0], 0u);
  EXPECT_EQ(r->lpmcb[1], 0u);
  EXPECT_EQ(r->UICBPadding[3], 0u);
}

TEST_F(Sanitize, ValuesInsideTheirTablesStay) {
  CDEVMODE *h = in();
  h->iPaperOutput = 13;
  h->iRetentionList = 3;
  h->iMarginShift = 3;
  h->iJobEndNotify = 2;
  h->iResolution = 1;
  h->iTTOption = 2;
  h->iMacroMode = 2;
  std::strcpy(h->szUserName, "Ann O'Neil");
  std::strcpy(h->szStartTime, "@PJL SET SPOOLTIME=\"Mon, 03 Mar 2003 14:05:09 -0530\"\r\n");
  const std::u16string ok = u"c:\\pageover\\forms\\logo.ovl";
  std::memcpy(h->szMacro, ok.c_str(), (ok.size() + 1) * sizeof(WCHAR));
  ASSERT_NO_FATAL_FAILURE(Merge());
  const CDEVMODE *r = rec();
  EXPECT_EQ(r->iRetentionList, 3);
  EXPECT_EQ(r->iMarginShift, 3);
  EXPECT_EQ(r->iJobEndNotify, 2);
  EXPECT_EQ(r->iResolution, 1);
  EXPECT_EQ(r->iTTOption, 2);
  EXPECT_EQ(r->iMacroMode, 2);
  EXPECT_STREQ(r->szUserName, "Ann O'Neil");
  EXPECT_STREQ(r->szStartTime, "@PJL SET SPOOLTIME=\"Mon, 03 Mar 2003 14:05:09 -0530\"\r\n");
  EXPECT_EQ(std::u16string(r->szMacro), ok);
}

TEST_F(Sanitize, MacroIdStaysAPclMacroNumber) {
  struct Case {
    LONG in;
    LONG out;  // -1: the default's
  } cases[] = {{0, 0}, {1, 1}, {32767, 32767}, {32768, -1}, {-1, -1}, {-2147483647 - 1, -1}, {2147483647, -1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.in);
    const BYTE *d = reinterpret_cast<const BYTE *>(def());
    std::memcpy(record_.data(), d, record_.size());
    std::memcpy(devmode_.data(), d, devmode_.size());
    in()->iMacroID = c.in;
    ASSERT_NO_FATAL_FAILURE(Merge());
    EXPECT_EQ(rec()->iMacroID, c.out < 0 ? def()->iMacroID : c.out);
  }
}

TEST(SanitizePjlText, RemovesControlsAndQuotes) {
  struct Case {
    const char *in;
    const char *out;
  } cases[] = {{"plain", "plain"}, {"a\rb\nc", "abc"}, {"\"quoted\"", "quoted"}, {"tab\there", "tabhere"},
               {"\x1b%-12345X", "%-12345X"}, {"del\x7f", "del"}, {"caf\xe9", "caf\xe9"}, {"", ""}};
  for (const Case &c : cases) {
    CHAR buf[32];
    std::memset(buf, 0x55, sizeof(buf));
    std::strcpy(buf, c.in);
    SanitizePjlText(buf, sizeof(buf));
    EXPECT_STREQ(buf, c.out) << c.in;
    for (size_t i = std::strlen(buf); i < sizeof(buf); ++i) EXPECT_EQ(buf[i], 0);
  }
  CHAR full[4] = {'a', 'b', 'c', 'd'};
  SanitizePjlText(full, sizeof(full));
  EXPECT_STREQ(full, "abc");
}

TEST(PathInsideFolder, Cases) {
  const std::u16string folder = u"C:\\PAGEOVER";
  struct Case {
    const char16_t *path;
    bool inside;
  } cases[] = {
      {u"C:\\PAGEOVER\\logo.ovl", true},
      {u"c:\\pageover\\sub\\logo.ovl", true},
      {u"C:\\PAGEOVER\\..\\boot.ini", false},
      {u"C:\\PAGEOVER\\sub\\..\\..\\x", false},
      {u"C:\\PAGEOVER\\.\\x", false},
      {u"C:\\PAGEOVER\\", false},
      {u"C:\\PAGEOVER", false},
      {u"C:\\PAGEOVERx\\a", false},
      {u"C:\\PAGEOVER\\a/../../b", false},
      {u"C:\\PAGEOVER\\a:stream", false},
      {u"C:\\PAGEOVER\\\\a", false},
      {u"D:\\PAGEOVER\\a", false},
      {u"\\\\server\\share\\a", false},
  };
  for (const Case &c : cases) {
    const std::u16string p = c.path;
    EXPECT_EQ(PathInsideFolder(p.c_str(), p.size() + 1, folder.c_str(), folder.size() + 1), c.inside)
        << std::string(p.begin(), p.end());
  }
  const std::u16string withSlash = u"C:\\PAGEOVER\\";
  const std::u16string p = u"C:\\PAGEOVER\\a.ovl";
  EXPECT_TRUE(PathInsideFolder(p.c_str(), p.size() + 1, withSlash.c_str(), withSlash.size() + 1));
  const std::u16string empty;
  EXPECT_FALSE(PathInsideFolder(p.c_str(), p.size() + 1, empty.c_str(), 1));
  // A path without a terminator inside its size is refused.
  EXPECT_FALSE(PathInsideFolder(p.c_str(), 5, folder.c_str(), folder.size() + 1));
}

TEST_F(Sanitize, RunTimePartOfAFullRecord) {
  CDEVMODE_SS *ss = CdmRunTime(rec(), mcb_->iOffsetSS);
  CDEVMODE_PS *ps = CdmPrinterSticky(rec(), mcb_->iOffsetPS);
  ss->lpMacroData = 0x1234;
  ss->hUserSettings[0] = 7;
  ss->lpfnMimic[1] = 9;
  ss->bCheckSMON = 5;
  std::memset(ss->szFontName, 'F', sizeof(ss->szFontName));
  for (auto &c : ps->szDefaultDir) c = u'd';
  EXPECT_TRUE(ModelSanitizeSettings(mcb_, rec(), SANITIZE_ALL));
  EXPECT_EQ(ss->lpMacroData, 0u);
  EXPECT_EQ(ss->hUserSettings[0], 0u);
  EXPECT_EQ(ss->lpfnMimic[1], 0u);
  EXPECT_EQ(ss->bCheckSMON, 5u);
  EXPECT_EQ(ss->szFontName[sizeof(ss->szFontName) - 1], 0);
  EXPECT_TRUE(WideTerminated(ps->szDefaultDir));
  EXPECT_FALSE(ModelSanitizeSettings(nullptr, rec(), SANITIZE_ALL));
  EXPECT_FALSE(ModelSanitizeSettings(mcb_, nullptr, SANITIZE_ALL));
}

TEST_F(Sanitize, OverlayFolderFollowsThePrinter) {
  // The overlay folder is the printer-sticky part's; a file there is kept, elsewhere refused.
  CDEVMODE_PS *ps = CdmPrinterSticky(rec(), mcb_->iOffsetPS);
  const std::u16string dir = u"C:\\Forms";
  std::memset(ps->szDefaultDir, 0, sizeof(ps->szDefaultDir));
  std::memcpy(ps->szDefaultDir, dir.c_str(), dir.size() * sizeof(WCHAR));
  const std::u16string there = u"C:\\Forms\\a.ovl";
  std::memcpy(in()->szMacro, there.c_str(), (there.size() + 1) * sizeof(WCHAR));
  in()->iMacroMode = 3;
  ASSERT_NO_FATAL_FAILURE(Merge());
  EXPECT_EQ(std::u16string(rec()->szMacro), there);
  EXPECT_EQ(rec()->iMacroMode, 3);
  const std::u16string other = u"C:\\PAGEOVER\\a.ovl";
  std::memcpy(in()->szMacro, other.c_str(), (other.size() + 1) * sizeof(WCHAR));
  ASSERT_NO_FATAL_FAILURE(Merge());
  EXPECT_EQ(rec()->szMacro[0], 0);
  EXPECT_EQ(rec()->iMacroMode, 0);
}

}  // namespace
