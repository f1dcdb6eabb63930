// The dependency evaluator: the model's programs as truth tables, and the evaluator's
// semantics (literals, references, record switching, stores, stack limits, malformed input)
// as one table of programs.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "evaluator.h"
#include "tables.h"

namespace {

struct Record {
  std::vector<BYTE> bytes = std::vector<BYTE>(CDM_COMPLETE_SIZE, 0);
  CDEVMODE *cdm() { return reinterpret_cast<CDEVMODE *>(bytes.data()); }
  CDEVMODE_PS *ps() { return CdmPrinterSticky(bytes.data(), CDM_DOCUMENT_END); }
  CDEVMODE_SS *ss() { return CdmRunTime(bytes.data(), CDM_DOCUMENT_END + CDM_PRINTER_STICKY_SIZE); }
};

LONG Eval(const DEPENDENCY *program, Record &a, Record *b = nullptr, LONG argument = 0) {
  return MdlEvaluateDependencies(nullptr, program, a.cdm(), b ? b->cdm() : nullptr, argument);
}

TEST(DependencyPrograms, Watermark) {
  Record r;
  for (LONG type = 0; type <= 3; ++type)
    for (LONG logical = 0; logical <= 1; ++logical) {
      r.ss()->iJobFinishType = type;
      r.cdm()->iJFWatermarkOnLogical = logical;
      const LONG want = type == 0 || (type == 1 && logical == 1) || (type == 2 && logical == 0);
      EXPECT_EQ(Eval(DepWatermark, r), want) << type << "," << logical;
    }
}

TEST(DependencyPrograms, StapleCapability) {
  Record r;
  const struct { LONG finisher, saddle, want; } cases[] = {{0, 0, 2}, {0, 1, 1}, {2, 0, 1}, {2, 1, 1}};
  for (const auto &c : cases) {
    r.ps()->iFinisherUnit = c.finisher;
    r.ps()->fSaddleUnit = c.saddle;
    EXPECT_EQ(Eval(DEP_STAPLECAPABILITY, r), c.want) << c.finisher << "," << c.saddle;
  }
}

TEST(DependencyPrograms, ConstantsAndMissing) {
  Record r;
  const DEPENDENCY onlyEnd[] = {DEP_END};
  EXPECT_EQ(Eval(DepAlways, r), 1);
  EXPECT_EQ(Eval(DepNever, r), 0);
  EXPECT_EQ(Eval(DepUseChinesePaper, r), 0);
  EXPECT_EQ(Eval(onlyEnd, r), 0);
  EXPECT_EQ(Eval(nullptr, r), 1);
  EXPECT_EQ(EvaluateDependencies(nullptr, nullptr, r.cdm(), r.cdm(), 0), 1);
}

TEST(DependencyPrograms, PaperAvailableA3InAnyTray) {
  Record r;
  LONG *trays[] = {&r.ps()->iSetStatusBypass, &r.ps()->iSetStatusTray1, &r.ps()->iSetStatusTray2,
                   &r.ps()->iSetStatusTray3,  &r.ps()->iSetStatusTray4, &r.ps()->iSetStatusLCT};
  for (LONG *t : trays) *t = 99;
  EXPECT_EQ(Eval(DepPaperAvailable[0], r), 0);
  for (LONG *t : trays) {
    *t = 0;  // the status code of A3
    EXPECT_EQ(Eval(DepPaperAvailable[0], r), 1);
    *t = 99;
  }
  r.ps()->iSetStatusTray2 = 19;  // COM10 (paper 15) but not A3
  EXPECT_EQ(Eval(DepPaperAvailable[15], r), 1);
  EXPECT_EQ(Eval(DepPaperAvailable[0], r), 0);
}

TEST(DependencyPrograms, DrawerUnitTrays) {
  Record r;
  const struct { LONG drawer, tray2, desk, lct; } cases[] = {
      {0, 0, 0, 0}, {1, 1, 0, 0}, {2, 1, 1, 0}, {3, 1, 0, 1}};
  for (const auto &c : cases) {
    r.ps()->iDrawerUnit = c.drawer;
    EXPECT_EQ(Eval(DepTray2, r), c.tray2) << c.drawer;
    EXPECT_EQ(Eval(Dep3TrayDesk, r), c.desk) << c.drawer;
    EXPECT_EQ(Eval(DepLCT, r), c.lct) << c.drawer;
  }
}

// One table of programs over two records that differ in iCopies and in iDuplexUnit.
TEST(DependencyEvaluator, Semantics) {
  const LONG copies = DEP_REF(SREF_DOC(iCopies));
  const LONG port = DEP_REF(SREF_DOC(szPortName));
  std::vector<DEPENDENCY> fifty;
  for (int i = 1; i <= 51; ++i) fifty.push_back(i);  // the 51st push is dropped
  fifty.push_back(DEP_END);
  const struct {
    const char *what;
    std::vector<DEPENDENCY> program;
    LONG want;
  } cases[] = {
      {"printer-sticky reference through the part offset", {0x4000, 1, DEP_EQ, DEP_END}, 1},
      {"first record is current", {copies, DEP_END}, 3},
      {"second record", {DEP_SECOND, copies, DEP_END}, 7},
      {"back to the first", {DEP_SECOND, DEP_FIRST, copies, DEP_END}, 3},
      {"both records", {DEP_SECOND, copies, DEP_FIRST, copies, DEP_SUB, DEP_END}, 4},
      {"quoted literal", {DEP_LITERAL, 0x8000, DEP_END}, 0x8000},
      {"quoted operator code", {DEP_LITERAL, DEP_END, DEP_END}, DEP_END},
      {"host flag", {DEP_HOSTFLAG, DEP_END}, 1},
      {"argument", {DEP_ARGUMENT, DEP_END}, 42},
      {"divide", {7, 2, DEP_DIV, DEP_END}, 3},
      {"remainder", {7, 2, DEP_MOD, DEP_END}, 1},
      {"greater", {2, 7, DEP_GT, DEP_END}, 0},
      {"less", {2, 7, DEP_LT, DEP_END}, 1},
      {">=", {7, 7, DEP_GE, DEP_END}, 1},
      {"<=", {8, 7, DEP_LE, DEP_END}, 0},
      {"and is 0/1", {5, 9, DEP_AND, DEP_END}, 1},
      {"or is 0/1", {0, 9, DEP_OR, DEP_END}, 1},
      {"not pops one", {4, 0, DEP_NOT, DEP_ADD, DEP_END}, 5},
      {"bits", {0xC, 0xA, DEP_BITAND, 0x1, DEP_BITOR, 0x3, DEP_BITXOR, DEP_END}, 0xA},
      {"multiply", {6, 7, DEP_MUL, DEP_END}, 42},
      {"text length", {DEP_STRLEN, port, DEP_END}, 5},
      {"store pushes nothing", {9, 11, DEP_STORE, copies, DEP_END}, 9},
      {"stored value read back", {11, DEP_STORE, copies, copies, DEP_END}, 11},
      {"empty pop", {DEP_ADD, DEP_END}, 0},
      {"end on an empty stack", {DEP_END}, 0},
      {"fifty values kept, 51st lost", fifty, 50},
      {"division by zero", {7, 0, DEP_DIV, DEP_END}, 0},
      {"remainder by zero", {7, 0, DEP_MOD, DEP_END}, 0},
      {"INT_MIN / -1", {DEP_LITERAL, INT_MIN, DEP_LITERAL, -1, DEP_DIV, DEP_END}, 0},
      {"INT_MIN % -1", {DEP_LITERAL, INT_MIN, DEP_LITERAL, -1, DEP_MOD, DEP_END}, 0},
      {"wrapping add", {DEP_LITERAL, INT_MAX, 1, DEP_ADD, DEP_END}, INT_MIN},
      {"operator of the PCL core only", {5, -25, 0, DEP_END}, 0},
      {"unknown operator", {5, -50, DEP_END}, 0},
      {"negative literal with bits 14 and 15 clear", {DEP_LITERAL, -65536, -65536, DEP_EQ, DEP_END}, 1},
      {"reference past the record reads 0", {0xFFFF, DEP_END}, 0},
      {"document reference past the record", {0xBFFF, DEP_END}, 0},
  };
  for (const auto &c : cases) {
    Record a, b;
    a.cdm()->iCopies = 3;
    b.cdm()->iCopies = 7;
    a.ps()->iDuplexUnit = 1;
    const char16_t port16[] = u"LPT1:";
    std::memcpy(a.cdm()->szPortName, port16, sizeof(port16));
    EXPECT_EQ(Eval(c.program.data(), a, &b, 42), c.want) << c.what;
  }
}

TEST(DependencyEvaluator, DuplexUnitReferenceIsResolvedThroughPartOffsets) {
  Record r;
  const DEPENDENCY program[] = {0x4000, 1, DEP_EQ, DEP_END};
  r.ps()->iDuplexUnit = 1;
  EXPECT_EQ(Eval(program, r), 1);
  r.ps()->iDuplexUnit = 0;
  // The record's own header fields are not what places the part.
  r.cdm()->iOffsetPS = 0;
  EXPECT_EQ(Eval(program, r), 0);
}

TEST(DependencyEvaluator, StoreOutsideTheRecordWritesNothing) {
  Record r;
  const std::vector<BYTE> before = r.bytes;
  const DEPENDENCY program[] = {77, DEP_STORE, 0xFFFF, 78, DEP_STORE, 0, 1, DEP_END};
  EXPECT_EQ(Eval(program, r), 1);
  EXPECT_EQ(r.bytes, before);
}

TEST(DependencyEvaluator, AbsentSecondRecordReadsZero) {
  Record r;
  r.cdm()->iCopies = 5;
  const DEPENDENCY program[] = {DEP_SECOND, DEP_REF(SREF_DOC(iCopies)), 9, DEP_STORE,
                                DEP_REF(SREF_DOC(iCopies)), DEP_END};
  EXPECT_EQ(Eval(program, r, nullptr), 0);
  EXPECT_EQ(r.cdm()->iCopies, 5);
}

TEST(DependencyEvaluator, TextLengthStopsAtTheRecordEnd) {
  Record r;
  // The last run-time words filled with text: the length ends where the record ends.
  for (size_t i = CDM_COMPLETE_SIZE - 8; i < CDM_COMPLETE_SIZE; ++i) r.bytes[i] = 'x';
  const DEPENDENCY program[] = {DEP_STRLEN, DEP_REF(MakeSettingRef(SREF_SECTION_SS, CDM_RUN_TIME_SIZE - 8)), DEP_END};
  EXPECT_EQ(Eval(program, r), 4);
}

TEST(ConsStack, PushAndPopLimits) {
  CONS_STACK s{};
  for (LONG i = 0; i < DEP_STACK_SIZE + 5; ++i) uiPushStack(&s, i);
  EXPECT_EQ(s.count, DEP_STACK_SIZE);
  EXPECT_EQ(uiPopStack(&s), DEP_STACK_SIZE - 1);
  s.count = 0;
  EXPECT_EQ(uiPopStack(&s), 0);
  EXPECT_EQ(s.count, 0);
}

TEST(EvaluatorHelpers, MapEntriesAndReferences) {
  EXPECT_EQ(NumberOfMapEntries(nullptr), 0);
  const VALUEMAP map[] = {{1, 2}, {3, 4}, {VALUEMAP_END, VALUEMAP_END}};
  EXPECT_EQ(NumberOfMapEntries(map), 2);
  Record r;
  EXPECT_EQ(GetDevmodeOffset(nullptr, r.cdm(), SREF_PS(iDuplexUnit)), r.bytes.data() + 2852);
  EXPECT_EQ(GetDevmodeOffset(nullptr, r.cdm(), SREF_SS(hPrinter)),
            r.bytes.data() + 3600 + offsetof(CDEVMODE_SS, hPrinter));
  EXPECT_EQ(GetDevmodeOffset(nullptr, r.cdm(), 0x1234), nullptr);  // section 0: no field
}

// A query callback that answers three items whose programs test the setting's value.
const DEPENDENCY kValidWhenNotOne[] = {DEP_REF(SREF_DOC(iPaperSource)), 1, DEP_NE, DEP_END};
std::vector<DWORD> g_requests;
LONG_PTR FakeQuery(MCB *, CDEVMODE *, DWORD request) {
  g_requests.push_back(request);
  if ((request >> 16) == Enumeration::REQUEST_COUNT) return 3;
  if ((request >> 16) == Enumeration::REQUEST_PROGRAM) return reinterpret_cast<LONG_PTR>(kValidWhenNotOne);
  return 100 + static_cast<LONG_PTR>(request);
}

LONG Override(MCB *, const DEPENDENCY *, CDEVMODE *, CDEVMODE *, LONG argument) { return 1000 + argument; }

TEST(EvaluatorHelpers, EnumerationWithAndWithoutQueryCallback) {
  Record r;
  MCB mcb{};
  mcb.iOffsetPS = 2852;
  mcb.iOffsetSS = 3600;
  mcb.iFullSize = CDM_COMPLETE_SIZE;
  {
    Enumeration none(&mcb, r.cdm(), ITEM_iPaperSource);
    EXPECT_FALSE(none.IsOK());
    EXPECT_FALSE(none.Next());
  }
  g_requests.clear();
  mcb.pfnQuery = FakeQuery;
  r.cdm()->iPaperSource = 5;
  {
    Enumeration e(&mcb, r.cdm(), ITEM_iPaperSource);
    ASSERT_TRUE(e.IsOK());
    EXPECT_EQ(e.GetCount(), 3);
    ASSERT_EQ(g_requests.size(), 1u);
    EXPECT_EQ(g_requests[0], (0xBu << 16) + SREF_DOC(iPaperSource));
    std::vector<bool> valid;
    while (e.Next()) valid.push_back(e.IsValid());
    EXPECT_EQ(valid, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(g_requests[1], (7u << 16) + SREF_DOC(iPaperSource));
    EXPECT_TRUE(e.SetValue(1));
    EXPECT_FALSE(e.SetValue(3));
    EXPECT_EQ(e.GetData(0x50000), 100 + 0x50000);
    EXPECT_EQ(r.cdm()->iPaperSource, 1);
  }
  EXPECT_EQ(r.cdm()->iPaperSource, 5);  // put back when the walker goes

  mcb.pfnEvaluator = Override;
  EXPECT_EQ(MdlEvaluateDependencies(&mcb, DepAlways, r.cdm(), r.cdm(), 4), 1004);
  EXPECT_EQ(MdlEvaluateDependencies(&mcb, nullptr, r.cdm(), r.cdm(), 4), 1);
}

}  // namespace
