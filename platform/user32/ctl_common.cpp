// Shared steps of the standard controls.
#include "user32/ctl_common.h"

#include <cctype>

#include "user32/wm.h"

namespace plat::ui::ctl {

// Answers small questions for the control procedures and does their common chores: style and id
// lookups, notification, colours, fonts, window text and case-blind comparison. Nothing is kept
// between calls; results come from the window, the arguments or the system at that moment. The
// string comparisons share one folding step, and control_proc uses them to turn a class name into
// its procedure.
DWORD style_of(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }
int id_of(HWND hwnd) { return static_cast<int>(GetWindowLongPtrW(hwnd, GWLP_ID)); }
bool has_style(HWND hwnd, DWORD bits) { return (style_of(hwnd) & bits) != 0; }

// SendMessageW returns after the receiver has handled the code, so callers must have their state
// ready first. The id is cut to 16 bits: 0x12345 arrives as 0x2345.
void notify(HWND ctl, WORD code, HWND to) {
  if (!to) to = GetParent(ctl);
  if (!to) return;
  SendMessageW(to, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id_of(ctl)), code), reinterpret_cast<LPARAM>(ctl));
}

HBRUSH ctl_color(HWND ctl, HDC dc, UINT msg, HWND parent) {
  if (!parent) parent = GetParent(ctl);
  HBRUSH b = nullptr;
  if (parent)
    b = reinterpret_cast<HBRUSH>(SendMessageW(parent, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(ctl)));
  // A null answer from the parent, or no parent at all, ends here, so the control still gets
  // default colours.
  if (!b) b = reinterpret_cast<HBRUSH>(DefWindowProcW(ctl, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(ctl)));
  return b;
}

bool font_message(Base *s, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT *result) {
  if (msg == WM_SETFONT) {
    s->font = reinterpret_cast<HFONT>(wp);
    if (LOWORD(lp)) InvalidateRect(hwnd, nullptr, TRUE);
    *result = 0;
    return true;
  }
  if (msg == WM_GETFONT) {
    *result = reinterpret_cast<LRESULT>(s->font);
    return true;
  }
  return false;
}

HFONT font_for(const Base *s) {
  return s && s->font ? s->font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

int font_height(HFONT font) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  DeleteDC(dc);
  // The zeroed tm leaves tmHeight at 0 if the metrics call fails; 16 then stands in.
  return tm.tmHeight > 0 ? tm.tmHeight : 16;
}

bool shift_down() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }
bool control_down() { return (GetKeyState(VK_CONTROL) & 0x8000) != 0; }

std::u16string window_text(HWND hwnd) {
  int n = GetWindowTextLengthW(hwnd);
  // One extra unit takes the terminator GetWindowTextW writes; the later resize drops it and
  // follows the count really copied.
  std::u16string t(static_cast<size_t>(n) + 1, u'\0');
  n = GetWindowTextW(hwnd, t.data(), n + 1);
  t.resize(static_cast<size_t>(n > 0 ? n : 0));
  return t;
}

void beep() { MessageBeep(0xFFFFFFFFu); }

void fill_sys(HDC dc, const RECT &r, int color) { FillRect(dc, &r, GetSysColorBrush(color)); }

namespace {
// ASCII takes the short path; other characters go to CharLowerW as a one-character terminated
// string.
char16_t fold(char16_t c) {
  if (c < 0x80) return static_cast<char16_t>(std::tolower(c));
  char16_t one[2] = {c, 0};
  CharLowerW(reinterpret_cast<LPWSTR>(one));
  return one[0];
}
}  // namespace

bool iequal_prefix(const std::u16string &text, const std::u16string &prefix) {
  if (prefix.size() > text.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (fold(text[i]) != fold(prefix[i])) return false;
  return true;
}
bool iequal(const std::u16string &a, const std::u16string &b) { return a.size() == b.size() && iequal_prefix(a, b); }
// Orders by the first differing folded character, then by length: "AB" against "abc" gives -1.
int icompare(const std::u16string &a, const std::u16string &b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    char16_t x = fold(a[i]), y = fold(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

WNDPROC control_proc(const std::u16string &name) {
  struct P {
    const char16_t *name;
    WNDPROC proc;
  } procs[] = {{u"button", ButtonProc},     {u"static", StaticProc},       {u"edit", EditProc},
               {u"listbox", ListBoxProc},   {u"combobox", ComboBoxProc},   {u"ComboLBox", ComboLBoxProc},
               {u"scrollbar", ScrollBarProc}};
  for (auto &p : procs)
    if (iequal(name, p.name)) return p.proc;
  return nullptr;
}

}  // namespace plat::ui::ctl
