// The escapes the driver answers itself: 15030 ends the overlay review, 15206 serves the user
// page order and font substitution with every size checked, 15212 is always 0, any other
// escape reaches the module; DrvFontManagement's support query before any device-context test.
#include <gtest/gtest.h>

#include <vector>

#include "render_fixture.h"

namespace {

using namespace render;
using rendertest::g_calls;
using rendertest::TestPdev;

ULONG Escape(TestPdev &p, ULONG esc, std::vector<BYTE> &in, std::vector<BYTE> &out) {
  SURFOBJ so{};
  so.dhpdev = p.dhpdev();
  return DrvEscape(&so, esc, static_cast<ULONG>(in.size()), in.data(),
                   static_cast<ULONG>(out.size()), out.data());
}

// USERPAGEORDER as the journal player sends it: u16 8, u32 sides, u32 n, n x u32.
std::vector<BYTE> PageOrder(DWORD sides, DWORD n) {
  std::vector<BYTE> b(10 + 4 * n, 0);
  const WORD request = 8;
  std::memcpy(b.data(), &request, 2);
  std::memcpy(b.data() + 2, &sides, 4);
  std::memcpy(b.data() + 6, &n, 4);
  return b;
}

DWORD At(const std::vector<BYTE> &b, size_t offset) {
  DWORD v = 0;
  std::memcpy(&v, b.data() + offset, 4);
  return v;
}

TEST(Escapes, MacroStartDocEndsTheReview) {
  TestPdev p;
  std::vector<BYTE> none;
  rendertest::ResetCalls();
  EXPECT_EQ(Escape(p, ESC_MACROSTARTDOC, none, none), 1u);
  EXPECT_EQ(p.head.fMacroReviewed, 1);
  EXPECT_EQ(g_calls[SLOT_ESCAPE], 0);
}

TEST(Escapes, OtherEscapesReachTheModule) {
  TestPdev p;
  std::vector<BYTE> in(4, 0), out(4, 0);
  for (ULONG esc : {8u, 15000u, 15003u, 15209u, 4096u}) {
    rendertest::ResetCalls();
    EXPECT_EQ(Escape(p, esc, in, out), 0x51u) << esc;
    EXPECT_EQ(g_calls[SLOT_ESCAPE], 1) << esc;
  }
}

TEST(Escapes, UserPageOrderCountThenList) {
  TestPdev p;
  const struct {
    LONG order;
    DWORD sides;
    DWORD count;
    std::vector<DWORD> list;
  } cases[] = {
      {2, 5, 3, {1, 3, 5}},
      {3, 5, 2, {2, 4}},
      {2, 1, 1, {1}},
      {3, 1, 0, {}},
      {2, 0, 0, {}},
      {3, 8, 4, {2, 4, 6, 8}},
  };
  for (const auto &c : cases) {
    p.record().PrintOrder = c.order;
    std::vector<BYTE> in = PageOrder(c.sides, 0), out(in.size(), 0xEE);
    ASSERT_EQ(Escape(p, ESC_JOBFINISHQUERY, in, out), 1u) << c.order << "/" << c.sides;
    EXPECT_EQ(At(out, 2), c.sides);
    EXPECT_EQ(At(out, 6), c.count);
    if (c.count == 0) continue;
    in = PageOrder(c.sides, c.count);
    out.assign(in.size(), 0xEE);
    ASSERT_EQ(Escape(p, ESC_JOBFINISHQUERY, in, out), 1u);
    for (size_t i = 0; i < c.list.size(); ++i) EXPECT_EQ(At(out, 10 + 4 * i), c.list[i]);
  }
}

TEST(Escapes, UserPageOrderRefusals) {
  TestPdev p;
  p.record().PrintOrder = 2;
  for (LONG order : {0L, 1L, 4L, 5L}) {
    p.record().PrintOrder = order;
    std::vector<BYTE> in = PageOrder(5, 0), out(in.size(), 0xEE);
    EXPECT_EQ(Escape(p, ESC_JOBFINISHQUERY, in, out), 0u) << order;
  }
  p.record().PrintOrder = 2;
  // unequal sizes: 0 and the output untouched
  for (int delta : {-1, 1, 4}) {
    std::vector<BYTE> in = PageOrder(5, 3), out(in.size() + delta, 0xEE);
    EXPECT_EQ(Escape(p, ESC_JOBFINISHQUERY, in, out), 0u) << delta;
    for (BYTE b : out) ASSERT_EQ(b, 0xEE) << delta;
  }
  // a list longer than the buffers hold: nothing written past them
  std::vector<BYTE> in = PageOrder(1000, 3), out(in.size() + 64, 0xEE);
  DWORD big = 1000;
  std::memcpy(in.data() + 6, &big, 4);
  in.resize(out.size(), 0);
  out.assign(in.size(), 0xEE);
  EXPECT_EQ(Escape(p, ESC_JOBFINISHQUERY, in, out), 0u);
  // too short to hold the request word or the record
  std::vector<BYTE> one(1, 8), oneOut(1, 0xEE);
  EXPECT_EQ(Escape(p, ESC_JOBFINISHQUERY, one, oneOut), 0u);
  std::vector<BYTE> head(6, 0), headOut(6, 0xEE);
  head[0] = 8;
  EXPECT_EQ(Escape(p, ESC_JOBFINISHQUERY, head, headOut), 0u);
  // no buffers at all
  SURFOBJ so{};
  so.dhpdev = p.dhpdev();
  EXPECT_EQ(DrvEscape(&so, ESC_JOBFINISHQUERY, 10, nullptr, 10, nullptr), 0u);
}

TEST(Escapes, OnlyRequestsEightAndThirteenAreServed) {
  TestPdev p;
  p.record().PrintOrder = 2;
  for (WORD request : {0, 2, 3, 5, 6, 7, 9, 10, 11, 12, 21, 22, 23}) {
    std::vector<BYTE> in(128, 0), out(128, 0xEE);
    std::memcpy(in.data(), &request, 2);
    EXPECT_EQ(Escape(p, ESC_JOBFINISHQUERY, in, out), 0u) << request;
  }
  // font substitution: no device of the model substitutes
  std::vector<BYTE> in(79 + 82, 0), out(in.size(), 0);
  const WORD request = 13;
  std::memcpy(in.data(), &request, 2);
  std::memcpy(in.data() + 2, u"Arial", 12);
  in[78] = 1;
  EXPECT_EQ(Escape(p, ESC_JOBFINISHQUERY, in, out), 0u);
}

TEST(Escapes, PageMarkIsAlwaysZero) {
  TestPdev p;
  p.record().PrintOrder = 2;
  for (WORD request : {21, 8, 13, 0}) {
    std::vector<BYTE> in(67, 0), out(67, 0xEE);
    std::memcpy(in.data() + 4, &request, 2);
    rendertest::ResetCalls();
    EXPECT_EQ(Escape(p, ESC_PAGEMARK, in, out), 0u) << request;
    EXPECT_EQ(g_calls[SLOT_ESCAPE], 0);
    for (BYTE b : out) ASSERT_EQ(b, 0xEE);
  }
}

TEST(Escapes, CancelledJobAnswersNothing) {
  TestPdev p;
  p.head.fCancelled = 1;
  std::vector<BYTE> none;
  SetLastError(0);
  EXPECT_EQ(Escape(p, ESC_MACROSTARTDOC, none, none), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANCELLED));
  EXPECT_EQ(p.head.fMacroReviewed, 0);
}

TEST(FontManagement, QueryEscSupportBeforeAnyDeviceContext) {
  const struct {
    ULONG asked;
    BOOL want;
  } cases[] = {{8, TRUE}, {515, TRUE}, {516, TRUE}, {517, TRUE}, {256, FALSE},
               {514, FALSE}, {518, FALSE}, {0, FALSE}};
  rendertest::ResetCalls();
  for (const auto &c : cases) {
    ULONG in = c.asked;
    // no surface, no device context: answered all the same
    EXPECT_EQ(DrvFontManagement(nullptr, nullptr, QUERYESCSUPPORT, sizeof(in), &in, 0, nullptr),
              static_cast<ULONG>(c.want))
        << c.asked;
    EXPECT_EQ(DrvFontManagementQuerySupport(&in), c.want);
  }
  ULONG in = 8;
  EXPECT_EQ(DrvFontManagement(nullptr, nullptr, QUERYESCSUPPORT, 3, &in, 0, nullptr), 0u);
  EXPECT_EQ(DrvFontManagement(nullptr, nullptr, QUERYESCSUPPORT, 4, nullptr, 0, nullptr), 0u);
  EXPECT_EQ(g_calls[SLOT_FONTMANAGEMENT], 0);
  // other modes go to the module, checked like every hook
  SetLastError(0);
  EXPECT_EQ(DrvFontManagement(nullptr, nullptr, 256, 0, nullptr, 0, nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
