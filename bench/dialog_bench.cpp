// The dialog manager: creating and destroying the language module's largest property-page
// template (the page with the most controls) as a child dialog, with the dialog engine's custom
// classes as placeholders.
#include <benchmark/benchmark.h>
#include <platform_dialogs.h>
#include <platform_test.h>
#include <platform_ui.h>
#include <windows.h>

#include <cstring>
#include <string>

namespace {

struct Machine {
  Machine() {
    root = plattest::FreshMachine();
    platui::SetTextMode(platui::TextMode::Boxes);
    for (const char16_t *n : {u"VARKO5C_SPINNER", u"VARKO5C_IMAGE", u"msctls_trackbar32", u"SysTreeView32",
                              u"msctls_updown32"}) {
      WNDCLASSW wc{};
      wc.style = CS_GLOBALCLASS;
      wc.lpfnWndProc = DefWindowProcW;
      wc.lpszClassName = n;
      RegisterClassW(&wc);
    }
    WNDCLASSW host{};
    host.lpfnWndProc = DefWindowProcW;
    host.lpszClassName = u"BenchHost";
    RegisterClassW(&host);
    parent = CreateWindowExW(0, u"BenchHost", u"Sheet", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 700, 500, nullptr,
                             nullptr, nullptr, nullptr);
    lang = LoadLibraryW(plattest::MapToWindows(std::string(VARKO_DRIVER_DIR) + "/VARKO5L.DLL").c_str());
    // The page template with the most controls.
    for (WORD id : {1000, 2000, 3000, 4000, 5000, 19000}) {
      HRSRC r = lang ? FindResourceW(lang, MAKEINTRESOURCEW(id), RT_DIALOG) : nullptr;
      if (!r) continue;
      const BYTE *t = static_cast<const BYTE *>(LockResource(LoadResource(lang, r)));
      WORD count;
      std::memcpy(&count, t + 8, 2);
      if (count > controls) {
        controls = count;
        page = id;
      }
    }
  }
  ~Machine() { plattest::RemoveMachine(root); }
  std::string root;
  HWND parent = nullptr;
  HMODULE lang = nullptr;
  WORD page = 0, controls = 0;
};

Machine &machine() {
  static Machine m;
  return m;
}

void BM_LargestPageCreateDestroy(benchmark::State &state) {
  Machine &m = machine();
  if (!m.lang || !m.page) {
    state.SkipWithError("the language module or its pages are missing");
    return;
  }
  for (auto _ : state) {
    HWND page = CreateDialogParamW(m.lang, MAKEINTRESOURCEW(m.page), m.parent, nullptr, 0);
    if (!page) {
      state.SkipWithError("the page could not be made");
      return;
    }
    DestroyWindow(page);
  }
  state.counters["controls"] = m.controls;
  state.counters["page"] = m.page;
}
BENCHMARK(BM_LargestPageCreateDestroy)->Unit(benchmark::kMicrosecond);

}  // namespace
