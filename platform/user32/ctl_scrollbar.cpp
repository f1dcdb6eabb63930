// Scroll bars: the "scrollbar" control (SBS_HORZ, SBS_VERT) and the bars of WS_HSCROLL /
// WS_VSCROLL windows, which share one record of range, page, position and tracking position.
// The bar moves its thumb only when told (SetScrollPos, SBM_SETPOS ...), as documented. The
// control answers the mouse: arrows give SB_LINEUP/SB_LINEDOWN, the shaft SB_PAGEUP/
// SB_PAGEDOWN, both repeating from a timer on the layer clock (first after kFirstRepeatMs, then
// every kRepeatMs), the thumb SB_THUMBTRACK while dragged and SB_THUMBPOSITION on release, and
// every release SB_ENDSCROLL.
#include <windows.h>

#include <algorithm>
#include <map>
#include <mutex>

#include "user32/ctl_common.h"

namespace plat::ui::ctl {
namespace {

// Keeps the range, page and position of scroll bars, draws them and turns mouse and key input into
// WM_HSCROLL and WM_VSCROLL messages. A control has its Bar in its own window state; the two bars
// of an ordinary window sit in a map guarded by bars_mutex. Both kinds share layout, part_at and
// track_at, so drawing and hit testing agree. A press records the part that was hit, a timer
// repeats it, and the release ends it; the receiver has to set the new position itself. The
// exported functions send SB_CTL calls to the control as messages and handle window bars through
// the map.
constexpr UINT kFirstRepeatMs = 200;
constexpr UINT kRepeatMs = 50;
constexpr UINT_PTR kRepeatTimer = 0x5C01;

// pos is the position the program has set, and track the one a drag has reached; outside a drag
// they are meant to agree. A page of 0 means no page size, which gives a thumb of fixed length.
struct Bar {
  int min = 0, max = 0;
  UINT page = 0;
  int pos = 0, track = 0;
  UINT disabled = ESB_ENABLE_BOTH;
};

// With a page, the last position is the one where the final page just fits: range 0 to 99 with
// page 10 gives 90. Without one it is max itself.
int max_pos(const Bar &b) { return b.page ? std::max(b.min, b.max - static_cast<int>(b.page) + 1) : b.max; }
// The page is cut to the range first because max_pos depends on it: a page of 200 on 0 to 99
// becomes 100, which leaves 0 as the one valid position. Needs max to be at least min, as the
// setters ensure.
void clamp(Bar &b) {
  if (b.page > static_cast<UINT>(b.max - b.min + 1)) b.page = static_cast<UINT>(b.max - b.min + 1);
  b.pos = std::max(b.min, std::min(b.pos, max_pos(b)));
}

// SetScrollInfo's step: the new position.
int apply(Bar &b, const SCROLLINFO &si) {
  // Range and page are stored before the single clamp at the end, so a position given in the same
  // call is judged by the new limits. Changing just the range can therefore move the position too.
  if (si.fMask & SIF_RANGE) {
    b.min = si.nMin;
    // A reversed range shrinks to the single value nMin.
    b.max = std::max(si.nMin, si.nMax);
  }
  if (si.fMask & SIF_PAGE) b.page = si.nPage;
  if (si.fMask & SIF_POS) b.pos = si.nPos;
  clamp(b);
  return b.pos;
}
// Fields that fMask does not ask for keep what the caller had in them.
void fill_info(const Bar &b, SCROLLINFO *si) {
  if (si->fMask & SIF_RANGE) {
    si->nMin = b.min;
    si->nMax = b.max;
  }
  if (si->fMask & SIF_PAGE) si->nPage = b.page;
  if (si->fMask & SIF_POS) si->nPos = b.pos;
  if (si->fMask & SIF_TRACKPOS) si->nTrackPos = b.track;
}

// The parts of a bar of length `len` (along it) and breadth `breadth`.
struct Layout {
  int arrow;  // each arrow's length
  int thumb_start, thumb_len;
  int shaft_start, shaft_end;
};
// Splits a bar into arrows, shaft and thumb, in pixels from its start. The thumb is placed by
// track, so callers that want it at the set position copy pos into track first.
Layout layout(const Bar &b, int len, int breadth) {
  Layout l{};
  // On a short bar the arrows share the length: 20 long and 16 broad gives two arrows of 10 and no
  // shaft.
  l.arrow = std::min(breadth, len / 2);
  l.shaft_start = l.arrow;
  l.shaft_end = len - l.arrow;
  int shaft = l.shaft_end - l.shaft_start;
  int range = b.max - b.min + 1;
  // A zero thumb length means no thumb: there is nothing to scroll, or the shaft is shorter than
  // the smallest thumb of 8 pixels.
  if (range <= 1 || shaft < 8) {
    l.thumb_len = 0;
    l.thumb_start = l.shaft_start;
    return l;
  }
  // The thumb takes the page's share of the shaft: a bar 200 long and 16 broad has a shaft of 168,
  // and page 10 of 100 gives 16 pixels. The product is made in 64 bits so that large ranges do not
  // overflow.
  l.thumb_len = b.page ? std::max(8, static_cast<int>(static_cast<long long>(shaft) * static_cast<int>(b.page) / range))
                       : std::min(shaft, GetSystemMetrics(SM_CYVTHUMB));
  l.thumb_len = std::min(l.thumb_len, shaft);
  int span = max_pos(b) - b.min;
  int at = b.track;
  // The thumb travels over what the shaft leaves free. In that example, position 45 of 90 puts it
  // at 16 + 152 * 45 / 90 = 92. A span of zero keeps it at the start and avoids the division.
  l.thumb_start = l.shaft_start + (span > 0 ? static_cast<int>(static_cast<long long>(shaft - l.thumb_len) * (at - b.min) / span) : 0);
  return l;
}

void draw_bar(HDC dc, const Bar &b, RECT r, bool vertical, bool enabled, HBRUSH shaft_brush) {
  int len = vertical ? r.bottom - r.top : r.right - r.left;
  int breadth = vertical ? r.right - r.left : r.bottom - r.top;
  Bar shown = b;
  // Draws the thumb at the set position, not the dragged one, so it stays put until the program
  // answers the scroll message.
  shown.track = b.pos;
  Layout l = layout(shown, len, breadth);
  auto part = [&](int a, int z) {
    return vertical ? RECT{r.left, r.top + a, r.right, r.top + z} : RECT{r.left + a, r.top, r.left + z, r.bottom};
  };
  FillRect(dc, &r, shaft_brush);
  RECT a1 = part(0, l.arrow), a2 = part(len - l.arrow, len);
  UINT off1 = (!enabled || (b.disabled & ESB_DISABLE_LTUP)) ? DFCS_INACTIVE : 0;
  UINT off2 = (!enabled || (b.disabled & ESB_DISABLE_RTDN)) ? DFCS_INACTIVE : 0;
  DrawFrameControl(dc, &a1, DFC_SCROLL, (vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | off1);
  DrawFrameControl(dc, &a2, DFC_SCROLL, (vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | off2);
  // A disabled bar shows its shaft without a thumb.
  if (l.thumb_len > 0 && enabled) {
    RECT t = part(l.thumb_start, l.thumb_start + l.thumb_len);
    fill_sys(dc, t, COLOR_BTNFACE);
    DrawEdge(dc, &t, EDGE_RAISED, BF_RECT);
  }
}

// ---- the window bars ----
struct WindowBars {
  Bar vert, horz;
};
// Allocated once and not freed, like the map below, so both can still be used while other static
// objects are destroyed at exit.
std::mutex &bars_mutex() {
  static auto *m = new std::mutex;
  return *m;
}
std::map<HWND, WindowBars> &window_bars() {
  static auto *m = new std::map<HWND, WindowBars>;
  return *m;
}
// The record of a window's bar; a window seen for the first time gets the documented default
// range of a window bar, 0 to 100. Handles of windows that are gone are dropped on the way.
Bar &window_bar_locked(HWND hwnd, int which) {
  // The caller must hold bars_mutex and drop the reference before letting go of it, since a later
  // call from another thread may change or erase the entry.
  auto &m = window_bars();
  auto it = m.find(hwnd);
  if (it == m.end()) {
    // The sweep runs just when a new window is added, which keeps ordinary lookups short. erase
    // hands back the next entry, so the walk goes on safely past a removed one.
    for (auto i = m.begin(); i != m.end();) i = IsWindow(i->first) ? std::next(i) : m.erase(i);
    WindowBars wb;
    wb.vert.max = wb.horz.max = 100;
    it = m.emplace(hwnd, wb).first;
  }
  return which == SB_VERT ? it->second.vert : it->second.horz;
}

void redraw_frame(HWND hwnd) { RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE); }

// ---- the control ----
enum class Part { None, ArrowUp, ArrowDown, PageUp, PageDown, Thumb };

// tracking is the part that was pressed, or None when no press is under way. last is the latest
// mouse position in client coordinates, which the timer needs because WM_TIMER carries none.
struct ScrollBar : Base {
  Bar bar;
  Part tracking = Part::None;
  int drag_offset = 0;  // mouse offset into the thumb
  POINT last{};
};

bool vertical_of(HWND h) { return has_style(h, SBS_VERT); }

Layout control_layout(HWND h, const Bar &b) {
  RECT rc;
  GetClientRect(h, &rc);
  bool v = vertical_of(h);
  return layout(b, v ? rc.bottom : rc.right, v ? rc.right : rc.bottom);
}

// The part of a bar of length `len` and breadth `breadth` at `along` pixels from its start.
Part part_at(const Bar &bar, int len, int breadth, int along) {
  Bar b = bar;
  // Tests against the thumb as drawn, at pos. With the thumb at 92 to 108 on a bar of 200 with
  // 16-pixel arrows, 50 is PageUp, 100 the thumb and 190 ArrowDown.
  b.track = b.pos;
  Layout l = layout(b, len, breadth);
  if (along < l.arrow) return Part::ArrowUp;
  if (along >= len - l.arrow) return Part::ArrowDown;
  // A bar without a thumb has no page parts either, so a press on its shaft does nothing.
  if (l.thumb_len == 0) return Part::None;
  if (along < l.thumb_start) return Part::PageUp;
  if (along >= l.thumb_start + l.thumb_len) return Part::PageDown;
  return Part::Thumb;
}

// The tracking position for a thumb whose start is dragged to `thumb_at`.
int track_at(const Bar &bar, int len, int breadth, int thumb_at) {
  // The reverse of layout's thumb placement: it takes a pixel offset and gives a position between
  // min and max_pos.
  Bar b = bar;
  b.track = b.pos;
  Layout l = layout(b, len, breadth);
  int room = l.shaft_end - l.shaft_start - l.thumb_len;
  int span = max_pos(b) - b.min;
  // With no room to move or one possible position, a drag leaves the position as it is, and the
  // division below is avoided.
  if (room <= 0 || span <= 0) return b.pos;
  int off = std::max(0, std::min(room, thumb_at - l.shaft_start));
  // Adding half of room rounds to the nearest position. A thumb dragged to 92 has offset 76, and
  // (76 * 90 + 76) / 152 gives 45, the position that layout draws there.
  return b.min + static_cast<int>((static_cast<long long>(off) * span + room / 2) / room);
}

int thumb_start(const Bar &bar, int len, int breadth) {
  Bar b = bar;
  b.track = b.pos;
  return layout(b, len, breadth).thumb_start;
}

struct Extent {
  int len, breadth;
};
Extent control_extent(HWND h) {
  RECT rc;
  GetClientRect(h, &rc);
  bool v = vertical_of(h);
  return Extent{v ? rc.bottom : rc.right, v ? rc.right : rc.bottom};
}

Part hit(HWND h, ScrollBar *s, POINT pt) {
  Extent e = control_extent(h);
  return part_at(s->bar, e.len, e.breadth, vertical_of(h) ? pt.y : pt.x);
}

void send_scroll(HWND h, UINT code, int pos) {
  // The message has 16 bits for the position, so larger values are cut. During a drag the full
  // value can be read with SIF_TRACKPOS.
  SendMessageW(GetParent(h), vertical_of(h) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(pos)),
               reinterpret_cast<LPARAM>(h));
}

UINT code_of(Part p) {
  switch (p) {
    case Part::ArrowUp: return SB_LINEUP;
    case Part::ArrowDown: return SB_LINEDOWN;
    case Part::PageUp: return SB_PAGEUP;
    case Part::PageDown: return SB_PAGEDOWN;
    default: return SB_ENDSCROLL;
  }
}

void paint_control(HWND h, ScrollBar *s, HDC dc) {
  RECT rc;
  GetClientRect(h, &rc);
  HBRUSH br = ctl_color(h, dc, WM_CTLCOLORSCROLLBAR);
  draw_bar(dc, s->bar, rc, vertical_of(h), IsWindowEnabled(h) != FALSE, br);
}

void redraw_control(HWND h, ScrollBar *s) {
  // Draws at once instead of invalidating, so the thumb follows a position set from within a
  // scroll handler.
  draw_now(h, [&](HDC dc) { paint_control(h, s, dc); });
}

int track_from(HWND h, ScrollBar *s, POINT pt) {
  Extent e = control_extent(h);
  // Taking off the offset keeps the grabbed point of the thumb under the mouse; without it the
  // thumb would jump so that its start met the pointer.
  return track_at(s->bar, e.len, e.breadth, (vertical_of(h) ? pt.y : pt.x) - s->drag_offset);
}

// ---- the mouse on a window's own bar ----
// The press tracks like the control's, with the window holding the capture; its messages go
// to the window itself with a NULL lParam.
struct WindowTrack {
  HWND hwnd = nullptr;
  int bar = SB_VERT;
  Part part = Part::None;
  int drag_offset = 0;
  int along = 0;
  int track = 0;
};
// One record per thread is enough, as mouse capture belongs to a thread and one press is followed
// at a time.
thread_local WindowTrack t_track;

// The bar's rectangle in screen coordinates: beside or below the client area.
RECT window_bar_rect(HWND hwnd, int bar) {
  RECT c;
  GetClientRect(hwnd, &c);
  POINT tl{0, 0}, br{c.right, c.bottom};
  ClientToScreen(hwnd, &tl);
  ClientToScreen(hwnd, &br);
  if (bar == SB_VERT) return RECT{br.x, tl.y, br.x + GetSystemMetrics(SM_CXVSCROLL), br.y};
  return RECT{tl.x, br.y, br.x, br.y + GetSystemMetrics(SM_CYHSCROLL)};
}

Bar window_bar_copy(HWND hwnd, int bar) {
  // Callers get a copy so that they can measure and send messages without holding the lock.
  std::lock_guard<std::mutex> g(bars_mutex());
  return window_bar_locked(hwnd, bar);
}

void window_scroll(HWND hwnd, int bar, UINT code, int pos) {
  // Must be called with bars_mutex released: the handler will normally call SetScrollInfo, which
  // takes the same lock.
  SendMessageW(hwnd, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(pos)), 0);
}

void CALLBACK window_bar_timer(HWND hwnd, UINT, UINT_PTR id, DWORD) {
  WindowTrack &t = t_track;
  // A tick can arrive after the press has ended or another window has begun one; the timer then
  // removes itself.
  if (t.hwnd != hwnd || t.part == Part::None || t.part == Part::Thumb) {
    KillTimer(hwnd, id);
    return;
  }
  // Setting the same id again replaces the first long delay with the short repeat interval.
  SetTimer(hwnd, id, kRepeatMs, window_bar_timer);
  RECT r = window_bar_rect(hwnd, t.bar);
  bool v = t.bar == SB_VERT;
  // Repeats just while the pressed part is still under the mouse. Paging thus stops when the thumb
  // arrives there, and an arrow pauses while the pointer is off it.
  if (part_at(window_bar_copy(hwnd, t.bar), v ? r.bottom - r.top : r.right - r.left,
              v ? r.right - r.left : r.bottom - r.top, t.along) == t.part)
    window_scroll(hwnd, t.bar, code_of(t.part), 0);
}

}  // namespace

bool window_bar_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT *result) {
  // A true return means the message has been dealt with and the window procedure must go no
  // further; ListBoxProc relies on this.
  WindowTrack &t = t_track;
  *result = 0;
  if (msg == WM_NCLBUTTONDOWN && (wp == HTVSCROLL || wp == HTHSCROLL)) {
    int bar = wp == HTVSCROLL ? SB_VERT : SB_HORZ;
    RECT r = window_bar_rect(hwnd, bar);
    bool v = bar == SB_VERT;
    int len = v ? r.bottom - r.top : r.right - r.left, breadth = v ? r.right - r.left : r.bottom - r.top;
    // The non-client press comes in screen coordinates, which is why the bar's rectangle is in
    // them too. The moves that follow are in client coordinates and are converted below.
    int along = v ? GET_Y_LPARAM(lp) - r.top : GET_X_LPARAM(lp) - r.left;
    Bar b = window_bar_copy(hwnd, bar);
    Part p = part_at(b, len, breadth, along);
    // The press is still consumed, but no capture or tracking begins.
    if (p == Part::None) return true;
    // Stored before capture is taken and messages are sent, because both can bring further
    // messages back into this function. A press at 100 on a thumb that starts at 92 records an
    // offset of 8.
    t = WindowTrack{hwnd, bar, p, along - thumb_start(b, len, breadth), along, b.pos};
    SetCapture(hwnd);
    if (p != Part::Thumb) {
      // The first step happens on the press itself; the timer adds the repeats.
      window_scroll(hwnd, bar, code_of(p), 0);
      SetTimer(hwnd, kRepeatTimer, kFirstRepeatMs, window_bar_timer);
    }
    return true;
  }
  if (t.hwnd != hwnd || t.part == Part::None) return false;
  if (msg == WM_MOUSEMOVE || msg == WM_LBUTTONUP) {
    POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    ClientToScreen(hwnd, &pt);
    RECT r = window_bar_rect(hwnd, t.bar);
    bool v = t.bar == SB_VERT;
    t.along = v ? pt.y - r.top : pt.x - r.left;
    if (t.part == Part::Thumb) {
      int pos = track_at(window_bar_copy(hwnd, t.bar), v ? r.bottom - r.top : r.right - r.left,
                         v ? r.right - r.left : r.bottom - r.top, t.along - t.drag_offset);
      // Mouse moves that come to the same position send nothing. On the release the value is
      // recorded and goes out below as SB_THUMBPOSITION.
      if (pos != t.track) {
        t.track = pos;
        {
          // The lock covers just this write and is gone before the message below. Storing the
          // value lets GetScrollInfo report it during the drag.
          std::lock_guard<std::mutex> g(bars_mutex());
          window_bar_locked(hwnd, t.bar).track = pos;
        }
        if (msg == WM_MOUSEMOVE) window_scroll(hwnd, t.bar, SB_THUMBTRACK, pos);
      }
    }
    if (msg == WM_LBUTTONUP) {
      // The press is copied out and ended before anything is sent. ReleaseCapture brings
      // WM_CAPTURECHANGED back here, and a handler may run its own message loop.
      Part p = t.part;
      int bar = t.bar, track = t.track;
      t.part = Part::None;
      KillTimer(hwnd, kRepeatTimer);
      if (GetCapture() == hwnd) ReleaseCapture();
      if (p == Part::Thumb) window_scroll(hwnd, bar, SB_THUMBPOSITION, track);
      window_scroll(hwnd, bar, SB_ENDSCROLL, 0);
      // Done after the messages, so track settles on whatever position the handler has set.
      std::lock_guard<std::mutex> g(bars_mutex());
      Bar &b = window_bar_locked(hwnd, bar);
      b.track = b.pos;
    }
    return true;
  }
  // Losing the capture to another window ends the press without SB_ENDSCROLL. The function still
  // returns false, so the window sees the message too.
  if (msg == WM_CAPTURECHANGED && reinterpret_cast<HWND>(lp) != hwnd) {
    t.part = Part::None;
    KillTimer(hwnd, kRepeatTimer);
  }
  return false;
}

void draw_window_bar(HWND hwnd, HDC dc, RECT where, bool vertical) {
  Bar b;
  {
    // The lock is held for the copy alone, not while drawing.
    std::lock_guard<std::mutex> g(bars_mutex());
    b = window_bar_locked(hwnd, vertical ? SB_VERT : SB_HORZ);
  }
  draw_bar(dc, b, where, vertical, IsWindowEnabled(hwnd) != FALSE, GetSysColorBrush(COLOR_SCROLLBAR));
}

LRESULT CALLBACK ScrollBarProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  ScrollBar *s = lifecycle<ScrollBar>(h, msg);
  if (!s) return DefWindowProcW(h, msg, wp, lp);
  switch (msg) {
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return paint_message(h, [&](HDC dc) { paint_control(h, s, dc); });
    case WM_ENABLE: InvalidateRect(h, nullptr, TRUE); return 0;
    case SBM_SETPOS: {
      int old = s->bar.pos;
      s->bar.pos = static_cast<int>(static_cast<INT_PTR>(wp));
      clamp(s->bar);
      // During a thumb drag the mouse owns track, so a handler that sets the position does not
      // disturb the drag. The message answers with the position from before.
      if (s->tracking != Part::Thumb) s->bar.track = s->bar.pos;
      if (lp && s->bar.pos != old) redraw_control(h, s);
      return old;
    }
    case SBM_GETPOS: return s->bar.pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
      int old = s->bar.pos;
      s->bar.min = static_cast<int>(static_cast<INT_PTR>(wp));
      s->bar.max = std::max(s->bar.min, static_cast<int>(lp));
      // The position may now lie outside the new range and is brought in. SBM_SETRANGE leaves the
      // redraw to the program.
      clamp(s->bar);
      if (msg == SBM_SETRANGEREDRAW) redraw_control(h, s);
      return old;
    }
    case SBM_GETRANGE:
      if (wp) *reinterpret_cast<LPINT>(wp) = s->bar.min;
      if (lp) *reinterpret_cast<LPINT>(lp) = s->bar.max;
      return 0;
    case SBM_ENABLE_ARROWS:
      s->bar.disabled = static_cast<UINT>(wp);
      redraw_control(h, s);
      return TRUE;
    case SBM_SETSCROLLINFO: {
      auto *si = reinterpret_cast<LPCSCROLLINFO>(lp);
      if (!si) return s->bar.pos;
      int pos = apply(s->bar, *si);
      if (s->tracking != Part::Thumb) s->bar.track = pos;
      if (wp) redraw_control(h, s);
      return pos;
    }
    case SBM_GETSCROLLINFO: {
      auto *si = reinterpret_cast<LPSCROLLINFO>(lp);
      if (!si) return FALSE;
      // Works on a copy, so asking does not change the bar; outside a drag the tracking position
      // is reported as pos.
      Bar b = s->bar;
      if (s->tracking != Part::Thumb) b.track = b.pos;
      fill_info(b, si);
      return TRUE;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      // The control takes the focus on a click just if it is a tab stop.
      if (has_style(h, WS_TABSTOP) && GetFocus() != h) SetFocus(h);
      Part p = hit(h, s, pt);
      if (p == Part::None) return 0;
      SetCapture(h);
      s->tracking = p;
      s->last = pt;
      if (p == Part::Thumb) {
        Bar b = s->bar;
        // Measured against the thumb as drawn, to match the hit test above.
        b.track = b.pos;
        Layout l = control_layout(h, b);
        s->drag_offset = (vertical_of(h) ? pt.y : pt.x) - l.thumb_start;
        s->bar.track = s->bar.pos;
        return 0;
      }
      send_scroll(h, code_of(p), 0);
      // Without a callback the timer comes back as WM_TIMER, handled below; its first interval is
      // the longer one.
      SetTimer(h, kRepeatTimer, kFirstRepeatMs, nullptr);
      return 0;
    }
    case WM_TIMER:
      if (wp != kRepeatTimer) return 0;
      if (s->tracking == Part::None || s->tracking == Part::Thumb) {
        KillTimer(h, kRepeatTimer);
        return 0;
      }
      SetTimer(h, kRepeatTimer, kRepeatMs, nullptr);
      // The shaft repeats only while the thumb has not reached the mouse.
      if (hit(h, s, s->last) == s->tracking) send_scroll(h, code_of(s->tracking), 0);
      return 0;
    case WM_MOUSEMOVE: {
      if (s->tracking == Part::None) return 0;
      POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      // Kept for each move, so the timer tests the part that is under the mouse now rather than at
      // the press.
      s->last = pt;
      if (s->tracking == Part::Thumb) {
        int t = track_from(h, s, pt);
        if (t != s->bar.track) {
          s->bar.track = t;
          send_scroll(h, SB_THUMBTRACK, t);
        }
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      if (s->tracking == Part::None) return 0;
      Part p = s->tracking;
      // Cleared before ReleaseCapture, so the WM_CAPTURECHANGED that it causes finds no press to
      // cancel.
      s->tracking = Part::None;
      KillTimer(h, kRepeatTimer);
      if (GetCapture() == h) ReleaseCapture();
      // The position goes out before SB_ENDSCROLL, and track is reset after both, since it holds
      // the value to report.
      if (p == Part::Thumb) send_scroll(h, SB_THUMBPOSITION, s->bar.track);
      send_scroll(h, SB_ENDSCROLL, 0);
      s->bar.track = s->bar.pos;
      return 0;
    }
    case WM_CAPTURECHANGED:
      if (s->tracking != Part::None && reinterpret_cast<HWND>(lp) != h) {
        s->tracking = Part::None;
        KillTimer(h, kRepeatTimer);
      }
      return 0;
    case WM_KEYDOWN: {
      UINT code;
      switch (wp) {
        // Both pairs of arrow keys work whichever way the bar runs. Each key press sends one code,
        // and releasing the key sends SB_ENDSCROLL.
        case VK_UP: case VK_LEFT: code = SB_LINEUP; break;
        case VK_DOWN: case VK_RIGHT: code = SB_LINEDOWN; break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
        default: return DefWindowProcW(h, msg, wp, lp);  // F1 asks for help
      }
      send_scroll(h, code, 0);
      return 0;
    }
    case WM_KEYUP:
      switch (wp) {
        case VK_UP: case VK_LEFT: case VK_DOWN: case VK_RIGHT: case VK_PRIOR: case VK_NEXT: case VK_HOME: case VK_END:
          send_scroll(h, SB_ENDSCROLL, 0);
          return 0;
        default: return 0;
      }
    case WM_SETFOCUS: s->focus = true; return 0;
    case WM_KILLFOCUS: s->focus = false; return 0;
    default: return DefWindowProcW(h, msg, wp, lp);
  }
}

}  // namespace plat::ui::ctl

using namespace plat::ui::ctl;

namespace {
bool is_control_bar(HWND hwnd, int bar) { return bar == SB_CTL; }
}  // namespace

WINUSERAPI int WINAPI SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw) {
  if (!info || !IsWindow(hwnd)) {
    if (!IsWindow(hwnd)) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // For SB_CTL the handle is the control itself, and its own procedure does the work and returns
  // the new position.
  if (is_control_bar(hwnd, bar))
    return static_cast<int>(SendMessageW(hwnd, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info)));
  if (bar != SB_VERT && bar != SB_HORZ) return 0;
  int pos;
  {
    std::lock_guard<std::mutex> g(bars_mutex());
    Bar &b = window_bar_locked(hwnd, bar);
    pos = apply(b, *info);
    // Also applies in the middle of a drag; the dragged value is kept apart in WindowTrack, so the
    // release still reports it.
    b.track = b.pos;
  }
  // Outside the lock, because drawing the frame comes back through draw_window_bar, which takes it
  // again.
  if (redraw) redraw_frame(hwnd);
  return pos;
}

WINUSERAPI BOOL WINAPI GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info) {
  if (!info || !IsWindow(hwnd)) {
    if (!IsWindow(hwnd)) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (is_control_bar(hwnd, bar)) return static_cast<BOOL>(SendMessageW(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
  if (bar != SB_VERT && bar != SB_HORZ) return FALSE;
  std::lock_guard<std::mutex> g(bars_mutex());
  fill_info(window_bar_locked(hwnd, bar), info);
  return TRUE;
}

WINUSERAPI int WINAPI SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  if (bar == SB_CTL) return static_cast<int>(SendMessageW(hwnd, SBM_SETPOS, static_cast<WPARAM>(pos), redraw));
  SCROLLINFO old{sizeof old, SIF_POS, 0, 0, 0, 0, 0};
  // Reads the old position first, as that is the return value. If the bar cannot be read, nothing
  // is set and the result is 0.
  if (!GetScrollInfo(hwnd, bar, &old)) return 0;
  SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, pos, 0};
  SetScrollInfo(hwnd, bar, &si, redraw);
  return old.nPos;
}

WINUSERAPI int WINAPI GetScrollPos(HWND hwnd, int bar) {
  SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, 0, 0};
  return GetScrollInfo(hwnd, bar, &si) ? si.nPos : 0;
}

WINUSERAPI BOOL WINAPI SetScrollRange(HWND hwnd, int bar, int min_pos, int max_pos, BOOL redraw) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (bar == SB_CTL) {
    SendMessageW(hwnd, redraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, static_cast<WPARAM>(min_pos), max_pos);
    return TRUE;
  }
  // Page and position are not in the mask and are kept, apart from being brought into the new
  // range.
  SCROLLINFO si{sizeof si, SIF_RANGE, min_pos, max_pos, 0, 0, 0};
  SetScrollInfo(hwnd, bar, &si, redraw);
  return TRUE;
}

WINUSERAPI BOOL WINAPI GetScrollRange(HWND hwnd, int bar, LPINT min_pos, LPINT max_pos) {
  SCROLLINFO si{sizeof si, SIF_RANGE, 0, 0, 0, 0, 0};
  if (!GetScrollInfo(hwnd, bar, &si)) return FALSE;
  if (min_pos) *min_pos = si.nMin;
  if (max_pos) *max_pos = si.nMax;
  return TRUE;
}

WINUSERAPI BOOL WINAPI ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (bar == SB_CTL) {
    ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
    return TRUE;
  }
  // An unknown bar value gives no bits, so the style stays the same and the call succeeds without
  // effect.
  DWORD bits = bar == SB_VERT ? WS_VSCROLL : bar == SB_HORZ ? WS_HSCROLL : bar == SB_BOTH ? WS_VSCROLL | WS_HSCROLL : 0;
  DWORD st = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
  DWORD ns = show ? st | bits : st & ~bits;
  if (ns != st) {
    SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(ns));
    // SWP_FRAMECHANGED makes the window work out its client area again; changing the style bits
    // alone would not make or free the room for the bar.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
  return TRUE;
}

WINUSERAPI BOOL WINAPI EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (bar == SB_CTL) return static_cast<BOOL>(SendMessageW(hwnd, SBM_ENABLE_ARROWS, arrows, 0));
  {
    std::lock_guard<std::mutex> g(bars_mutex());
    // SB_BOTH passes both tests and sets the two records under one lock. The frame is redrawn
    // after the lock is released.
    if (bar == SB_VERT || bar == SB_BOTH) window_bar_locked(hwnd, SB_VERT).disabled = arrows;
    if (bar == SB_HORZ || bar == SB_BOTH) window_bar_locked(hwnd, SB_HORZ).disabled = arrows;
  }
  redraw_frame(hwnd);
  return TRUE;
}
