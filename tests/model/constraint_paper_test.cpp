// The sheet and tray tests and the staple and punch decisions as tables of cases.
#include <gtest/gtest.h>

#include "constraints.h"

namespace {

struct Rec {
  CDEVMODE r{};
  Rec() {
    r.ps.iSetStatusBypass = r.ps.iSetStatusBypassManual = r.ps.iSetStatusTray1 = r.ps.iSetStatusTray2 =
        r.ps.iSetStatusTray3 = r.ps.iSetStatusTray4 = r.ps.iSetStatusLCT = TRAY_STATUS_NONE;
  }
};

TEST(IsDepPaper, TheSheetActuallyFed) {
  struct Case {
    LONG duplex, pamphlet, fit, paper, multi, n, want;
  } cases[] = {
      // a tiled pamphlet of A4 pages is fed on A3
      {3, 0, 0, PAPER_A4, 0, PAPER_A3, 1},
      {3, 0, 0, PAPER_A4, 0, PAPER_A4, 0},
      {3, 0, 0, PAPER_LETTER, 0, PAPER_LEDGER, 1},
      {3, 0, 0, PAPER_INVOICE, 0, PAPER_LETTER, 1},
      {3, 0, 0, PAPER_B5, 0, PAPER_B4, 1},
      {3, 0, 0, PAPER_A5, 0, PAPER_A4, 1},
      {3, 0, 0, PAPER_A5, 0, PAPER_A5, 0},
      // a 2-up pamphlet feeds the paper itself
      {3, 1, 0, PAPER_A4, 0, PAPER_A4, 1},
      {3, 1, 0, PAPER_A4, 0, PAPER_A3, 0},
      {0, 0, 0, PAPER_A4, 0, PAPER_A4, 1},
      {0, 0, 0, PAPER_LEGAL, 0, PAPER_LEGAL, 1},
      {3, 0, 0, PAPER_LEGAL, 0, PAPER_LEGAL, 1},  // "any other n": b = n
      // fit to page feeds iMultiPaperInd, but never the custom paper
      {0, 0, 1, PAPER_A4, PAPER_B5, PAPER_B5, 1},
      {0, 0, 1, PAPER_A4, PAPER_B5, PAPER_A4, 0},
      {0, 0, 1, PAPER_CUSTOM, PAPER_CUSTOM, PAPER_CUSTOM, 0},
      {0, 0, 0, PAPER_CUSTOM, 0, PAPER_CUSTOM, 1},
      // any other fit value: b is 0 (A3)
      {0, 0, 2, PAPER_A4, PAPER_A4, PAPER_A3, 1},
      {0, 0, 0, 20, 0, 20, 0},
      {0, 0, 0, 25, 0, 25, 0},
  };
  for (const Case &c : cases) {
    Rec rec;
    rec.r.iDuplex = c.duplex;
    rec.r.iPamphlet = c.pamphlet;
    rec.r.fFitToPageCheckBox = c.fit;
    rec.r.iPaperSize = c.paper;
    rec.r.iMultiPaperInd = c.multi;
    EXPECT_EQ(IsDepPaper(c.n, &rec.r), c.want) << c.duplex << "/" << c.paper << "/" << c.n;
  }
}

TEST(IsCase1, StoresTheTrayStatusAndTheMatch) {
  struct Case {
    LONG source, status, paper, want, stored;
  } cases[] = {
      {3, 1, PAPER_A4, 1, 1},   {3, 2, PAPER_A4, 1, 2},     {3, 5, PAPER_A4, 0, 5},
      {4, 5, PAPER_B5, 1, 5},   {4, 6, PAPER_B5, 1, 6},     {5, 8, PAPER_LETTER, 1, 8},
      {6, 9, PAPER_LETTER, 1, 9}, {7, 15, PAPER_16K, 1, 15}, {1, 16, PAPER_16K, 1, 16},
      {2, 1, PAPER_A4, 1, 1},   {3, 10, PAPER_LEGAL, 0, 10}, {3, 11, PAPER_LEGAL, 0, 11},
      {0, 1, PAPER_A4, 0, 99},  {8, 1, PAPER_A4, 0, 99},    {-1, 1, PAPER_A4, 0, 99},
  };
  for (const Case &c : cases) {
    Rec rec;
    LONG *status[] = {nullptr, &rec.r.ps.iSetStatusBypass, &rec.r.ps.iSetStatusBypassManual,
                      &rec.r.ps.iSetStatusTray1, &rec.r.ps.iSetStatusTray2, &rec.r.ps.iSetStatusTray3,
                      &rec.r.ps.iSetStatusTray4, &rec.r.ps.iSetStatusLCT};
    if (c.source >= 1 && c.source <= 7) *status[c.source] = c.status;
    else rec.r.ps.iSetStatusTray1 = c.status;
    rec.r.iPaperSource = c.source;
    rec.r.ss.iCase1Check = 7;
    EXPECT_EQ(IsCase1(c.paper, &rec.r, &rec.r.ps, &rec.r.ss), c.want) << c.source << "/" << c.paper;
    EXPECT_EQ(rec.r.ss.iCurrentTrayPaperSize, static_cast<DWORD>(c.stored));
    EXPECT_EQ(rec.r.ss.iCase1Check, static_cast<DWORD>(c.want));
  }
}

// Portrait (PORT) with iMultiImage 0 and orientation 0; landscape (LAND) with orientation 1.
struct PunchCase {
  LONG unit, orientation, edge, source, status, paper, duplex, want;
};

TEST(IsPunchPaper, TrayAndPaperTables) {
  const PunchCase cases[] = {
      // tray reports the paper: u 1/4 N needs e != 2 in portrait, R needs e = 2
      {1, 0, 0, 3, 1, PAPER_A4, 0, 1},
      {1, 0, 2, 3, 1, PAPER_A4, 0, 0},
      {4, 0, 2, 3, 2, PAPER_A4, 0, 1},
      {4, 0, 1, 3, 2, PAPER_A4, 0, 0},
      // landscape exchanges the columns
      {1, 1, 2, 3, 1, PAPER_A4, 0, 1},
      {1, 1, 0, 3, 2, PAPER_A4, 0, 1},
      // u 2: t 1 or 8 with e != 2, t 9 with e = 2, other trays never
      {2, 0, 0, 3, 8, PAPER_LETTER, 0, 1},
      {2, 0, 2, 3, 9, PAPER_LETTER, 0, 1},
      {2, 0, 0, 3, 9, PAPER_LETTER, 0, 0},
      {2, 0, 0, 3, 5, PAPER_B5, 0, 0},
      // u 3: only t 1 with e != 2
      {3, 0, 0, 3, 1, PAPER_A4, 0, 1},
      {3, 0, 0, 3, 2, PAPER_A4, 0, 0},
      {3, 0, 2, 3, 1, PAPER_A4, 0, 0},
      // tray does not report: by paper
      {1, 0, 0, 0, 99, PAPER_A4, 0, 1},
      {1, 0, 0, 0, 99, PAPER_16K, 0, 1},
      {1, 0, 2, 0, 99, PAPER_A3, 0, 1},
      {1, 0, 0, 0, 99, PAPER_A3, 0, 0},
      {1, 1, 0, 0, 99, PAPER_A3, 0, 1},
      {4, 0, 2, 0, 99, PAPER_EXECUTIVE, 0, 1},
      {1, 0, 2, 0, 99, PAPER_A5, 0, 0},
      {1, 0, 2, 0, 99, PAPER_DL, 0, 0},
      {2, 0, 0, 0, 99, PAPER_LETTER, 0, 1},
      {2, 0, 2, 0, 99, PAPER_FOOLSCAP, 0, 1},
      {2, 0, 0, 0, 99, PAPER_FOOLSCAP, 0, 0},
      {2, 0, 0, 0, 99, PAPER_A4, 0, 1},
      {2, 0, 2, 0, 99, PAPER_A4, 0, 0},
      {2, 0, 2, 0, 99, PAPER_B4, 0, 0},
      {3, 0, 2, 0, 99, PAPER_A3, 0, 1},
      {3, 0, 0, 0, 99, PAPER_A4, 0, 1},
      {3, 0, 0, 0, 99, PAPER_LETTER, 0, 0},
      // no unit, another unit kind, a pamphlet: never
      {0, 0, 0, 0, 99, PAPER_A4, 0, 0},
      {5, 0, 0, 0, 99, PAPER_A4, 0, 0},
      {1, 0, 0, 0, 99, PAPER_A4, 3, 0},
      // neither page style (orientation 2): never
      {1, 2, 0, 0, 99, PAPER_A4, 0, 0},
  };
  for (const PunchCase &c : cases) {
    Rec rec;
    rec.r.ps.fPunchUnit = c.unit;
    rec.r.iOrientation = c.orientation;
    rec.r.iBindingEdge = c.edge;
    rec.r.iPaperSource = c.source;
    rec.r.ps.iSetStatusTray1 = c.status;
    rec.r.iPaperSize = c.paper;
    rec.r.iDuplex = c.duplex;
    EXPECT_EQ(IsPunchPaper(&rec.r, &rec.r.ps, &rec.r.ss), c.want)
        << "u" << c.unit << " o" << c.orientation << " e" << c.edge << " t" << c.status << " p" << c.paper;
  }
}

TEST(IsPunchPaper, FitToPageUsesTheMultiPaper) {
  Rec rec;
  rec.r.ps.fPunchUnit = 3;
  rec.r.iPaperSize = PAPER_LETTER;
  rec.r.iMultiPaperInd = PAPER_A4;
  EXPECT_EQ(IsPunchPaper(&rec.r, &rec.r.ps, &rec.r.ss), 0);
  rec.r.fFitToPageCheckBox = 1;
  EXPECT_EQ(IsPunchPaper(&rec.r, &rec.r.ps, &rec.r.ss), 1);
}

struct StapleCase {
  const char *what;
  LONG staple, saddle, finisher, orientation, edge, duplex, pamphlet, paper, multi, status, want;
};

TEST(IsStaplePaper, DecisionTable) {
  // source Tray 1 (3) reports `status`; 99 = no report.
  const StapleCase cases[] = {
      {"small sheet refuses any staple", 1, 1, 2, 0, 0, 0, 0, PAPER_A5, PAPER_A5, 99, 0},
      {"small sheet, no staple asked", 0, 0, 0, 0, 0, 0, 0, PAPER_A5, PAPER_A5, 99, 0},
      // tray matched
      {"matched: saddle folds no B5 in a pamphlet", 0, 1, 0, 1, 0, 3, 1, PAPER_B5, PAPER_B5, 5, 0},
      {"matched N, staple 1, side", 1, 0, 0, 0, 0, 0, 0, PAPER_A4, PAPER_A4, 1, 1},
      {"matched N, staple 1, long edge keeps r", 1, 0, 0, 0, 2, 0, 0, PAPER_A4, PAPER_A4, 1, 1},
      {"matched R, staple 2, long edge: 1", 2, 0, 0, 0, 2, 0, 0, PAPER_A4, PAPER_A4, 2, 1},
      {"matched R, staple 2, short edge: r 0", 2, 0, 0, 0, 0, 0, 0, PAPER_A4, PAPER_A4, 2, 0},
      {"matched N, staple 2, short edge: F", 2, 0, 0, 0, 0, 0, 0, PAPER_A4, PAPER_A4, 1, 1},
      {"matched N, staple 2, long edge: 0", 2, 0, 0, 0, 2, 0, 0, PAPER_A4, PAPER_A4, 1, 0},
      {"matched N, landscape exchanges", 2, 0, 0, 1, 2, 0, 0, PAPER_A4, PAPER_A4, 1, 1},
      {"matched R, staple 2, landscape short", 2, 0, 0, 1, 0, 0, 0, PAPER_A4, PAPER_A4, 2, 1},
      {"matched, finisher 2, R refused", 1, 0, 2, 0, 2, 0, 0, PAPER_A4, PAPER_A4, 2, 0},
      {"matched, finisher 2, R staple 2 long edge refused", 2, 0, 2, 0, 2, 0, 0, PAPER_A4, PAPER_A4, 2, 0},
      {"matched, finisher 2, N short edge", 1, 0, 2, 0, 0, 0, 0, PAPER_A4, PAPER_A4, 1, 1},
      {"matched, finisher 2, N long edge gives r", 2, 0, 2, 0, 2, 0, 0, PAPER_A4, PAPER_A4, 1, 0},
      {"matched, pamphlet F is 0", 1, 0, 0, 1, 0, 3, 1, PAPER_A4, PAPER_A4, 1, 0},
      // tray not matched, saddle unit
      {"saddle, pamphlet of a small sheet", 0, 1, 0, 1, 0, 3, 1, PAPER_B5, PAPER_B5, 99, 0},
      {"saddle, staple 0", 0, 1, 0, 0, 0, 0, 0, PAPER_B5, PAPER_B5, 99, 1},
      {"saddle, staple 1 in a pamphlet", 1, 1, 0, 1, 0, 3, 1, PAPER_A4, PAPER_A4, 99, 0},
      {"saddle, staple 1", 1, 1, 0, 0, 0, 0, 0, PAPER_A4, PAPER_A4, 99, 1},
      {"saddle, staple 2, A3 long edge", 2, 1, 0, 0, 2, 0, 0, PAPER_A3, PAPER_A3, 99, 1},
      {"saddle, staple 2, A3 short edge", 2, 1, 0, 0, 0, 0, 0, PAPER_A3, PAPER_A3, 99, 0},
      {"saddle, staple 2, Letter", 2, 1, 0, 0, 0, 0, 0, PAPER_LETTER, PAPER_LETTER, 99, 1},
      {"saddle, staple 2, B5 short edge", 2, 1, 0, 0, 0, 0, 0, PAPER_B5, PAPER_B5, 99, 1},
      {"saddle, staple 2, B5 long edge", 2, 1, 0, 0, 2, 0, 0, PAPER_B5, PAPER_B5, 99, 0},
      // tray not matched, finisher 2
      {"finisher 2, staple 0", 0, 0, 2, 0, 0, 0, 0, PAPER_LEGAL, PAPER_LEGAL, 99, 1},
      {"finisher 2, staple 1, A4", 1, 0, 2, 0, 0, 0, 0, PAPER_A4, PAPER_A4, 99, 1},
      {"finisher 2, staple 1, Legal", 1, 0, 2, 0, 0, 0, 0, PAPER_LEGAL, PAPER_LEGAL, 99, 0},
      {"finisher 2, staple 2, Legal", 2, 0, 2, 0, 2, 0, 0, PAPER_LEGAL, PAPER_LEGAL, 99, 0},
      {"finisher 2, staple 2, A4 short edge: F", 2, 0, 2, 0, 0, 0, 0, PAPER_A4, PAPER_A4, 99, 1},
      {"finisher 2, staple 2, A4 long edge: r", 2, 0, 2, 0, 2, 0, 0, PAPER_A4, PAPER_A4, 99, 0},
      {"finisher 2 and saddle, A4 long edge: r", 2, 1, 2, 0, 2, 0, 0, PAPER_A4, PAPER_A4, 99, 1},
      {"neither unit", 0, 0, 0, 0, 0, 0, 0, PAPER_A4, PAPER_A4, 99, 0},
  };
  for (const StapleCase &c : cases) {
    Rec rec;
    rec.r.iStaple = c.staple;
    rec.r.ps.fSaddleUnit = c.saddle;
    rec.r.ps.iFinisherUnit = c.finisher;
    rec.r.iOrientation = c.orientation;
    rec.r.iBindingEdge = c.edge;
    rec.r.iDuplex = c.duplex;
    rec.r.iPamphlet = c.pamphlet;
    rec.r.iPaperSize = c.paper;
    rec.r.iMultiPaperInd = c.multi;
    rec.r.iPaperSource = 3;
    rec.r.ps.iSetStatusTray1 = c.status;
    EXPECT_EQ(IsStaplePaper(&rec.r, &rec.r.ps, &rec.r.ss), c.want) << c.what;
  }
}

}  // namespace
