// The graphics driver's user-paper store over the printer data: papers loaded and numbered, the
// generic callback's answers, a printer without papers or with damaged data, re-reading, the
// printer handle taken from each job's record, and the release.
#include "upm_fixture.h"

namespace {

using upmtest::Bytes;
using upmtest::Paper;
using upmtest::RenderUserPapers;
using render::UPMhandler;

TEST_F(RenderUserPapers, TwoPapersFromThePrinterData) {
  Store({Paper(u"Index card", 1500, 2500), Paper(u"Banner", 2400, 9000)});
  EXPECT_EQ(UPMhandler::Lock(mcb_, rec()), 1);
  const render::UPMRECORD *r = Record();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->hPrinter, printer_);
  EXPECT_EQ(r->numUserPapers, 2);
  EXPECT_EQ(r->capacity, 2);
  EXPECT_EQ(r->basePaper, base_);
  EXPECT_EQ(r->storageKind, UPM_STORAGE_PRINTERDATA);
  EXPECT_EQ(r->numModelPapers, ModelDataValue(mcb_->pModelData, MDT_NUM_PAPERS));
  EXPECT_EQ(r->paperUnits, ModelDataValue(mcb_->pModelData, MDT_PAPER_UNITS));
  EXPECT_EQ(r->papers[0].dwPaperNumber, DWORD(base_));
  EXPECT_EQ(r->papers[1].dwPaperNumber, DWORD(base_ + 1));
  EXPECT_EQ(std::u16string(r->papers[1].szName), u"Banner");
  EXPECT_EQ(UPMhandler::GetPaperCount(mcb_, rec()), 2);
  EXPECT_EQ(UPMhandler::GetBasePaperType(mcb_, rec()), base_);
  // reading leaves the printer data as it was
  EXPECT_EQ(StoredValue().second, Bytes({Paper(u"Index card", 1500, 2500), Paper(u"Banner", 2400, 9000)}));
}

TEST_F(RenderUserPapers, GenericCallbackAnswersTheJobsUserPaper) {
  Store({Paper(u"Index card", 1500, 2500), Paper(u"Banner", 2400, 9000)});
  PAPERMETRICS m{};
  ASSERT_EQ(AskMetrics(base_ + 1, &m), 1);
  EXPECT_EQ(m.iWidth, 2400);
  EXPECT_EQ(m.iLength, 9000);
  EXPECT_EQ(m.iLeftOffset, 50);
  rec()->dm.dmOrientation = DMORIENT_LANDSCAPE;
  ASSERT_EQ(AskMetrics(base_, &m), 1);
  EXPECT_EQ(m.iWidth, 2500);
  EXPECT_EQ(m.iLength, 1500);
  EXPECT_EQ(m.iTopOffset, 60);
  // numbers around the user papers (and the model's own 8K just before them) are not theirs
  for (SHORT number : {SHORT(9), SHORT(256), SHORT(base_ - 1), SHORT(base_ + 2), SHORT(-1)})
    EXPECT_EQ(AskMetrics(number, &m), 0) << number;
  EXPECT_EQ(AskMetrics(base_, nullptr), 0);
  // request 6: a user paper as a paper-table entry, by its index behind the model's papers
  PAPERMETRICS portrait{}, landscape{};
  DMPAPER paper{};
  paper.pPortrait = &portrait;
  paper.pLandscape = &landscape;
  const LONG n = ModelDataValue(mcb_->pModelData, MDT_NUM_PAPERS);
  MODELGENERICREQUEST full{rec(), n + 1, &paper};
  ASSERT_EQ(render::ModelGenericCallBack(mcb_, 0, GENERIC_FULLMETRICS, &full), 1);
  EXPECT_EQ(paper.dmPaperSize, base_ + 1);
  EXPECT_EQ(portrait.iWidth, 2400);
  EXPECT_EQ(landscape.iWidth, 9000);
  EXPECT_EQ(paper.bEnvelope, 1);
  MODELGENERICREQUEST beyond{rec(), n + 2, &paper};
  EXPECT_EQ(render::ModelGenericCallBack(mcb_, 0, GENERIC_FULLMETRICS, &beyond), 0);
  EXPECT_EQ(render::ModelGenericCallBack(mcb_, 0, 3, &full), 0);
  EXPECT_EQ(render::ModelGenericCallBack(nullptr, 0, GENERIC_USERPAPERMETRICS, &full), 0);
  EXPECT_EQ(render::ModelGenericCallBack(mcb_, 0, GENERIC_USERPAPERMETRICS, nullptr), 0);
}

TEST_F(RenderUserPapers, MissingValueAnswersZeroAndIsAskedAgain) {
  EXPECT_EQ(UPMhandler::Lock(mcb_, rec()), 0);
  ASSERT_NE(Record(), nullptr);
  EXPECT_EQ(Record()->basePaper, 0);
  PAPERMETRICS m{};
  EXPECT_EQ(AskMetrics(base_, &m), 0);
  EXPECT_EQ(StoredValue().first, 0u);  // nothing was written for the printer
  Store({Paper(u"Late", 1000, 2000)});
  EXPECT_EQ(UPMhandler::Lock(mcb_, rec()), 1);
  EXPECT_EQ(Record()->numUserPapers, 1);
}

TEST_F(RenderUserPapers, DamagedSizes) {
  const struct {
    const char *what;
    size_t papers;
    size_t extra;
    LONG lock;
    LONG count;
  } cases[] = {
      {"empty value", 0, 0, 0, 0},
      {"less than one record", 0, 187, 1, 0},
      {"one record and a torn one", 1, 100, 1, 1},
      {"two records and a byte", 2, 1, 1, 2},
      {"three whole records", 3, 0, 1, 3},
  };
  for (const auto &c : cases) {
    UPMhandler::Free();
    std::vector<UPM_PAPER> papers;
    for (size_t i = 0; i < c.papers; ++i) papers.push_back(Paper(u"P", 1000 + LONG(i), 2000));
    Store(papers, c.extra);
    EXPECT_EQ(UPMhandler::Lock(mcb_, rec()), c.lock) << c.what;
    EXPECT_EQ(UPMhandler::GetPaperCount(mcb_, rec()), c.count) << c.what;
    PAPERMETRICS m{};
    EXPECT_EQ(AskMetrics(static_cast<SHORT>(base_ + c.count), &m), 0) << c.what;  // one past the last
    if (c.count) {
      ASSERT_EQ(AskMetrics(static_cast<SHORT>(base_ + c.count - 1), &m), 1) << c.what;
      EXPECT_EQ(m.iWidth, 1000 + c.count - 1) << c.what;
    }
  }
}

// The base number follows the model's paper table; a model without the user-size paper has
// no user papers at all.
TEST_F(RenderUserPapers, BaseNumberFromTheModelsPaperTable) {
  Store({Paper(u"A", 1000, 2000), Paper(u"B", 1100, 2100)});
  const MODELDATA *root = mcb_->pModelData;
  const DMPAPER *papers = ModelDataTable<DMPAPER>(root, MDT_PAPERS);
  std::vector<DMPAPER> table;
  for (LONG i = 0; i < ModelDataValue(root, MDT_NUM_PAPERS); ++i) table.push_back(papers[i]);
  std::vector<DMPAPER> noneAbove, noUserSize;
  for (const DMPAPER &p : table) {
    if (p.dmPaperSize <= 256) noneAbove.push_back(p);
    if (p.dmPaperSize != 256) noUserSize.push_back(p);
  }
  const struct {
    const char *what;
    const std::vector<DMPAPER> *papers;
    LONG lock;
    LONG base;
  } cases[] = {
      {"none above 256", &noneAbove, 1, 257},
      {"no user-size paper", &noUserSize, 0, 0},
  };
  for (const auto &c : cases) {
    UPMhandler::Free();
    MODELDATA copy = *root;
    copy.iNumPapers = static_cast<LONG>(c.papers->size());
    copy.pPapers = c.papers->data();
    MCB mcb = *mcb_;
    mcb.pModelData = &copy;
    EXPECT_EQ(UPMhandler::Lock(&mcb, rec()), c.lock) << c.what;
    EXPECT_EQ(UPMhandler::GetBasePaperType(&mcb, rec()), c.base) << c.what;
    EXPECT_EQ(UPMhandler::GetPaperCount(&mcb, rec()), c.lock ? 2 : 0) << c.what;
    if (c.lock) {
      PAPERMETRICS m{};
      rec()->dm.dmPaperSize = 258;
      MODELGENERICREQUEST req{rec(), reinterpret_cast<LONG_PTR>(&m), nullptr};
      ASSERT_EQ(render::ModelGenericCallBack(&mcb, 0, GENERIC_USERPAPERMETRICS, &req), 1) << c.what;
      EXPECT_EQ(m.iWidth, 1100) << c.what;
    }
  }
}

TEST_F(RenderUserPapers, NoRecordWithoutAJobsPrinter) {
  Store({Paper(u"A", 1000, 2000)});
  // the MCB's default record carries no printer, nor does a record with handle 0
  EXPECT_EQ(UPMhandler::Lock(mcb_, mcb_->pDefaultDM), 0);
  SetHandle(nullptr);
  EXPECT_EQ(UPMhandler::Lock(mcb_, rec()), 0);
  EXPECT_EQ(UPMhandler::Lock(mcb_, nullptr), 0);
  EXPECT_EQ(UPMhandler::Lock(nullptr, rec()), 0);
  EXPECT_EQ(Record(), nullptr);
  MCB bad = *mcb_;
  bad.iPrinterIndex = NUM_DEVICES;
  EXPECT_EQ(UPMhandler::Lock(&bad, rec()), 0);
  bad.iPrinterIndex = -1;
  EXPECT_EQ(UPMhandler::Lock(&bad, rec()), 0);
  // once the record exists, a call without an MCB is answered for the last device
  SetHandle(printer_);
  ASSERT_EQ(UPMhandler::Lock(mcb_, rec()), 1);
  EXPECT_EQ(UPMhandler::GetPaperCount(nullptr, rec()), 1);
}

TEST_F(RenderUserPapers, RestoreReadsChangedData) {
  Store({Paper(u"A", 1000, 2000), Paper(u"B", 1100, 2100)});
  ASSERT_EQ(UPMhandler::Lock(mcb_, rec()), 1);
  Store({Paper(u"C", 1200, 2200), Paper(u"D", 1300, 2300), Paper(u"E", 1400, 2400)});
  // loaded once: Lock keeps what it read
  EXPECT_EQ(UPMhandler::GetPaperCount(mcb_, rec()), 2);
  EXPECT_EQ(UPMhandler::Restore(mcb_, rec()), 1);
  const render::UPMRECORD *r = Record();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->numUserPapers, 3);
  EXPECT_EQ(r->capacity, 3);
  EXPECT_EQ(std::u16string(r->papers[2].szName), u"E");
  EXPECT_EQ(r->papers[2].dwPaperNumber, DWORD(base_ + 2));
  PAPERMETRICS m{};
  ASSERT_EQ(AskMetrics(base_ + 2, &m), 1);
  EXPECT_EQ(m.iWidth, 1400);
  // the value gone: no papers, and unloaded until it comes back
  DeleteValue();
  EXPECT_EQ(UPMhandler::Restore(mcb_, rec()), 0);
  EXPECT_EQ(Record()->numUserPapers, 0);
  EXPECT_EQ(Record()->papers, nullptr);
  EXPECT_EQ(UPMhandler::Lock(mcb_, rec()), 0);
  Store({Paper(u"F", 1500, 2500)});
  EXPECT_EQ(UPMhandler::Lock(mcb_, rec()), 1);
  EXPECT_EQ(UPMhandler::GetPaperCount(mcb_, rec()), 1);
}

TEST_F(RenderUserPapers, EveryLockTakesTheRecordsHandle) {
  Store({Paper(u"A", 1000, 2000)});
  ASSERT_EQ(UPMhandler::Lock(mcb_, rec()), 1);
  HANDLE second = modeltest::OpenForAdmin(u"Office");
  ASSERT_NE(second, nullptr);
  SetHandle(second);
  EXPECT_EQ(UPMhandler::Lock(mcb_, rec()), 1);
  EXPECT_EQ(Record()->hPrinter, second);
  // the first job's handle closed: re-reading goes through the newer one
  ClosePrinter(printer_);
  printer_ = second;
  Store({Paper(u"A", 1000, 2000), Paper(u"B", 1000, 2000)});
  EXPECT_EQ(UPMhandler::Restore(mcb_, rec()), 1);
  EXPECT_EQ(Record()->numUserPapers, 2);
}

TEST_F(RenderUserPapers, FreeReleasesEverything) {
  Store({Paper(u"A", 1000, 2000)});
  ASSERT_EQ(UPMhandler::Lock(mcb_, rec()), 1);
  UPMhandler::Free();
  EXPECT_EQ(Record(), nullptr);
  UPMhandler::Free();  // twice is harmless
  Store({Paper(u"A", 1000, 2000), Paper(u"B", 1000, 2000)});
  EXPECT_EQ(UPMhandler::Lock(mcb_, rec()), 1);
  EXPECT_EQ(Record()->numUserPapers, 2);
}

}  // namespace
