// The PCL core's output path on its own: the formatter, the language transitions, escape
// templates, the failure latch, the record-stream framing and payload lengths, the
// dependency evaluator's operators and the script interpreter's opcodes, each as a table.
#include <cstring>
#include <string>
#include <vector>

#include "channel.h"
#include "hooks.h"
#include "pcl_fixture.h"
#include "pcl_tokens.h"
#include "record_stream.h"
#include "scripts.h"
#include "sequencing.h"

namespace {

// ---- formatter ---------------------------------------------------------------------------------

struct FormatCase {
  const char *format;
  LONG_PTR arg;
  const char *expected;
};

TEST(Formatter, Conversions) {
  static const char kText[] = "abc";
  const FormatCase cases[] = {
      {"%x", 5, "05"},
      {"%x", 0x123, "123"},
      {"%X", 0xABCDEF, "ABCDEF"},
      {"%d", -42, "-42"},
      {"%l", 7, "7"},
      {"%u", static_cast<LONG_PTR>(0xFFFFFFFFu), "4294967295"},
      {"%b", 3, "true"},
      {"%b", 0, "false"},
      {"%c", 0x141, "A"},
      {"%s", reinterpret_cast<LONG_PTR>(kText), "abc"},
      {"%f", 0x180, "1.5"},
      {"%f", 0x101, "1.004"},
      {"%f", 0x100, "1"},
      {"%f", -0x180, "-1.5"},
      {"a%qb", 9, "aqb"},
      {"end%", 9, "end"},
  };
  for (const FormatCase &c : cases) {
    char buffer[64];
    const DWORD n = pdlVFormat(buffer, sizeof buffer, c.format, &c.arg, 1);
    EXPECT_EQ(std::string(buffer, n), c.expected) << c.format;
  }
}

TEST(Formatter, CutsAtTheBufferAndReadsNoMissingArgument) {
  std::string longText(600, 'x');
  char buffer[FORMAT_BUFFER_SIZE];
  const LONG_PTR arg = reinterpret_cast<LONG_PTR>(longText.c_str());
  EXPECT_EQ(pdlVFormat(buffer, sizeof buffer, "%s", &arg, 1), 511u);
  EXPECT_EQ(buffer[511], 0);
  EXPECT_EQ(pdlVFormat(buffer, sizeof buffer, "%d%d", &arg, 0), 2u);
  EXPECT_STREQ(buffer, "00");
}

// ---- transitions ---------------------------------------------------------------------------------

TEST(Transitions, EveryLanguagePair) {
  struct Case {
    LONG from, to;
    const char *bytes;
    bool forgets;
  };
  const Case cases[] = {
      {LANG_PJL, LANG_PCL, "@PJL ENTER LANGUAGE=PCL\n", false},
      {LANG_PJL, LANG_PCL_AT_PEN, "@PJL ENTER LANGUAGE=PCL\n", false},
      {LANG_PJL, LANG_HPGL2, "@PJL ENTER LANGUAGE=PCL\n\x1b%0B", false},
      {LANG_PJL, LANG_LABEL, "@PJL ENTER LANGUAGE=PCL\n\x1b%0BLB", false},
      {LANG_PCL, LANG_PJL, "\x1b%-12345X", false},
      {LANG_PCL, LANG_PCL_AT_PEN, "", false},
      {LANG_PCL_AT_PEN, LANG_PCL, "", false},
      {LANG_PCL, LANG_HPGL2, "\x1b%0B", true},
      {LANG_PCL, LANG_LABEL, "\x1b%0BLB", false},
      {LANG_HPGL2, LANG_PJL, "\x1b%0A\x1b%-12345X", false},
      {LANG_HPGL2, LANG_PCL, "\x1b%0A", true},
      {LANG_HPGL2, LANG_PCL_AT_PEN, "\x1b%1A", true},
      {LANG_HPGL2, LANG_LABEL, "LB", false},
      {LANG_LABEL, LANG_PJL, "\x03\x1b%0A\x1b%-12345X", false},
      {LANG_LABEL, LANG_PCL, "\x03\x1b%0A", true},
      {LANG_LABEL, LANG_PCL_AT_PEN, "\x03\x1b%0A", true},
      {LANG_LABEL, LANG_HPGL2, "\x03", false},
  };
  for (const Case &c : cases) {
    const LANGTRANSITION t = pdlLanguageTransition(c.from, c.to);
    EXPECT_EQ(std::string(t.bytes, t.size), c.bytes) << c.from << " -> " << c.to;
    EXPECT_EQ(t.forgetsColour, c.forgets) << c.from << " -> " << c.to;
  }
  const LONG all[] = {LANG_NONE, LANG_PJL, LANG_PCL, LANG_HPGL2, LANG_LABEL, LANG_PCL_AT_PEN};
  for (LONG l : all) {
    EXPECT_EQ(pdlLanguageTransition(l, l).size, 0u);
    EXPECT_EQ(pdlLanguageTransition(LANG_NONE, l).size, 0u);
    EXPECT_EQ(pdlLanguageTransition(l, LANG_NONE).size, 0u);
  }
}

// ---- a device context with a capturing write path ---------------------------------------------

class Channel : public pcltest::PclTest {
 protected:
  void SetUp() override {
    PclTest::SetUp();
    pdev_ = Enable();
    ASSERT_NE(pdev_, nullptr);
    ASSERT_TRUE(pdlInitOutput(pdev_));
    // Page scripts are not what these tests look at: the page counts as begun.
    pdev_->dwFlags |= PDEV_FLAG_PAGEBEGUN | PDEV_FLAG_JOBSTARTED | PDEV_FLAG_PAGESCRIPT;
    pdev_->iLanguage = LANG_PCL;
  }
  void TearDown() override {
    if (pdev_) Disable(pdev_);
    PclTest::TearDown();
  }
  // What the buffer holds as printer data (plain mode: behind the 12-byte header).
  std::string Buffered() {
    return std::string(reinterpret_cast<char *>(pdev_->output.pBuffer) + SPLRECORD_HEADER_SIZE,
                       pdev_->output.cbUsed - SPLRECORD_HEADER_SIZE);
  }
  std::string Raw() {
    return std::string(reinterpret_cast<char *>(pdev_->output.pBuffer), pdev_->output.cbUsed);
  }
  PDEV *pdev_ = nullptr;
};

TEST_F(Channel, PjlThenLabelThenPcl) {
  pdev_->iLanguage = LANG_PJL;
  pdlOutputString(pdev_, LANG_LABEL, "Hi");
  pdlOutputString(pdev_, LANG_PCL, "");
  EXPECT_EQ(Buffered(), "@PJL ENTER LANGUAGE=PCL\n\x1b%0BLBHi\x03\x1b%0A");
}

TEST_F(Channel, EscapeTemplateLeavesOutZero) {
  pdlWriteEscape(pdev_, "&lO", 0);
  pdlWriteEscape(pdev_, "&lO", 1);
  EXPECT_EQ(Buffered(), "\x1b&lO\x1b&l1O");
}

TEST_F(Channel, FailedWriteStopsAllOutputForGood) {
  pdlOutputString(pdev_, LANG_PCL, "abc");
  pdev_->hPrinter = nullptr;  // the send fails
  EXPECT_EQ(pdlOutputFlush(pdev_), 0);
  EXPECT_TRUE(pdev_->dwFlags & PDEV_FLAG_WRITEFAILED);
  EXPECT_EQ(pdlOutputString(pdev_, LANG_PCL, "more"), 0);
  EXPECT_EQ(Buffered(), "");
  pdev_->dwFlags &= ~PDEV_FLAG_PAGEBEGUN;
  EXPECT_FALSE(pdlBeginPageOutput(pdev_));
}

TEST_F(Channel, RecordFramingAndPayloadLengths) {
  pdev_->output.fRecordMode = 1;
  pdlOutputString(pdev_, LANG_PCL, "ab");
  pdlOutputString(pdev_, LANG_PCL, "cd");
  const WCHAR name[] = u"f.prn";  // 5 units
  ASSERT_TRUE(pdlWriteRecord(pdev_, SPLOP_SETFILE, 12, name));
  ASSERT_TRUE(pdlWriteRecord(pdev_, SPLOP_STARTCAPTURE, 0, nullptr));
  pdlOutputString(pdev_, LANG_PCL, "e");
  const std::string r = Raw();
  auto word = [&](size_t at) {
    DWORD v;
    memcpy(&v, r.data() + at, 4);
    return v;
  };
  // {15, 4} "abcd", {0, 12} name, {1, 0}, {15, 1} "e"
  ASSERT_EQ(r.size(), 12u + 4 + 12 + 12 + 12 + 12 + 1);
  EXPECT_EQ(word(0), 15u);
  EXPECT_EQ(word(4), 4u);
  EXPECT_EQ(word(8), SPLRECORD_TAG);
  EXPECT_EQ(r.substr(12, 4), "abcd");
  EXPECT_EQ(word(16), 0u);
  EXPECT_EQ(word(20), 12u);
  EXPECT_EQ(word(40), 1u);
  EXPECT_EQ(word(44), 0u);
  EXPECT_EQ(word(52), 15u);
  EXPECT_EQ(word(56), 1u);
  EXPECT_EQ(r.back(), 'e');
  // outside record mode records are dropped
  pdev_->output.fRecordMode = 0;
  EXPECT_EQ(pdlWriteRecord(pdev_, SPLOP_STARTCAPTURE, 0, nullptr), 0);
}

TEST_F(Channel, CaptureStatesShareIdenticalSettings) {
  CDEVMODE *rec = PdevSettings(pdev_);
  ASSERT_TRUE(pdlPushCaptureState(pdev_, rec));
  ASSERT_TRUE(pdlPushCaptureState(pdev_, rec));
  EXPECT_EQ(pdlCaptureNodeCount(pdev_), 1);
  EXPECT_EQ(pdlCaptureNode(pdev_, 1)->cRefs, 2);
  EXPECT_EQ(pdlGetCaptureState(pdev_, 3), nullptr);
  pdlDropCaptureState(pdev_, 7);  // out of range: nothing
  EXPECT_EQ(pdlCaptureNode(pdev_, 0)->cRefs, 2);
  pdlDropCaptureState(pdev_, 0);
  pdlDropCaptureState(pdev_, 0);
  EXPECT_EQ(pdlCaptureNodeCount(pdev_), 0);
}

// ---- evaluator ---------------------------------------------------------------------------------

TEST_F(Channel, EvaluatorOperators) {
  CDEVMODE *first = PdevSettings(pdev_);
  std::vector<BYTE> secondBytes(mcb_->iFullSize, 0);
  auto *second = reinterpret_cast<CDEVMODE *>(secondBytes.data());
  first->iCopies = 7;
  second->iCopies = 9;
  const LONG copies = static_cast<LONG>(offsetof(CDEVMODE, iCopies));
  const LONG ref = static_cast<LONG>(SREF_DOC(iCopies));
  struct Case {
    std::vector<DEPENDENCY> program;
    LONG expected;
  };
  const Case cases[] = {
      {{5, 3, DEP_SUB, DEP_END}, 2},
      {{5, 0, DEP_DIV, DEP_END}, 0},
      {{5, 0, DEP_MOD, DEP_END}, 0},
      {{DEP_ADD, DEP_END}, 0},
      {{3, 3, DEP_EQ, DEP_END}, 1},
      {{3, 4, DEP_LT, DEP_END}, 1},
      {{3, 4, DEP_GE, DEP_END}, 0},
      {{ref, DEP_END}, 7},
      {{DEP_SECOND, ref, DEP_END}, 9},
      {{DEP_SECOND, DEP_FIRST, ref, DEP_END}, 7},
      {{-26, copies, DEP_END}, 9},
      {{-30, copies, DEP_END}, 7},
      {{-28, copies, DEP_END}, 7},
      {{-31, DEP_END}, 42},
      {{DEP_LITERAL, -5, DEP_END}, -5},
      {{-42, DEP_END}, 0},
      {{-23, DEP_END}, 0},
      {{5, -34, copies, -30, copies, DEP_END}, 5},
      {{-40, copies, DEP_END}, 1},
      {{-30, 100000, DEP_END}, 0},
  };
  for (const Case &c : cases) {
    first->iCopies = 7;
    EXPECT_EQ(pdlEvaluateDependencies(mcb_, c.program.data(), first, second, 42), c.expected) << c.program[0];
  }
  EXPECT_EQ(pdlEvaluateDependencies(mcb_, nullptr, first, second, 0), 1);
  // a 51st push is dropped: the top is still the 50th value
  std::vector<DEPENDENCY> deep;
  for (int i = 1; i <= 51; ++i) deep.push_back(i);
  deep.push_back(DEP_END);
  EXPECT_EQ(pdlEvaluateDependencies(mcb_, deep.data(), first, nullptr, 0), 50);
}

// ---- interpreter ---------------------------------------------------------------------------------

#define CMD(lang, s) COMMAND{0, reinterpret_cast<const BYTE *>(s), static_cast<LONG>(sizeof(s) - 1), lang}

TEST_F(Channel, InterpreterOpcodes) {
  CDEVMODE *rec = PdevSettings(pdev_);
  rec->iCopies = 1;
  rec->iPaperSource = 1;
  const COMMAND number = CMD(LANG_PCL, "");
  const COMMAND templ = CMD(LANG_PCL, "&lO");
  const COMMAND entries[] = {CMD(LANG_PCL, "zero"), CMD(LANG_PCL, "one")};
  const COMMANDTABLE table = {entries, 2};
  const ACTCMD copies = {&number, ACT_AREA_RECORD, static_cast<LONG>(offsetof(CDEVMODE, iCopies)), 0};
  const ACTCMD zero = {&templ, ACT_AREA_RECORD, static_cast<LONG>(offsetof(CDEVMODE, iMacroID)), 0};
  const ACTCMD pick = {&table, ACT_AREA_RECORD, static_cast<LONG>(offsetof(CDEVMODE, iPaperSource)), 0};
  const ACTCMD wild = {&table, ACT_AREA_RECORD, static_cast<LONG>(offsetof(CDEVMODE, iCopies)) + 0, 0};
  rec->iMacroID = 0;
  struct Case {
    std::vector<ACTION> script;
    std::string expected;
  };
  const Case cases[] = {
      {{{ACT_SEND_NUMBER, &copies}, {ACT_END, nullptr}}, "1"},
      {{{ACT_SEND_ESCAPE, &zero}, {ACT_END, nullptr}}, "\x1b&lO"},
      {{{ACT_SEND_INDEXED, &pick}, {ACT_END, nullptr}}, "one"},
      {{{ACT_PICTURE_FRAME, nullptr}, {ACT_END, nullptr}}, "\x1b*pxY\x1b*c5612.4x8178.0yT"},
      {{{3, nullptr}, {11, nullptr}, {99, nullptr}, {ACT_END, nullptr}}, ""},
  };
  for (const Case &c : cases) {
    pdev_->output.cbUsed = SPLRECORD_HEADER_SIZE;
    memset(pdev_->output.pBuffer + 4, 0, 4);
    PAGEGEOMETRY page = pdev_->rcPage;
    page.cxPrintable = 4676;
    page.cyPrintable = 6814;
    pdev_->ulXRes = pdev_->ulYRes = 600;
    pdlInterpretScript(pdev_, c.script.data(), rec, page);
    EXPECT_EQ(Buffered(), c.expected);
  }
  // a value outside the command table sends nothing
  rec->iCopies = 5;
  pdev_->output.cbUsed = SPLRECORD_HEADER_SIZE;
  const ACTION outside[] = {{ACT_SEND_INDEXED, &wild}, {ACT_END, nullptr}};
  pdlRunScript(pdev_, outside);
  EXPECT_EQ(Buffered(), "");
}

TEST_F(Channel, FileRecordsNameOnlyFilesOfTheirFolder) {
  CDEVMODE *rec = PdevSettings(pdev_);
  CDEVMODE_PS *ps = CdmPrinterSticky(rec, pdev_->dwStickyOffset);
  const std::u16string folder = u"C:\\PAGEOVER";
  memset(ps->szDefaultDir, 0, sizeof(ps->szDefaultDir));
  memcpy(ps->szDefaultDir, folder.c_str(), folder.size() * sizeof(WCHAR));
  const ACTSPOOL copy = {SPOOLKIND_COPYFILE, ACT_AREA_RECORD, static_cast<LONG>(offsetof(CDEVMODE, szMacro)), 0,
                         nullptr, static_cast<LONG>(sizeof(rec->szMacro) / sizeof(WCHAR))};
  const ACTION script[] = {{ACT_SPOOL_RECORD, &copy}, {ACT_END, nullptr}};
  struct Case {
    const char16_t *name;
    bool sent;
  } cases[] = {
      {u"C:\\PAGEOVER\\logo.ov5", true},
      {u"c:\\pageover\\sub\\logo.ov5", true},
      {u"logo.ov5", true},
      {u"C:\\WINDOWS\\win.ini", false},
      {u"D:\\PAGEOVER\\logo.ov5", false},
      {u"Z:\\etc\\passwd", false},
      {u"\\etc\\passwd", false},
      {u"/etc/passwd", false},
      {u"\\\\server\\share\\logo.ov5", false},
      {u"\\\\.\\PhysicalDrive0", false},
      {u"C:\\PAGEOVER\\..\\boot.ini", false},
      {u"..\\boot.ini", false},
      {u"sub\\..\\..\\x", false},
      {u"C:boot.ini", false},
      {u"logo.ov5:stream", false},
  };
  pdev_->output.fRecordMode = 1;
  for (const Case &c : cases) {
    const std::u16string name = c.name;
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    memset(rec->szMacro, 0, sizeof(rec->szMacro));
    memcpy(rec->szMacro, name.c_str(), name.size() * sizeof(WCHAR));
    pdev_->output.cbUsed = 0;
    pdlInterpretScript(pdev_, script, rec, pdev_->rcPage);
    const std::string r = Raw();
    const std::string payload(reinterpret_cast<const char *>(name.c_str()), (name.size() + 1) * sizeof(WCHAR));
    EXPECT_EQ(r.find(payload) != std::string::npos, c.sent);
  }
}

TEST_F(Channel, InterpreterControlFlow) {
  CDEVMODE *rec = PdevSettings(pdev_);
  const COMMAND number = CMD(LANG_PCL, "");
  const LONG var = static_cast<LONG>(offsetof(CDEVMODE, iCopies));
  rec->iCopies = 77;
  const ACTCMD show = {&number, ACT_AREA_RECORD, var, 0};
  const ACTION body[] = {{ACT_SEND_NUMBER, &show}, {ACT_RETURN, nullptr}};
  const DEPENDENCY one[] = {1, DEP_END}, three[] = {3, DEP_END};
  const ACTLOOP up = {ACT_AREA_RECORD, var, one, 1, three, body};
  const ACTLOOP down = {ACT_AREA_RECORD, var, three, -1, one, body};
  const ACTLOOP none = {ACT_AREA_RECORD, var, one, 0, three, body};
  const ACTDEP always = {nullptr, body, nullptr};
  const DEPENDENCY no[] = {0, DEP_END};
  const ACTDEP never = {no, nullptr, body};
  struct Case {
    std::vector<ACTION> script;
    std::string expected;
  };
  const Case cases[] = {
      {{{ACT_LOOP, &up}, {ACT_END, nullptr}}, "123"},
      {{{ACT_LOOP, &down}, {ACT_END, nullptr}}, "321"},
      {{{ACT_LOOP, &none}, {ACT_END, nullptr}}, ""},
      {{{ACT_IF, &always}, {ACT_SEND_NUMBER, &show}, {ACT_END, nullptr}}, "7777"},
      {{{ACT_IF, &never}, {ACT_END, nullptr}}, "77"},
      {{{ACT_CALL, body}, {ACT_CALL, body}, {ACT_END, nullptr}}, "7777"},
  };
  for (const Case &c : cases) {
    pdev_->output.cbUsed = SPLRECORD_HEADER_SIZE;
    pdlRunScript(pdev_, c.script.data());
    EXPECT_EQ(Buffered(), c.expected);
    EXPECT_EQ(rec->iCopies, 77);  // the loop variable is restored
  }
  // a list that calls itself ends at the 51st saved position
  ACTION self[2] = {{ACT_CALL, nullptr}, {ACT_END, nullptr}};
  self[0].pArg = self;
  pdlRunScript(pdev_, self);
  // opcode 20, flag 6: the last-sent copy takes the record now
  rec->iCopies = 4;
  const ACTION copyNow[] = {{ACT_FLAG, reinterpret_cast<const void *>(static_cast<LONG_PTR>(ACTFLAG_COPY_NOW))},
                            {ACT_END, nullptr}};
  pdlRunScript(pdev_, copyNow);
  const DEPENDENCY readSecond[] = {-26, var, DEP_END};
  EXPECT_EQ(pdlEvaluateCondition(pdev_, readSecond, rec), 4);
}

TEST_F(Channel, QuotedTextsLoseControlCharactersAndQuotes) {
  const BYTE text[] = "a\"b\r\n@PJL X\x7f";
  char out[32];
  EXPECT_EQ(pdlFilterQuotedText(text, sizeof text, out), 8u);
  EXPECT_STREQ(out, "ab@PJL X");
  const BYTE line[] = "@PJL SET SPOOLTIME=\"Mon, 03 Mar 2003 14:05:09 +0530\"\r\n";
  EXPECT_EQ(pdlCheckSpoolTimeLine(line, sizeof line), sizeof line - 1);
  const BYTE bad[] = "@PJL SET SPOOLTIME=\"x\"\r\n@PJL RDYMSG\r\n";
  EXPECT_EQ(pdlCheckSpoolTimeLine(bad, sizeof bad), 0u);
}

TEST_F(Channel, DocumentNameKeepsNoControlBytes) {
  pdlKeepDocumentName(pdev_, u"a\nb");
  EXPECT_STREQ(pdev_->szDocName, "a*b");
  std::u16string longName(200, u'x');
  pdlKeepDocumentName(pdev_, longName.c_str());
  EXPECT_EQ(strlen(pdev_->szDocName), 158u);
}

TEST_F(Channel, ShimNameMustBeABareFileName) {
  EXPECT_TRUE(pdlIsBareModuleName(u"VARKO5S.DLL", 260));
  EXPECT_FALSE(pdlIsBareModuleName(u"..\\evil.dll", 260));
  EXPECT_FALSE(pdlIsBareModuleName(u"C:\\evil.dll", 260));
  EXPECT_FALSE(pdlIsBareModuleName(u"sub/evil.dll", 260));
  EXPECT_FALSE(pdlIsBareModuleName(u"", 260));
  const WCHAR unterminated[3] = {u'a', u'b', u'c'};
  EXPECT_FALSE(pdlIsBareModuleName(unterminated, 3));
}

TEST_F(Channel, Escapes) {
  SURFOBJ so{};
  so.dhpdev = reinterpret_cast<DHPDEV>(pdev_);
  DWORD q = 17;
  EXPECT_EQ(pdlEscape(&so, 8, 4, &q, 0, nullptr), 10000u);
  q = 20;
  EXPECT_EQ(pdlEscape(&so, 8, 4, &q, 0, nullptr), 1u);
  q = 99;
  EXPECT_EQ(pdlEscape(&so, 8, 4, &q, 0, nullptr), 0u);
  EXPECT_EQ(pdlEscape(&so, 8, 2, &q, 0, nullptr), 0u);  // short input
  DWORD copies = 0;
  EXPECT_EQ(pdlEscape(&so, 17, 4, &copies, 0, nullptr), 1u);
  EXPECT_EQ(pdev_->cCopies, 1);
  copies = 12000;
  EXPECT_EQ(pdlEscape(&so, 17, 4, &copies, 0, nullptr), 1u);
  EXPECT_EQ(pdev_->cCopies, 10000);
  EXPECT_EQ(pdlEscape(&so, 17, 0, nullptr, 0, nullptr), static_cast<ULONG>(-1));
  BYTE tech[12];
  EXPECT_EQ(pdlEscape(&so, 20, 0, nullptr, sizeof tech, tech), 1u);
  const BYTE expected[12] = {0x50, 0, 0x43, 0, 0x4C, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(memcmp(tech, expected, 12), 0);
  EXPECT_EQ(pdlEscape(&so, 20, 0, nullptr, 11, tech), 0u);
  LONG outline[3] = {1, 7, 0};
  EXPECT_EQ(pdlEscape(&so, 15005, 12, outline, 0, nullptr), 1u);
  EXPECT_EQ(pdev_->chan.abOutlineRop[0], 13);
  EXPECT_EQ(pdlEscape(&so, 15005, 8, outline, 0, nullptr), 0u);
  LONG option[2] = {2, 0};
  EXPECT_EQ(pdlEscape(&so, 15208, 8, option, 0, nullptr), 0u);
  LONG page = 5;
  const LONG before = pdev_->counters.iJobPage;
  EXPECT_EQ(pdlEscape(&so, 15203, 4, &page, 0, nullptr), 1u);
  page = 0;
  EXPECT_EQ(pdlEscape(&so, 15203, 4, &page, 0, nullptr), 1u);
  EXPECT_EQ(pdev_->counters.iJobPage, before);
  EXPECT_EQ(pdlEscape(&so, 15200, 2, &page, 0, nullptr), 0u);  // short input
  EXPECT_EQ(pdlEscape(&so, 4242, 0, nullptr, 0, nullptr), static_cast<ULONG>(-1));
  // passthrough: the length inside never reads past the input
  BYTE pass[4] = {0xFF, 0xFF, 'a', 'b'};
  pdev_->dwFlags |= PDEV_FLAG_INDOC;
  pdev_->iPassthrough = 0;
  pdev_->output.cbUsed = SPLRECORD_HEADER_SIZE;
  EXPECT_EQ(pdlEscape(&so, 19, sizeof pass, pass, 0, nullptr), 2u);
  EXPECT_EQ(Buffered(), "ab");
}

}  // namespace
