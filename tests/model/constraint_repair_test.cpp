// The warning conditions (one row per condition, a record that makes it hold and one that does
// not), the repair CheckUICBValue, the default output tray and the finishing rules of every
// validation.
#include <gtest/gtest.h>

#include <functional>

#include "constraints.h"

namespace {

struct Rec {
  CDEVMODE r{};
  Rec() {
    r.ps.iSetStatusBypass = r.ps.iSetStatusBypassManual = r.ps.iSetStatusTray1 = r.ps.iSetStatusTray2 =
        r.ps.iSetStatusTray3 = r.ps.iSetStatusTray4 = r.ps.iSetStatusLCT = TRAY_STATUS_NONE;
    r.iPaperSize = r.iMultiPaperInd = PAPER_A4;
    r.ps.iDuplexUnit = 1;
  }
};

using Setup = std::function<void(CDEVMODE &)>;
struct InfoCase {
  LONG condition;
  Setup holds;
  Setup fails;
};

TEST(IsDepInfo, EachConditionHoldsAndFails) {
  const InfoCase cases[] = {
      {1, [](CDEVMODE &r) { r.iPaperSize = PAPER_DL; }, [](CDEVMODE &) {}},
      {1, [](CDEVMODE &r) { r.ps.iDuplexUnit = 0; }, [](CDEVMODE &r) { r.iPaperSize = PAPER_LEGAL; }},
      {2, [](CDEVMODE &r) { r.iDuplex = 1; r.iPaperSize = PAPER_CUSTOM; },
       [](CDEVMODE &r) { r.iPaperSize = PAPER_CUSTOM; }},
      {3, [](CDEVMODE &r) { r.iDuplex = 3; }, [](CDEVMODE &r) { r.iDuplex = 3; r.iPamphlet = 1; }},
      {4, [](CDEVMODE &r) { r.iDuplex = 3; r.iPaperSize = PAPER_A3; },
       [](CDEVMODE &r) { r.iDuplex = 3; r.iPaperSize = PAPER_A5; }},
      {4, [](CDEVMODE &r) { r.iDuplex = 3; r.iPamphlet = 1; r.iPaperSize = PAPER_A5; },
       [](CDEVMODE &r) { r.iDuplex = 3; r.iPamphlet = 1; r.iPaperSize = PAPER_8K; }},
      {5, [](CDEVMODE &r) { r.fIleaveCheckBox = 1; r.ps.fBypassUnit = 1; },
       [](CDEVMODE &r) { r.fIleaveCheckBox = 1; }},
      {6, [](CDEVMODE &r) { r.iDuplex = 2; }, [](CDEVMODE &) {}},
      {7, [](CDEVMODE &r) { r.iPunch = 1; }, [](CDEVMODE &) {}},
      {42, [](CDEVMODE &r) { r.iStaple = 1; }, [](CDEVMODE &) {}},
      // 8: nothing chosen, yet the finisher could not staple this sheet
      {8, [](CDEVMODE &r) { r.ps.iFinisherUnit = 2; r.iPaperSize = r.iMultiPaperInd = PAPER_A3; },
       [](CDEVMODE &r) { r.ps.iFinisherUnit = 2; }},
      {8, [](CDEVMODE &r) { r.ps.iFinisherUnit = 2; r.iPaperSource = 3; r.ps.iSetStatusTray1 = 2; },
       [](CDEVMODE &r) { r.ps.iFinisherUnit = 2; r.iPaperSource = 3; r.ps.iSetStatusTray1 = 1; }},
      {8, [](CDEVMODE &r) { r.ps.fSaddleUnit = 1; r.iPaperSize = r.iMultiPaperInd = PAPER_EXECUTIVE; },
       [](CDEVMODE &r) { r.ps.fSaddleUnit = 1; r.iStaple = 1; r.iPaperSize = PAPER_EXECUTIVE; }},
      {9, [](CDEVMODE &r) { r.iStaple = 1; r.iPaperSize = PAPER_A5; },
       [](CDEVMODE &r) { r.iStaple = 1; r.ps.fSaddleUnit = 1; }},
      {9, [](CDEVMODE &r) { r.iPunch = 1; }, [](CDEVMODE &r) { r.iPunch = 1; r.ps.fPunchUnit = 1; }},
      {10, [](CDEVMODE &r) { r.fFitToPageCheckBox = 1; }, [](CDEVMODE &r) { r.iMultiImage = 2; }},
      {11, [](CDEVMODE &r) { r.iMultiImage = 2; }, [](CDEVMODE &r) { r.iDuplex = 3; }},
      {12, [](CDEVMODE &r) { r.iDuplex = 3; }, [](CDEVMODE &r) { r.fFitToPageCheckBox = 1; }},
      {15, [](CDEVMODE &r) { r.iPaperSource = 1; r.iPaperSize = PAPER_C5; },
       [](CDEVMODE &r) { r.iPaperSource = 1; r.iPaperSize = PAPER_JPOST; }},
      {15, [](CDEVMODE &r) { r.iPaperSource = 3; r.iPaperSize = PAPER_A3; },
       [](CDEVMODE &r) { r.iPaperSource = 3; }},
      {15, [](CDEVMODE &r) { r.iPaperSource = 6; r.iPaperSize = PAPER_JPOST; },
       [](CDEVMODE &r) { r.iPaperSource = 5; r.iPaperSize = PAPER_LEGAL; }},
      {15, [](CDEVMODE &r) { r.iPaperSource = 7; r.iPaperSize = PAPER_B5; },
       [](CDEVMODE &r) { r.iPaperSource = 7; r.iPaperSize = PAPER_LETTER; }},
      {16, [](CDEVMODE &r) { r.iPaperOutput = 3; r.iPaperSize = PAPER_A3; }, [](CDEVMODE &r) { r.iPaperOutput = 3; }},
      {16, [](CDEVMODE &r) { r.iPaperOutput = 5; r.iPaperSize = PAPER_B5; }, [](CDEVMODE &r) { r.iPaperOutput = 5; }},
      {16, [](CDEVMODE &r) { r.iPaperOutput = 13; r.iPaperSize = PAPER_INVOICE; },
       [](CDEVMODE &r) { r.iPaperOutput = 14; r.iPaperSize = PAPER_INVOICE; }},
      {16, [](CDEVMODE &r) { r.iPaperOutput = 4; r.iPaperSize = PAPER_MONARCH; },
       [](CDEVMODE &r) { r.iPaperOutput = 4; r.iPaperSize = PAPER_CUSTOM; }},
      {19, [](CDEVMODE &r) { r.iMediaType = 2; }, [](CDEVMODE &r) { r.iMediaType = 12; }},
      {20, [](CDEVMODE &r) { r.iMediaType = 11; r.iDuplex = 1; }, [](CDEVMODE &r) { r.iMediaType = 11; }},
      {21, [](CDEVMODE &r) { r.iPaperSize = PAPER_DL; r.iInterleaveType = 4; },
       [](CDEVMODE &r) { r.iPaperSize = PAPER_DL; r.iInterleaveType = 10; }},
      {21, [](CDEVMODE &r) { r.iMediaType = 10; }, [](CDEVMODE &r) { r.iPaperSize = PAPER_CUSTOM; r.iMediaType = 10; }},
      {21, [](CDEVMODE &r) { r.iDiffFirstPaperType = 11; },
       [](CDEVMODE &r) { r.iPaperSize = PAPER_JPOST; r.iDiffFirstPaperType = 11; }},
      {22, [](CDEVMODE &r) { r.iMediaType = 8; r.iPaperOutput = 7; }, [](CDEVMODE &r) { r.iMediaType = 8; r.iPaperOutput = 1; }},
      {22, [](CDEVMODE &r) { r.iMediaType = 9; r.iPaperOutput = 3; }, [](CDEVMODE &r) { r.iMediaType = 9; r.iPaperOutput = 6; }},
      {33, [](CDEVMODE &r) { r.fDiffFirstPaperCheckBox = 1; r.ps.iDrawerUnit = 1; },
       [](CDEVMODE &r) { r.fDiffFirstPaperCheckBox = 1; }},
      {38, [](CDEVMODE &r) { r.iDiffFirstPaperType = 9; }, [](CDEVMODE &r) { r.iMediaType = 8; r.iPunch = 1; }},
      {38, [](CDEVMODE &r) { r.iMediaType = 8; }, [](CDEVMODE &r) { r.iMediaType = 6; }},
      {39, [](CDEVMODE &r) { r.iMediaType = 8; r.iStaple = 2; }, [](CDEVMODE &r) { r.iMediaType = 8; r.iPunch = 1; }},
      {39, [](CDEVMODE &r) { r.iMediaType = 10; r.iPunch = 1; }, [](CDEVMODE &r) { r.iMediaType = 10; }},
      {71, [](CDEVMODE &r) { r.ps.fSaddleUnit = 1; r.iStaple = 1; },
       [](CDEVMODE &r) { r.ps.fSaddleUnit = 1; r.iStaple = 2; }},
      {71, [](CDEVMODE &r) { r.ps.iFinisherUnit = 2; r.iStaple = 2; }, [](CDEVMODE &r) { r.iStaple = 2; }},
      {82, [](CDEVMODE &r) { r.iPaperSize = PAPER_FOOLSCAP; }, [](CDEVMODE &r) { r.iPaperSize = PAPER_INVOICE; }},
      {83, [](CDEVMODE &r) { r.iMultiPaperInd = PAPER_COM10; }, [](CDEVMODE &r) { r.iMultiPaperInd = PAPER_CUSTOM; }},
      {201, [](CDEVMODE &r) { r.iDiffFirstPaperType = 7; r.fDiffFirstDuplex = 1; },
       [](CDEVMODE &r) { r.iDiffFirstPaperType = 7; }},
      {221, [](CDEVMODE &r) { r.iDiffFirstPaperType = 10; r.iPaperOutput = 4; },
       [](CDEVMODE &r) { r.iMediaType = 10; r.iPaperOutput = 4; }},
      {222, [](CDEVMODE &r) { r.iInterleaveType = 9; r.iPaperOutput = 5; },
       [](CDEVMODE &r) { r.iInterleaveType = 9; r.iPaperOutput = 4; }},
      {223, [](CDEVMODE &r) { r.fIleaveCheckBox = 1; r.iPaperOutput = 8; },
       [](CDEVMODE &r) { r.fIleaveCheckBox = 1; r.iPaperOutput = 6; }},
      {391, [](CDEVMODE &r) { r.iDiffFirstPaperType = 11; r.iStaple = 1; },
       [](CDEVMODE &r) { r.iDiffFirstPaperType = 8; r.iStaple = 1; }},
  };
  for (const InfoCase &c : cases) {
    Rec yes, no;
    c.holds(yes.r);
    c.fails(no.r);
    EXPECT_EQ(IsDepInfo(c.condition, &yes.r, &yes.r.ps, &yes.r.ss), 1) << c.condition;
    EXPECT_EQ(IsDepInfo(c.condition, &no.r, &no.r.ps, &no.r.ss), 0) << c.condition;
  }
  Rec any;
  any.r.iDuplex = 3;
  any.r.iStaple = 1;
  for (LONG unknown : {0, 13, 14, 17, 18, 23, 43, 200, 224, -1})
    EXPECT_EQ(IsDepInfo(unknown, &any.r, &any.r.ps, &any.r.ss), 0) << unknown;
}

TEST(SetOutputDefault, FollowsTheFinisher) {
  Rec rec;
  for (LONG fin : {0, 1, 2, 3}) {
    rec.r.ps.iFinisherUnit = fin;
    rec.r.iPaperOutput = 9;
    SetOutputDefault(&rec.r, &rec.r.ps);
    EXPECT_EQ(rec.r.iPaperOutput, fin == 1 ? 6 : fin == 2 ? 2 : 0);
  }
}

TEST(CheckUICBValue, NoDrawerNoBypassClearsInsertsAndFirstPage) {
  Rec a;
  a.r.fIleaveCheckBox = 1;
  a.r.fDiffFirstPaperCheckBox = 1;
  a.r.iPaperSource = 3;
  a.r.iMediaType = 5;
  CheckUICBValue(&a.r, &a.r.ps, &a.r.ss);
  EXPECT_EQ(a.r.fIleaveCheckBox, 0);
  EXPECT_EQ(a.r.fDiffFirstPaperCheckBox, 0);
  EXPECT_EQ(a.r.iPaperSource, 0);
  EXPECT_EQ(a.r.iMediaType, 0);
  // Without inserts the source and type stay (both allowed for A4 from Tray 1).
  Rec b;
  b.r.fDiffFirstPaperCheckBox = 1;
  b.r.iPaperSource = 3;
  b.r.iMediaType = 5;
  CheckUICBValue(&b.r, &b.r.ps, &b.r.ss);
  EXPECT_EQ(b.r.fDiffFirstPaperCheckBox, 0);
  EXPECT_EQ(b.r.iPaperSource, 3);
  EXPECT_EQ(b.r.iMediaType, 5);
}

TEST(CheckUICBValue, PaperTypeAndSource) {
  struct Case {
    LONG type, source, multi, drawer, wantType, wantSource;
  } cases[] = {
      {13, 3, PAPER_A4, 0, 0, 3},       // a type above 12 goes, the source stays
      {-2, 0, PAPER_A4, 0, 0, 0},       // so does a negative one
      {10, 0, PAPER_A4, 0, 0, 0},       // envelope type on A4
      {10, 0, PAPER_DL, 0, 10, 0},
      {11, 0, PAPER_JPOST, 0, 11, 0},
      {12, 0, PAPER_A4, 0, 0, 0},       // chosen by the tray: needs a source
      {12, 3, PAPER_A4, 0, 12, 3},
      {4, 0, PAPER_DL, 0, 0, 0},        // plain types not on envelopes
      {0, 2, PAPER_A4, 0, 0, 0},        // manual bypass never stays
      {0, 4, PAPER_A4, 0, 0, 0},        // Tray 2 needs a drawer
      {0, 4, PAPER_A4, 1, 0, 4},
      {0, 5, PAPER_A4, 2, 0, 5},
      {0, 7, PAPER_A4, 3, 0, 7},
      {0, 7, PAPER_A3, 3, 0, 0},
      {0, 8, PAPER_A4, 3, 0, 0},
      {0, -1, PAPER_A4, 3, 0, 0},
      {0, 3, PAPER_A3, 0, 0, 0},        // Tray 1 holds A4, B5, Letter, 16K only
  };
  for (const Case &c : cases) {
    Rec rec;
    rec.r.iMediaType = c.type;
    rec.r.iPaperSource = c.source;
    rec.r.iMultiPaperInd = c.multi;
    rec.r.ps.iDrawerUnit = c.drawer;
    CheckUICBValue(&rec.r, &rec.r.ps, &rec.r.ss);
    EXPECT_EQ(rec.r.iMediaType, c.wantType) << c.type << "/" << c.source;
    EXPECT_EQ(rec.r.iPaperSource, c.wantSource) << c.type << "/" << c.source;
  }
}

TEST(CheckUICBValue, OutputTray) {
  struct Case {
    LONG output, finisher, saddle, jf, staple, want;
  } cases[] = {
      {0, 0, 0, 0, 0, 0},    // centre tray without finisher
      {0, 1, 0, 0, 0, 6},    // ... not with the mailbox finisher
      {2, 2, 0, 0, 0, 2},    // finisher top tray
      {2, 2, 0, 0, 1, 2},    // stapled: back to the default, which is that tray
      {6, 1, 0, 0, 0, 6},
      {9, 1, 0, 0, 0, 9},
      {9, 2, 0, 0, 0, 2},
      {5, 0, 1, 7, 2, 5},    // booklet tray for a saddle-stitched booklet
      {5, 0, 1, 0, 2, 0},
      {5, 2, 0, 7, 2, 2},
      {14, 1, 0, 0, 0, 6},   // not one of the trays
      {-3, 0, 0, 0, 0, 0},
      {14, 1, 0, 2, 0, 14},  // the tiled booklet tests no tray
  };
  for (const Case &c : cases) {
    Rec rec;
    rec.r.iPaperOutput = c.output;
    rec.r.ps.iFinisherUnit = c.finisher;
    rec.r.ps.fSaddleUnit = c.saddle;
    rec.r.iJFOption = c.jf;
    rec.r.iStaple = c.staple;
    CheckUICBValue(&rec.r, &rec.r.ps, &rec.r.ss);
    EXPECT_EQ(rec.r.iPaperOutput, c.want) << c.output << "/" << c.finisher;
  }
}

TEST(CheckUICBValue, TiledBookletSkipsTrayTests) {
  Rec rec;
  rec.r.iJFOption = 2;
  rec.r.iPaperSource = 2;
  rec.r.iMediaType = 11;
  rec.r.iPaperOutput = 1;
  rec.r.ps.fBypassUnit = 1;
  CheckUICBValue(&rec.r, &rec.r.ps, &rec.r.ss);
  EXPECT_EQ(rec.r.iPaperSource, 2);
  EXPECT_EQ(rec.r.iMediaType, 11);
  EXPECT_EQ(rec.r.iPaperOutput, 1);
}

TEST(CheckUICBValue, StapleAndPunchNeedTheirUnits) {
  struct Case {
    LONG punchUnit, saddle, finisher, wantPunch, wantStaple;
  } cases[] = {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 2}, {0, 0, 2, 0, 2}, {0, 0, 1, 0, 0}};
  for (const Case &c : cases) {
    Rec rec;
    rec.r.iPunch = 1;
    rec.r.iStaple = 2;
    rec.r.ps.fPunchUnit = c.punchUnit;
    rec.r.ps.fSaddleUnit = c.saddle;
    rec.r.ps.iFinisherUnit = c.finisher;
    CheckUICBValue(&rec.r, &rec.r.ps, &rec.r.ss);
    EXPECT_EQ(rec.r.iPunch, c.wantPunch);
    EXPECT_EQ(rec.r.iStaple, c.wantStaple);
  }
}

TEST(JobFinishingDependencies, LeftOffsetShift) {
  for (auto [width, want] : {std::pair<LONG, LONG>{3507, 0}, {2480, 2464}, {2550, 2296}, {3508, -2},
                            {0, 8416}, {-2147483647, 2147483647}}) {
    Rec rec;
    rec.r.iPaperWidth = width;
    JobFinishingDependencies(nullptr, &rec.r, nullptr);
    EXPECT_EQ(rec.r.iCPshift, want) << width;
  }
}

TEST(JobFinishingDependencies, BookletLayouts) {
  struct Case {
    LONG duplexUnit, jf, paper, duplex, wantJf, wantMulti, wantDuplex, wantCheck;
  } cases[] = {
      {1, 2, PAPER_A3, 0, 2, PAPER_A4, 3, 0},
      {1, 2, PAPER_A4, 1, 2, PAPER_A5, 3, 0},
      {1, 2, PAPER_B4, 0, 2, PAPER_B5, 3, 0},
      {1, 2, PAPER_LEDGER, 0, 2, PAPER_LETTER, 3, 0},
      {1, 2, PAPER_LETTER, 0, 2, PAPER_INVOICE, 3, 0},
      {1, 2, PAPER_8K, 0, 2, PAPER_16K, 3, 0},
      {1, 2, PAPER_LEGAL, 0, 2, PAPER_LEGAL, 0, 1},   // not foldable in half: no booklet
      {1, 2, 25, 0, 2, PAPER_B5, 0, 1},               // out of range: iMultiPaperInd untouched
      {1, 7, PAPER_LEGAL, 0, 7, PAPER_B5, 0, 1},
      {1, 7, PAPER_A4, 0, 7, PAPER_B5, 3, 0},
      {0, 2, PAPER_A3, 1, 0, PAPER_B5, 0, 0},         // no duplex unit: no booklet at all
      {0, 7, PAPER_A4, 2, 0, PAPER_B5, 0, 0},
      {1, 0, PAPER_A4, 1, 0, PAPER_B5, 1, 0},
  };
  for (const Case &c : cases) {
    Rec rec;
    rec.r.ps.iDuplexUnit = c.duplexUnit;
    rec.r.iJFOption = c.jf;
    rec.r.iPaperSize = c.paper;
    rec.r.iMultiPaperInd = PAPER_B5;
    rec.r.iDuplex = c.duplex;
    rec.r.fDiffFirstDuplex = 1;
    JobFinishingDependencies(nullptr, &rec.r, nullptr);
    EXPECT_EQ(rec.r.iJFOption, c.wantJf) << c.jf << "/" << c.paper;
    EXPECT_EQ(rec.r.iMultiPaperInd, c.wantMulti) << c.jf << "/" << c.paper;
    EXPECT_EQ(rec.r.iDuplex, c.wantDuplex) << c.jf << "/" << c.paper;
    EXPECT_EQ(rec.r.PamphletCheck, c.wantCheck) << c.jf << "/" << c.paper;
  }
}

TEST(JobFinishingDependencies, PartsComeFromTheLayoutNotTheRecordHeader) {
  // A record whose header points far outside: the rules still read the real parts.
  Rec rec;
  rec.r.iOffsetPS = 0x7FFFFFF0;
  rec.r.iOffsetSS = -5;
  rec.r.ps.iDuplexUnit = 0;
  rec.r.iDuplex = 2;
  rec.r.iPunch = 1;
  JobFinishingDependencies(nullptr, &rec.r, nullptr);
  EXPECT_EQ(rec.r.iDuplex, 0);
  EXPECT_EQ(rec.r.iPunch, 0);
}

}  // namespace
