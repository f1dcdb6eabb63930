// Property sheets: a five-page sheet of the language module's property-page templates opened
// (every page activated once) and closed with Cancel, with the dialog engine's custom classes
// as placeholders.
#include <benchmark/benchmark.h>
#include <commctrl.h>
#include <platform_test.h>
#include <platform_ui.h>
#include <windows.h>

#include "engine_placeholders.h"

#include <string>
#include <vector>

namespace {

INT_PTR CALLBACK PlainPage(HWND, UINT m, WPARAM, LPARAM) { return m == WM_INITDIALOG; }

struct Machine {
  Machine() {
    root = FreshTemplateMachine();
    lang = LoadLibraryW(plattest::MapToWindows(std::string(VARKO_DRIVER_DIR) + "/VARKO5L.DLL").c_str());
    for (WORD id : {1000, 2000, 3000, 4000, 5000, 19000})
      if (lang && FindResourceW(lang, MAKEINTRESOURCEW(id), RT_DIALOG) && pages.size() < 5) pages.push_back(id);
  }
  ~Machine() { plattest::RemoveMachine(root); }
  std::string root;
  HMODULE lang = nullptr;
  std::vector<WORD> pages;
};

Machine &machine() {
  static Machine m;
  return m;
}

void BM_FivePageSheetOpenClose(benchmark::State &state) {
  Machine &m = machine();
  if (m.pages.size() < 5) {
    state.SkipWithError("the language module has fewer than five page templates");
    return;
  }
  for (auto _ : state) {
    std::vector<PROPSHEETPAGEW> recs(m.pages.size());
    for (size_t i = 0; i < recs.size(); ++i) {
      recs[i] = PROPSHEETPAGEW{};
      recs[i].dwSize = sizeof(PROPSHEETPAGEW);  // the array's stride
      recs[i].hInstance = m.lang;
      recs[i].pszTemplate = MAKEINTRESOURCEW(m.pages[i]);
      recs[i].pfnDlgProc = PlainPage;
    }
    PROPSHEETHEADERW h{};
    h.dwSize = sizeof h;
    h.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
    h.pszCaption = u"Bench";
    h.nPages = UINT(recs.size());
    h.ppsp = recs.data();
    platui::OnModalIdle(platui::ByCaption(u"Bench"), [&](HWND s) {
      for (int i = 1; i < int(recs.size()); ++i) platui::SelectTab(s, i);
      platui::PressSheetButton(s, PSBTN_CANCEL);
    });
    if (PropertySheetW(&h) != 0) {
      state.SkipWithError("the sheet could not be shown");
      return;
    }
  }
}
BENCHMARK(BM_FivePageSheetOpenClose)->Unit(benchmark::kMillisecond);

}  // namespace
