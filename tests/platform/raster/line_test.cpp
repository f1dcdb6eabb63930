// Cosmetic lines: pixel choice by the diamond rule with the end pixel left out, polylines
// painting each joint once, the predefined and user styles with the style running on across
// segments, and clipping that keeps the style in step.
#include <gtest/gtest.h>

#include "raster/line.h"
#include "raster_image.h"

namespace plat::raster {
namespace {

PointFix P(int x, int y) { return to_fix(Point{x, y}); }

SpanList line(PointFix a, PointFix b) {
  SpanList s;
  cosmetic_line(a, b, s);
  return s;
}

TEST(LineTest, SolidSegments) {
  struct Case {
    PointFix a, b;
    const char *want;
  } cases[] = {
      {P(0, 0), P(5, 0), "#####..\n.......\n.......\n"},       // last pixel (5,0) left out
      {P(5, 1), P(0, 1), ".......\n.#####.\n.......\n"},       // leftwards: (0,1) left out
      {P(0, 0), P(5, 2), "##.....\n..##...\n....#..\n"},       // Bresenham, x-major
      {P(0, 0), P(4, 1), "###....\n...#...\n.......\n"},       // y = 0.5 at x = 2: upper pixel
      {P(0, 0), P(2, 2), "#......\n.#.....\n.......\n"},       // diagonal
      {P(1, 0), P(1, 3), ".#.....\n.#.....\n.#.....\n"},       // vertical
      {P(0, 0), P(1, 2), "#......\n#......\n.......\n"},       // y-major, x = 0.5 at y = 1: left
  };
  for (const Case &c : cases) EXPECT_EQ(picture(line(c.a, c.b), 7, 3), c.want);
  EXPECT_TRUE(line(P(3, 3), P(3, 3)).empty());
  // Fractional end points: 0.5 rounds down, so (0.5,0)-(3.5,0) lights columns 0..2.
  EXPECT_EQ(picture(line(PointFix{8, 0}, PointFix{56, 0}), 5, 1), "###..\n");
}

TEST(LineTest, PolylinePaintsEveryJointOnce) {
  Path p;
  p.move_to(P(1, 1));
  p.line_to(P(5, 1));
  p.line_to(P(5, 4));
  p.line_to(P(1, 4));
  p.close_figure();
  EXPECT_EQ(picture(stroke_cosmetic(p), 7, 6),
            ".......\n"
            ".#####.\n"
            ".#...#.\n"
            ".#...#.\n"
            ".#####.\n"
            ".......\n");
  // An open polyline leaves out only its very last point.
  Path q;
  q.move_to(P(0, 0));
  q.line_to(P(3, 0));
  q.line_to(P(3, 2));
  EXPECT_EQ(picture(stroke_cosmetic(q), 5, 3), "####.\n...#.\n.....\n");
}

TEST(LineTest, PredefinedStyles) {
  struct Case {
    int style;
    const char *want;
  } cases[] = {
      {2, "###...###...###...###...###...###...###...\n"},
      {8, "#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.\n"},
      {1, "##################......##################\n"},
      {3, "#########......###......#########......###\n"},
      {4, "#########...###...###...#########...###...\n"},
  };
  for (const Case &c : cases) {
    LineStyle st{cosmetic_style(c.style), false};
    StyleState state;
    SpanList s;
    cosmetic_line(P(0, 0), P(42, 0), s, &st, &state);
    EXPECT_EQ(picture(s, 42, 1), c.want) << c.style;
    EXPECT_EQ(state.pos, 42u);
  }
  EXPECT_TRUE(cosmetic_style(0).empty());
}

TEST(LineTest, StyleUnitsAndAPatternPerAxis) {
  EXPECT_EQ(cosmetic_style_units(1), (std::vector<uint32_t>{6, 2}));
  EXPECT_EQ(cosmetic_style_units(2), (std::vector<uint32_t>{1, 1}));
  EXPECT_EQ(cosmetic_style_units(3), (std::vector<uint32_t>{3, 2, 1, 2}));
  EXPECT_EQ(cosmetic_style_units(4), (std::vector<uint32_t>{3, 1, 1, 1, 1, 1}));
  EXPECT_TRUE(cosmetic_style_units(8).empty());
  // 4 on 4 off across, 2 on 2 off down: 6 pixels across leave the pattern three quarters
  // through, so the turn down starts with the last pixel of the gap (the joint stays blank).
  LineStyle st{{4, 4}, false, {2, 2}};
  Path p;
  p.move_to(P(0, 0));
  p.line_to(P(6, 0));
  p.line_to(P(6, 6));
  EXPECT_EQ(picture(stroke_cosmetic(p, &st), 7, 7),
            "####...\n"
            "......#\n"
            "......#\n"
            ".......\n"
            ".......\n"
            "......#\n"
            ".......\n");
}

TEST(LineTest, StyleRunsOnAcrossSegmentsAndStartGap) {
  LineStyle dot{cosmetic_style(2), false};
  Path p;
  p.move_to(P(0, 0));
  p.line_to(P(4, 0));
  p.line_to(P(4, 4));
  StyleState st;
  EXPECT_EQ(picture(stroke_cosmetic(p, &dot, &st), 5, 5),
            "###..\n"
            ".....\n"
            "....#\n"
            "....#\n"
            ".....\n");
  EXPECT_EQ(st.pos, 8u);
  // A reset figure starts the pattern again.
  p.figures()[0].reset_style = true;
  StyleState st2{5};
  SpanList again = stroke_cosmetic(p, &dot, &st2);
  EXPECT_EQ(again.front(), (Span{0, 0, 3}));
  // Starting with the gap, and a user style of 2 on, 1 off.
  LineStyle gap{{2, 1}, true};
  SpanList s;
  cosmetic_line(P(0, 0), P(9, 0), s, &gap);
  EXPECT_EQ(picture(s, 9, 1), "..#..#..#\n");
}

TEST(LineTest, ClippedLineKeepsStyleInStep) {
  LineStyle dot{cosmetic_style(2), false};
  SpanList whole, clipped;
  cosmetic_line(P(0, 2), P(30, 2), whole, &dot);
  Region clip = Region::combine(Region(Rect{4, 0, 25, 5}), Region(Rect{10, 0, 12, 5}), CombineMode::Diff);
  StyleState st;
  cosmetic_line(P(0, 2), P(30, 2), clipped, &dot, &st, &clip);
  EXPECT_EQ(Region::from_spans(clipped), Region::combine(Region::from_spans(whole), clip, CombineMode::And));
  EXPECT_EQ(st.pos, 30u);  // the style advanced over the clipped-away pixels too
  // A steep line clipped to rows.
  SpanList steep;
  Region rows(Rect{0, 3, 100, 6});
  cosmetic_line(P(0, 0), P(2, 10), steep, nullptr, nullptr, &rows);
  EXPECT_EQ(picture(steep, 3, 8), "...\n...\n...\n.#.\n.#.\n.#.\n...\n...\n");
}

}  // namespace
}  // namespace plat::raster
