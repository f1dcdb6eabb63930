// What the standard controls share: their state kept behind the first pointer of the window's
// extra bytes, notifications to the parent, the parent's colours (WM_CTLCOLOR*), the font each
// control keeps, and the flat look's small drawing steps.
#pragma once

#include <windows.h>

#include <string>

namespace plat::ui::ctl {

// Every control's state starts with this.
struct Base {
  virtual ~Base() = default;
  HFONT font = nullptr;  // WM_SETFONT; nullptr draws with the system font
  bool focus = false;
};

template <class T>
T *state_of(HWND hwnd) {
  return static_cast<T *>(reinterpret_cast<Base *>(GetWindowLongPtrW(hwnd, 0)));
}
// Makes the state on WM_NCCREATE and frees it on WM_NCDESTROY; other messages are left alone.
template <class T>
T *lifecycle(HWND hwnd, UINT msg) {
  if (msg == WM_NCCREATE && !GetWindowLongPtrW(hwnd, 0)) {
    SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(static_cast<Base *>(new T)));
  } else if (msg == WM_NCDESTROY) {
    delete reinterpret_cast<Base *>(GetWindowLongPtrW(hwnd, 0));
    SetWindowLongPtrW(hwnd, 0, 0);
    return nullptr;
  }
  return state_of<T>(hwnd);
}

DWORD style_of(HWND hwnd);
int id_of(HWND hwnd);
bool has_style(HWND hwnd, DWORD bits);
// WM_COMMAND (id, code) from `ctl` to `to` (its parent when nullptr).
void notify(HWND ctl, WORD code, HWND to = nullptr);
// Asks `parent` (the control's parent when nullptr) for the brush with `msg`; a parent that
// answers nothing gets the default colours DefWindowProcW gives.
HBRUSH ctl_color(HWND ctl, HDC dc, UINT msg, HWND parent = nullptr);
// WM_SETFONT / WM_GETFONT; true when handled (*result set).
bool font_message(Base *s, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT *result);
HFONT font_for(const Base *s);
int font_height(HFONT font);  // the font's tmHeight
bool shift_down();
bool control_down();
// Window text without limit.
std::u16string window_text(HWND hwnd);
// A beep the control gives when it refuses a key.
void beep();
// A rectangle filled with a system colour.
void fill_sys(HDC dc, const RECT &r, int color);
bool iequal_prefix(const std::u16string &text, const std::u16string &prefix);
bool iequal(const std::u16string &a, const std::u16string &b);
int icompare(const std::u16string &a, const std::u16string &b);

// WM_PAINT: `draw` paints into the BeginPaint DC.
template <class F>
LRESULT paint_message(HWND hwnd, F draw) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (dc) draw(dc);
  EndPaint(hwnd, &ps);
  return 0;
}
// A state change drawn at once through a window DC (nothing while the control is hidden).
template <class F>
void draw_now(HWND hwnd, F draw) {
  if (!IsWindowVisible(hwnd)) return;
  HDC dc = GetDC(hwnd);
  if (!dc) return;
  draw(dc);
  ReleaseDC(hwnd, dc);
}

// Window procedures of the system classes.
LRESULT CALLBACK ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ListBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ComboBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ComboLBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ScrollBarProc(HWND, UINT, WPARAM, LPARAM);
// The procedure of a system class by name (nullptr for a class the controls do not supply).
WNDPROC control_proc(const std::u16string &class_name);

// Draws a window's own scroll bar (WS_VSCROLL / WS_HSCROLL) into its window DC.
void draw_window_bar(HWND hwnd, HDC window_dc, RECT where, bool vertical);

// The mouse on a window's own scroll bar: a press on HTVSCROLL / HTHSCROLL and the moves and
// release that follow while the window holds the capture. True when handled (*result set).
bool window_bar_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT *result);

// A combo box's dropped list (nullptr for other windows).
HWND combo_list(HWND combo);

// The list box state a combo box reaches through its list.
struct ListBox;
ListBox *list_state(HWND list);

}  // namespace plat::ui::ctl
