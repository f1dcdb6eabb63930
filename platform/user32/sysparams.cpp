// System settings: GetSystemMetrics, GetSysColor, GetSysColorBrush, SetSysColors and
// GetDialogBaseUnits, each answered from one table that tests may change.
#include <windows.h>

#include <mutex>

#include "gdi32/gdi_objects.h"
#include "user32/wm.h"

using namespace plat;
using namespace plat::ui;

namespace {

// The standard look of the target system at 96 dpi on a 1024 x 768 screen (the classic
// scheme): one-pixel borders, 3-pixel dialog frames, 4-pixel sizing frames, 19-pixel captions
// and menu bars, 16-pixel scroll bars, 32-pixel icons and cursors, a 4-pixel double-click
// square. Indices the table does not list answer 0.
struct MetricsTable {
  int v[SM_CMETRICS + 1] = {};
  MetricsTable() {
    v[SM_CXSCREEN] = 1024, v[SM_CYSCREEN] = 768;
    v[SM_CXVSCROLL] = 16, v[SM_CYHSCROLL] = 16, v[SM_CYVSCROLL] = 16, v[SM_CXHSCROLL] = 16;
    v[SM_CYCAPTION] = 19;
    v[SM_CXBORDER] = 1, v[SM_CYBORDER] = 1;
    v[SM_CXDLGFRAME] = 3, v[SM_CYDLGFRAME] = 3;
    v[SM_CYVTHUMB] = 16, v[SM_CXHTHUMB] = 16;
    v[SM_CXICON] = 32, v[SM_CYICON] = 32;
    v[SM_CXCURSOR] = 32, v[SM_CYCURSOR] = 32;
    v[SM_CYMENU] = 19;
    v[SM_CXFULLSCREEN] = 1024, v[SM_CYFULLSCREEN] = 768 - 19;
    v[SM_MOUSEPRESENT] = 1;
    v[SM_CXMIN] = 112, v[SM_CYMIN] = 27;
    v[SM_CXSIZE] = 18, v[SM_CYSIZE] = 18;
    v[SM_CXFRAME] = 4, v[SM_CYFRAME] = 4;
    v[SM_CXMINTRACK] = 112, v[SM_CYMINTRACK] = 27;
    v[SM_CXDOUBLECLK] = 4, v[SM_CYDOUBLECLK] = 4;
    v[SM_CXICONSPACING] = 75, v[SM_CYICONSPACING] = 75;
    v[SM_CMOUSEBUTTONS] = 3;
    v[SM_CXEDGE] = 2, v[SM_CYEDGE] = 2;
    v[SM_CXMINSPACING] = 160, v[SM_CYMINSPACING] = 24;
    v[SM_CXSMICON] = 16, v[SM_CYSMICON] = 16;
    v[SM_CYSMCAPTION] = 16;
    v[SM_CXSMSIZE] = 12, v[SM_CYSMSIZE] = 15;
    v[SM_CXMENUSIZE] = 18, v[SM_CYMENUSIZE] = 18;
    v[SM_ARRANGE] = 8;
    v[SM_CXMINIMIZED] = 160, v[SM_CYMINIMIZED] = 24;
    v[SM_CXMAXTRACK] = 1036, v[SM_CYMAXTRACK] = 780;
    v[SM_CXMAXIMIZED] = 1032, v[SM_CYMAXIMIZED] = 776;
    v[SM_NETWORK] = 3;
    v[SM_CXDRAG] = 4, v[SM_CYDRAG] = 4;
    v[SM_CXMENUCHECK] = 13, v[SM_CYMENUCHECK] = 13;
    v[SM_MOUSEWHEELPRESENT] = 1;
    v[SM_CXVIRTUALSCREEN] = 1024, v[SM_CYVIRTUALSCREEN] = 768;
    v[SM_CMONITORS] = 1, v[SM_SAMEDISPLAYFORMAT] = 1;
  }
};

// The classic colour scheme of the target system, indices 0 to 24.
constexpr COLORREF kDefaultColors[COLOR_INFOBK + 1] = {
    RGB(212, 208, 200),  // COLOR_SCROLLBAR
    RGB(58, 110, 165),   // COLOR_BACKGROUND
    RGB(10, 36, 106),    // COLOR_ACTIVECAPTION
    RGB(128, 128, 128),  // COLOR_INACTIVECAPTION
    RGB(212, 208, 200),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(212, 208, 200),  // COLOR_ACTIVEBORDER
    RGB(212, 208, 200),  // COLOR_INACTIVEBORDER
    RGB(128, 128, 128),  // COLOR_APPWORKSPACE
    RGB(10, 36, 106),    // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(212, 208, 200),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(212, 208, 200),  // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(64, 64, 64),     // COLOR_3DDKSHADOW
    RGB(212, 208, 200),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
};

// The system font's average character width and height: the dialog base units of the
// standard look (8 x 16 at 96 dpi).
constexpr LONG kDialogBaseUnits = MAKELONG(8, 16);

struct Settings {
  std::mutex mu;
  MetricsTable metrics;
  COLORREF colors[COLOR_INFOBK + 1];
  std::shared_ptr<gdi::Brush> brushes[COLOR_INFOBK + 1];
  HBRUSH brush_handles[COLOR_INFOBK + 1] = {};
  LONG base_units = kDialogBaseUnits;
  Settings() { std::copy(std::begin(kDefaultColors), std::end(kDefaultColors), colors); }
};

Settings &settings() {
  static auto *s = new Settings;
  return *s;
}

}  // namespace

namespace plat::ui {

COLORREF sys_color(int index) {
  if (index < 0 || index > COLOR_INFOBK) return 0;
  Settings &s = settings();
  std::lock_guard<std::mutex> g(s.mu);
  return s.colors[index];
}

int sys_metric(int index) {
  if (index < 0 || index > SM_CMETRICS) return 0;
  Settings &s = settings();
  std::lock_guard<std::mutex> g(s.mu);
  return s.metrics.v[index];
}

// Test and tool settings (platform_ui.h).
void set_sys_color(int index, COLORREF c) {
  if (index < 0 || index > COLOR_INFOBK) return;
  Settings &s = settings();
  std::lock_guard<std::mutex> g(s.mu);
  s.colors[index] = c;
  if (s.brushes[index]) s.brushes[index]->color = c;
}

void set_sys_metric(int index, int value) {
  if (index < 0 || index > SM_CMETRICS) return;
  Settings &s = settings();
  std::lock_guard<std::mutex> g(s.mu);
  s.metrics.v[index] = value;
}

void set_dialog_base_units(LONG units) {
  Settings &s = settings();
  std::lock_guard<std::mutex> g(s.mu);
  s.base_units = units;
}

void reset_settings() {
  Settings &s = settings();
  std::lock_guard<std::mutex> g(s.mu);
  s.metrics = MetricsTable();
  for (int i = 0; i <= COLOR_INFOBK; ++i) {
    s.colors[i] = kDefaultColors[i];
    if (s.brushes[i]) s.brushes[i]->color = kDefaultColors[i];
  }
  s.base_units = kDialogBaseUnits;
}

void send_syscolor_change() {
  std::vector<HWND> tops;
  {
    Lock lk(wm_mutex());
    for (Window *t : top_levels_locked()) tops.push_back(t->handle);
  }
  for (HWND h : tops) {
    SendMessageTimeoutW(h, WM_SYSCOLORCHANGE, 0, 0, SMTO_ABORTIFHUNG, 1000, nullptr);
    RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  }
}

}  // namespace plat::ui

WINUSERAPI int WINAPI GetSystemMetrics(int index) { return sys_metric(index); }

WINUSERAPI DWORD WINAPI GetSysColor(int index) { return sys_color(index); }

WINUSERAPI HBRUSH WINAPI GetSysColorBrush(int index) {
  if (index < 0 || index > COLOR_INFOBK) return nullptr;
  Settings &s = settings();
  std::lock_guard<std::mutex> g(s.mu);
  if (!s.brush_handles[index]) {
    auto b = std::make_shared<gdi::Brush>();
    b->style = BS_SOLID;
    b->color = s.colors[index];
    b->stock = true;  // never deleted, as the system's colour brushes
    s.brush_handles[index] = static_cast<HBRUSH>(gdi::insert_object(b));
    s.brushes[index] = b;
  }
  return s.brush_handles[index];
}

WINUSERAPI BOOL WINAPI SetSysColors(int count, const INT *elements, const COLORREF *colors) {
  if (count < 0 || (count && (!elements || !colors))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  for (int i = 0; i < count; ++i) set_sys_color(elements[i], colors[i]);
  send_syscolor_change();
  return TRUE;
}

WINUSERAPI LONG WINAPI GetDialogBaseUnits(void) {
  Settings &s = settings();
  std::lock_guard<std::mutex> g(s.mu);
  return s.base_units;
}
