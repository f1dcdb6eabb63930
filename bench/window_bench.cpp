// The window manager: messages dispatched per second through a thread's queue, and painting
// plus capture of a 1024 x 768 window with 200 children.
#include <benchmark/benchmark.h>
#include <platform_test.h>
#include <platform_ui.h>
#include <windows.h>

namespace {

LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT r;
    GetClientRect(h, &r);
    FillRect(dc, &r, GetSysColorBrush(static_cast<int>(GetDlgCtrlID(h) % 25)));
    TextOutW(dc, 2, 2, u"Item", 4);
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProcW(h, m, wp, lp);
}

struct Machine {
  Machine() {
    root = plattest::FreshMachine();
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = u"BenchWindow";
    RegisterClassW(&wc);
    platui::SetTextMode(platui::TextMode::Boxes);
  }
  ~Machine() { plattest::RemoveMachine(root); }
  std::string root;
};

Machine &machine() {
  static Machine m;
  return m;
}

void BM_PostAndDispatch(benchmark::State &state) {
  machine();
  HWND h = CreateWindowExW(0, u"BenchWindow", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) PostMessageW(h, WM_USER + 1, static_cast<WPARAM>(i), 0);
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  DestroyWindow(h);
}
BENCHMARK(BM_PostAndDispatch);

void BM_SendSameThread(benchmark::State &state) {
  machine();
  HWND h = CreateWindowExW(0, u"BenchWindow", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  for (auto _ : state) benchmark::DoNotOptimize(SendMessageW(h, WM_USER + 2, 0, 0));
  state.SetItemsProcessed(state.iterations());
  DestroyWindow(h);
}
BENCHMARK(BM_SendSameThread);

void BM_PaintAndCapture200Children(benchmark::State &state) {
  machine();
  HWND top = CreateWindowExW(0, u"BenchWindow", u"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 1024, 768,
                             nullptr, nullptr, nullptr, nullptr);
  for (int i = 0; i < 200; ++i)
    CreateWindowExW(0, u"BenchWindow", u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, (i % 20) * 50, (i / 20) * 70,
                    60, 80, top, reinterpret_cast<HMENU>(static_cast<INT_PTR>(i + 1)), nullptr, nullptr);
  for (auto _ : state) {
    InvalidateRect(top, nullptr, TRUE);
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    platui::Picture p = platui::CaptureWindow(top, true);
    benchmark::DoNotOptimize(p.pixels.data());
  }
  DestroyWindow(top);
}
BENCHMARK(BM_PaintAndCapture200Children)->Unit(benchmark::kMillisecond);

}  // namespace
