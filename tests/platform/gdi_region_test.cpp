// Region objects: rectangle and polygon regions in both fill modes, CombineRgn in every mode
// with its complexity answers, OffsetRgn, GetRgnBox, the RGNDATA bytes of GetRegionData and
// ExtCreateRegion, PtInRegion, RectInRegion, EqualRgn and SetRectRgn.
#include <gtest/gtest.h>
#include <machine_test.h>
#include <windows.h>

#include <cstring>
#include <vector>

namespace {

class GdiRegionTest : public plattest::MachineTest {};

std::vector<RECT> Rects(HRGN rgn) {
  DWORD size = GetRegionData(rgn, 0, nullptr);
  std::vector<BYTE> buf(size);
  EXPECT_EQ(GetRegionData(rgn, size, reinterpret_cast<RGNDATA *>(buf.data())), size);
  RGNDATAHEADER h;
  std::memcpy(&h, buf.data(), sizeof h);
  std::vector<RECT> out(h.nCount);
  if (h.nCount) std::memcpy(out.data(), buf.data() + sizeof h, h.nCount * sizeof(RECT));
  return out;
}

bool Same(const RECT &a, const RECT &b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(GdiRegionTest, RectangleRegionsAndTheirBox) {
  HRGN r = CreateRectRgn(30, 40, 10, 20);  // corners in any order
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(GetObjectType(r), static_cast<DWORD>(OBJ_REGION));
  RECT box;
  EXPECT_EQ(GetRgnBox(r, &box), SIMPLEREGION);
  EXPECT_TRUE(Same(box, RECT{10, 20, 30, 40}));
  // Right and bottom edges are outside.
  EXPECT_TRUE(PtInRegion(r, 10, 20));
  EXPECT_TRUE(PtInRegion(r, 29, 39));
  EXPECT_FALSE(PtInRegion(r, 30, 39));
  EXPECT_FALSE(PtInRegion(r, 29, 40));
  RECT in{29, 39, 50, 50}, out{30, 0, 50, 50};
  EXPECT_TRUE(RectInRegion(r, &in));
  EXPECT_FALSE(RectInRegion(r, &out));
  EXPECT_EQ(OffsetRgn(r, -10, 5), SIMPLEREGION);
  GetRgnBox(r, &box);
  EXPECT_TRUE(Same(box, RECT{0, 25, 20, 45}));
  EXPECT_TRUE(SetRectRgn(r, 5, 5, 5, 9));
  EXPECT_EQ(GetRgnBox(r, &box), NULLREGION);
  EXPECT_TRUE(Same(box, RECT{0, 0, 0, 0}));
  RECT ri{1, 2, 3, 4};
  HRGN r2 = CreateRectRgnIndirect(&ri);
  EXPECT_EQ(GetRgnBox(r2, &box), SIMPLEREGION);
  EXPECT_EQ(GetRgnBox(nullptr, &box), ERROR);
  DeleteObject(r);
  DeleteObject(r2);
}

TEST_F(GdiRegionTest, CombineModesAndComplexities) {
  HRGN a = CreateRectRgn(0, 0, 10, 10);
  HRGN b = CreateRectRgn(5, 5, 15, 15);
  HRGN d = CreateRectRgn(0, 0, 0, 0);
  struct Case {
    int mode;
    int complexity;
    std::vector<RECT> rects;
  } cases[] = {
      {RGN_AND, SIMPLEREGION, {{5, 5, 10, 10}}},
      {RGN_OR, COMPLEXREGION, {{0, 0, 10, 5}, {0, 5, 15, 10}, {5, 10, 15, 15}}},
      {RGN_XOR, COMPLEXREGION, {{0, 0, 10, 5}, {0, 5, 5, 10}, {10, 5, 15, 10}, {5, 10, 15, 15}}},
      {RGN_DIFF, COMPLEXREGION, {{0, 0, 10, 5}, {0, 5, 5, 10}}},
      {RGN_COPY, SIMPLEREGION, {{0, 0, 10, 10}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.mode);
    EXPECT_EQ(CombineRgn(d, a, b, c.mode), c.complexity);
    std::vector<RECT> got = Rects(d);
    ASSERT_EQ(got.size(), c.rects.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(Same(got[i], c.rects[i])) << i;
  }
  // Disjoint AND is empty; the destination may be a source.
  HRGN far = CreateRectRgn(100, 100, 110, 110);
  EXPECT_EQ(CombineRgn(d, a, far, RGN_AND), NULLREGION);
  EXPECT_EQ(CombineRgn(a, a, b, RGN_OR), COMPLEXREGION);
  EXPECT_EQ(CombineRgn(d, a, b, 0), ERROR);
  EXPECT_EQ(CombineRgn(d, a, nullptr, RGN_AND), ERROR);
  EXPECT_EQ(CombineRgn(d, a, nullptr, RGN_COPY), COMPLEXREGION);
  EXPECT_TRUE(EqualRgn(d, a));
  EXPECT_FALSE(EqualRgn(d, b));
  EXPECT_EQ(EqualRgn(d, nullptr), ERROR);
  for (HRGN r : {a, b, d, far}) DeleteObject(r);
}

TEST_F(GdiRegionTest, RegionDataBytes) {
  HRGN a = CreateRectRgn(0, 0, 4, 2);
  HRGN b = CreateRectRgn(6, 0, 8, 2);
  CombineRgn(a, a, b, RGN_OR);
  DWORD size = GetRegionData(a, 0, nullptr);
  EXPECT_EQ(size, 32u + 2 * 16);
  std::vector<BYTE> buf(size + 8, 0xCC);
  EXPECT_EQ(GetRegionData(a, size - 1, reinterpret_cast<RGNDATA *>(buf.data())), 0u);
  EXPECT_EQ(GetRegionData(a, size + 8, reinterpret_cast<RGNDATA *>(buf.data())), size + 8);
  const DWORD want[] = {32, RDH_RECTANGLES, 2, 32, 0, 0, 8, 2, 0, 0, 4, 2, 6, 0, 8, 2};
  EXPECT_EQ(std::memcmp(buf.data(), want, sizeof want), 0);
  // ExtCreateRegion reads the block back, optionally through a transform.
  HRGN c = ExtCreateRegion(nullptr, size, reinterpret_cast<RGNDATA *>(buf.data()));
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(EqualRgn(a, c));
  XFORM scale{2, 0, 0, 3, 1, 1};
  HRGN s = ExtCreateRegion(&scale, size, reinterpret_cast<RGNDATA *>(buf.data()));
  RECT box;
  EXPECT_EQ(GetRgnBox(s, &box), COMPLEXREGION);
  EXPECT_TRUE(Same(box, RECT{1, 1, 17, 7}));
  EXPECT_EQ(ExtCreateRegion(nullptr, 20, reinterpret_cast<RGNDATA *>(buf.data())), nullptr);
  for (HRGN r : {a, b, c, s}) DeleteObject(r);
}

TEST_F(GdiRegionTest, PolygonRegionsFollowTheFillMode) {
  // A square is the same region as its rectangle.
  POINT sq[] = {{0, 0}, {5, 0}, {5, 5}, {0, 5}};
  HRGN p = CreatePolygonRgn(sq, 4, ALTERNATE);
  HRGN r = CreateRectRgn(0, 0, 5, 5);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(EqualRgn(p, r));
  // Two nested squares in one polygon list: alternate leaves a hole, winding fills it when
  // both wind the same way.
  POINT nest[] = {{0, 0}, {9, 0}, {9, 9}, {0, 9}, {3, 3}, {6, 3}, {6, 6}, {3, 6}};
  INT counts[] = {4, 4};
  HRGN alt = CreatePolyPolygonRgn(nest, counts, 2, ALTERNATE);
  HRGN wind = CreatePolyPolygonRgn(nest, counts, 2, WINDING);
  EXPECT_FALSE(PtInRegion(alt, 4, 4));
  EXPECT_TRUE(PtInRegion(alt, 1, 1));
  EXPECT_TRUE(PtInRegion(wind, 4, 4));
  RECT box;
  EXPECT_EQ(GetRgnBox(alt, &box), COMPLEXREGION);
  EXPECT_EQ(GetRgnBox(wind, &box), SIMPLEREGION);
  // A triangle.
  POINT tri[] = {{0, 0}, {8, 0}, {0, 8}};
  HRGN t = CreatePolygonRgn(tri, 3, WINDING);
  EXPECT_TRUE(PtInRegion(t, 1, 1));
  EXPECT_FALSE(PtInRegion(t, 7, 7));
  EXPECT_EQ(CreatePolygonRgn(tri, 1, WINDING), nullptr);
  EXPECT_EQ(CreatePolygonRgn(tri, 3, 3), nullptr);
  INT bad[] = {-1};
  EXPECT_EQ(CreatePolyPolygonRgn(tri, bad, 1, ALTERNATE), nullptr);
  for (HRGN h : {p, r, alt, wind, t}) DeleteObject(h);
}

}  // namespace
