// The finishing-constraint rule evaluator and its rule programs: the evaluator's own operator
// set and bounds, the compile-time builder's postfix output, and every rule program checked as
// a truth table against the rule written out as plain C++ logic over many records.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "constraints.h"
#include "depbuilder.h"
#include "settingref.h"

namespace {

struct Rec {
  CDEVMODE r{};
  const CDEVMODE *doc() const { return &r; }
  const CDEVMODE_PS *ps() const { return &r.ps; }
  const CDEVMODE_SS *ss() const { return &r.ss; }
};

LONG Eval(const std::vector<LONG> &program, const Rec &rec) {
  return IsDepend(program.data(), rec.doc(), rec.ps(), rec.ss());
}

TEST(IsDepend, ResultIsTheBottomOfTheStack) {
  Rec rec;
  EXPECT_EQ(Eval({1, 2, DEP_END}, rec), 1);
  EXPECT_EQ(Eval({DEP_END}, rec), 0);
  EXPECT_EQ(IsDepend(nullptr, rec.doc(), rec.ps(), rec.ss()), 0);
  EXPECT_EQ(Eval({3, 3, DEP_EQ, DEP_END}, rec), 1);
  EXPECT_EQ(Eval({2, 7, DEP_GT, DEP_END}, rec), 0);
  EXPECT_EQ(Eval({2, 7, DEP_LT, DEP_END}, rec), 1);
  EXPECT_EQ(Eval({7, 7, DEP_GE, 7, 8, DEP_LE, DEP_AND, DEP_END}, rec), 1);
  EXPECT_EQ(Eval({5, 0, DEP_OR, DEP_END}, rec), 1);   // any non-zero is true
  EXPECT_EQ(Eval({5, 9, DEP_AND, DEP_END}, rec), 1);
  EXPECT_EQ(Eval({0, DEP_NOT, DEP_END}, rec), 1);
  EXPECT_EQ(Eval({4, DEP_NOT, DEP_END}, rec), 0);
}

TEST(IsDepend, OperatorsOfOtherEvaluatorsGiveZero) {
  Rec rec;
  for (LONG op = -47; op <= -11; ++op) EXPECT_EQ(Eval({1, 1, op, DEP_END}, rec), 0) << op;
  // -17 would add in the other evaluators; here it ends the program with 0.
  EXPECT_EQ(Eval({1, 2, DEP_ADD, DEP_END}, rec), 0);
}

TEST(IsDepend, SectionsReadTheirParts) {
  Rec rec;
  rec.r.ps.iFinisherUnit = 2;
  rec.r.iStaple = 7;
  rec.r.ss.iCase1Check = 1;
  EXPECT_EQ(Eval({DEP_REF(SREF_PS(iFinisherUnit)), DEP_END}, rec), 2);
  EXPECT_EQ(Eval({DEP_REF(SREF_DOC(iStaple)), DEP_END}, rec), 7);
  EXPECT_EQ(Eval({DEP_REF(SREF_SS(iCase1Check)), DEP_END}, rec), 1);
  // The parts are separate blocks: a reference reads its own part, not the record's layout.
  CDEVMODE_PS otherPs{};
  otherPs.iFinisherUnit = 1;
  const std::vector<LONG> p = {DEP_REF(SREF_PS(iFinisherUnit)), DEP_END};
  EXPECT_EQ(IsDepend(p.data(), rec.doc(), &otherPs, rec.ss()), 1);
}

TEST(IsDepend, ReferencesOutsideTheirPartReadZero) {
  Rec rec;
  std::memset(&rec.r, 0x11, sizeof(rec.r));
  EXPECT_EQ(Eval({static_cast<LONG>(MakeSettingRef(SREF_SECTION_PS, 746)), DEP_END}, rec), 0);
  EXPECT_EQ(Eval({static_cast<LONG>(MakeSettingRef(SREF_SECTION_SS, 924)), DEP_END}, rec), 0);
  EXPECT_EQ(Eval({static_cast<LONG>(MakeSettingRef(SREF_SECTION_DOC, 2850)), DEP_END}, rec), 0);
  EXPECT_EQ(Eval({static_cast<LONG>(MakeSettingRef(SREF_SECTION_DOC, 16380)), DEP_END}, rec), 0);
  // Missing parts read zero too.
  const std::vector<LONG> p = {DEP_REF(SREF_PS(iDuplexUnit)), 1, DEP_NE, DEP_END};
  EXPECT_EQ(IsDepend(p.data(), rec.doc(), nullptr, nullptr), 1);
}

TEST(IsDepend, StackNeverOverflowsOrUnderflows) {
  Rec rec;
  std::vector<LONG> many(150, 3);
  many.push_back(DEP_END);
  EXPECT_EQ(Eval(many, rec), 3);
  // Pops of an empty stack give 0: 0 = 0 is 1, 0 and 1 is 0, not 0 is 1.
  EXPECT_EQ(Eval({DEP_EQ, DEP_AND, DEP_NOT, DEP_END}, rec), 1);
  EXPECT_EQ(Eval({DEP_AND, DEP_END}, rec), 0);
  // A program without its end stops at the word bound.
  std::vector<LONG> endless(5000, 1);
  EXPECT_EQ(Eval(endless, rec), 0);
}

TEST(DepBuilder, WritesPostfixWithTheModelsPrecedence) {
  constexpr auto a = DepField(SREF_DOC(iDuplex));
  constexpr auto b = DepField(SREF_PS(fSaddleUnit));
  constexpr auto p = DepProgram((a != 3 && b == 1) || !(a == 0));
  const LONG ra = DEP_REF(SREF_DOC(iDuplex)), rb = DEP_REF(SREF_PS(fSaddleUnit));
  const std::vector<LONG> expected = {ra, 3, DEP_NE, rb, 1, DEP_EQ, DEP_AND, ra, 0, DEP_EQ, DEP_NOT, DEP_OR, DEP_END};
  EXPECT_EQ(std::vector<LONG>(p.begin(), p.end()), expected);
  constexpr auto q = DepProgram(In(a, 1, 2, 3));
  const std::vector<LONG> inExpected = {ra, 1, DEP_EQ, ra, 2, DEP_EQ, ra, 3, DEP_EQ, DEP_OR, DEP_OR, DEP_END};
  EXPECT_EQ(std::vector<LONG>(q.begin(), q.end()), inExpected);
}

TEST(ConstraintProgram, EveryRuleIsWellFormed) {
  for (int rule = 0; rule < RULE_COUNT; ++rule) {
    const DEPENDENCY *p = ConstraintProgram(rule);
    const size_t n = ConstraintProgramLength(rule);
    ASSERT_TRUE(p && n > 1) << rule;
    EXPECT_EQ(p[n - 1], DEP_END) << rule;
    // Postfix depth: every operator finds its operands and one value is left.
    int depth = 0, maxDepth = 0;
    for (size_t i = 0; i + 1 < n; ++i) {
      ASSERT_NE(p[i], DEP_END) << rule;
      if (p[i] == DEP_NOT) {
        ASSERT_GE(depth, 1) << rule;
      } else if (p[i] < 0) {
        ASSERT_GE(p[i], -9) << rule;
        ASSERT_GE(depth, 2) << rule;
        --depth;
      } else {
        ++depth;
      }
      maxDepth = depth > maxDepth ? depth : maxDepth;
    }
    EXPECT_EQ(depth, 1) << rule;
    EXPECT_LT(maxDepth, 100) << rule;
  }
  EXPECT_EQ(ConstraintProgram(RULE_COUNT), nullptr);
  EXPECT_EQ(ConstraintProgram(-1), nullptr);
}

// ---- the rules written out as plain logic -----------------------------------------------------------
bool in(LONG v, std::initializer_list<LONG> s) {
  for (LONG x : s)
    if (v == x) return true;
  return false;
}
bool between(LONG v, LONG lo, LONG hi) { return v >= lo && v <= hi; }

struct Oracle {
  const CDEVMODE &r;
  LONG d() const { return r.iDuplex; }
  LONG m() const { return r.iMultiPaperInd; }
  LONG e() const { return r.iBindingEdge; }
  LONG t() const { return static_cast<LONG>(r.ss.iCurrentTrayPaperSize); }
  bool c1() const { return r.ss.iCase1Check == 1; }
  bool port() const {
    const LONG o = r.iOrientation, mi = r.iMultiImage;
    return (((in(mi, {0, 2}) && o == 0) || (in(mi, {1, 3, 4}) && o == 1)) && d() != 3) || (o == 1 && d() == 3);
  }
  bool land() const {
    const LONG o = r.iOrientation, mi = r.iMultiImage;
    return (((in(mi, {0, 2}) && o == 1) || (in(mi, {1, 3, 4}) && o == 0)) && d() != 3) || (o == 0 && d() == 3);
  }
  bool staple1() const {
    const bool notFinisherPaper = !(in(m(), {0, 3, 5, 7, 10, 11, 2, 8, 9}) && r.ps.iFinisherUnit == 2);
    const bool trayOk = in(t(), {1, 5, 8, 15}) || (in(t(), {2, 9}) && r.ps.fSaddleUnit == 1);
    return d() != 3 && ((notFinisherPaper && !c1()) || (trayOk && c1()));
  }
  bool staple2() const {
    const bool sad = r.ps.fSaddleUnit == 1, fin2 = r.ps.iFinisherUnit == 2;
    const bool sideLong = (e() == 2 && port()) || (in(e(), {0, 1}) && land());
    const bool sideShort = (in(e(), {0, 1}) && port()) || (e() == 2 && land());
    const bool byPaper =
        (sad && (m() == 1 || m() == 6 || (in(m(), {0, 3, 5, 7, 10, 11}) && sideLong))) ||
        (((sad && in(m(), {4, 12})) || (fin2 && in(m(), {1, 4, 6, 12}))) && sideShort && d() != 3);
    const bool byTray = (sad && in(t(), {2, 9}) && sideLong) || (in(t(), {1, 5, 8, 15}) && sideShort && d() != 3);
    return (byPaper && !c1()) || (byTray && c1());
  }
  bool punch() const {
    const LONG u = r.ps.fPunchUnit;
    const bool A = (port() && e() == 2) || (land() && in(e(), {0, 1}));
    const bool B = (port() && in(e(), {0, 1})) || (land() && e() == 2);
    const bool X = (m() == 6 && A) || in(m(), {7, 10});
    const bool kinds = u == 1 || (X && u == 2) || u == 4;
    const bool tray = (((in(t(), {2, 9, 6, 16}) && A) || (in(t(), {1, 5, 8, 15}) && B)) && kinds) ||
                      (((in(t(), {1, 8}) && B) || (t() == 9 && A)) && u == 2 && !(X && u == 2)) ||
                      (t() == 1 && B && u == 3);
    const bool paper = (((in(m(), {0, 3, 5, 7, 10, 11, 8}) && A) || in(m(), {1, 4, 6, 12})) && kinds) ||
                       (((in(m(), {0, 5, 7, 10}) && A) || m() == 6 || (m() == 1 && B)) && u == 2 && !(X && u == 2)) ||
                       (((m() == 0 && A) || (m() == 1 && B)) && u == 3);
    return (tray && c1()) || (paper && !c1());
  }
  bool noFeed() const { return r.ps.iDrawerUnit == 0 && r.ps.fBypassUnit != 1; }
  bool punchDisable() const {
    return (r.fIleaveCheckBox == 1 && !noFeed()) || !punch() ||
           (between(r.iMediaType, 7, 11) && r.iMediaType != 8) ||
           (between(r.iDiffFirstPaperType, 7, 11) && r.iDiffFirstPaperType != 8 && r.fDiffFirstPaperCheckBox == 1 &&
            !noFeed()) ||
           r.ps.fPunchUnit == 0 || d() == 3;
  }
  bool leftTypes() const {
    return !between(m(), 13, 18) && in(r.iMediaType, {0, 1, 2, 3, 4, 5, 6, 8, 9, 12}) &&
           (in(r.iDiffFirstPaperType, {0, 1, 2, 3, 4, 5, 6, 8, 9}) || r.fDiffFirstPaperCheckBox == 0) &&
           (in(r.iInterleaveType, {0, 1, 2, 3, 4, 5, 6, 8, 9}) || r.fIleaveCheckBox == 0);
  }
  bool rule(int k) const {
    const CDEVMODE_PS &p = r.ps;
    const bool booklet = p.fSaddleUnit == 1 && r.iStaple == 2 && d() == 3 && r.fIleaveCheckBox == 0;
    switch (k) {
      case RULE_STAPLE1_ON: return staple1();
      case RULE_STAPLE2_ON: return staple2();
      case RULE_PUNCH_DISABLE: return punchDisable();
      case RULE_PUNCH: return punch();
      case RULE_PORT_STYLE: return port();
      case RULE_LAND_STYLE: return land();
      case RULE_CENTER_TRAY: return p.iFinisherUnit == 0 && r.iStaple == 0 && r.iPunch == 0;
      case RULE_LEFT_TRAY: return leftTypes() && p.iDuplexUnit == 1 && p.fSaddleUnit != 1 && r.iStaple == 0;
      case RULE_FINISHER_TOP_TRAY: return p.iFinisherUnit == 2 && r.iStaple == 0;
      case RULE_OFFSET_B_TRAY:
        return in(m(), {1, 4, 6, 12}) && in(r.iMediaType, {0, 1, 2, 3, 4, 5, 6, 8, 12}) &&
               (in(r.iDiffFirstPaperType, {0, 1, 2, 3, 4, 5, 6, 8}) || r.fDiffFirstPaperCheckBox == 0) &&
               (in(r.iInterleaveType, {0, 1, 2, 3, 4, 5, 6, 8}) || r.fIleaveCheckBox == 0) && p.iFinisherUnit == 2;
      case RULE_OFFSET_S_TRAY: return leftTypes() && p.fSaddleUnit == 1 && !(r.iStaple == 2 && d() == 3);
      case RULE_MAILBIN_TOP: return p.iFinisherUnit == 1 && r.iPunch == 0 && r.iStaple == 0;
      case RULE_MAILBIN_1234567:
        return !(in(m(), {2, 9}) || between(m(), 13, 19)) && (between(r.iMediaType, 0, 6) || r.iMediaType == 12) &&
               (between(r.iDiffFirstPaperType, 0, 6) || r.fDiffFirstPaperCheckBox == 0) &&
               (between(r.iInterleaveType, 0, 6) || r.fIleaveCheckBox == 0) && r.fIleaveCheckBox == 0 &&
               p.iFinisherUnit == 1 && r.iPunch == 0 && r.iStaple == 0;
      case RULE_BYPASS: return p.fBypassUnit == 1 && !in(m(), {13, 14, 15, 16, 18});
      case RULE_TRAY1: return r.fIleaveCheckBox == 0 && in(m(), {1, 4, 6, 12}) && !booklet;
      case RULE_TRAY2: return p.iDrawerUnit != 0;
      case RULE_TRAY34:
        return p.iDrawerUnit == 2 && r.fIleaveCheckBox == 0 && in(m(), {0, 1, 3, 4, 5, 6, 7, 8, 10, 11, 12});
      case RULE_TRAY_LCT: return p.iDrawerUnit == 3 && r.fIleaveCheckBox == 0 && in(m(), {1, 6}) && !booklet;
      case RULE_TYPE_PLAIN: return !between(m(), 13, 18);
      case RULE_TYPE_ENVELOPE: return in(m(), {13, 14, 15, 16, 18, 19});
      case RULE_TYPE_JPOST: return in(m(), {17, 19});
      case RULE_TYPE_IGNORE: return r.iPaperSource != 0;
      default: return false;
    }
  }
};

void RandomRecord(std::mt19937 &g, CDEVMODE &r) {
  auto pick = [&](LONG lo, LONG hi) { return std::uniform_int_distribution<LONG>(lo, hi)(g); };
  static const LONG trays[] = {0, 1, 2, 5, 6, 8, 9, 15, 16, 99};
  r.iDuplex = pick(0, 3);
  r.iOrientation = pick(0, 1);
  r.iMultiImage = pick(0, 5);
  r.iMultiPaperInd = pick(0, 20);
  r.iBindingEdge = pick(0, 3);
  r.iStaple = pick(0, 2);
  r.iPunch = pick(0, 1);
  r.iMediaType = pick(0, 13);
  r.iDiffFirstPaperType = pick(0, 13);
  r.fDiffFirstPaperCheckBox = pick(0, 1);
  r.iInterleaveType = pick(0, 13);
  r.fIleaveCheckBox = pick(0, 1);
  r.iPaperSource = pick(0, 8);
  r.ps.iDuplexUnit = pick(0, 1);
  r.ps.iDrawerUnit = pick(0, 3);
  r.ps.fBypassUnit = pick(0, 1);
  r.ps.iFinisherUnit = pick(0, 2);
  r.ps.fSaddleUnit = pick(0, 1);
  r.ps.fPunchUnit = pick(0, 4);
  r.ss.iCurrentTrayPaperSize = static_cast<DWORD>(trays[pick(0, 9)]);
  r.ss.iCase1Check = static_cast<DWORD>(pick(0, 1));
}

TEST(ConstraintProgram, TruthTablesAgreeWithTheRulesAsWritten) {
  std::mt19937 g(20030303);
  std::vector<int> trueCount(RULE_COUNT, 0);
  for (int sample = 0; sample < 40000; ++sample) {
    Rec rec;
    RandomRecord(g, rec.r);
    const Oracle oracle{rec.r};
    for (int rule = 0; rule < RULE_COUNT; ++rule) {
      const bool want = oracle.rule(rule);
      const LONG got = IsDepend(ConstraintProgram(rule), rec.doc(), rec.ps(), rec.ss());
      ASSERT_EQ(got != 0, want) << "rule " << rule << " sample " << sample;
      trueCount[rule] += want;
    }
  }
  // Each rule was seen both holding and failing, so the table covered it.
  for (int rule = 0; rule < RULE_COUNT; ++rule) {
    EXPECT_GT(trueCount[rule], 0) << rule;
    EXPECT_LT(trueCount[rule], 40000) << rule;
  }
}

TEST(IsDependEvaluate, NumbersTheFirstFourRules) {
  Rec rec;
  // No punch unit: the punch is disabled, DepPunch does not hold.
  EXPECT_EQ(IsDependEvaluate(RULE_PUNCH_DISABLE, rec.doc(), rec.ps(), rec.ss()), 1);
  EXPECT_EQ(IsDependEvaluate(RULE_PUNCH, rec.doc(), rec.ps(), rec.ss()), 0);
  // Portrait A4 on a plain record, no tray report: one staple allowed.
  rec.r.iMultiPaperInd = PAPER_A4;
  EXPECT_EQ(IsDependEvaluate(RULE_STAPLE1_ON, rec.doc(), rec.ps(), rec.ss()), 1);
  rec.r.iDuplex = 3;
  EXPECT_EQ(IsDependEvaluate(RULE_STAPLE1_ON, rec.doc(), rec.ps(), rec.ss()), 0);
  EXPECT_EQ(IsDependEvaluate(4, rec.doc(), rec.ps(), rec.ss()), 0);
  EXPECT_EQ(IsDependEvaluate(-1, rec.doc(), rec.ps(), rec.ss()), 0);
}

}  // namespace
