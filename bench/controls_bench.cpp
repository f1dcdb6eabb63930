// The standard controls: adding 10,000 items to a list box and painting it, and typing 1,000
// characters into an edit.
#include <benchmark/benchmark.h>
#include <platform_test.h>
#include <platform_ui.h>
#include <windows.h>

namespace {

struct Machine {
  Machine() {
    root = plattest::FreshMachine();
    platui::SetTextMode(platui::TextMode::Boxes);
    platui::SetClockMode(platui::ClockMode::Manual);
    top = CreateWindowExW(0, u"static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 400, nullptr, nullptr, nullptr,
                          nullptr);
  }
  ~Machine() { plattest::RemoveMachine(root); }
  std::string root;
  HWND top = nullptr;
};

Machine &machine() {
  static Machine m;
  return m;
}

void BM_ListBoxAddAndPaint10000(benchmark::State &state) {
  Machine &m = machine();
  for (auto _ : state) {
    HWND l = CreateWindowExW(0, u"listbox", u"", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0, 300, 380, m.top, nullptr,
                             nullptr, nullptr);
    SendMessageW(l, WM_SETREDRAW, FALSE, 0);
    for (int i = 0; i < 10000; ++i) SendMessageW(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"list item"));
    SendMessageW(l, WM_SETREDRAW, TRUE, 0);
    benchmark::DoNotOptimize(platui::CaptureWindow(m.top, false));
    DestroyWindow(l);
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ListBoxAddAndPaint10000)->Unit(benchmark::kMillisecond);

void BM_EditType1000(benchmark::State &state) {
  Machine &m = machine();
  std::u16string text(1000, u'a');
  for (auto _ : state) {
    HWND e = CreateWindowExW(0, u"edit", u"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0, 300, 24, m.top, nullptr,
                             nullptr, nullptr);
    SetFocus(e);
    platui::TypeText(text);
    platui::PumpUntilIdle();
    benchmark::DoNotOptimize(GetWindowTextLengthW(e));
    DestroyWindow(e);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_EditType1000)->Unit(benchmark::kMillisecond);

}  // namespace
