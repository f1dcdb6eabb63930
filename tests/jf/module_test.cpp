// The job-finishing core as an output module: its tables, the enabling decision, the
// capabilities it reports while recording, the printer name, and the escapes as one table run
// before and after the document header.
#include "jf_fixture.h"

namespace jftest {
namespace {

TEST(JfTables, MergedTableSlotBySlot) {
  MODULE_FUNCTION_TABLE pcl{};
  for (int i = 0; i < SLOT_VALUE; ++i) pcl.apfn[i] = reinterpret_cast<PFN>(static_cast<uintptr_t>(0x1000 + i));
  pcl.lValue = 77;
  MODULE_FUNCTION_TABLE merged;
  jfBuildMergedTable(&merged, &pcl);
  const PFN *compact = jfCompactTable();
  std::vector<int> moduleOfCompact(SLOT_VALUE, -1);
  for (int k = 0; k < JF_COMPACT_SLOTS; ++k) moduleOfCompact[kCompactToModuleSlot[k]] = k;
  for (int m = 0; m < SLOT_VALUE; ++m) {
    const bool pclKept = m == 0 || (m >= 7 && m <= 11) || moduleOfCompact[m] < 0;
    if (pclKept) EXPECT_EQ(merged.apfn[m], pcl.apfn[m]) << m;
    else EXPECT_EQ(merged.apfn[m], compact[moduleOfCompact[m]]) << m;
  }
  EXPECT_EQ(merged.apfn[SLOT_EVALUATEDEPENDENCIES], pcl.apfn[SLOT_EVALUATEDEPENDENCIES]);
  EXPECT_EQ(merged.apfn[SLOT_ISORDINARYJOB], pcl.apfn[SLOT_ISORDINARYJOB]);
  for (int m : {50, 56, 57, 60}) EXPECT_EQ(merged.apfn[m], nullptr) << m;
  // The drawing hooks are empty until the drawing recorders exist.
  for (int m : {6, 20, 22, 23, 24, 26, 27, 28, 52, 59}) EXPECT_EQ(merged.apfn[m], nullptr) << m;
  for (int m : {1, 2, 3, 4, 5, 12, 13, 14, 15, 16, 17, 18, 19, 21, 25, 30}) EXPECT_NE(merged.apfn[m], nullptr) << m;
  EXPECT_EQ(merged.lValue, 77);
}

TEST(JfCaps, RewrittenWithinTheCallersSizes) {
  GDIINFO gi{};
  gi.flTextCaps = 0xFFFF;
  DEVINFO di{};
  di.flGraphicsCaps = 0xFFFFFFFF;
  di.flGraphicsCaps2 = 0xFF;
  jfRewriteCaps(sizeof(gi), reinterpret_cast<ULONG *>(&gi), sizeof(di), &di);
  EXPECT_EQ(gi.flTextCaps, 0x1DFFu);
  EXPECT_EQ(di.flGraphicsCaps, 0x253Fu);
  EXPECT_EQ(di.flGraphicsCaps2, 0u);
  gi.flTextCaps = 0;
  jfRewriteCaps(sizeof(gi), reinterpret_cast<ULONG *>(&gi), sizeof(di), &di);
  EXPECT_EQ(gi.flTextCaps, 0x1C67u);
  // A caller's record that ends before the field keeps it.
  gi.flTextCaps = 0;
  di.flGraphicsCaps2 = 5;
  jfRewriteCaps(offsetof(GDIINFO, flTextCaps), reinterpret_cast<ULONG *>(&gi), offsetof(DEVINFO, flGraphicsCaps2),
                &di);
  EXPECT_EQ(gi.flTextCaps, 0u);
  EXPECT_EQ(di.flGraphicsCaps2, 5u);
}

TEST(JfHeap, ReallocAndResize) {
  jfHeapSetUp();
  void *p = jfHeapRealloc(nullptr, 100);  // no block: allocates
  ASSERT_NE(p, nullptr);
  std::memset(p, 0x5A, 100);
  EXPECT_EQ(jfHeapResize(p, 40), p) << "shrinking never moves the block";
  EXPECT_EQ(jfHeapRealloc(p, 24), p);
  void *q = jfHeapRealloc(p, 5000);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(static_cast<BYTE *>(q)[0], 0x5A);
  EXPECT_EQ(static_cast<BYTE *>(q)[23], 0x5A);
  EXPECT_EQ(jfHeapRealloc(q, 0), nullptr);  // n = 0 frees
  void *z = jfAlloc(64);
  ASSERT_NE(z, nullptr);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(static_cast<BYTE *>(z)[i], 0);
  jfFree(z);
}

class Module : public JfTest {};

TEST_F(Module, OrdinaryJobKeepsThePclCoresDeviceContext) {
  PDEV *pdev = Enable(Devmode({}), nullptr);
  ASSERT_NE(pdev, nullptr);
  EXPECT_EQ(pdev->pJFState, nullptr);
  EXPECT_EQ(pdev->head.pFuncTable, pclTable_);
  EXPECT_EQ(pdev->head.iJobMode, PDEV_JOB_ORDINARY);
  EXPECT_EQ(reinterpret_cast<CDEVMODE_SS *>(reinterpret_cast<BYTE *>(pdev->head.pSettings) + mcb_->iOffsetSS)
                ->iJobFinishType,
            0);
}

TEST_F(Module, RecordedJobGetsTheStateAndSilencedOutput) {
  PDEV *pdev = Enable(Devmode({{"iMultiImage", 2}}), nullptr);
  ASSERT_NE(pdev, nullptr);
  JFSTATE *s = JfState(pdev);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(static_cast<const void *>(pdev->head.pFuncTable), static_cast<const void *>(s));
  EXPECT_EQ(pdev->head.iJobMode, PDEV_JOB_RECORDING);
  EXPECT_EQ(reinterpret_cast<CDEVMODE_SS *>(reinterpret_cast<BYTE *>(pdev->head.pSettings) + mcb_->iOffsetSS)
                ->iJobFinishType,
            1);
  EXPECT_EQ(pdev->pfnWriteDev(pdev, 2, "abc", 3), 3);
  EXPECT_EQ(gdiinfo_.flTextCaps & 0x1C67u, 0x1C67u);
  EXPECT_EQ(devinfo_.flGraphicsCaps & GCAPS_DONTJOURNAL, static_cast<FLONG>(GCAPS_DONTJOURNAL));
  EXPECT_EQ(devinfo_.flGraphicsCaps2, 0u);
  EXPECT_EQ(s->settings.wLayout, 3);
  // Without a printer handle the printer name is the DEVMODE's device name.
  BYTE name[128] = {};
  const LONG n = jfEscape(Surface(pdev), ESC_GETPRINTERNAME, 0, nullptr, sizeof(name), name);
  EXPECT_EQ(std::u16string(reinterpret_cast<WCHAR *>(name), n / 2), std::u16string(pdev->head.pSettings->dm.dmDeviceName));
}

TEST_F(Module, PrinterNameFromTheSpooler) {
  HANDLE printer = OpenJob(Output("name.prn"));
  PDEV *pdev = Enable(Devmode({{"iMultiImage", 2}}), printer);
  ASSERT_NE(pdev, nullptr);
  BYTE name[256] = {};
  const LONG n = jfEscape(Surface(pdev), ESC_GETPRINTERNAME, 0, nullptr, sizeof(name), name);
  EXPECT_EQ(std::u16string(reinterpret_cast<WCHAR *>(name), n / 2), std::u16string(printdoc::kDefaultPrinter));
  // The size alone when no buffer is given.
  EXPECT_EQ(static_cast<LONG>(jfEscape(Surface(pdev), ESC_GETPRINTERNAME, 0, nullptr, 0, nullptr)), n);
}

constexpr ULONG JF_DRAWESCAPE_PROBE = 4500;  // an escape nobody answers

ULONG Query(SURFOBJ *so, DWORD number) { return jfEscape(so, JF_QUERYESCSUPPORT, 4, &number, 0, nullptr); }

TEST_F(Module, QueryEscSupport) {
  PDEV *pdev = Enable(Devmode({{"iMultiImage", 2}}), nullptr);
  ASSERT_NE(pdev, nullptr);
  SURFOBJ *so = Surface(pdev);
  for (DWORD e = ESC_GETJOURNALNAME; e <= ESC_SETPRINTERNAME; ++e) EXPECT_EQ(Query(so, e), 1u) << e;
  EXPECT_EQ(Query(so, ESC_RESIDENTFONTS), 1u);
  EXPECT_EQ(Query(so, ESC_BEGININSTRUCTIONPAGE), 0u);
  EXPECT_EQ(Query(so, ESC_ENDINSTRUCTIONPAGE), 0u);
  EXPECT_EQ(Query(so, 12345), 0u);
  auto pclEscape = ModuleSlot<PFN_DrvEscape>(pclTable_, SLOT_ESCAPE);
  for (DWORD e : {19u, 20u, 33u, 4096u, 4568u, 32801u}) {
    DWORD number = e;
    EXPECT_EQ(Query(so, e), pclEscape(so, JF_QUERYESCSUPPORT, 4, &number, 0, nullptr) ? 1u : 0u) << e;
  }
  DWORD number = ESC_JOBFINISHING;
  EXPECT_EQ(jfEscape(so, JF_QUERYESCSUPPORT, 3, &number, 0, nullptr), 0u);  // a short input
  EXPECT_EQ(jfEscape(so, JF_QUERYESCSUPPORT, 4, nullptr, 0, nullptr), 0u);
}

TEST_F(Module, EscapesBeforeAndAfterTheHeader) {
  const std::string out = Output("escapes.prn");
  HANDLE printer = OpenJob(out);
  PDEV *pdev = Enable(Devmode({{"iMultiImage", 2}}), printer);
  ASSERT_NE(pdev, nullptr);
  SURFOBJ *so = Surface(pdev);
  SetJournalName(pdev);
  ASSERT_TRUE(jfStartDoc(so, nullptr, 0));
  const BYTE two[2] = {7, 9};
  const BYTE twelve[12] = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0};
  // Escape 33 is recorded exactly when the PCL core supports it; 15005 always.
  auto pclEscape = ModuleSlot<PFN_DrvEscape>(pclTable_, SLOT_ESCAPE);
  DWORD number = JF_EPSPRINTING;
  const bool eps = pclEscape(so, JF_QUERYESCSUPPORT, 4, &number, 0, nullptr) != 0;
  const ULONG bad = static_cast<ULONG>(-1);
  struct Case {
    ULONG escape, cjIn;
    const void *in;
    ULONG result;
    DWORD error;  // 0: not checked
  } before[] = {
      {JF_EPSPRINTING, 2, two, eps ? 1u : 0u, 0},
      {JF_EPSPRINTING, 1, two, eps ? bad : 0u, eps ? DWORD(ERROR_INVALID_PARAMETER) : 0},
      {JF_EPSPRINTING, 2, nullptr, eps ? bad : 0u, eps ? DWORD(ERROR_INVALID_PARAMETER) : 0},
      {ESC_OUTLINEMODE, 12, twelve, 1, 0},
      {ESC_OUTLINEMODE, 11, twelve, bad, ERROR_INVALID_PARAMETER},
      {ESC_OUTLINEMODE, 12, nullptr, bad, ERROR_INVALID_PARAMETER},
      {12345, 2, two, bad, 0},
  };
  for (const Case &c : before) {
    SetLastError(0);
    EXPECT_EQ(jfEscape(so, c.escape, c.cjIn, const_cast<void *>(c.in), 0, nullptr), c.result) << c.escape;
    if (c.error) {
      EXPECT_EQ(GetLastError(), c.error) << c.escape;
    }
  }
  JFSTATE *s = JfState(pdev);
  EXPECT_EQ(s->cbEscapes, (eps ? 6u + 2 : 0u) + 6 + 12);
  EXPECT_EQ(s->dwOffset, 0u);
  ASSERT_TRUE(jfStartPage(so));
  EXPECT_EQ(s->cbEscapes, 0u);
  EXPECT_EQ(jfEscape(so, ESC_OUTLINEMODE, 12, const_cast<BYTE *>(twelve), 0, nullptr), 1u);
  EXPECT_EQ(jfEscape(so, 12345, 2, const_cast<BYTE *>(two), 0, nullptr), bad);
  ASSERT_TRUE(jfSendPage(so));
  AnswerRotationOnly();
  ASSERT_TRUE(jfEndDoc(so, 0));
  const std::vector<BYTE> file = FinishJob(out);
  JNLREADER r;
  ASSERT_EQ(JnlOpen(file.data(), file.size(), &r), JNL_OK);
  DOCHEADREC h;
  ASSERT_EQ(JnlReadDocHead(r, &h), JNL_OK);
  ASSERT_EQ(h.escapes.size(), eps ? 2u : 1u);
  if (eps) {
    EXPECT_EQ(h.escapes[0].wEscape, JF_EPSPRINTING);
    EXPECT_EQ(h.escapes[0].data, std::vector<BYTE>(two, two + 2));
  }
  EXPECT_EQ(h.escapes.back().wEscape, ESC_OUTLINEMODE);
  EXPECT_EQ(h.escapes.back().data, std::vector<BYTE>(twelve, twelve + 12));
  std::vector<JNLDIRENTRY> dir;
  ASSERT_EQ(JnlReadDirectory(r, &dir), JNL_OK);
  ASSERT_EQ(dir.size(), 1u);
  JNLESCAPE e;
  DWORD next = 0;
  ASSERT_EQ(JnlReadEscape(r, dir[0].entry.dwStart, &e, &next), JNL_OK);
  EXPECT_EQ(e.wEscape, ESC_OUTLINEMODE);
  EXPECT_EQ(*JnlBytes(r, next, 1), JR_ENDPAGE);
  EXPECT_EQ(dir[0].entry.cbPage, 1u + 6 + 12 + 1);
}

TEST_F(Module, PassThroughBeforeTheFirstPageForcesTheHeader) {
  const std::string out = Output("pass.prn");
  HANDLE printer = OpenJob(out);
  PDEV *pdev = Enable(Devmode({{"iMultiImage", 2}}), printer);
  ASSERT_NE(pdev, nullptr);
  SURFOBJ *so = Surface(pdev);
  DWORD number = JF_PASSTHROUGH;
  auto pclEscape = ModuleSlot<PFN_DrvEscape>(pclTable_, SLOT_ESCAPE);
  if (!pclEscape(so, JF_QUERYESCSUPPORT, 4, &number, 0, nullptr)) GTEST_SKIP() << "the PCL core takes no pass-through";
  SetJournalName(pdev);
  ASSERT_TRUE(jfStartDoc(so, nullptr, 0));
  const BYTE data[5] = {3, 0, 'a', 'b', 'c'};
  SetLastError(0);
  EXPECT_EQ(jfEscape(so, JF_PASSTHROUGH, 4, const_cast<BYTE *>(data), 0, nullptr), static_cast<ULONG>(-1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(jfEscape(so, JF_PASSTHROUGH, 1, const_cast<BYTE *>(data), 0, nullptr), static_cast<ULONG>(-1));
  EXPECT_EQ(jfEscape(so, JF_PASSTHROUGH, 5, const_cast<BYTE *>(data), 0, nullptr), 3u);
  const BYTE spcl[8] = {0, 0, 0, 0, 2, 0, 'x', 'y'};
  number = JF_SPCLPASSTHROUGH2;
  const bool special = pclEscape(so, JF_QUERYESCSUPPORT, 4, &number, 0, nullptr) != 0;
  EXPECT_EQ(jfEscape(so, JF_SPCLPASSTHROUGH2, 7, const_cast<BYTE *>(spcl), 0, nullptr),
            special ? static_cast<ULONG>(-1) : 0u);
  EXPECT_EQ(jfEscape(so, JF_SPCLPASSTHROUGH2, 8, const_cast<BYTE *>(spcl), 0, nullptr), special ? 8u : 0u);
  ASSERT_TRUE(jfSendPage(so));
  ASSERT_TRUE(jfEndDoc(so, 0));
  const std::vector<BYTE> file = FinishJob(out);
  JNLREADER r;
  ASSERT_EQ(JnlOpen(file.data(), file.size(), &r), JNL_OK);
  DOCHEADREC h;
  ASSERT_EQ(JnlReadDocHead(r, &h), JNL_OK);
  EXPECT_EQ(h.head.wFlags & DOCHEAD_FLAG_FORCED, DOCHEAD_FLAG_FORCED);
  EXPECT_TRUE(h.escapes.empty());
  std::vector<JNLDIRENTRY> dir;
  ASSERT_EQ(JnlReadDirectory(r, &dir), JNL_OK);
  JNLESCAPE e;
  DWORD next = 0;
  ASSERT_EQ(JnlReadEscape(r, dir[0].entry.dwStart, &e, &next), JNL_OK);
  EXPECT_EQ(e.wEscape, JF_PASSTHROUGH);
  EXPECT_EQ(e.data, std::vector<BYTE>(data, data + 5));
  if (special) {
    ASSERT_EQ(JnlReadEscape(r, next, &e, &next), JNL_OK);
    EXPECT_EQ(e.wEscape, JF_SPCLPASSTHROUGH2);
    EXPECT_EQ(e.data.size(), 8u);
  }
}

TEST_F(Module, JobStringsAndTheJournalName) {
  PDEV *pdev = Enable(Devmode({{"iMultiImage", 2}}), nullptr);
  ASSERT_NE(pdev, nullptr);
  SURFOBJ *so = Surface(pdev);
  const char16_t doc[] = u"Report";
  EXPECT_EQ(jfEscape(so, ESC_SETDOCNAME, 12, const_cast<char16_t *>(doc), 0, nullptr), 12u);
  BYTE back[12] = {};
  EXPECT_EQ(jfEscape(so, ESC_GETDOCNAME, 0, nullptr, 4, back), 4u);  // bounded by the output
  EXPECT_EQ(0, std::memcmp(back, doc, 4));
  std::vector<BYTE> huge(0x10000, 'a');
  EXPECT_EQ(jfEscape(so, ESC_SETOUTPUTNAME, static_cast<ULONG>(huge.size()), huge.data(), 0, nullptr), 0u);
  // Journal names: only a plain file of the temporary folder, once per job.
  WCHAR temp[MAX_PATH];
  const DWORD t = GetTempPathW(MAX_PATH, temp);
  const std::u16string dir(temp, t);
  const std::u16string refused[] = {u"C:\\elsewhere\\Q4K1.tmp", dir + u"sub\\Q4K1.tmp", dir + u"a\"b.tmp",
                                    dir + u"a\x01.tmp", dir + u"..", dir, u"Q4K1.tmp"};
  for (const std::u16string &name : refused) {
    BYTE buffer[520] = {};
    std::memcpy(buffer, name.data(), name.size() * 2);
    EXPECT_EQ(jfEscape(so, ESC_SETJOURNALNAME, sizeof(buffer), buffer, 0, nullptr), 0u)
        << std::string(name.begin(), name.end());
  }
  EXPECT_EQ(jfEscape(so, ESC_GETJOURNALNAME, 0, nullptr, 0, nullptr), 0u);
  const std::u16string name = SetJournalName(pdev);
  EXPECT_EQ(jfEscape(so, ESC_GETJOURNALNAME, 0, nullptr, 0, nullptr), name.size() * 2);
  BYTE again[520] = {};
  std::memcpy(again, name.data(), name.size() * 2);
  EXPECT_EQ(jfEscape(so, ESC_SETJOURNALNAME, sizeof(again), again, 0, nullptr), 0u) << "once per job";
  DeleteFileW(name.c_str());
}

TEST_F(Module, ForwardedEscapesAndResetBetweenJobs) {
  PDEV *pdev = Enable(Devmode({{"iMultiImage", 2}}), nullptr);
  ASSERT_NE(pdev, nullptr);
  SURFOBJ *so = Surface(pdev);
  // GETTECHNOLOGY is the PCL core's answer.
  BYTE technology[12] = {};
  EXPECT_EQ(jfEscape(so, JF_GETTECHNOLOGY, 0, nullptr, sizeof(technology), technology), 1u);
  EXPECT_EQ(technology[0], 'P');
  EXPECT_EQ(jfEscape(so, JF_DRAWESCAPE_PROBE, 0, nullptr, 0, nullptr), static_cast<ULONG>(-1));
  // Names set on a device context that is reset between jobs stay with the job.
  const char16_t doc[] = u"Kept";
  EXPECT_EQ(jfEscape(so, ESC_SETDOCNAME, 8, const_cast<char16_t *>(doc), 0, nullptr), 8u);
  PDEV *next = Enable(Devmode({{"iMultiImage", 2}}), nullptr);
  ASSERT_NE(next, nullptr);
  ASSERT_TRUE(jfResetPDEV(reinterpret_cast<DHPDEV>(pdev), reinterpret_cast<DHPDEV>(next)));
  BYTE back[8] = {};
  EXPECT_EQ(jfEscape(Surface(next), ESC_GETDOCNAME, 0, nullptr, sizeof(back), back), 8u);
  EXPECT_EQ(0, std::memcmp(back, doc, 8));
  EXPECT_EQ(JfState(next)->table.apfn[SLOT_ESCAPE], JfState(pdev)->table.apfn[SLOT_ESCAPE]);
  // An ordinary device context and a recording one do not reset into each other.
  PDEV *plain = Enable(Devmode({}), nullptr);
  ASSERT_NE(plain, nullptr);
  SetLastError(0);
  EXPECT_FALSE(jfResetPDEV(reinterpret_cast<DHPDEV>(next), reinterpret_cast<DHPDEV>(plain)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(Module, StartDocWithoutJournalNameCancels) {
  PDEV *pdev = Enable(Devmode({{"iMultiImage", 2}}), nullptr);
  ASSERT_NE(pdev, nullptr);
  SetLastError(0);
  EXPECT_FALSE(jfStartDoc(Surface(pdev), nullptr, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
  EXPECT_EQ(JfState(pdev)->dwError, JF_ERROR_NO_JOURNAL);
}

TEST_F(Module, SettingsEscapes) {
  PDEV *pdev = Enable(Devmode({{"iMultiImage", 2}}), nullptr);
  ASSERT_NE(pdev, nullptr);
  SURFOBJ *so = Surface(pdev);
  const ULONG size = jfEscape(so, ESC_GETSETTINGSSIZE, 0, nullptr, 0, nullptr);
  EXPECT_EQ(size, mcb_->iFullSize);
  std::vector<BYTE> rec(size + 16, 0xEE);
  EXPECT_EQ(jfEscape(so, ESC_GETSETTINGS, 0, nullptr, static_cast<ULONG>(rec.size()), rec.data()), 1u);
  EXPECT_EQ(rec[size], 0xEE) << "never more than the record";
  auto *r = reinterpret_cast<CDEVMODE *>(rec.data());
  auto *ss = reinterpret_cast<CDEVMODE_SS *>(rec.data() + mcb_->iOffsetSS);
  const LONG printer = ss->hPrinter;
  ss->hPrinter = 0x1234;
  ss->iJobPageNumber = 99;
  r->iMultiImage = 3;
  EXPECT_EQ(jfEscape(so, ESC_SETSETTINGS, size, rec.data(), 0, nullptr), 1u);
  const auto *now = reinterpret_cast<CDEVMODE_SS *>(reinterpret_cast<BYTE *>(pdev->head.pSettings) + mcb_->iOffsetSS);
  EXPECT_EQ(now->hPrinter, printer);
  EXPECT_EQ(now->iJobPageNumber, 1);
  EXPECT_EQ(pdev->head.pSettings->iMultiImage, 3);
  EXPECT_EQ(jfEscape(so, ESC_GETSETTINGS, 0, nullptr, 10, nullptr), static_cast<ULONG>(-1));
  EXPECT_EQ(jfEscape(so, ESC_GETPAGENUMBER, 0, nullptr, 0, nullptr), 1u);
  EXPECT_EQ(jfEscape(so, ESC_CANCELJOB, 0, nullptr, 0, nullptr), 1u);
  EXPECT_EQ(pdev->head.fCancelled, 1);
}

}  // namespace
}  // namespace jftest
