// The settings-change broadcast: changing the paper source or the orientation through the
// accessors tells every top-level window with WM_DEVMODECHANGE and the record as parameter.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "accessors.h"
#include "ui_fixture.h"

namespace {

using uitest::UiTest;

struct Seen {
  HWND window;
  LPARAM record;
  SHORT orientation;  // the record's orientation while the message is handled
};
std::vector<Seen> g_seen;

LRESULT CALLBACK Recorder(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_DEVMODECHANGE) {
    g_seen.push_back({hwnd, lp, reinterpret_cast<const CDEVMODE *>(lp)->dm.dmOrientation});
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

class DevmodeChange : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    g_seen.clear();
    WNDCLASSW wc{};
    wc.lpfnWndProc = Recorder;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = u"DevmodeRecorder";
    ASSERT_NE(RegisterClassW(&wc), 0);
    for (HWND &w : top_) {
      w = CreateWindowExW(0, u"DevmodeRecorder", u"app", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                          wc.hInstance, nullptr);
      ASSERT_NE(w, nullptr);
    }
    // A child window is not a top-level window and hears nothing.
    child_ = CreateWindowExW(0, u"DevmodeRecorder", u"child", WS_CHILD, 0, 0, 10, 10, top_[0], nullptr,
                             wc.hInstance, nullptr);
    ASSERT_NE(child_, nullptr);
  }
  void TearDown() override {
    for (HWND w : top_) DestroyWindow(w);
    UnregisterClassW(u"DevmodeRecorder", GetModuleHandleW(nullptr));
    UiTest::TearDown();
  }
  HWND top_[2] = {};
  HWND child_ = nullptr;
};

TEST_F(DevmodeChange, AnOrientationChangeIsAnnouncedWithTheNewValue) {
  std::vector<BYTE> rec = Defaults();
  CDEVMODE *r = Rec(rec);
  r->dm.dmOrientation = DMORIENT_PORTRAIT;
  const LONG landscape = DMORIENT_LANDSCAPE;
  EXPECT_EQ(MdlGetSetPrintOrient(mcb_, r, &landscape), DMORIENT_PORTRAIT);
  ASSERT_EQ(g_seen.size(), 2u) << "each top-level window once, the child never";
  EXPECT_NE(g_seen[0].window, g_seen[1].window);
  for (size_t i = 0; i < g_seen.size(); ++i) {
    EXPECT_TRUE(g_seen[i].window == top_[0] || g_seen[i].window == top_[1]);
    EXPECT_NE(g_seen[i].window, child_);
    EXPECT_EQ(g_seen[i].record, reinterpret_cast<LPARAM>(r));
    EXPECT_EQ(g_seen[i].orientation, DMORIENT_LANDSCAPE);
  }
  // The same orientation again announces nothing.
  g_seen.clear();
  const LONG portrait = DMORIENT_PORTRAIT;
  MdlGetSetPrintOrient(mcb_, r, &portrait);
  EXPECT_TRUE(g_seen.empty());
}

TEST_F(DevmodeChange, APaperSourceChangeIsAnnouncedUnlessBitFifteenAsksForQuiet) {
  std::vector<BYTE> rec = Defaults();
  CDEVMODE *r = Rec(rec);
  r->dm.dmDefaultSource = 7;
  const LONG quiet = 0x8000 | 1;
  EXPECT_EQ(MdlGetSetPaperBins(mcb_, r, &quiet, nullptr), 0);
  EXPECT_TRUE(g_seen.empty());
  const LONG loud = 7;
  EXPECT_EQ(MdlGetSetPaperBins(mcb_, r, &loud, nullptr), 0);
  EXPECT_EQ(r->dm.dmDefaultSource, 7);
  EXPECT_EQ(g_seen.size(), 2u);
  g_seen.clear();
  EXPECT_EQ(MdlGetSetPaperBins(mcb_, r, &loud, nullptr), 1) << "no change";
  EXPECT_TRUE(g_seen.empty());
}

}  // namespace
