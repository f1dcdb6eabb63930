// Document and page sequencing and the escapes through the PCL core's real write path: the
// output buffer with its record framing, handed to a stand-in spooler shim that keeps every
// send and every entry call. The model's scripts are replaced by small ones that print the
// page counters, so the bytes show when each script ran and what it read.
#include <cstring>
#include <string>
#include <vector>

#include "channel.h"
#include "hooks.h"
#include "pcl_fixture.h"
#include "record_stream.h"
#include "script_records.h"
#include "scripts.h"
#include "sequencing.h"

namespace {

// ---- the stand-in shim -----------------------------------------------------------------------

std::vector<std::string> g_sends;  // each DrvSplWritePrinter buffer
std::string g_calls;               // P page start, E page end, D end, A abort, C close

BOOL WINAPI StubWrite(HANDLE, void *buffer, DWORD size, DWORD *written) {
  g_sends.emplace_back(static_cast<const char *>(buffer), size);
  *written = size;
  return TRUE;
}
BOOL WINAPI StubStartPage(HANDLE) { return g_calls += 'P', TRUE; }
BOOL WINAPI StubEndPage(HANDLE) { return g_calls += 'E', TRUE; }
BOOL WINAPI StubEndDoc(HANDLE) { return g_calls += 'D', TRUE; }
BOOL WINAPI StubAbort(HANDLE) { return g_calls += 'A', TRUE; }
void WINAPI StubClose(HANDLE) { g_calls += 'C'; }

template <class F>
PFN AsPfn(F f) {
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(f));
}

struct Record {
  DWORD op;
  LONG value;
  std::string payload;
};

// The records of everything sent, in order.
std::vector<Record> SentRecords() {
  std::string all;
  for (const std::string &s : g_sends) all += s;
  std::vector<Record> out;
  size_t at = 0;
  while (at + SPLRECORD_HEADER_SIZE <= all.size()) {
    const SPLRECORD r = SplGetRecord(reinterpret_cast<const BYTE *>(all.data()) + at);
    if (r.dwTag != SPLRECORD_TAG) break;
    at += SPLRECORD_HEADER_SIZE;
    Record rec{r.dwOp, r.lValue, ""};
    if (SplOpHasPayload(static_cast<LONG>(r.dwOp)) && r.lValue > 0) {
      rec.payload = all.substr(at, static_cast<size_t>(r.lValue));
      at += static_cast<size_t>(r.lValue);
    }
    out.push_back(rec);
  }
  return out;
}

// The printer data of everything sent (the payloads of the data records, in order).
std::string SentData() {
  std::string data;
  for (const Record &r : SentRecords())
    if (r.op == SPLOP_DATA || r.op == SPLOP_DIRECTDATA) data += r.payload;
  return data;
}

#define CMD(s) COMMAND{0, reinterpret_cast<const BYTE *>(s), static_cast<LONG>(sizeof(s) - 1), LANG_PCL}

constexpr LONG kPhysicalPage = static_cast<LONG>(offsetof(CDEVMODE_SS, iPhysicalPageNumber));
const COMMAND kJobStart = CMD("J"), kJobEnd = CMD("Z"), kOpen = CMD("<"), kClose = CMD(">");
const COMMAND kEndOpen = CMD("["), kEndClose = CMD("]"), kNumber = CMD("");
const ACTCMD aPhysicalPage = {&kNumber, ACT_AREA_RUN_TIME, kPhysicalPage, 0};
const ACTION sJobStart[] = {{ACT_SEND, &kJobStart}, {ACT_END, nullptr}};
const ACTION sJobEnd[] = {{ACT_SEND, &kJobEnd}, {ACT_END, nullptr}};
// "<n>" at every page start and "[n]" at every page end, n the physical page number
const ACTION sPageStart[] = {
    {ACT_SEND, &kOpen}, {ACT_SEND_NUMBER, &aPhysicalPage}, {ACT_SEND, &kClose}, {ACT_END, nullptr}};
const ACTION sPageEnd[] = {
    {ACT_SEND, &kEndOpen}, {ACT_SEND_NUMBER, &aPhysicalPage}, {ACT_SEND, &kEndClose}, {ACT_END, nullptr}};

class Sequencing : public pcltest::PclTest {
 protected:
  void SetUp() override {
    PclTest::SetUp();
    original_ = mcb_->pModelData;
    model_ = *original_;
    model_.pStartDoc = sJobStart;
    model_.pEndDoc = sJobEnd;
    model_.pStartPage = sPageStart;
    model_.pEndPage = sPageEnd;
    mcb_->pModelData = &model_;
    g_sends.clear();
    g_calls.clear();
  }
  void TearDown() override {
    if (pdev_) {
      pdev_->shim = PDEVSHIM{};
      Disable(pdev_);
    }
    mcb_->pModelData = original_;
    PclTest::TearDown();
  }

  // A device context in record mode whose spooler shim is the stand-in.
  void Start() {
    pdev_ = Enable();
    ASSERT_NE(pdev_, nullptr);
    ASSERT_TRUE(pdlInitOutput(pdev_));
    ASSERT_EQ(pdev_->output.fRecordMode, 1) << "the model asks for the record stream";
    // a built-in module: the shim's release frees it harmlessly
    pdev_->shim.hModule = GetModuleHandleW(u"kernel32.dll");
    ASSERT_NE(pdev_->shim.hModule, nullptr);
    pdev_->shim.hJob = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(0x51));
    pdev_->shim.apfn[SHIM_WRITEPRINTER] = AsPfn(&StubWrite);
    pdev_->shim.apfn[SHIM_STARTPAGE] = AsPfn(&StubStartPage);
    pdev_->shim.apfn[SHIM_ENDPAGE] = AsPfn(&StubEndPage);
    pdev_->shim.apfn[SHIM_ENDDOC] = AsPfn(&StubEndDoc);
    pdev_->shim.apfn[SHIM_ABORT] = AsPfn(&StubAbort);
    pdev_->shim.apfn[SHIM_CLOSE] = AsPfn(&StubClose);
    so_.dhpdev = reinterpret_cast<DHPDEV>(pdev_);
  }
  ULONG Escape(ULONG esc, ULONG cjIn = 0, void *in = nullptr, ULONG cjOut = 0, void *out = nullptr) {
    return pdlEscape(&so_, esc, cjIn, in, cjOut, out);
  }
  CDEVMODE_SS *RunTime() { return PdevRunTime(pdev_); }

  const MODELDATA *original_ = nullptr;
  MODELDATA model_{};
  PDEV *pdev_ = nullptr;
  SURFOBJ so_{};
};

// ---- pages, scripts and the page counters ------------------------------------------------------

TEST_F(Sequencing, ScriptsAndPageNumbersOfATwoPageDocument) {
  Start();
  WCHAR name[] = u"Doc";
  ASSERT_TRUE(pdlStartDoc(&so_, name, 7));
  // the number of the page about to begin, then of the page in progress
  EXPECT_EQ(Escape(15004), 1u);
  ASSERT_TRUE(pdlStartPage(&so_));
  EXPECT_EQ(Escape(15004), 1u);
  ASSERT_TRUE(pdlSendPage(&so_));
  EXPECT_EQ(Escape(15004), 2u);
  ASSERT_TRUE(pdlStartPage(&so_));
  EXPECT_EQ(Escape(15004), 2u);
  ASSERT_TRUE(pdlSendPage(&so_));
  EXPECT_EQ(Escape(15004), 3u);
  ASSERT_TRUE(pdlEndDoc(&so_, 0));
  // job start once, each page's scripts with its own physical page number, job end once;
  // the page-start script is followed by the PCL core's own page set-up
  EXPECT_EQ(SentData(), "J\x1b*r0F<1>\x1b*v0n1O[1]<2>\x1b*v0n1O[2]Z");
  EXPECT_EQ(g_calls, "PEPEDC");
  // after the document the counters start again
  EXPECT_EQ(RunTime()->iPhysicalPageNumber, 1);
}

TEST_F(Sequencing, AnAbortedDocumentEndsTheShimJobWithItsAbort) {
  struct Case {
    FLONG flags;
    const char *calls;
  };
  const Case cases[] = {{0, "PDC"}, {ED_ABORTDOC, "PAC"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.calls);
    Start();
    WCHAR name[] = u"Doc";
    ASSERT_TRUE(pdlStartDoc(&so_, name, 7));
    ASSERT_TRUE(pdlStartPage(&so_));
    EXPECT_TRUE(pdlEndDoc(&so_, c.flags));
    EXPECT_EQ(g_calls, c.calls);
    EXPECT_EQ(pdev_->shim.hJob, nullptr);
    Disable(pdev_);
    pdev_ = nullptr;
    g_calls.clear();
    g_sends.clear();
  }
}

struct WriteCall {
  MCB *mcb;
  void *pdev;
  CDEVMODE *record;
  LONG a, b, pages;
};
std::vector<WriteCall> g_writeCalls;
LONG KeepWriteCall(MCB *mcb, void *pdev, CDEVMODE *record, LONG a, LONG b, LONG pages) {
  g_writeCalls.push_back({mcb, pdev, record, a, b, pages});
  return 0;
}

TEST_F(Sequencing, TheWriteCallbackGetsTheBlockTheDeviceContextAndTheRecord) {
  Start();
  const auto saved = mcb_->pfnWriteCallBack;
  mcb_->pfnWriteCallBack = KeepWriteCall;
  g_writeCalls.clear();
  const ACTWRITECB node = {123, 7, -9};
  const ACTION script[] = {{ACT_WRITE_CALLBACK, &node}, {ACT_END, nullptr}};
  pdev_->cPages = 4;
  pdlRunScript(pdev_, script);
  std::vector<BYTE> other(mcb_->iFullSize);
  auto *captured = reinterpret_cast<CDEVMODE *>(other.data());
  pdlInterpretScript(pdev_, script, captured, pdev_->rcPage);
  mcb_->pfnWriteCallBack = saved;
  ASSERT_EQ(g_writeCalls.size(), 2u);
  EXPECT_EQ(g_writeCalls[0].mcb, mcb_);
  EXPECT_EQ(g_writeCalls[0].pdev, pdev_);
  EXPECT_EQ(g_writeCalls[0].record, PdevSettings(pdev_));
  EXPECT_EQ(g_writeCalls[0].a, 7);
  EXPECT_EQ(g_writeCalls[0].b, -9);
  EXPECT_EQ(g_writeCalls[0].pages, 4);
  // the record is the one the script runs against (a replayed capture's, for instance)
  EXPECT_EQ(g_writeCalls[1].record, captured);
}

// ---- record operations of the scripts ---------------------------------------------------------

constexpr LONG kMacroName = static_cast<LONG>(offsetof(CDEVMODE, szMacro));
constexpr LONG kMacroUnits = static_cast<LONG>(sizeof(CDEVMODE::szMacro) / sizeof(WCHAR));
const ACTCMD aCopies = {&kNumber, ACT_AREA_RECORD, static_cast<LONG>(offsetof(CDEVMODE, iCopies)), 0};
// the sub-list of a replay or a copy: the copies of the record it runs against and the
// picture frame of its geometry
const ACTION lShow[] = {{ACT_SEND_NUMBER, &aCopies}, {ACT_PICTURE_FRAME, nullptr}, {ACT_RETURN, nullptr}};

std::string Name(const std::u16string &name) {
  return std::string(reinterpret_cast<const char *>(name.c_str()), 2 * (name.size() + 1));
}

class RecordOperations : public Sequencing {
 protected:
  void SetUp() override {
    Sequencing::SetUp();
    Start();
    pdev_->dwFlags |= PDEV_FLAG_PAGEBEGUN | PDEV_FLAG_JOBSTARTED | PDEV_FLAG_PAGESCRIPT;
    pdev_->iLanguage = LANG_HPGL2;
    const std::u16string name = u"ovl.prn";
    memcpy(PdevSettings(pdev_)->szMacro, name.c_str(), 2 * (name.size() + 1));
    PdevSettings(pdev_)->iCopies = 2;
  }
  void Run(const ACTSPOOL &op) {
    const ACTION script[] = {{ACT_SPOOL_RECORD, &op}, {ACT_END, nullptr}};
    pdlRunScript(pdev_, script);
  }
  // Everything sent since the last call, the buffer flushed first.
  std::vector<Record> Flushed() {
    EXPECT_TRUE(pdlFlushOutput(pdev_));
    std::vector<Record> r = SentRecords();
    g_sends.clear();
    // the empty data record each flush starts with says nothing
    std::vector<Record> out;
    for (const Record &x : r)
      if (!((x.op == SPLOP_DATA || x.op == SPLOP_DIRECTDATA) && x.payload.empty())) out.push_back(x);
    return out;
  }
  void ForgetNothing() {
    pdev_->chan.fCursorSet = 1;
    pdev_->chan.iSymbolSetPCL = 5;
    pdev_->textRun.dwFontPCL = ~1u;
    pdev_->textRun.dwFontHPGL = 16380;
    pdev_->textRun.iHeightPCL = 1200;
    pdev_->textRun.fDirSet = 1;
  }
  // The printer's remembered state, text included (fonts, sizes, label direction), is unset.
  bool StateReset() {
    const PDEVTEXTRUN &t = pdev_->textRun;
    return pdev_->chan.fCursorSet == 0 && pdev_->chan.iSymbolSetPCL == -1 && t.dwFontPCL == 0 && t.dwFontHPGL == 0 &&
           t.iHeightPCL == 0 && t.fDirSet == 0;
  }
};

TEST_F(RecordOperations, CapturesStartAndEndWithTheirResetLevelAndPcl) {
  Run({SPOOLKIND_STARTCAPTURELEVEL, 0, 0, 2, nullptr, 0});
  Run({SPOOLKIND_ENDCAPTURELEVEL, 0, 0, 3, nullptr, 0});
  Run({SPOOLKIND_REPLAYLEVEL, 0, 0, 4, nullptr, 0});
  Run({SPOOLKIND_DIRECTLEVEL, 0, 0, 1, nullptr, 0});
  EXPECT_EQ(pdev_->aiResetLevel[RESET_START_CAPTURE], 2);
  EXPECT_EQ(pdev_->aiResetLevel[RESET_END_CAPTURE], 3);
  EXPECT_EQ(pdev_->aiResetLevel[RESET_REPLAY], 4);
  EXPECT_EQ(pdev_->iDirectLevel, 1);
  EXPECT_TRUE(Flushed().empty()) << "the level operations are the PCL core's own";

  ForgetNothing();
  Run({SPOOLKIND_STARTCAPTURE, 0, 0, 0, nullptr, 0});
  EXPECT_TRUE(StateReset());
  EXPECT_EQ(pdev_->iLanguage, LANG_PCL);
  EXPECT_EQ(pdev_->chan.fCapturing, 1);
  ASSERT_EQ(pdev_->chan.cCaptureStack, 1);
  EXPECT_EQ(memcmp(pdlGetCaptureState(pdev_, 1), PdevSettings(pdev_), pdev_->cbSettings), 0);
  std::vector<Record> r = Flushed();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].payload, "\x1b%0A");  // the switch to PCL goes before the record
  EXPECT_EQ(r[1].op, static_cast<DWORD>(SPLOP_STARTCAPTURE));
  EXPECT_EQ(r[1].value, 0);

  pdlOutputString(pdev_, LANG_HPGL2, "PD;");
  ForgetNothing();
  Run({SPOOLKIND_ENDCAPTURE, 0, 0, 0, nullptr, 0});
  EXPECT_TRUE(StateReset());
  EXPECT_EQ(pdev_->chan.fCapturing, 0);
  r = Flushed();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].payload, "\x1b%0BPD;\x1b%0A");
  EXPECT_EQ(r[1].op, static_cast<DWORD>(SPLOP_ENDCAPTURE));

  // a discard drops the capture state and tells the shim which
  Run({SPOOLKIND_DISCARDCAPTURE, 0, 0, 1, nullptr, 0});
  EXPECT_EQ(pdev_->chan.cCaptureStack, 0);
  Run({SPOOLKIND_CAPTURESIZE, 0, 0, 3, nullptr, 0});
  r = Flushed();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].op, static_cast<DWORD>(SPLOP_DISCARDCAPTURE));
  EXPECT_EQ(r[0].value, 1);
  EXPECT_EQ(r[1].op, static_cast<DWORD>(SPLOP_CAPTURESIZE));
  EXPECT_EQ(r[1].value, 3);
}

TEST_F(RecordOperations, AReplayRunsAgainstTheCapturesSettingsAndGeometry) {
  CDEVMODE *rec = PdevSettings(pdev_);
  // captured on A5, while the device context's own page is A4
  rec->dm.dmPaperSize = DMPAPER_A5;
  Run({SPOOLKIND_STARTCAPTURE, 0, 0, 0, nullptr, 0});
  Run({SPOOLKIND_ENDCAPTURE, 0, 0, 0, nullptr, 0});
  // the document changes after the capture
  rec->iCopies = 9;
  rec->dm.dmPaperSize = DMPAPER_A4;
  Flushed();
  const CDEVMODE *captured = pdlGetCaptureState(pdev_, 1);
  ASSERT_NE(captured, nullptr);
  memset(PdevLastSent(pdev_), 0xFF, pdev_->cbSettings);
  ForgetNothing();
  pdev_->iLanguage = LANG_HPGL2;
  Run({SPOOLKIND_REPLAYCAPTURE, 0, 0, 1, lShow, 0});
  EXPECT_TRUE(StateReset());
  EXPECT_EQ(pdev_->iLanguage, LANG_PCL);
  // refresh at replay: the last-sent copy is the capture's settings
  EXPECT_EQ(memcmp(PdevLastSent(pdev_), captured, pdev_->cbSettings), 0);
  std::vector<Record> r = Flushed();
  ASSERT_GE(r.size(), 2u);
  std::string data;
  for (size_t i = 0; i + 1 < r.size(); ++i) data += r[i].payload;
  // the capture's copies (2) and the frame of its A5 page, at 600 dpi
  EXPECT_EQ(data, "\x1b%0A2\x1b*pxY\x1b*c3855.6x5713.2yT");
  EXPECT_EQ(r.back().op, static_cast<DWORD>(SPLOP_REPLAYCAPTURE));
  EXPECT_EQ(r.back().value, 1);

  // without refresh at replay the last-sent copy stays; a capture that does not exist runs
  // nothing but the shim still hears of it
  pdev_->fRefreshAtReplay = 0;
  memset(PdevLastSent(pdev_), 0xFF, pdev_->cbSettings);
  Run({SPOOLKIND_REPLAYCAPTURE, 0, 0, 1, lShow, 0});
  EXPECT_EQ(PdevLastSent(pdev_)[0], 0xFF);
  Flushed();
  Run({SPOOLKIND_REPLAYCAPTURE, 0, 0, 5, lShow, 0});
  r = Flushed();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].op, static_cast<DWORD>(SPLOP_REPLAYCAPTURE));
  EXPECT_EQ(r[0].value, 5);
}

TEST_F(RecordOperations, FileNamesTravelAsPayloads) {
  const std::string name = Name(u"ovl.prn");  // 7 units and the terminator: 16 bytes
  struct Case {
    const char *what;
    ACTSPOOL op;
    DWORD recordOp;
    LONG value;
    std::string payload;
  };
  std::string plus = name;
  const LONG number = 1234;
  plus.append(reinterpret_cast<const char *>(&number), 4);
  const Case cases[] = {
      {"set file", {SPOOLKIND_SETFILE, ACT_AREA_RECORD, kMacroName, 0, nullptr, kMacroUnits}, SPLOP_SETFILE, 16, name},
      {"clear the file", {SPOOLKIND_SETFILE, ACT_AREA_RECORD, -1, 0, nullptr, 0}, SPLOP_SETFILE, -1, ""},
      {"file size", {SPOOLKIND_FILESIZE, ACT_AREA_RECORD, kMacroName, 0, nullptr, kMacroUnits}, SPLOP_FILESIZE, 16,
       name},
      {"file size plus", {SPOOLKIND_FILESIZEPLUS, ACT_AREA_RECORD, kMacroName, 1234, nullptr, kMacroUnits},
       SPLOP_FILESIZEPLUS, 20, plus},
      {"file size plus, no name", {SPOOLKIND_FILESIZEPLUS, ACT_AREA_RECORD, -1, 1234, nullptr, 0},
       SPLOP_FILESIZEPLUS, -1, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Run(c.op);
    const std::vector<Record> r = Flushed();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].op, c.recordOp);
    EXPECT_EQ(r[0].value, c.value);
    EXPECT_EQ(r[0].payload, c.payload);
  }
  // a copy runs its sub-list against the current settings and switches to PCL first
  Run({SPOOLKIND_COPYFILE, ACT_AREA_RECORD, kMacroName, 0, lShow, kMacroUnits});
  const std::vector<Record> r = Flushed();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].payload, "\x1b%0A2\x1b*pxY\x1b*c5612.4x8178.0yT");
  EXPECT_EQ(r[1].op, static_cast<DWORD>(SPLOP_COPYFILE));
  EXPECT_EQ(r[1].payload, name);
}

TEST_F(RecordOperations, PlainOutputDropsTheRecordsAndKeepsTheirLocalEffects) {
  pdev_->output.fRecordMode = 0;
  g_sends.clear();
  ForgetNothing();
  Run({SPOOLKIND_SETFILE, ACT_AREA_RECORD, kMacroName, 0, nullptr, kMacroUnits});
  Run({SPOOLKIND_STARTCAPTURE, 0, 0, 0, nullptr, 0});
  EXPECT_TRUE(StateReset());
  EXPECT_EQ(pdev_->chan.fCapturing, 1);
  EXPECT_EQ(pdev_->chan.cCaptureStack, 1);
  Run({SPOOLKIND_ENDCAPTURE, 0, 0, 0, nullptr, 0});
  EXPECT_EQ(pdev_->chan.fCapturing, 0);
  Run({SPOOLKIND_REPLAYCAPTURE, 0, 0, 1, lShow, 0});
  Run({SPOOLKIND_COPYFILE, ACT_AREA_RECORD, kMacroName, 0, lShow, kMacroUnits});
  Run({SPOOLKIND_DISCARDCAPTURE, 0, 0, 1, nullptr, 0});
  EXPECT_EQ(pdev_->chan.cCaptureStack, 0);
  ASSERT_TRUE(pdlFlushOutput(pdev_));
  std::string all;
  for (const std::string &x : g_sends) all += x;
  // only printer data: the switch to PCL and the two sub-lists
  EXPECT_EQ(all, "\x1b%0A2\x1b*pxY\x1b*c5612.4x8178.0yT2\x1b*pxY\x1b*c5612.4x8178.0yT");
}

// ---- escapes -----------------------------------------------------------------------------------

TEST_F(Sequencing, SettingsEscapesReadAndReplaceTheRecordWhole) {
  Start();
  const DWORD size = mcb_->iFullSize;
  EXPECT_EQ(Escape(15002), size);
  // 15000: as many bytes as the output takes, never more than the record
  std::vector<BYTE> got(size + 8, 0xAB);
  EXPECT_EQ(Escape(15000, 0, nullptr, size + 8, got.data()), 1u);
  EXPECT_EQ(memcmp(got.data(), PdevSettings(pdev_), size), 0);
  EXPECT_EQ(got[size], 0xAB);
  std::vector<BYTE> part(16, 0xCD);
  EXPECT_EQ(Escape(15000, 0, nullptr, 8, part.data()), 1u);
  EXPECT_EQ(memcmp(part.data(), PdevSettings(pdev_), 8), 0);
  EXPECT_EQ(part[8], 0xCD);

  // 15001: the record replaced, sanitised like a merged DEVMODE; the printer handle and the
  // page counters stay the device context's own
  pdlUpdatePageCounters(pdev_, 2, FALSE);
  const LONG printer = RunTime()->hPrinter, physical = RunTime()->iPhysicalPageNumber;
  std::vector<BYTE> replacement(got.begin(), got.begin() + size);
  auto *rec = reinterpret_cast<CDEVMODE *>(replacement.data());
  rec->iCopies = 3;
  rec->iPaperSource = 9999;  // outside the model's bins
  memset(rec->szUserName, 'A', sizeof rec->szUserName);  // unterminated
  auto *ss = reinterpret_cast<CDEVMODE_SS *>(replacement.data() + mcb_->iOffsetSS);
  ss->hPrinter = 0x1234;
  ss->iPhysicalPageNumber = 99;
  EXPECT_EQ(Escape(15001, size, replacement.data()), 1u);
  CDEVMODE *now = PdevSettings(pdev_);
  EXPECT_EQ(now->iCopies, 3);
  EXPECT_EQ(now->iPaperSource, mcb_->pDefaultDM->iPaperSource);
  EXPECT_EQ(now->szUserName[sizeof now->szUserName / sizeof now->szUserName[0] - 1], 0);
  EXPECT_EQ(RunTime()->hPrinter, printer);
  EXPECT_EQ(RunTime()->iPhysicalPageNumber, physical);
  EXPECT_EQ(Escape(15001, size, nullptr), 0u);
}

TEST_F(Sequencing, PageCounterAndPauseEscapes) {
  Start();
  WCHAR name[] = u"Doc";
  ASSERT_TRUE(pdlStartDoc(&so_, name, 7));
  ASSERT_TRUE(pdlStartPage(&so_));
  // 15204: the sheet's repeat number and job page
  LONG sheet[2] = {3, 11};
  EXPECT_EQ(Escape(15204, sizeof sheet, sheet), 1u);
  EXPECT_EQ(RunTime()->iRepeatNumber, 3);
  EXPECT_EQ(RunTime()->iJobPageNumber, 11);
  EXPECT_EQ(pdev_->counters.iJobPage, 11);
  EXPECT_EQ(Escape(15204, 4, sheet), 0u);  // one word is not enough
  // 15210: banded in more than one band
  pdev_->cBands = 1;
  EXPECT_EQ(Escape(15210), 0u);
  pdev_->cBands = 3;
  EXPECT_EQ(Escape(15210), 1u);
  // 15202: 128 zero bytes with no language transition, then everything goes out at once
  // (the channel knows no current language after them)
  ASSERT_TRUE(pdlFlushOutput(pdev_));
  pdev_->iLanguage = LANG_HPGL2;
  g_sends.clear();
  EXPECT_EQ(Escape(15202), 1u);
  ASSERT_FALSE(g_sends.empty());
  EXPECT_EQ(SentData(), std::string(128, '\0'));
  EXPECT_EQ(pdev_->output.cbUsed, SPLRECORD_HEADER_SIZE);
  EXPECT_EQ(pdev_->iLanguage, LANG_NONE);
}

// ---- the cursor --------------------------------------------------------------------------------

TEST_F(Sequencing, CursorMovesTurnWithThePrintDirectionAndScaleToTheLargerResolution) {
  Start();
  pdev_->dwFlags |= PDEV_FLAG_PAGEBEGUN | PDEV_FLAG_JOBSTARTED | PDEV_FLAG_PAGESCRIPT;
  pdev_->iLanguage = LANG_PCL;
  struct Case {
    const char *name;
    ULONG xres, yres;
    LONG direction;
    POINTL from, to;
    BOOL absoluteAllowed;
    const char *bytes;
  };
  const Case cases[] = {
      {"down, upright", 600, 600, 0, {100, 100}, {100, 150}, FALSE, "\x1b*p+50Y"},
      {"down, upright, absolute", 600, 600, 0, {100, 100}, {100, 150}, TRUE, "\x1b*p100x150Y"},
      {"down, turned 90", 600, 600, 90, {100, 100}, {100, 150}, TRUE, "\x1b*p-50X"},
      {"down, turned 180", 600, 600, 180, {100, 100}, {100, 150}, FALSE, "\x1b*p-50Y"},
      {"down, turned 270", 600, 600, 270, {100, 100}, {100, 150}, FALSE, "\x1b*p+50X"},
      {"right, turned 90", 600, 600, 90, {100, 100}, {130, 100}, FALSE, "\x1b*p+30Y"},
      {"right, turned 270", 600, 600, 270, {100, 100}, {130, 100}, FALSE, "\x1b*p-30Y"},
      {"elsewhere, turned 90", 600, 600, 90, {100, 100}, {200, 300}, FALSE, "\x1b&a0P\x1b*p200x300Y\x1b&a90P"},
      {"elsewhere, upright", 600, 600, 0, {100, 100}, {200, 300}, FALSE, "\x1b*p200x300Y"},
      {"down, 600 by 300", 600, 300, 0, {100, 100}, {100, 150}, FALSE, "\x1b*p+100Y"},
      {"right, 300 by 600", 300, 600, 0, {100, 100}, {103, 100}, FALSE, "\x1b*p+6X"},
      {"elsewhere, 600 by 300", 600, 300, 0, {100, 100}, {200, 301}, FALSE, "\x1b*p200x602Y"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    pdev_->ulXRes = c.xres;
    pdev_->ulYRes = c.yres;
    pdev_->chan.iPrintDirection = c.direction;
    pdlSetPositionMemory(pdev_, c.from, LANG_PCL);
    pdev_->output.cbUsed = SPLRECORD_HEADER_SIZE;
    SplPutRecord(pdev_->output.pBuffer, SPLOP_DATA, 0);
    g_sends.clear();
    pdlMoveTo(pdev_, c.to, LANG_PCL, c.absoluteAllowed);
    ASSERT_TRUE(pdlFlushOutput(pdev_));
    EXPECT_EQ(SentData(), c.bytes);
    EXPECT_EQ(pdev_->chan.ptCursor.x, c.to.x);
    EXPECT_EQ(pdev_->chan.ptCursor.y, c.to.y);
    EXPECT_EQ(pdev_->chan.iPrintDirection, c.direction);
  }
  // relative moves of both coordinates, scaled once
  pdev_->ulXRes = 300;
  pdev_->ulYRes = 600;
  g_sends.clear();
  pdlMoveCursor(pdev_, CURSOR_RELATIVE, -3, 5);
  pdlMoveCursor(pdev_, CURSOR_RELATIVE, 0, 0);
  ASSERT_TRUE(pdlFlushOutput(pdev_));
  EXPECT_EQ(SentData(), "\x1b*p-6x+5Y");
}

// ---- the data types of the record stream -------------------------------------------------------

TEST_F(Sequencing, ADownloadBetweenTextTravelsAsDirectDataAfterASwitchToPcl) {
  Start();
  pdev_->dwFlags |= PDEV_FLAG_PAGEBEGUN | PDEV_FLAG_JOBSTARTED | PDEV_FLAG_PAGESCRIPT;
  pdev_->iLanguage = LANG_PCL;
  pdlOutputString(pdev_, LANG_HPGL2, "PD;");
  pdlSetOutputDataType(pdev_, TRUE);
  pdlOutputString(pdev_, LANG_PCL, "\x1b*c5g3WABC");
  pdlSetOutputDataType(pdev_, FALSE);
  pdlOutputString(pdev_, LANG_PCL, "text");
  ASSERT_TRUE(pdlFlushOutput(pdev_));
  const std::vector<Record> r = SentRecords();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].op, static_cast<DWORD>(SPLOP_DATA));
  // the switch back to PCL is ordinary data, before the download's own record
  EXPECT_EQ(r[0].payload, "\x1b%0BPD;\x1b%0A");
  EXPECT_EQ(r[1].op, static_cast<DWORD>(SPLOP_DIRECTDATA));
  EXPECT_EQ(r[1].payload, "\x1b*c5g3WABC");
  EXPECT_EQ(r[2].op, static_cast<DWORD>(SPLOP_DATA));
  EXPECT_EQ(r[2].payload, "text");

  // a download larger than the buffer: its header alone, then its bytes in one send
  const std::string big(10000, 'x');
  pdlSetOutputDataType(pdev_, TRUE);
  g_sends.clear();
  pdlOutput(pdev_, LANG_PCL, big.data(), static_cast<DWORD>(big.size()));
  ASSERT_GE(g_sends.size(), 2u);
  const std::string &header = g_sends[g_sends.size() - 2];
  ASSERT_EQ(header.size(), SPLRECORD_HEADER_SIZE);
  EXPECT_EQ(SplGetRecord(reinterpret_cast<const BYTE *>(header.data())).dwOp, static_cast<DWORD>(SPLOP_DIRECTDATA));
  EXPECT_EQ(SplGetRecord(reinterpret_cast<const BYTE *>(header.data())).lValue, 10000);
  EXPECT_EQ(g_sends.back(), big);
  pdlSetOutputDataType(pdev_, FALSE);

  // below the direct level of 3 the download stays ordinary data
  pdlSetDirectLevel(pdev_, 2);
  pdlSetOutputDataType(pdev_, TRUE);
  EXPECT_EQ(pdev_->output.iDataKind, SPLOP_DATA);
}

// ---- a banded raster page ----------------------------------------------------------------------

TEST_F(Sequencing, OutputDuringBandsFollowsTheRasterAndThePageEndsOnce) {
  Dm()->iGraphicsMode = 0;  // raster render mode
  Start();
  ASSERT_EQ(pdev_->iRenderMode, RENDER_RASTER);
  const int width = 64, bandHeight = 16, bands = 3;
  pdev_->rcPage.cyPrintable = bandHeight * bands;
  const int stride = 8;
  std::vector<BYTE> bits(static_cast<size_t>(stride) * bandHeight, 0xFF);
  SURFOBJ band{};
  band.dhpdev = reinterpret_cast<DHPDEV>(pdev_);
  band.iBitmapFormat = BMF_1BPP;
  band.sizlBitmap = {width, bandHeight};
  band.lDelta = stride;
  band.pvScan0 = bits.data();
  band.pvBits = bits.data();
  band.cjBits = static_cast<ULONG>(bits.size());

  WCHAR name[] = u"Doc";
  ASSERT_TRUE(pdlStartDoc(&band, name, 7));
  ASSERT_TRUE(pdlStartPage(&band));
  POINTL origin{};
  ASSERT_TRUE(pdlStartBanding(&band, &origin));
  int n = 0;
  for (;; ++n) {
    ASSERT_LT(n, bands);
    // ink in every band, and output of other drawing while the band is drawn
    bits[0] = 0x00;
    const std::string other = "T" + std::to_string(n);
    pdlOutputString(pdev_, LANG_PCL, other.c_str());
    ASSERT_TRUE(pdlNextBand(&band, &origin));
    if (origin.y < 0) break;
  }
  EXPECT_EQ(n, bands - 1);
  ASSERT_TRUE(pdlEndDoc(&band, 0));
  // one page for the shim, however many bands
  EXPECT_EQ(g_calls, "PEDC");
  const std::string data = SentData();
  const size_t lastRaster = data.rfind("\x1b*b");
  const size_t t0 = data.find("T0"), t1 = data.find("T1"), t2 = data.find("T2"), end = data.find("[1]");
  ASSERT_NE(lastRaster, std::string::npos);
  ASSERT_NE(t0, std::string::npos);
  ASSERT_NE(t2, std::string::npos);
  // what was drawn beside the raster comes after all of it, in order, before the page end
  EXPECT_LT(lastRaster, t0);
  EXPECT_LT(t0, t1);
  EXPECT_LT(t1, t2);
  EXPECT_LT(t2, end);
  EXPECT_LT(data.find("<1>"), data.find("\x1b*b"));
}

}  // namespace
