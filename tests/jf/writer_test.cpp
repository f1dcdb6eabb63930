// The journal writer against the spooler's WritePrinter: the buffer, the sticky error, pages
// (blank ones too), documents without pages, the counters, instruction pages, several
// documents on one device context, resets between pages and jobs that end without a trailer.
#include "jf_fixture.h"

#include <algorithm>

namespace jftest {
namespace {

// Runs whole jobs through the driver's entry points and reads back the file the spooler wrote.
// Start opens a spooler job, enables a device context, names the journal, starts the document and,
// unless told otherwise, its first page; tests then close pages, send escapes or write raw bytes,
// and End closes document and job and opens the result with the journal reader. Between these
// steps the tests look into JFSTATE, and some set its counters by hand to get near a limit. out_,
// journal_ and file_ belong to the latest job, so a reader has to be used up before the next End
// replaces the bytes it was opened on.
class Writer : public JfTest {
 protected:
  // A recording device context with a started job into `name` and, unless told, its header.
  PDEV *Start(const char *name, bool header = true, std::vector<std::pair<std::string, long>> settings = {
                                                        {"iMultiImage", 2}}) {
    out_ = Output(name);
    HANDLE printer = OpenJob(out_);
    PDEV *pdev = Enable(Devmode(settings), printer);
    EXPECT_NE(pdev, nullptr);
    // The ASSERT macros work only in functions that return void, so failure is passed on as a null
    // pointer for the caller to assert.
    if (!pdev) return nullptr;
    journal_ = SetJournalName(pdev);
    EXPECT_TRUE(jfStartDoc(Surface(pdev), nullptr, 0));
    if (header) {
      // The first page start brings out the journal header. Tests of instruction pages and of
      // empty documents leave it out to control what comes first.
      EXPECT_TRUE(jfStartPage(Surface(pdev)));
    }
    return pdev;
  }
  // Ends the document and the spooler job; the journal found in the file.
  JNLRESULT End(PDEV *pdev, JNLREADER *r, BOOL *ended = nullptr, FLONG fl = 0) {
    const BOOL ok = jfEndDoc(Surface(pdev), fl);
    if (ended) *ended = ok;
    // The file can be read only after the spooler job is finished, and the reader is opened on the
    // member so that the bytes outlive this call.
    file_ = FinishJob(out_);
    DeleteFileW(journal_.c_str());
    return JnlOpen(file_.data(), file_.size(), r);
  }
  LONG RunTime(PDEV *pdev, size_t offset) {
    LONG v;
    // The run-time fields lie iOffsetSS bytes into the settings, and offset counts from there.
    // Copying the bytes avoids reading a LONG through a pointer that might not be aligned.
    std::memcpy(&v, reinterpret_cast<BYTE *>(pdev->head.pSettings) + mcb_->iOffsetSS + offset, 4);
    return v;
  }
  std::string out_;
  std::u16string journal_;
  std::vector<BYTE> file_;
};

TEST_F(Writer, BufferFillsAndFlushes) {
  PDEV *pdev = Start("buffer.prn");
  ASSERT_NE(pdev, nullptr);
  JFSTATE *s = JfState(pdev);
  // Empties the buffer of the header bytes, so that the fill levels below count from zero.
  jfFlushJournal(pdev);
  const DWORD start = s->dwOffset;
  std::vector<BYTE> big(20000, 0x55);
  struct Step {
    DWORD n;
    DWORD fillAfter;
  } steps[] = {
      {16384, 16384},  // fills an empty buffer without writing
      {1, 1},          // no room: the full buffer goes, the byte stays
      {10000, 10001},
      {10000, 3617},   // 10001 + 10000 = 16384 written and 3617 kept
      {16385, 0},      // larger than the buffer: flushed, then straight through
  };
  DWORD offset = start;
  for (const Step &st : steps) {
    EXPECT_EQ(jfWriteJournal(pdev, big.data(), st.n), 0u);
    offset += st.n;
    // The fill is what still waits in the buffer, while the offset counts each byte accepted, sent
    // or not. After all the steps it has grown by 52770.
    EXPECT_EQ(s->cbBuffer, st.fillAfter) << st.n;
    EXPECT_EQ(s->dwOffset, offset) << st.n;
  }
  // A null pointer or a length of zero is accepted as nothing to write: no error, and the offset
  // stays.
  EXPECT_EQ(jfWriteJournal(pdev, nullptr, 5), 0u);
  EXPECT_EQ(jfWriteJournal(pdev, big.data(), 0), 0u);
  EXPECT_EQ(s->dwOffset, offset);
  // Leaves 100 bytes waiting, so that the flush at page close has something to send.
  EXPECT_EQ(jfWriteJournal(pdev, big.data(), 100), 0u);
  EXPECT_EQ(s->cbBuffer, 100u);
  ASSERT_TRUE(jfSendPage(Surface(pdev)));
  EXPECT_EQ(s->cbBuffer, 0u) << "page close flushes";
  // The raw bytes written are not records: the file holds them all the same.
  jfEndDoc(Surface(pdev), ED_ABORTDOC);
  file_ = FinishJob(out_);
  // An aborted document gets no trailer, so the file ends with the last page. If the state was
  // reset to 0, the size is worked out instead: the offset after the steps, the 100 bytes and one
  // byte for the end-of-page record.
  EXPECT_EQ(file_.size(), s->dwOffset == 0 ? offset + 100 + 1 : s->dwOffset);
  DeleteFileW(journal_.c_str());
}

TEST_F(Writer, StickyErrorSilencesTheJournal) {
  // The second round lets WritePrinter fail with error code 0. The state must still hold an error,
  // or later calls would carry on, so ERROR_WRITE_FAULT takes its place.
  for (DWORD error : {DWORD(ERROR_DISK_FULL), DWORD(0)}) {
    PDEV *pdev = Start(error ? "sticky.prn" : "sticky0.prn");
    ASSERT_NE(pdev, nullptr);
    JFSTATE *s = JfState(pdev);
    // One byte more than the buffer's 16384, so the write goes to WritePrinter at once and meets
    // the failure in this very call.
    std::vector<BYTE> big(16385, 1);
    plattest::FailCall("WritePrinter", 0, 1, error);
    EXPECT_NE(jfWriteJournal(pdev, big.data(), static_cast<DWORD>(big.size())), 0u);
    EXPECT_EQ(s->dwError, error ? error : DWORD(ERROR_WRITE_FAULT));
    // Once the error is set, even a write that would fit the buffer returns it and stores nothing.
    EXPECT_EQ(jfWriteJournal(pdev, big.data(), 10), s->dwError);
    EXPECT_EQ(s->cbBuffer, 0u);
    EXPECT_FALSE(jfSendPage(Surface(pdev)));
    EXPECT_FALSE(jfStartBanding(Surface(pdev), nullptr));
    JNLREADER r;
    // Starts as TRUE so that the FALSE checked below must come from jfEndDoc.
    BOOL ended = TRUE;
    EXPECT_NE(End(pdev, &r, &ended), JNL_OK) << "no trailer after the error";
    EXPECT_FALSE(ended);
    Disable(pdev);
  }
}

TEST_F(Writer, OffsetsAndPageNumbersStayInTheirFields) {
  PDEV *pdev = Start("caps.prn");
  ASSERT_NE(pdev, nullptr);
  JFSTATE *s = JfState(pdev);
  // Ids are offsets below 2^31: a write that would reach it stops the journal.
  jfFlushJournal(pdev);
  // Set by hand, as reaching the limit by writing would take about 2 GB. Nine more bytes end at
  // one below JF_MAX_OFFSET and pass; the tenth would reach it and is refused.
  s->dwOffset = JF_MAX_OFFSET - 10;
  const BYTE bytes[16] = {};
  EXPECT_EQ(jfWriteJournal(pdev, bytes, 9), 0u);
  EXPECT_NE(jfWriteJournal(pdev, bytes, 1), 0u);
  // The refusal is kept as the sticky error, so the journal is closed to later writes as well.
  EXPECT_NE(s->dwError, 0u);
  jfEndDoc(Surface(pdev), ED_ABORTDOC);
  file_ = FinishJob(out_);
  DeleteFileW(journal_.c_str());
  Disable(pdev);
  // Page numbers are 16-bit: page 65536 is never opened.
  PDEV *pages = Start("pages.prn");
  ASSERT_NE(pages, nullptr);
  // Setting the page counter to its maximum stands for all the pages before; closing one more then
  // fails and sets the sticky error.
  JfState(pages)->cPages = JF_MAX_PAGES;
  EXPECT_FALSE(jfSendPage(Surface(pages)));
  EXPECT_NE(JfState(pages)->dwError, 0u);
  JNLREADER r;
  EXPECT_NE(End(pages, &r), JNL_OK);
}

TEST_F(Writer, BlankPagesArePagesAndNoPagesIsNoJournal) {
  PDEV *pdev = Start("blank.prn");
  ASSERT_NE(pdev, nullptr);
  // Start has already opened page 1. Closing it with nothing drawn still gives a page, whose only
  // content is the one-byte end-of-page record.
  ASSERT_TRUE(jfSendPage(Surface(pdev)));
  ASSERT_TRUE(jfStartPage(Surface(pdev)));
  ASSERT_TRUE(jfSendPage(Surface(pdev)));
  JNLREADER r;
  ASSERT_EQ(End(pdev, &r), JNL_OK);
  std::vector<JNLDIRENTRY> dir;
  ASSERT_EQ(JnlReadDirectory(r, &dir), JNL_OK);
  ASSERT_EQ(dir.size(), 2u);
  for (WORD i = 0; i < 2; ++i) {
    EXPECT_EQ(dir[i].entry.wPage, i + 1);
    EXPECT_EQ(dir[i].entry.cbPage, 1u);
    EXPECT_EQ(*JnlBytes(r, dir[i].entry.dwStart, 1), JR_ENDPAGE);
  }
  // The length the reader finds covers the whole file, so nothing comes before or after the
  // journal.
  EXPECT_EQ(r.cbJournal, file_.size());

  // A document without a page: EndDoc succeeds, and the file holds no journal.
  PDEV *empty = Start("empty.prn", false);
  ASSERT_NE(empty, nullptr);
  BOOL ended = FALSE;
  EXPECT_EQ(End(empty, &r, &ended), JNL_TOO_SHORT);
  EXPECT_TRUE(ended);
  EXPECT_TRUE(file_.empty());
}

TEST_F(Writer, CountersAndTheLastSentCopy) {
  PDEV *pdev = Start("counters.prn");
  ASSERT_NE(pdev, nullptr);
  // The numbers count from 1 and already describe the page being printed, while the total stays 0
  // at this point.
  EXPECT_EQ(RunTime(pdev, offsetof(CDEVMODE_SS, iCopyNumber)), 1);
  EXPECT_EQ(RunTime(pdev, offsetof(CDEVMODE_SS, iRepeatNumber)), 1);
  EXPECT_EQ(RunTime(pdev, offsetof(CDEVMODE_SS, iJobPageNumber)), 1);
  EXPECT_EQ(RunTime(pdev, offsetof(CDEVMODE_SS, iPhysicalPageNumber)), 1);
  EXPECT_EQ(RunTime(pdev, offsetof(CDEVMODE_SS, iTotalJobPages)), 0);
  // Once the header is out, the last-sent copy matches the current settings byte for byte.
  EXPECT_EQ(0, std::memcmp(PdevLastSent(pdev), pdev->head.pSettings, pdev->cbSettings));
  SURFOBJ *so = Surface(pdev);
  ASSERT_TRUE(jfSendPage(so));
  // Closing a page moves both page numbers on to the next page, and the page number escape reports
  // the same 2.
  EXPECT_EQ(RunTime(pdev, offsetof(CDEVMODE_SS, iJobPageNumber)), 2);
  EXPECT_EQ(RunTime(pdev, offsetof(CDEVMODE_SS, iPhysicalPageNumber)), 2);
  EXPECT_EQ(jfEscape(so, ESC_GETPAGENUMBER, 0, nullptr, 0, nullptr), 2u);
  JNLREADER r;
  ASSERT_EQ(End(pdev, &r), JNL_OK);
  // The end of the document overwrites the last-sent copy with 0xFF bytes, so it no longer mirrors
  // the settings it held during the job.
  std::vector<BYTE> ff(pdev->cbSettings, 0xFF);
  EXPECT_EQ(0, std::memcmp(PdevLastSent(pdev), ff.data(), ff.size()));
}

TEST_F(Writer, InstructionPagesComeFirst) {
  // The header page is left out because the instruction page has to be the first thing in the
  // document.
  PDEV *pdev = Start("instruction.prn", false);
  ASSERT_NE(pdev, nullptr);
  SURFOBJ *so = Surface(pdev);
  EXPECT_EQ(jfEscape(so, ESC_BEGININSTRUCTIONPAGE, 0, nullptr, 0, nullptr), 0u);
  // Claims two instruction pages when only one has been closed. The count is refused and stays 0,
  // though the escape itself returns 0 just as a successful one does.
  DWORD two = 2;
  // More instruction pages than were closed are refused; the page closes all the same.
  EXPECT_EQ(jfEscape(so, ESC_ENDINSTRUCTIONPAGE, 4, &two, 0, nullptr), 0u);
  JFSTATE *s = JfState(pdev);
  EXPECT_EQ(s->settings.bInstructionPages, 0);
  EXPECT_EQ(jfEscape(so, ESC_BEGININSTRUCTIONPAGE, 0, nullptr, 0, nullptr), 0u);
  DWORD one = 1;
  EXPECT_EQ(jfEscape(so, ESC_ENDINSTRUCTIONPAGE, 4, &one, 0, nullptr), 0u);
  EXPECT_EQ(s->settings.bInstructionPages, 1);
  // Job pages: 1 at the start, +1 for each of the two pages closed, -1 for the one instruction
  // page counted off (the first close, whose count was refused, stays a job page).
  EXPECT_EQ(RunTime(pdev, offsetof(CDEVMODE_SS, iInstructionPageNumber)), 1);
  const LONG jobPage = RunTime(pdev, offsetof(CDEVMODE_SS, iJobPageNumber));
  EXPECT_EQ(jobPage, 2);
  // An ordinary page follows the two closed through the escape, which gives the three pages in the
  // trailer, one of them an instruction page.
  ASSERT_TRUE(jfStartPage(so));
  ASSERT_TRUE(jfSendPage(so));
  AnswerRotationOnly();
  JNLREADER r;
  ASSERT_EQ(End(pdev, &r), JNL_OK);
  JOBFINISHREC f;
  ASSERT_EQ(JnlReadJobFinish(r, &f), JNL_OK);
  EXPECT_EQ(f.settings.bInstructionPages, 1);
  EXPECT_EQ(r.trailer.cPages, 3u);
}

TEST_F(Writer, JobFinishRecordCompletedByTheModel) {
  PDEV *pdev = Start("finish.prn");
  ASSERT_NE(pdev, nullptr);
  ASSERT_TRUE(jfSendPage(Surface(pdev)));
  // The answer has to be in place before End, because the model is asked for the rotation while
  // the document is being ended.
  AnswerRotationOnly();
  JNLREADER r;
  ASSERT_EQ(End(pdev, &r), JNL_OK);
  JOBFINISHREC f;
  ASSERT_EQ(JnlReadJobFinish(r, &f), JNL_OK);
  const ROTATIONRULE &rr = f.settings.rotation;
  // The 4-up block starts with kind 3 and a landscape angle of 270. The record in the file has
  // kind 1 and 90 instead, so it was written with the model's answer in it.
  EXPECT_EQ(rr.wKind, 1);
  EXPECT_EQ(rr.wAngleLandscape, 90);
  EXPECT_EQ(f.settings.wFlags, 0x4240);
  // The log holds other requests too, so the loop looks for request 10 and checks the size passed
  // with it.
  bool asked10 = false;
  for (const ModelRequest &q : requests_)
    if (q.request == 10) {
      asked10 = true;
      EXPECT_EQ(q.size, 32);
    }
  EXPECT_TRUE(asked10);
  EXPECT_EQ(r.trailer.cbTotal, file_.size());
  // No bitmap length was set in this job, so there is no table and its offset is 0.
  EXPECT_EQ(r.trailer.dwBitmapTable, 0u);
}

TEST_F(Writer, TwoDocumentsTwoJournals) {
  const std::string first = Output("doc1.prn"), second = Output("doc2.prn");
  HANDLE printer = OpenJob(first);
  PDEV *pdev = Enable(Devmode({{"iMultiImage", 2}}), printer);
  ASSERT_NE(pdev, nullptr);
  SURFOBJ *so = Surface(pdev);
  int asked = 0;
  answer_ = [&](LONG request, void *data, LONG, CDEVMODE *) -> LONG {
    if (request != 10) return 0;
    // Only the first question is answered. The second document is left without an answer, so its
    // kind 3 has to end as kind 2 and not as the kind 1 of the first.
    ++asked;
    return asked == 1 ? AnswerRotation(data) : 0;
  };
  std::vector<BYTE> files[2];
  for (int doc = 0; doc < 2; ++doc) {
    // The first spooler document was started by OpenJob; the second is started here on the same
    // printer handle, with a file of its own.
    if (doc == 1) {
      std::u16string name = printdoc::kDefaultPrinter;
      std::u16string out = plattest::MapToWindows(second), docName = u"second";
      DOC_INFO_1W di{};
      di.pDocName = docName.data();
      di.pOutputFile = out.data();
      ASSERT_NE(StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&di)), 0u);
    }
    const std::u16string journal = SetJournalName(pdev);
    ASSERT_TRUE(jfStartDoc(so, nullptr, 0));
    ASSERT_TRUE(jfStartPage(so));
    ASSERT_TRUE(jfSendPage(so));
    ASSERT_TRUE(jfEndDoc(so, 0));
    // Ends the spooler document only, because the printer handle is needed again for the second
    // round.
    EndDocPrinter(printer_);
    std::string bytes = e2etest::ReadFile(doc == 0 ? first : second);
    files[doc].assign(bytes.begin(), bytes.end());
    DeleteFileW(journal.c_str());
  }
  EXPECT_EQ(asked, 2) << "the second document starts from the block built at enabling";
  for (int doc = 0; doc < 2; ++doc) {
    JNLREADER r;
    ASSERT_EQ(JnlOpen(files[doc].data(), files[doc].size(), &r), JNL_OK) << doc;
    // Offsets start again at 0 with each document, and so do page numbers: both files hold a page
    // 1.
    EXPECT_EQ(r.base, 0u);
    std::vector<JNLDIRENTRY> dir;
    ASSERT_EQ(JnlReadDirectory(r, &dir), JNL_OK);
    ASSERT_EQ(dir.size(), 1u);
    EXPECT_EQ(dir[0].entry.wPage, 1);
    JOBFINISHREC f;
    ASSERT_EQ(JnlReadJobFinish(r, &f), JNL_OK);
    // Kind 2 in the second file shows that the rotation answered for the first document was not
    // carried over.
    EXPECT_EQ(f.settings.rotation.wKind, doc == 0 ? 1 : 2);
  }
}

TEST_F(Writer, ResetBetweenPagesStartsAPageGroup) {
  PDEV *oldPdev = Start("reset.prn");
  ASSERT_NE(oldPdev, nullptr);
  ASSERT_TRUE(jfSendPage(Surface(oldPdev)));
  PDEV *newPdev = Enable(Devmode({{"iMultiImage", 2}}), printer_);
  ASSERT_NE(newPdev, nullptr);
  // Taken before the reset, because afterwards JfState of the old device gives a different state.
  JFSTATE *journalState = JfState(oldPdev);
  ASSERT_TRUE(jfResetPDEV(reinterpret_cast<DHPDEV>(oldPdev), reinterpret_cast<DHPDEV>(newPdev)));
  // The journal's state moves to the new device, so writing goes on where it stopped. The function
  // table pointer in each head has to match the state that device now has, which the next two
  // checks confirm.
  EXPECT_EQ(JfState(newPdev), journalState);
  EXPECT_EQ(static_cast<const void *>(newPdev->head.pFuncTable), static_cast<const void *>(journalState));
  EXPECT_EQ(static_cast<const void *>(oldPdev->head.pFuncTable), static_cast<const void *>(JfState(oldPdev)));
  ASSERT_TRUE(jfStartPage(Surface(newPdev)));
  ASSERT_TRUE(jfSendPage(Surface(newPdev)));
  // Closes a third page without a page start of its own, still under the settings of the reset.
  ASSERT_TRUE(jfSendPage(Surface(newPdev)));
  AnswerRotationOnly();
  JNLREADER r;
  ASSERT_TRUE(jfEndDoc(Surface(newPdev), 0));
  file_ = FinishJob(out_);
  ASSERT_EQ(JnlOpen(file_.data(), file_.size(), &r), JNL_OK);
  std::vector<JNLDIRENTRY> dir;
  ASSERT_EQ(JnlReadDirectory(r, &dir), JNL_OK);
  ASSERT_EQ(dir.size(), 3u);
  // Only the first page after the reset carries a device mode. Page 1 has none in its entry, and
  // page 3 belongs to the same group as page 2.
  EXPECT_TRUE(dir[0].devmode.empty());
  EXPECT_FALSE(dir[1].devmode.empty());
  EXPECT_TRUE(JnlHasMarker(dir[1].devmode.data(), dir[1].devmode.size()));
  EXPECT_TRUE(dir[2].devmode.empty());
  DeleteFileW(journal_.c_str());
}

TEST_F(Writer, ResetsThatCannotContinueTheJournal) {
  PDEV *oldPdev = Start("refused.prn");
  ASSERT_NE(oldPdev, nullptr);
  // Settings that need no journal: another job mode.
  PDEV *plain = Enable(Devmode({}), nullptr);
  ASSERT_NE(plain, nullptr);
  // Clears the last error, so that the code checked below must come from this call.
  SetLastError(0);
  EXPECT_FALSE(jfResetPDEV(reinterpret_cast<DHPDEV>(oldPdev), reinterpret_cast<DHPDEV>(plain)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // Another N-up grid goes on while the model does not answer request 6 ...
  PDEV *six = Enable(Devmode({{"iMultiImage", 3}}), nullptr);
  ASSERT_NE(six, nullptr);
  answer_ = [](LONG request, void *, LONG, CDEVMODE *) -> LONG { return request == 6 ? 2 : 0; };
  SetLastError(0);
  EXPECT_FALSE(jfResetPDEV(reinterpret_cast<DHPDEV>(oldPdev), reinterpret_cast<DHPDEV>(six)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  answer_ = nullptr;
  // The same pair of devices is accepted once the model no longer objects, so a refused reset
  // leaves the old journal fit to continue. The new device then shows the header as written and
  // will not write another.
  EXPECT_TRUE(jfResetPDEV(reinterpret_cast<DHPDEV>(oldPdev), reinterpret_cast<DHPDEV>(six)));
  EXPECT_EQ(JfState(six)->dwFlags & JFST_HEADER_WRITTEN, JFST_HEADER_WRITTEN);
  // The journal now belongs to the new device, so the document is ended there and not on the old
  // one.
  jfEndDoc(Surface(six), ED_ABORTDOC);
  DeleteFileW(journal_.c_str());
}

TEST_F(Writer, BitmapLengthTableGrowsInStepsOf32) {
  PDEV *pdev = Start("bitmaps.prn");
  ASSERT_NE(pdev, nullptr);
  JFSTATE *s = JfState(pdev);
  EXPECT_EQ(jfSetBitmapLength(pdev, 0, 100), 0u);
  EXPECT_EQ(s->cBitmapCapacity, 32u);
  // Index 40 does not fit in 32 entries, and the next step of 32 makes 64. The length stored at
  // index 0 has to survive the growth, which the table read back confirms.
  EXPECT_EQ(jfSetBitmapLength(pdev, 40, 7), 0u);
  EXPECT_EQ(s->cBitmapCapacity, 64u);
  ASSERT_TRUE(jfSendPage(Surface(pdev)));
  AnswerRotationOnly();
  JNLREADER r;
  ASSERT_EQ(End(pdev, &r), JNL_OK);
  std::vector<DWORD> table;
  ASSERT_EQ(JnlReadBitmapTable(r, &table), JNL_OK);
  // The file holds the whole capacity of 64 entries, not just the 41 up to the highest index used;
  // entries that were not set are 0.
  ASSERT_EQ(table.size(), 64u);
  EXPECT_EQ(table[0], 100u);
  EXPECT_EQ(table[40], 7u);
  EXPECT_EQ(table[1], 0u);
  // A table that cannot grow stops the journal: no trailer.
  PDEV *big = Start("bitmaps2.prn");
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(jfSetBitmapLength(big, 5, 1), 0u);
  // The index is far too large for a table. The capacity stays at 32, and the error becomes the
  // sticky one that makes the page close fail.
  EXPECT_NE(jfSetBitmapLength(big, 0x7FFFFFF0u, 1), 0u);
  EXPECT_EQ(JfState(big)->cBitmapCapacity, 32u);
  EXPECT_NE(JfState(big)->dwError, 0u);
  ASSERT_FALSE(jfSendPage(Surface(big)));
  EXPECT_NE(End(big, &r), JNL_OK);
}

// The model's answers at the end of the job, with a description that asks for them: N-up order
// 4 (request 5 in two rounds), manual duplex (request 9, text or id), repeats (request 23).
TEST_F(Writer, JobFinishExtrasFromTheModel) {
  // One-entry tables make the lookup give the same mode whichever value the setting has: N-up
  // order 4 here, repeat mode 2 below.
  static const LONG kOrderFour[] = {4};
  static const JFVALUETABLE kLayout{1, kOrderFour};
  static const LONG kRepeat[] = {2};
  static const JFVALUETABLE kRepeatMap{1, kRepeat};
  struct Case {
    const char *what;
    bool text;          // request 9 answers a text (else an id)
    bool orderAnswers;  // request 5 answers a grid
  } cases[] = {{"text and grid", true, true}, {"id, no grid", false, false}};
  for (const Case &c : cases) {
    JFDATA data = JfData0;
    data.pLayoutMap = &kLayout;
    data.dwFlags = 0;  // the printer does not duplex by itself
    data.refRepeatMode = SREF_DOC(iPageLayout);  // any setting: the table has one entry
    data.pRepeatMap = &kRepeatMap;
    mcb_->pJFData = &data;
    std::vector<LONG> seen;
    answer_ = [&](LONG request, void *buffer, LONG size, CDEVMODE *) -> LONG {
      seen.push_back(request);
      auto *w = static_cast<DWORD *>(buffer);
      switch (request) {
        case 5: {
          if (!c.orderAnswers || size < 8) return 0;
          w[0] = 2;
          w[1] = 1;
          // Two pointers follow the two grid words. In the round that only asks for the grid they
          // are null; in the other they point to room for one DWORD per cell, two for a grid of 2
          // by 1.
          DWORD *order = nullptr, *companion = nullptr;
          std::memcpy(&order, static_cast<BYTE *>(buffer) + 8, sizeof(order));
          std::memcpy(&companion, static_cast<BYTE *>(buffer) + 8 + sizeof(order), sizeof(companion));
          if (order && companion) {
            order[0] = 2, order[1] = 1;
            companion[0] = 7, companion[1] = 8;
          }
          return 1;
        }
        case 9: {
          BYTE *text = nullptr;
          std::memcpy(&text, static_cast<BYTE *>(buffer) + 8, sizeof(text));
          // A text length of 0 means that there is no text and that the second word is a message
          // id.
          if (!c.text) {
            w[0] = 0;
            w[1] = 4711;
            return 1;
          }
          // The length is in bytes: two UTF-16 characters without a terminator make 4. It is given
          // even when there is no buffer yet, so that the caller can learn how much room the text
          // needs.
          w[0] = 4;
          if (text) std::memcpy(text, u"Go", 4);
          return 1;
        }
        case 23:
          static_cast<JFREQUEST *>(buffer)->dwValue = 3;
          return 1;
        default:
          return 0;
      }
    };
    PDEV *pdev = Start(c.text ? "extras1.prn" : "extras2.prn", true, {{"iMultiImage", 2}});
    ASSERT_NE(pdev, nullptr);
    // Changed in the running device's settings, after the block was built, so the flag that goes
    // with it has to be set by hand as well.
    pdev->head.pSettings->dm.dmDuplex = DMDUP_VERTICAL;
    JfState(pdev)->settings.wFlags |= JFS_MANUALDUPLEX;  // as built for a duplex job
    ASSERT_TRUE(jfSendPage(Surface(pdev)));
    JNLREADER r;
    ASSERT_EQ(End(pdev, &r), JNL_OK) << c.what;
    JOBFINISHREC f;
    ASSERT_EQ(JnlReadJobFinish(r, &f), JNL_OK) << c.what;
    if (c.orderAnswers) {
      EXPECT_EQ(f.settings.wNupOrder, 4);
      EXPECT_EQ(f.settings.wColumns, 2);
      EXPECT_EQ(f.settings.wRows, 1);
      // The grid and both orders come from the model's answer: 2 by 1 replaces the 2 by 2 that the
      // settings asked for.
      EXPECT_EQ(f.userOrder, (std::vector<DWORD>{2, 1}));
      EXPECT_EQ(f.companionOrder, (std::vector<DWORD>{7, 8}));
    } else {
      // No grid from the model: an ordinary one-up layout.
      EXPECT_EQ(f.settings.wFlags & JFS_NUP, 0);
      EXPECT_EQ(f.settings.wLayout, 1);
      EXPECT_TRUE(f.userOrder.empty());
    }
    if (c.text) {
      EXPECT_NE(f.settings.wFlags & JFS_MESSAGETEXT, 0);
      // The text is stored as it came, two bytes for each character with the low byte first.
      EXPECT_EQ(f.message, (std::vector<BYTE>{'G', 0, 'o', 0}));
    } else {
      EXPECT_NE(f.settings.wFlags & JFS_MESSAGEID, 0);
      EXPECT_EQ(f.dwMessageId, 4711u);
    }
    if (c.orderAnswers) {
      EXPECT_NE(f.settings.wFlags & JFS_REPEAT, 0);
      EXPECT_EQ(f.wRepeatCount, 3);
    }
    // An answered request 5 comes at least twice, once for the grid and once for the orders;
    // without an answer a single round is enough.
    EXPECT_GE(std::count(seen.begin(), seen.end(), 5), c.orderAnswers ? 2 : 1);
    // The description is a local of this round, so the shared one has to be back before the round
    // ends.
    mcb_->pJFData = &JfData0;
    requests_.clear();
  }
}

TEST_F(Writer, AbortedAndCancelledJobsGetNoTrailer) {
  for (bool cancel : {false, true}) {
    PDEV *pdev = Start(cancel ? "cancel.prn" : "abort.prn");
    ASSERT_NE(pdev, nullptr);
    ASSERT_TRUE(jfSendPage(Surface(pdev)));
    // The cancelled job is ended with flags of 0 like a normal one, so it is the escape alone that
    // keeps the trailer out.
    if (cancel) {
      EXPECT_EQ(jfEscape(Surface(pdev), ESC_CANCELJOB, 0, nullptr, 0, nullptr), 1u);
    }
    JNLREADER r;
    BOOL ended = FALSE;
    // Header and page are in the file, so the reader reports the lack of a trailer and not a short
    // file. Ending such a job still counts as success, unlike ending one after a write error.
    EXPECT_EQ(End(pdev, &r, &ended, cancel ? 0 : ED_ABORTDOC), JNL_NO_TRAILER);
    EXPECT_TRUE(ended);
    EXPECT_FALSE(file_.empty());
    Disable(pdev);
  }
}

}  // namespace
}  // namespace jftest
