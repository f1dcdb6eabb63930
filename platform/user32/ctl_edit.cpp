// The "edit" class, single-line: a text buffer with a caret and a selection (anchor and active
// end), the limit, one level of undo, the password character, digits only, case conversion,
// read-only, and cut, copy and paste through the clipboard. User edits set the modified flag
// and send EN_UPDATE then EN_CHANGE; WM_SETTEXT sends both too and clears the flag. The
// window's own text is kept equal to the buffer, so GetWindowTextW reads it as usual.
#include <windows.h>

#include <algorithm>

#include "core/faults.h"
#include "user32/ctl_common.h"

namespace plat::ui::ctl {
namespace {

// Turns keys, mouse input and EM_ messages into changes of one Edit state per window. EditProc
// fetches that state and dispatches. Insertions and deletions go through replace_sel, which
// applies the limits, saves the undo copy and ends in changed; undo and WM_SETTEXT alter the
// buffer themselves and then call changed too. changed scrolls, copies the buffer to the window
// text, notifies the parent and redraws. Caret moves skip the text steps and just scroll and
// redraw. Measuring, hit testing and painting work on the string from shown, so password masking
// affects them alike.
constexpr size_t kDefaultLimit = 32767;  // until EM_LIMITTEXT
constexpr int kMargin = 1;

// Positions are indexes into text from 0 to text.size(), counted in UTF-16 units. Base has a
// virtual destructor, so lifecycle can delete this through a Base pointer and still release the
// measuring DC.
struct Edit : Base {
  std::u16string text;
  // Either may be the larger: selecting leftwards leaves caret below anchor. Equal values mean no
  // selection. Code that needs the ordered range goes through sel_lo and sel_hi.
  size_t anchor = 0, caret = 0;
  size_t limit = kDefaultLimit;
  bool modified = false;
  // The text and selection as they were before the last undoable edit; meaningful while can_undo
  // is set.
  std::u16string undo_text;
  size_t undo_anchor = 0, undo_caret = 0;
  bool can_undo = false;
  // Zero shows the text itself; any other value is drawn in place of every character and blocks
  // copying.
  WCHAR password = 0;
  size_t first_visible = 0;  // first character shown
  bool mouse_tracking = false;
  HDC measure = nullptr;  // a memory DC kept for measuring: screen text measures the same there
  ~Edit() override {
    if (measure) DeleteDC(measure);
  }
};

size_t sel_lo(const Edit *s) { return std::min(s->anchor, s->caret); }
size_t sel_hi(const Edit *s) { return std::max(s->anchor, s->caret); }

// The masked string has the same length as the buffer, so an index into one is valid in the other.
// Caret, selection and scroll positions rely on that.
std::u16string shown(const Edit *s) {
  if (s->password) return std::u16string(s->text.size(), static_cast<char16_t>(s->password));
  return s->text;
}

int text_width(HWND, Edit *s, const std::u16string &t) {
  if (t.empty()) return 0;
  if (!s->measure) s->measure = CreateCompatibleDC(nullptr);
  if (!s->measure) return 0;
  // Selected again on each call because WM_SETFONT can change the font between measurements while
  // the DC stays.
  SelectObject(s->measure, font_for(s));
  SIZE sz{};
  GetTextExtentPoint32W(s->measure, reinterpret_cast<LPCWSTR>(t.c_str()), static_cast<int>(t.size()), &sz);
  return sz.cx;
}

int usable_width(HWND h) {
  RECT rc;
  GetClientRect(h, &rc);
  // The margin is taken off both sides: a client width of 100 leaves 98. A very narrow window
  // gives 0, not a negative width.
  return std::max<int>(0, static_cast<int>(rc.right - rc.left) - 2 * kMargin);
}

// The x where the shown text starts (alignment, or the scroll of an auto-scrolling edit).
int text_origin(HWND h, Edit *s) {
  DWORD st = style_of(h);
  std::u16string t = shown(s);
  int w = text_width(h, s, t);
  int avail = usable_width(h);
  // Alignment applies while the whole text fits. With 98 available and a text 40 wide, centring
  // starts at 1 + 29 = 30 and right alignment at 1 + 58 = 59. Otherwise the origin moves left by
  // the width of the characters before first_visible, and may be negative.
  if (w <= avail) {
    if (st & ES_CENTER) return kMargin + (avail - w) / 2;
    if (st & ES_RIGHT) return kMargin + avail - w;
  }
  return kMargin - text_width(h, s, t.substr(0, s->first_visible));
}

// Keeps the caret in view.
void scroll_to_caret(HWND h, Edit *s) {
  // A caret left of the view pulls the view back to it. For a caret too far right, the loop drops
  // leading characters one at a time until the stretch from first_visible to the caret fits.
  if (s->first_visible > s->caret) s->first_visible = s->caret;
  std::u16string t = shown(s);
  int avail = usable_width(h);
  while (s->first_visible < s->caret &&
         text_width(h, s, t.substr(s->first_visible, s->caret - s->first_visible)) > avail)
    ++s->first_visible;
  if (s->first_visible > t.size()) s->first_visible = t.size();
}

void paint(HWND h, Edit *s, HDC dc) {
  RECT rc;
  GetClientRect(h, &rc);
  bool enabled = IsWindowEnabled(h) != FALSE;
  bool readonly = has_style(h, ES_READONLY);
  // Read-only and disabled edits ask for the static colours, so the parent can tell them from
  // editable ones. The parent may also set text colours on the DC here, which is why the grey for
  // a disabled control is set afterwards.
  HBRUSH bg = ctl_color(h, dc, (readonly || !enabled) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
  FillRect(dc, &rc, bg);
  HGDIOBJ old = SelectObject(dc, font_for(s));
  if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  std::u16string t = shown(s);
  int x = text_origin(h, s);
  int y = kMargin;
  auto width_to = [&](size_t i) { return text_width(h, s, t.substr(0, i)); };
  bool show_sel = (s->focus || has_style(h, ES_NOHIDESEL)) && sel_lo(s) != sel_hi(s);
  SetBkMode(dc, TRANSPARENT);
  // The whole line is drawn first; the selected part is then covered with the highlight and drawn
  // again in the highlight text colour, at the x measured from the full prefix.
  TextOutW(dc, x, y, reinterpret_cast<LPCWSTR>(t.c_str()), static_cast<int>(t.size()));
  int fh = font_height(font_for(s));
  if (show_sel) {
    size_t lo = sel_lo(s), hi = sel_hi(s);
    int x0 = x + width_to(lo);
    RECT sr{x0, y, x + width_to(hi), y + fh};
    fill_sys(dc, sr, COLOR_HIGHLIGHT);
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    TextOutW(dc, x0, y, reinterpret_cast<LPCWSTR>(t.c_str() + lo), static_cast<int>(hi - lo));
  } else if (s->focus) {
    int cx = x + width_to(s->caret);
    RECT cr{cx, y, cx + 1, y + fh};
    fill_sys(dc, cr, COLOR_WINDOWTEXT);
  }
  SelectObject(dc, old);
}

void redraw(HWND h, Edit *s) {
  draw_now(h, [&](HDC dc) { paint(h, s, dc); });
}

void sync_window_text(HWND h, Edit *s) {
  // Goes straight to DefWindowProcW. Sending WM_SETTEXT to the window would come back through
  // EditProc and reset the caret, undo and modified flag.
  DefWindowProcW(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s->text.c_str()));
}

// The window text is updated before the first notification, so a parent that reads it while
// handling EN_UPDATE gets the new content. EN_UPDATE comes before the redraw and EN_CHANGE after
// it.
void changed(HWND h, Edit *s) {
  scroll_to_caret(h, s);
  sync_window_text(h, s);
  notify(h, EN_UPDATE);
  redraw(h, s);
  notify(h, EN_CHANGE);
}

std::u16string convert_case(HWND h, std::u16string t) {
  DWORD st = style_of(h);
  if (st & (ES_UPPERCASE | ES_LOWERCASE)) {
    // CharUpperW and CharLowerW convert in place up to a terminator, so one is appended and then
    // removed, leaving the length as it was. ES_UPPERCASE wins if both styles are set.
    t.push_back(0);
    if (st & ES_UPPERCASE)
      CharUpperW(reinterpret_cast<LPWSTR>(t.data()));
    else
      CharLowerW(reinterpret_cast<LPWSTR>(t.data()));
    t.pop_back();
  }
  return t;
}

// Replaces the selection with `in` as the user or EM_REPLACESEL does: the limit (and, without
// ES_AUTOHSCROLL, the width) cut what does not fit, with EN_MAXTEXT.
bool replace_sel(HWND h, Edit *s, std::u16string in, bool user, bool undoable) {
  in = convert_case(h, in);
  size_t lo = sel_lo(s), hi = sel_hi(s);
  // The selected characters are about to go, so they do not count against the limit. With limit
  // 10, 8 characters and 3 selected, keep is 5 and room is 5. If the kept text already exceeds the
  // limit, room is 0 rather than a wrapped subtraction.
  size_t keep = s->text.size() - (hi - lo);
  size_t room = s->limit > keep ? s->limit - keep : 0;
  bool refused = false;
  if (in.size() > room) {
    in.resize(room);
    refused = true;
  }
  if (!has_style(h, ES_AUTOHSCROLL)) {
    int avail = usable_width(h);
    std::u16string base = s->text.substr(0, lo), tail = s->text.substr(hi);
    // Measures the line as it would look after the edit, masked if needed, and drops characters
    // from the end of the insertion until it fits. The existing text is never shortened here.
    while (!in.empty()) {
      std::u16string cand = base + in + tail;
      if (s->password) cand.assign(cand.size(), static_cast<char16_t>(s->password));
      if (text_width(h, s, cand) <= avail) break;
      in.pop_back();
      refused = true;
    }
  }
  if (!in.empty()) {
    DWORD err = 0;
    // Tested before anything is changed: a hit reports EN_ERRSPACE and leaves buffer, selection
    // and undo copy as they were. Pure deletions skip it.
    if (fault_hit("EditBuffer", &err)) {
      notify(h, EN_ERRSPACE);
      return false;
    }
  }
  if (refused) notify(h, EN_MAXTEXT);
  // Nothing to insert and nothing selected is no edit, so the undo copy and modified flag stay. An
  // empty insertion over a selection goes on and deletes it.
  if (in.empty() && lo == hi) return false;
  // Must run before the buffer changes, since it saves the old text together with its selection.
  if (undoable) {
    s->undo_text = s->text;
    s->undo_anchor = s->anchor;
    s->undo_caret = s->caret;
    s->can_undo = true;
  }
  s->text = s->text.substr(0, lo) + in + s->text.substr(hi);
  s->caret = s->anchor = lo + in.size();
  if (user) s->modified = true;
  changed(h, s);
  return true;
}

bool is_word(char16_t c) { return c != u' ' && c != u'\t'; }

// Skips blanks to the left, then the word before them. In "ab cd", 5 goes to 3 and 3 goes to 0.
size_t word_left(const Edit *s, size_t i) {
  while (i > 0 && !is_word(s->text[i - 1])) --i;
  while (i > 0 && is_word(s->text[i - 1])) --i;
  return i;
}
// Passes the rest of the current word and then the blanks after it, landing on the next word: in
// "ab cd", 0 goes to 3.
size_t word_right(const Edit *s, size_t i) {
  size_t n = s->text.size();
  while (i < n && is_word(s->text[i])) ++i;
  while (i < n && !is_word(s->text[i])) ++i;
  return i;
}

// Leaving anchor alone is what extends a selection; otherwise both ends meet at the new position.
// The caller supplies an index within the text.
void move_caret(HWND h, Edit *s, size_t to, bool extend) {
  s->caret = to;
  if (!extend) s->anchor = to;
  scroll_to_caret(h, s);
  redraw(h, s);
}

bool copy_selection(HWND h, Edit *s) {
  // A masked edit refuses to copy. Cutting depends on this false result to leave the text in
  // place.
  if (s->password || sel_lo(s) == sel_hi(s)) return false;
  std::u16string part = s->text.substr(sel_lo(s), sel_hi(s) - sel_lo(s));
  if (!OpenClipboard(h)) return false;
  EmptyClipboard();
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (part.size() + 1) * sizeof(char16_t));
  if (mem) {
    auto *p = static_cast<char16_t *>(GlobalLock(mem));
    std::copy(part.begin(), part.end(), p);
    p[part.size()] = 0;
    GlobalUnlock(mem);
    // Once SetClipboardData succeeds the system owns the memory, so it is freed here only on
    // failure.
    if (!SetClipboardData(CF_UNICODETEXT, mem)) GlobalFree(mem);
  }
  CloseClipboard();
  return true;
}

void paste(HWND h, Edit *s) {
  if (has_style(h, ES_READONLY)) return;
  if (!OpenClipboard(h)) return;
  std::u16string in;
  if (HANDLE mem = GetClipboardData(CF_UNICODETEXT)) {
    if (auto *p = static_cast<const char16_t *>(GlobalLock(mem))) {
      in = p;
      GlobalUnlock(mem);
    }
  }
  // The text has been copied into a string by now. Closing the clipboard before replace_sel keeps
  // it from being held open while the parent handles the notifications.
  CloseClipboard();
  // A single line takes the clipboard's first line.
  size_t eol = in.find_first_of(u"\r\n");
  if (eol != std::u16string::npos) in.resize(eol);
  if (!in.empty()) replace_sel(h, s, in, true, true);
}

void clear_selection(HWND h, Edit *s) {
  if (has_style(h, ES_READONLY) || sel_lo(s) == sel_hi(s)) return;
  replace_sel(h, s, u"", true, true);
}

void key_down(HWND h, Edit *s, UINT vk) {
  bool shift = shift_down(), ctrl = control_down();
  size_t n = s->text.size();
  switch (vk) {
    case VK_LEFT:
      // A plain arrow with a selection drops it and goes to its near edge instead of moving one
      // character: with 2 to 5 selected, Left gives 2 and Right gives 5.
      if (!shift && sel_lo(s) != sel_hi(s) && !ctrl) return move_caret(h, s, sel_lo(s), false);
      return move_caret(h, s, ctrl ? word_left(s, s->caret) : (s->caret ? s->caret - 1 : 0), shift);
    case VK_RIGHT:
      if (!shift && sel_lo(s) != sel_hi(s) && !ctrl) return move_caret(h, s, sel_hi(s), false);
      return move_caret(h, s, ctrl ? word_right(s, s->caret) : std::min(n, s->caret + 1), shift);
    case VK_HOME: return move_caret(h, s, 0, shift);
    case VK_END: return move_caret(h, s, n, shift);
    case VK_DELETE:
      if (has_style(h, ES_READONLY)) return;
      if (shift) {
        if (copy_selection(h, s)) clear_selection(h, s);
        return;
      }
      if (sel_lo(s) == sel_hi(s)) {
        if (s->caret >= n) return;
        // With no selection, the character or word to delete is selected first, so deletion and
        // undo take the same path as for a user's selection. Backspace does the same to the left.
        s->anchor = ctrl ? word_right(s, s->caret) : s->caret + 1;
      }
      clear_selection(h, s);
      return;
    case VK_INSERT:
      if (shift) paste(h, s);
      if (ctrl) copy_selection(h, s);
      return;
    default: return;
  }
}

void do_undo(HWND h, Edit *s) {
  if (!s->can_undo) return;
  // Swapping rather than copying keeps the undone state as the new undo copy, and can_undo stays
  // set, so a second undo brings the edit back.
  std::swap(s->text, s->undo_text);
  std::swap(s->anchor, s->undo_anchor);
  std::swap(s->caret, s->undo_caret);
  s->anchor = std::min(s->anchor, s->text.size());
  s->caret = std::min(s->caret, s->text.size());
  s->modified = true;
  changed(h, s);
}

void on_char(HWND h, Edit *s, WCHAR c) {
  switch (c) {
    case 0x03: copy_selection(h, s); return;   // Control+C
    case 0x16: paste(h, s); return;            // Control+V
    case 0x18:                                  // Control+X
      if (!has_style(h, ES_READONLY) && copy_selection(h, s)) clear_selection(h, s);
      return;
    case 0x1A: if (!has_style(h, ES_READONLY)) do_undo(h, s); return;  // Control+Z
    case 0x08:                                                          // Backspace
      if (has_style(h, ES_READONLY)) return;
      if (sel_lo(s) == sel_hi(s)) {
        if (s->caret == 0) return;
        s->anchor = control_down() ? word_left(s, s->caret) : s->caret - 1;
      }
      clear_selection(h, s);
      return;
    default: break;
  }
  if (c < 0x20) return;  // Enter, Tab, Escape and other controls are not text here
  if (has_style(h, ES_READONLY)) return;
  if (has_style(h, ES_NUMBER) && (c < u'0' || c > u'9')) {
    beep();
    return;
  }
  replace_sel(h, s, std::u16string(1, static_cast<char16_t>(c)), true, true);
}

size_t char_from_x(HWND h, Edit *s, int x) {
  std::u16string t = shown(s);
  int origin = text_origin(h, s);
  size_t best = 0;
  for (size_t i = 0; i <= t.size(); ++i) {
    int cx = origin + text_width(h, s, t.substr(0, i));
    int nx = i < t.size() ? origin + text_width(h, s, t.substr(0, i + 1)) : cx;
    best = i;
    // A point belongs to the nearer gap between characters. With origin 1 and characters 10 wide,
    // x = 5 gives 0 and x = 6 gives 1, as the first midpoint is 6. Points past the end give the
    // text length.
    if (x < (cx + nx) / 2 || i == t.size()) break;
  }
  return best;
}

// The edit of a combo box hands it the keys that move or drop the list.
bool combo_key(HWND h, UINT msg, WPARAM vk) {
  HWND parent = GetParent(h);
  if (!parent) return false;
  char16_t cls[16] = {};
  GetClassNameW(parent, reinterpret_cast<LPWSTR>(cls), 16);
  if (!iequal(cls, u"combobox")) return false;
  if (msg == WM_SYSKEYDOWN) return vk == VK_DOWN || vk == VK_UP;
  if (vk == VK_UP || vk == VK_DOWN || vk == VK_F4 || vk == VK_PRIOR || vk == VK_NEXT) return true;
  // Enter and Escape go to the combo box while its list is dropped; otherwise they take the edit's
  // normal path.
  return (vk == VK_RETURN || vk == VK_ESCAPE) && SendMessageW(parent, CB_GETDROPPEDSTATE, 0, 0);
}

}  // namespace

LRESULT CALLBACK EditProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Edit *s = lifecycle<Edit>(h, msg);
  // There is no state before WM_NCCREATE or once WM_NCDESTROY has freed it, so those messages get
  // default handling.
  if (!s) return DefWindowProcW(h, msg, wp, lp);
  LRESULT r = 0;
  if (font_message(s, h, msg, wp, lp, &r)) return r;
  switch (msg) {
    case WM_NCCREATE: {
      auto *cs = reinterpret_cast<CREATESTRUCTW *>(lp);
      if (cs->style & ES_PASSWORD) s->password = u'*';
      if (cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) s->text = convert_case(h, reinterpret_cast<const char16_t *>(cs->lpszName));
      // DefWindowProcW stores the name as it was passed in; the sync after it replaces that with
      // the case-converted buffer. No notification is sent during creation.
      r = DefWindowProcW(h, msg, wp, lp);
      sync_window_text(h, s);
      return r;
    }
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    // paint fills the whole client area, so a separate erase is skipped.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return paint_message(h, [&](HDC dc) { paint(h, s, dc); });
    case WM_ENABLE: InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_SETTEXT: {
      s->text = lp ? convert_case(h, reinterpret_cast<const char16_t *>(lp)) : std::u16string();
      s->anchor = s->caret = 0;
      s->first_visible = 0;
      s->can_undo = false;
      s->modified = false;
      changed(h, s);
      return TRUE;
    }
    case WM_CHAR: on_char(h, s, static_cast<WCHAR>(wp)); return 0;
    case WM_KEYDOWN:
      if (combo_key(h, msg, wp)) return SendMessageW(GetParent(h), msg, wp, lp);
      key_down(h, s, static_cast<UINT>(wp));
      return DefWindowProcW(h, msg, wp, lp);  // F1 asks for help
    case WM_SYSKEYDOWN:
      if (combo_key(h, msg, wp)) return SendMessageW(GetParent(h), msg, wp, lp);
      return DefWindowProcW(h, msg, wp, lp);
    case WM_CUT:
      if (!has_style(h, ES_READONLY) && copy_selection(h, s)) clear_selection(h, s);
      return 0;
    case WM_COPY: copy_selection(h, s); return 0;
    case WM_PASTE: paste(h, s); return 0;
    case WM_CLEAR: clear_selection(h, s); return 0;
    case WM_UNDO:
    case EM_UNDO: {
      // Read before undoing, because do_undo notifies the parent, whose handler could send
      // messages that clear the flag.
      bool could = s->can_undo;
      do_undo(h, s);
      return could;
    }
    case EM_CANUNDO: return s->can_undo;
    case EM_EMPTYUNDOBUFFER: s->can_undo = false; return 0;
    case EM_GETSEL: {
      DWORD lo = static_cast<DWORD>(sel_lo(s)), hi = static_cast<DWORD>(sel_hi(s));
      if (wp) *reinterpret_cast<DWORD *>(wp) = lo;
      if (lp) *reinterpret_cast<DWORD *>(lp) = hi;
      // The two pointers receive full 32-bit positions; the packed result has 16 bits for each end
      // and gives -1 when either does not fit.
      if (lo > 0xFFFF || hi > 0xFFFF) return -1;
      return MAKELRESULT(lo, hi);
    }
    case EM_SETSEL: {
      auto start = static_cast<int>(static_cast<INT_PTR>(wp));
      auto end = static_cast<int>(lp);
      size_t n = s->text.size();
      if (start == -1) {
        s->anchor = s->caret;  // the selection goes, the caret stays
      } else {
        // A negative end means the end of the text, so 0 and -1 select everything. Both ends are
        // clamped to the length, and start may exceed end, which puts the caret on the left.
        size_t a = static_cast<size_t>(std::max(0, start)), c = end < 0 ? n : static_cast<size_t>(end);
        s->anchor = std::min(a, n);
        s->caret = std::min(c, n);
      }
      scroll_to_caret(h, s);
      redraw(h, s);
      return 0;
    }
    case EM_REPLACESEL:
      if (lp) replace_sel(h, s, reinterpret_cast<const char16_t *>(lp), false, wp != 0);
      return 0;
    case EM_LIMITTEXT:
      // Zero asks for the largest limit. A lower limit does not cut text already present; it
      // restricts later insertions.
      s->limit = wp ? static_cast<size_t>(wp) : 0x7FFFFFFEu;
      return 0;
    case EM_GETLIMITTEXT: return static_cast<LRESULT>(s->limit);
    case EM_GETLINE: {
      // The buffer's first word holds its size in characters; no terminator is written.
      if (!lp) return 0;
      auto *buf = reinterpret_cast<WCHAR *>(lp);
      // Must be read before the copy, which overwrites this word with text.
      size_t size = static_cast<WORD>(buf[0]);
      size_t n = std::min(size, s->text.size());
      std::copy(s->text.begin(), s->text.begin() + static_cast<ptrdiff_t>(n), buf);
      return static_cast<LRESULT>(n);
    }
    case EM_LINELENGTH:
      // For -1 the answer is the number of unselected characters: 5 characters with 2 selected
      // give 3.
      if (static_cast<int>(static_cast<INT_PTR>(wp)) == -1) return static_cast<LRESULT>(s->text.size() - (sel_hi(s) - sel_lo(s)));
      return static_cast<LRESULT>(s->text.size());
    case EM_GETLINECOUNT: return 1;
    case EM_LINEINDEX: return (static_cast<int>(static_cast<INT_PTR>(wp)) <= 0) ? 0 : -1;
    case EM_LINEFROMCHAR: return 0;
    case EM_GETMODIFY: return s->modified;
    case EM_SETMODIFY: s->modified = wp != 0; return 0;
    case EM_SETREADONLY: {
      DWORD st = style_of(h);
      // The style bit is the sole record of read-only; editing and painting look it up each time.
      // The repaint is needed because the background brush depends on it.
      SetWindowLongW(h, GWL_STYLE, static_cast<LONG>(wp ? st | ES_READONLY : st & ~static_cast<DWORD>(ES_READONLY)));
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case EM_SETPASSWORDCHAR: {
      s->password = static_cast<WCHAR>(wp);
      DWORD st = style_of(h);
      // The style bit follows the character, while masking itself depends on the password field.
      SetWindowLongW(h, GWL_STYLE, static_cast<LONG>(wp ? st | ES_PASSWORD : st & ~static_cast<DWORD>(ES_PASSWORD)));
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case EM_GETPASSWORDCHAR: return s->password;
    // For this single-line edit the answer is the index of the first visible character, not a line
    // number.
    case EM_GETFIRSTVISIBLELINE: return static_cast<LRESULT>(s->first_visible);
    case EM_SCROLLCARET: scroll_to_caret(h, s); redraw(h, s); return TRUE;
    case EM_POSFROMCHAR: {
      size_t i = std::min(static_cast<size_t>(wp), s->text.size());
      int x = text_origin(h, s) + text_width(h, s, shown(s).substr(0, i));
      return MAKELRESULT(static_cast<WORD>(x), kMargin);
    }
    case EM_CHARFROMPOS: return MAKELRESULT(static_cast<WORD>(char_from_x(h, s, GET_X_LPARAM(lp))), 0);
    case WM_SETFOCUS:
      s->focus = true;
      redraw(h, s);
      notify(h, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focus = false;
      redraw(h, s);
      notify(h, EN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN: {
      if (GetFocus() != h) SetFocus(h);
      size_t i = char_from_x(h, s, GET_X_LPARAM(lp));
      move_caret(h, s, i, (wp & MK_SHIFT) != 0);
      // Capture keeps moves and the release coming when the pointer leaves the window. The press
      // has set the anchor, and each tracked move extends from it.
      SetCapture(h);
      s->mouse_tracking = true;
      return 0;
    }
    case WM_MOUSEMOVE:
      if (s->mouse_tracking) move_caret(h, s, char_from_x(h, s, GET_X_LPARAM(lp)), true);
      return 0;
    case WM_LBUTTONUP:
      if (s->mouse_tracking) {
        s->mouse_tracking = false;
        if (GetCapture() == h) ReleaseCapture();
      }
      return 0;
    case WM_LBUTTONDBLCLK: {
      size_t i = char_from_x(h, s, GET_X_LPARAM(lp));
      // Starting one past the hit keeps a click on a word's first letter in that word: in "ab cd",
      // a hit at 3 searches from 4 and finds 3, where searching from 3 would find 0. The caret
      // then goes to the word's end, 5.
      s->anchor = word_left(s, std::min(i + 1, s->text.size()));
      size_t e = i;
      while (e < s->text.size() && is_word(s->text[e])) ++e;
      s->caret = e;
      redraw(h, s);
      return 0;
    }
    // Losing the capture for whatever reason ends the drag, so later moves do not extend the
    // selection.
    case WM_CAPTURECHANGED: s->mouse_tracking = false; return 0;
    default: return DefWindowProcW(h, msg, wp, lp);
  }
}

}  // namespace plat::ui::ctl
