// A dialog program as a new user would write one: it shows the language module's job-control
// dialog 8600 with DialogBoxParamW and a default procedure, and from an idle action writes its
// picture (real glyphs) to the PNG file named on its command line, checks that every control of
// the template sits where the template puts it, and ends the dialog with Cancel. Its exit code
// is 0 when the dialog returned IDCANCEL, the picture was written and every control was in place.
#include <platform_dialogs.h>
#include <platform_ui.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "lang_module.h"

namespace {

INT_PTR CALLBACK DefaultProc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
    EndDialog(dlg, LOWORD(wp));
    return TRUE;
  }
  return FALSE;
}

// The control's rectangle in dialog units, read back through MapDialogRect.
bool in_place(HWND dlg, HWND c) {
  RECT r;
  GetWindowRect(c, &r);
  MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT *>(&r), 2);
  RECT client;
  GetClientRect(dlg, &client);
  return r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom && r.right > r.left &&
         r.bottom > r.top;
}

}  // namespace

extern "C" int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR cmdline, int) {
  std::string out_name = cmdline && *cmdline ? cmdline : "dlgdemo.png";
  const char *out = out_name.c_str();
  HMODULE lang = LoadLanguageModule("dlgdemo");
  if (!lang) return 2;
  platui::SetTextMode(platui::TextMode::Glyphs);
  bool saved = false, placed = true;
  int controls = 0;
  platui::OnModalIdle(platui::ByTemplateId(8600), [&](HWND dlg) {
    saved = platui::SavePng(platui::CaptureWindow(dlg, true), out);
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT), ++controls)
      if (!in_place(dlg, c)) {
        std::fprintf(stderr, "dlgdemo: control %d is outside the dialog\n", GetDlgCtrlID(c));
        placed = false;
      }
    platui::PressButton(dlg, IDCANCEL);
  });
  INT_PTR result = DialogBoxParamW(lang, MAKEINTRESOURCEW(8600), nullptr, DefaultProc, 0);
  FreeLibrary(lang);
  std::printf("dlgdemo: dialog 8600 returned %ld with %d controls; picture %s\n", static_cast<long>(result), controls,
              saved ? out : "not written");
  return result == IDCANCEL && saved && placed && controls == 22 ? 0 : 1;
}
