// Runs of text output on an enabled device context whose output is captured: labels with
// end-of-text bytes carried by alternating terminators, windows and pen moves, and PCL runs
// with one move each, control codes as transparent print data, split at 254 bytes.
#include <gtest/gtest.h>

#include <string>

#include "text.h"
#include "text_label.h"
#include "unicode_pages.h"
#include "vector_fixture.h"

namespace {

using vectortest::VectorTest;

class TextRuns : public VectorTest {
 protected:
  // A run of `bytes` placed at (x, y) in `mode`, flushed.
  void Run(LONG mode, const std::string &bytes, POINTL at) {
    PDEVTEXTRUN &t = pdev_->textRun;
    t.iMode = mode;
    t.ptStart = at;
    t.ptExpected = at;
    t.pco = nullptr;
    memcpy(t.abRun, bytes.data(), bytes.size());
    t.cRunBytes = static_cast<LONG>(bytes.size());
    pdlFlushTextRun(pdev_);
  }
};

TEST_F(TextRuns, ALabelHoldingEndOfTextBytesAlternatesItsTerminators) {
  Run(TEXTMODE_LABEL_ETX, std::string("ab\x03" "cd\xff" "e", 7), POINTL{100, 200});
  const std::string h = Hpgl();
  const std::string want = std::string("TD1LBab\x03" "DT\xff;LB\x03" "cd\xff" "DT\x03;LB\xff" "e\x03" "TD0", 30);
  EXPECT_NE(h.find(want), std::string::npos) << h;
  EXPECT_NE(h.find("PE=<" + pcltest::PE(100, 200) + ";"), std::string::npos) << "the pen goes to the run";
  vectortest::Chunks().clear();
  Run(TEXTMODE_LABEL, "plain", POINTL{100, 200});
  EXPECT_NE(Hpgl().find("LBplain\x03"), std::string::npos);
}

TEST_F(TextRuns, PclRunsMoveOnceAndSendControlCodesAsTransparentData) {
  Run(TEXTMODE_PCL, "Hello", POINTL{300, 400});
  EXPECT_EQ(Pcl(), "\x1b*l252O\x1b*p300x400YHello");
  vectortest::Chunks().clear();
  Run(TEXTMODE_PCL_CONTROL, std::string("\x01\x02z", 3), POINTL{300, 500});
  EXPECT_EQ(Pcl(), std::string("\x1b*p300x500Y\x1b&p3X\x01\x02z", 19));
  EXPECT_EQ(pdev_->textRun.iMode, TEXTMODE_PCL);
}

TEST_F(TextRuns, CharactersJoinARunWhileTheyFollowOnAndItHasRoom) {
  TEXTRECORD tr{};
  tr.iMode = TEXTMODE_PCL;
  tr.m11 = tr.m22 = 1;
  PDEVTEXTRUN &t = pdev_->textRun;
  t.iMode = TEXTMODE_PCL;
  t.iRotation = 0;
  t.pco = nullptr;
  // 255 characters 10 dots apart: 254 in the first run, the last with a move of its own.
  for (LONG i = 0; i < 255; ++i) pdlAddTextChar(pdev_, &tr, 'a', POINTL{100 + 10 * i, 500}, 10.0);
  pdlFlushTextRun(pdev_);
  EXPECT_EQ(Pcl(), "\x1b*l252O\x1b*p100x500Y" + std::string(254, 'a') + "\x1b*p2640x500Ya");
  // A kerned gap of a dot or more starts a new run; a fraction of a dot carried does not.
  vectortest::Chunks().clear();
  pdlAddTextChar(pdev_, &tr, 'x', POINTL{100, 700}, 10.4);
  pdlAddTextChar(pdev_, &tr, 'y', POINTL{110, 700}, 10.4);  // 0.4 short of where it would land
  pdlAddTextChar(pdev_, &tr, 'z', POINTL{125, 700}, 10.4);  // 4.2 further: a run of its own
  pdlFlushTextRun(pdev_);
  EXPECT_EQ(Pcl(), "\x1b*p100x700Yxy\x1b*p125x700Yz");
}

}  // namespace
