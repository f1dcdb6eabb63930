// A program as a new user would write one to try the standard controls: it shows the language
// module's page 1000 inside a plain frame window, ticks its Border check box, picks the second
// item of its style combo box and types a number into its copies edit, all through real clicks
// and keys, then writes a picture (real glyphs) to the PNG file named on its command line. Its
// exit code is 0 when every change took and the picture was written.
#include <platform_dialogs.h>
#include <platform_ui.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "lang_module.h"

namespace {

INT_PTR CALLBACK PageProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

// The dialog engine's own classes are not part of this program: plain windows stand in.
void register_stand_ins() {
  for (const char16_t *n : {u"VARKO5C_IMAGE", u"VARKO5C_SPINNER"}) {
    WNDCLASSW wc{};
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = n;
    RegisterClassW(&wc);
  }
}

}  // namespace

extern "C" int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR cmdline, int) {
  std::string out = cmdline && *cmdline ? cmdline : "pagedemo.png";
  HMODULE lang = LoadLanguageModule("pagedemo");
  if (!lang) return 2;
  platui::SetTextMode(platui::TextMode::Glyphs);
  register_stand_ins();
  WNDCLASSW frame_class{};
  frame_class.lpfnWndProc = DefWindowProcW;
  frame_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  frame_class.lpszClassName = u"PageDemoFrame";
  RegisterClassW(&frame_class);
  HWND frame = CreateWindowExW(0, u"PageDemoFrame", u"Page 1000", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 560, 440,
                               nullptr, nullptr, nullptr, nullptr);
  HWND page = CreateDialogParamW(lang, MAKEINTRESOURCEW(1000), frame, PageProc, 0);
  if (!frame || !page) {
    std::fprintf(stderr, "pagedemo: the page could not be made (%lu)\n", static_cast<unsigned long>(GetLastError()));
    return 1;
  }
  // Pages are made disabled; the property sheet enables the one it shows, so does this program.
  EnableWindow(page, TRUE);
  ShowWindow(page, SW_SHOW);
  HWND style = GetDlgItem(page, 1010);
  for (const char16_t *t : {u"Left Edge", u"Top Edge", u"Right Edge"})
    SendMessageW(style, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  SendMessageW(style, CB_SETCURSEL, 0, 0);
  platui::PumpUntilIdle();
  bool ticked = platui::PressButton(page, 1019) && IsDlgButtonChecked(page, 1019) == BST_CHECKED;
  bool picked = platui::ChooseComboItem(style, 1) && SendMessageW(style, CB_GETCURSEL, 0, 0) == 1;
  bool typed = platui::TypeInto(GetDlgItem(page, 1003), u"42") && GetDlgItemInt(page, 1003, nullptr, FALSE) == 42;
  bool saved = platui::SavePng(platui::CaptureWindow(frame, true), out);
  std::printf("pagedemo: ticked %d, picked %d, typed %d; picture %s\n", ticked, picked, typed,
              saved ? out.c_str() : "not written");
  DestroyWindow(frame);
  FreeLibrary(lang);
  return ticked && picked && typed && saved ? 0 : 1;
}
