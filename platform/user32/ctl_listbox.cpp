// The "listbox" class: items (text and pointer-sized data) in insertion order or sorted without
// case, single, multiple or extended selection, one or more columns, tab stops, owner-drawn
// fixed items, and the window scroll bars. LBN_SELCHANGE is sent only for the user's own
// selections; selection and focus changes draw the items concerned at once.
#include "user32/ctl_listbox.h"

#include <algorithm>

#include "core/faults.h"

namespace plat::ui::ctl {
namespace {

// Runs the list box window: ListBoxProc turns messages into changes of one ListBox record, and the
// helpers above it work out geometry, draw and scroll. What is on screen follows from top, the
// index of the first item shown; item_rect places items relative to it and set_top keeps it in
// range. Mouse, character and most key input goes through user_select, which can send
// LBN_SELCHANGE, while program messages use list_select or write the record directly and stay
// silent. A change to the items must also put cursel, caret and top right before refresh updates
// the bars and asks for a repaint.
bool owner_drawn(HWND h) { return has_style(h, LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE); }
// Decides how lParam is read when an item is added: as a pointer to text, or as a bare value kept
// in data. An owner-drawn list holds text only if it has LBS_HASSTRINGS.
bool has_strings(HWND h) { return !owner_drawn(h) || has_style(h, LBS_HASSTRINGS); }
bool multi(HWND h) { return has_style(h, LBS_MULTIPLESEL | LBS_EXTENDEDSEL); }
bool multicolumn(HWND h) { return has_style(h, LBS_MULTICOLUMN); }
int count(ListBox *s) { return static_cast<int>(s->items.size()); }

// Counts whole rows, so a partly shown one is left out: 100 pixels with 16-pixel items give 6. The
// result is at least 1 because callers divide by it.
int rows(HWND h, ListBox *s) {
  RECT rc;
  GetClientRect(h, &rc);
  return std::max(1, static_cast<int>(rc.bottom / std::max(1, s->item_height)));
}
// Without a width from LB_SETCOLUMNWIDTH a column is 15 average characters of the list's font, so
// an average of 7 pixels gives 105. The old font goes back into the memory DC before that is
// deleted.
int column_width(HWND h, ListBox *s) {
  if (s->column_width > 0) return s->column_width;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font_for(s));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  DeleteDC(dc);
  return std::max(1, 15 * static_cast<int>(tm.tmAveCharWidth));
}
// Whole columns that fit, but at least one: 250 pixels with 105-pixel columns give 2.
int visible_columns(HWND h, ListBox *s) {
  RECT rc;
  GetClientRect(h, &rc);
  return std::max(1, static_cast<int>(rc.right / column_width(h, s)));
}

// Works in client coordinates and also answers for items scrolled out of view, whose rectangle
// then lies outside the client area. Columns fill downwards: with 5 rows, the item 7 past top is
// in column 1, row 2.
RECT item_rect(HWND h, ListBox *s, int i) {
  RECT rc;
  GetClientRect(h, &rc);
  int ih = s->item_height;
  int rel = i - s->top;
  if (multicolumn(h)) {
    int r = rows(h, s), cw = column_width(h, s);
    // Rounds down for items before top, where plain division would round towards zero. With r = 5
    // and rel = -1 this is -5 / 5 = -1, and the row becomes -1 + 5 = 4, the foot of the column to
    // the left.
    int col = rel >= 0 ? rel / r : (rel - r + 1) / r;
    int row = rel - col * r;
    return RECT{col * cw, row * ih, (col + 1) * cw, (row + 1) * ih};
  }
  return RECT{0, rel * ih, rc.right, (rel + 1) * ih};
}

// An item that is partly in view counts as visible, unlike in rows(). An index outside the list
// gives false, so callers may pass -1.
bool item_visible(HWND h, ListBox *s, int i) {
  if (i < 0 || i >= count(s)) return false;
  RECT rc, ir = item_rect(h, s, i), x;
  GetClientRect(h, &rc);
  return IntersectRect(&x, &rc, &ir) != FALSE;
}

// Selection is kept in two places: a flag on each item for multiple and extended lists, and cursel
// for single selection. Reading the wrong one for the style gives a stale answer.
bool is_selected(HWND h, ListBox *s, int i) {
  if (i < 0 || i >= count(s)) return false;
  return multi(h) ? s->items[static_cast<size_t>(i)].selected : s->cursel == i;
}

// Copies the list's position to its window bar, and does nothing if the window lacks that bar's
// style. A multicolumn list counts in columns, any other in items; scroll() must turn thumb
// positions back by the same rule.
void update_bars(HWND h, ListBox *s) {
  DWORD st = style_of(h);
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
  if (multicolumn(h)) {
    if (!(st & WS_HSCROLL)) return;
    int r = rows(h, s);
    // The last column's index, rounding a part-filled column up: 11 items in rows of 5 give (11 +
    // 4) / 5 - 1 = 2.
    si.nMax = std::max(0, (count(s) + r - 1) / r - 1);
    si.nPage = static_cast<UINT>(visible_columns(h, s));
    si.nPos = s->top / r;
    SetScrollInfo(h, SB_HORZ, &si, s->redraw);
  } else {
    if (!(st & WS_VSCROLL)) return;
    // With the page set to the row count, the bar's highest position is count - rows, the same
    // limit set_top uses.
    si.nMax = std::max(0, count(s) - 1);
    si.nPage = static_cast<UINT>(rows(h, s));
    si.nPos = s->top;
    SetScrollInfo(h, SB_VERT, &si, s->redraw);
  }
}

// The bar's figures are updated even while redraw is off, so they are right when drawing resumes;
// just the painting is held back.
void refresh(HWND h, ListBox *s) {
  update_bars(h, s);
  if (s->redraw) InvalidateRect(h, nullptr, TRUE);
}

// Index -1 stands for the focus mark of an empty list and borrows the rectangle of the first row.
// A combo box's list gets no focus mark here, since the combo box is the control the user sees.
void draw_item(HWND h, ListBox *s, HDC dc, int i, UINT action) {
  RECT r = i >= 0 ? item_rect(h, s, i) : item_rect(h, s, s->top);
  bool sel = is_selected(h, s, i);
  bool foc = s->focus && (i == s->caret || i < 0) && !s->combo;
  bool enabled = IsWindowEnabled(h) != FALSE;
  if (owner_drawn(h)) {
    DRAWITEMSTRUCT di{};
    di.CtlType = s->combo ? ODT_COMBOBOX : ODT_LISTBOX;
    di.CtlID = static_cast<UINT>(list_owner_id(h, s));
    di.itemID = static_cast<UINT>(i);
    di.itemAction = action;
    di.itemState = (sel ? ODS_SELECTED : 0) | (foc ? ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
    di.hwndItem = s->combo ? s->combo : h;
    di.hDC = dc;
    di.rcItem = r;
    di.itemData = i >= 0 ? s->items[static_cast<size_t>(i)].data : 0;
    // The owner may select fonts or change colours in this DC; restoring it undoes that together
    // with the clip, so the next item starts from the same state.
    int saved = SaveDC(dc);
    IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
    SendMessageW(list_owner(h, s), WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
    RestoreDC(dc, saved);
    return;
  }
  if (i < 0) {
    if (foc) DrawFocusRect(dc, &r);
    return;
  }
  HGDIOBJ old = SelectObject(dc, font_for(s));
  // One DC serves a whole paint, and a plain enabled item sets no text colour of its own. Without
  // putting these back, the item after a highlighted one would be written in the highlight's text
  // colour.
  COLORREF old_text = GetTextColor(dc), old_bk = GetBkColor(dc);
  // Selection wins over the disabled look: a selected item in a disabled list keeps the highlight
  // colours.
  if (sel) {
    fill_sys(dc, r, COLOR_HIGHLIGHT);
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  } else if (!enabled) {
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  }
  SetBkMode(dc, TRANSPARENT);
  const std::u16string &t = s->items[static_cast<size_t>(i)].text;
  int saved = SaveDC(dc);
  IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
  if (has_style(h, LBS_USETABSTOPS))
    TabbedTextOutW(dc, r.left + 2, r.top, reinterpret_cast<LPCWSTR>(t.c_str()), static_cast<int>(t.size()),
                   static_cast<int>(s->tabs.size()), s->tabs.empty() ? nullptr : s->tabs.data(), r.left + 2);
  else
    TextOutW(dc, r.left + 2, r.top, reinterpret_cast<LPCWSTR>(t.c_str()), static_cast<int>(t.size()));
  RestoreDC(dc, saved);
  SetTextColor(dc, old_text);
  SetBkColor(dc, old_bk);
  if (foc) DrawFocusRect(dc, &r);
  SelectObject(dc, old);
}

// Fills the whole client area first, so items need to draw just their text and highlight, and the
// space after the last item is covered too.
void paint(HWND h, ListBox *s, HDC dc) {
  RECT rc;
  GetClientRect(h, &rc);
  HBRUSH bg = ctl_color(h, dc, WM_CTLCOLORLISTBOX, list_owner(h, s));
  FillRect(dc, &rc, bg);
  if (s->items.empty()) {
    if (s->focus) draw_item(h, s, dc, -1, ODA_FOCUS);
    return;
  }
  for (int i = s->top; i < count(s); ++i) {
    // With one column the first hidden item ends the walk, as later ones lie further down. With
    // several columns the next item may start a new column, so the walk ends only once a column
    // begins at or beyond the right edge.
    if (!item_visible(h, s, i)) {
      if (!multicolumn(h)) break;
      RECT ir = item_rect(h, s, i);
      if (ir.left >= rc.right) break;
      continue;
    }
    draw_item(h, s, dc, i, ODA_DRAWENTIRE);
  }
}

// Draws the named items straight away instead of waiting for WM_PAINT. Indexes that are hidden or
// out of range are skipped, so callers may pass an old selection of -1 as it is.
void redraw_items(HWND h, ListBox *s, std::initializer_list<int> which, UINT action) {
  if (!s->redraw) return;
  draw_now(h, [&](HDC dc) {
    // Starts at -2 because -1 is a real value here, the focus mark of an empty list. Equal
    // neighbours such as {3, 3} are drawn once.
    int last = -2;
    for (int i : which) {
      if (i == last) continue;
      last = i;
      if (i == -1 && s->items.empty()) draw_item(h, s, dc, -1, action);
      else if (item_visible(h, s, i)) draw_item(h, s, dc, i, action);
    }
  });
}

// Brings any requested top into range, so callers may pass values below zero or past the end. If
// nothing moves there is no repaint.
void set_top(HWND h, ListBox *s, int top) {
  int n = count(s);
  if (multicolumn(h)) {
    int r = rows(h, s);
    int cols = (n + r - 1) / r;
    // The furthest top still fills the view with columns: 23 items in rows of 5 make 5 columns,
    // and with 2 visible the limit is (5 - 2) * 5 = 15.
    int max_top = std::max(0, cols - visible_columns(h, s)) * r;
    top = std::max(0, std::min(top, max_top));
    // Top must be the head of a column, since item_rect counts rows from it and update_bars
    // divides it by r. With r = 5, a request for 8 becomes 5.
    top -= top % r;
  } else {
    top = std::max(0, std::min(top, std::max(0, n - rows(h, s))));
  }
  if (top == s->top) return;
  s->top = top;
  refresh(h, s);
}

// Scrolls by the least amount that shows item i, and not at all if it is already among the whole
// rows or columns.
void ensure_visible(HWND h, ListBox *s, int i) {
  if (i < 0 || i >= count(s)) return;
  if (multicolumn(h)) {
    // With 5 rows, 2 visible columns and top 0, item 17 is in column 3, so top becomes (3 - 2 + 1)
    // * 5 = 10 and columns 2 and 3 show.
    int r = rows(h, s), vc = visible_columns(h, s);
    if (i < s->top) set_top(h, s, i - i % r);
    else if (i >= s->top + r * vc) set_top(h, s, (i / r - vc + 1) * r);
  } else {
    // With 6 rows and top 0, item 9 moves top to 9 - 6 + 1 = 4, which puts it on the last whole
    // row.
    int r = rows(h, s);
    if (i < s->top) set_top(h, s, i);
    else if (i >= s->top + r) set_top(h, s, i - r + 1);
  }
}

// Reports a user's action to the parent if the list has LBS_NOTIFY. A combo box's list stays
// silent here.
void user_notify(HWND h, ListBox *s, WORD code) {
  if (s->combo) return;
  if (has_style(h, LBS_NOTIFY)) notify(h, code);
}

// A negative index means append, or find the sorted place under LBS_SORT. When fault_hit reports a
// hit, nothing has been changed yet and the caller answers LB_ERRSPACE. The caller must have
// checked that the index is not above the count.
bool store(HWND h, ListBox *s, int at, LPARAM lp, int *index) {
  DWORD err = 0;
  if (fault_hit("ListBoxStorage", &err)) return false;
  ListItem it;
  // The text is copied, so the caller's buffer need not outlive the call; a null pointer stores an
  // empty string.
  if (has_strings(h)) {
    if (lp) it.text = reinterpret_cast<const char16_t *>(lp);
  } else {
    it.data = static_cast<ULONG_PTR>(lp);
  }
  if (at < 0) {
    at = count(s);
    if (has_style(h, LBS_SORT) && has_strings(h)) {
      // Walks past items that compare equal as well, so duplicates stay in the order they were
      // added: "PEAR" added to apple, Pear, plum gets index 2.
      at = 0;
      while (at < count(s) && icompare(s->items[static_cast<size_t>(at)].text, it.text) <= 0) ++at;
    }
  }
  s->items.insert(s->items.begin() + at, it);
  // Keeps the selection on the same item as it moves down: with cursel 3, an insertion at 1 makes
  // it 4. A cursel of -1 is below any index and stays.
  if (!multi(h) && s->cursel >= at) ++s->cursel;
  // The count already includes the new item, so the first item put into an empty list leaves the
  // caret on it at 0.
  if (s->caret >= at && count(s) > 1) ++s->caret;
  *index = at;
  refresh(h, s);
  return true;
}

// Must run while the item is still in the vector, because the owner gets its data value, for
// instance to free what it points to.
void delete_item_notice(HWND h, ListBox *s, int i) {
  if (!owner_drawn(h)) return;
  DELETEITEMSTRUCT d{};
  d.CtlType = s->combo ? ODT_COMBOBOX : ODT_LISTBOX;
  d.CtlID = static_cast<UINT>(list_owner_id(h, s));
  d.itemID = static_cast<UINT>(i);
  d.hwndItem = s->combo ? s->combo : h;
  d.itemData = s->items[static_cast<size_t>(i)].data;
  SendMessageW(list_owner(h, s), WM_DELETEITEM, d.CtlID, reinterpret_cast<LPARAM>(&d));
}

// Starts after the given item and wraps round, so that item itself is tried last: with 5 items and
// start 3 the order is 4, 0, 1, 2, 3. A start outside the list begins at 0.
int find(HWND h, ListBox *s, int start, const std::u16string &text, bool exact) {
  int n = count(s);
  if (n == 0) return LB_ERR;
  int from = (start < 0 || start >= n) ? 0 : start + 1;
  for (int k = 0; k < n; ++k) {
    int i = (from + k) % n;
    const ListItem &it = s->items[static_cast<size_t>(i)];
    if (!has_strings(h)) {
      if (it.data == reinterpret_cast<ULONG_PTR>(text.c_str())) return i;
      continue;
    }
    if (exact ? iequal(it.text, text) : iequal_prefix(it.text, text)) return i;
  }
  return LB_ERR;
}

// The user moves to item i (mouse or keys): the caret goes there and, except in a multiple-
// selection list, the selection follows.
void user_select(HWND h, ListBox *s, int i, bool extend, bool toggle) {
  if (i < 0 || i >= count(s)) return;
  int old_caret = s->caret;
  if (!multi(h)) {
    int old = s->cursel;
    s->caret = i;
    // Choosing the item that is already selected moves the caret but draws nothing and sends no
    // LBN_SELCHANGE.
    if (old == i) return;
    s->cursel = i;
    // Scrolling comes before drawing, since redraw_items places the two items by the new top.
    ensure_visible(h, s, i);
    redraw_items(h, s, {old, i}, ODA_SELECT);
    user_notify(h, s, LBN_SELCHANGE);
    return;
  }
  s->caret = i;
  ensure_visible(h, s, i);
  bool changed = false;
  if (has_style(h, LBS_EXTENDEDSEL) && !toggle) {
    // Plain selection makes i the anchor and selects it alone; extending keeps the anchor and
    // selects what lies between. With anchor 2, extending to 5 selects 2 to 5, and extending next
    // to 1 leaves just 1 and 2 selected.
    int a = extend ? s->anchor : i;
    if (!extend) s->anchor = i;
    int lo = std::min(a, i), hi = std::max(a, i);
    for (int k = 0; k < count(s); ++k) {
      bool want = k >= lo && k <= hi;
      if (s->items[static_cast<size_t>(k)].selected != want) {
        s->items[static_cast<size_t>(k)].selected = want;
        changed = true;
      }
    }
    // Any number of items may have flipped, so the whole list is repainted rather than a pair.
    if (changed && s->redraw) InvalidateRect(h, nullptr, TRUE);
  } else if (toggle) {
    // Flips this item alone and keeps the rest of the selection. The anchor moves here so that a
    // later extension starts from this item.
    s->items[static_cast<size_t>(i)].selected = !s->items[static_cast<size_t>(i)].selected;
    s->anchor = i;
    changed = true;
    redraw_items(h, s, {old_caret, i}, ODA_SELECT);
  }
  // The caret may have moved with the selection unchanged, as when a typed character finds an item
  // in an LBS_MULTIPLESEL list.
  if (!changed) redraw_items(h, s, {old_caret, i}, ODA_FOCUS);
  // Sent last, so an owner that queries the list from its handler sees the new selection and
  // caret.
  if (changed) user_notify(h, s, LBN_SELCHANGE);
}

// Works out a new caret position from the key, brings it into range, and then moves there as the
// selection style requires. An empty list ignores keys.
void key(HWND h, ListBox *s, UINT vk) {
  int n = count(s);
  if (n == 0) return;
  int r = rows(h, s);
  int c = s->caret;
  bool mc = multicolumn(h);
  switch (vk) {
    case VK_UP: c -= 1; break;
    case VK_DOWN: c += 1; break;
    // In a multicolumn list the neighbour to the left is a full column, r items, away; otherwise
    // Left and Right act like Up and Down.
    case VK_LEFT: c -= mc ? r : 1; break;
    case VK_RIGHT: c += mc ? r : 1; break;
    // A page in a single column is one row short of the view, so a row of context stays visible;
    // with one row it still moves by 1.
    case VK_PRIOR: c -= mc ? r * visible_columns(h, s) : std::max(1, r - 1); break;
    case VK_NEXT: c += mc ? r * visible_columns(h, s) : std::max(1, r - 1); break;
    case VK_HOME: c = 0; break;
    case VK_END: c = n - 1; break;
    // Space toggles in an LBS_MULTIPLESEL list. In an extended one it selects the caret item
    // alone, or toggles it with Ctrl held. In a single-selection list it does nothing.
    case VK_SPACE:
      if (has_style(h, LBS_MULTIPLESEL)) user_select(h, s, c, false, true);
      else if (has_style(h, LBS_EXTENDEDSEL)) user_select(h, s, c, false, control_down());
      return;
    default: return;
  }
  // Steps past either end stop at the end: with 12 items in rows of 5, Right from item 9 asks for
  // 14 and gets 11.
  c = std::max(0, std::min(n - 1, c));
  // Here movement keys carry just the caret and leave the selection to the space bar, so no
  // LBN_SELCHANGE is sent.
  if (has_style(h, LBS_MULTIPLESEL)) {
    int old = s->caret;
    s->caret = c;
    ensure_visible(h, s, c);
    redraw_items(h, s, {old, c}, ODA_FOCUS);
    return;
  }
  user_select(h, s, c, shift_down(), false);
}

void scroll(HWND h, ListBox *s, UINT code, int pos, bool horizontal) {
  // A multicolumn list scrolls sideways by whole columns, and a column is rows() items. Line and
  // page steps are both one column there.
  int step = (multicolumn(h) && horizontal) ? rows(h, s) : 1;
  int page = (multicolumn(h) && horizontal) ? rows(h, s) : std::max(1, rows(h, s) - 1);
  switch (code) {
    case SB_LINEUP: set_top(h, s, s->top - step); break;
    case SB_LINEDOWN: set_top(h, s, s->top + step); break;
    case SB_PAGEUP: set_top(h, s, s->top - page); break;
    case SB_PAGEDOWN: set_top(h, s, s->top + page); break;
    case SB_THUMBTRACK:
    // The bar counts columns in a multicolumn list, so position 2 with 5 rows means top 10.
    case SB_THUMBPOSITION: set_top(h, s, pos * step); break;
    case SB_TOP: set_top(h, s, 0); break;
    // The count is past the furthest top on purpose; set_top cuts it back.
    case SB_BOTTOM: set_top(h, s, count(s)); break;
    default: break;
  }
}

}  // namespace

// For a combo box's list the owner is the combo box's parent, not the combo box, and list_owner_id
// gives the combo box's id to match.
HWND list_owner(HWND list, ListBox *s) { return s->combo ? GetParent(s->combo) : GetParent(list); }
int list_owner_id(HWND list, ListBox *s) { return id_of(s->combo ? s->combo : list); }

// The program's way to select: it draws but sends no notification. An index out of range clears
// the selection, which leaves the caret where it was.
void list_select(HWND h, ListBox *s, int index) {
  if (index < -1 || index >= count(s)) index = -1;
  int old = s->cursel;
  s->cursel = index;
  if (index >= 0) {
    s->caret = index;
    ensure_visible(h, s, index);
  }
  if (old != index) redraw_items(h, s, {old, index}, ODA_SELECT);
}

// Gives the nearest item even for a point outside, and reports through outside that it was not a
// true hit. The result is -1 just for an empty list.
int list_index_at(HWND h, ListBox *s, POINT pt, bool *outside) {
  RECT rc;
  GetClientRect(h, &rc);
  *outside = PtInRect(&rc, pt) == FALSE;
  if (s->items.empty()) return -1;
  int ih = std::max(1, s->item_height);
  int i;
  if (multicolumn(h)) {
    int cw = column_width(h, s), r = rows(h, s);
    int col = std::max(0, static_cast<int>(pt.x) / cw);
    int row = std::max(0, std::min(r - 1, static_cast<int>(pt.y) / ih));
    i = s->top + col * r + row;
  } else {
    // Points above or below the client area are pulled to its edge first. With top 3 and 16-pixel
    // items, y = 40 gives 3 + 2 = 5.
    int y = std::max(0, std::min(static_cast<int>(rc.bottom) - 1, static_cast<int>(pt.y)));
    i = s->top + y / ih;
  }
  // The blank space after the last item answers with that item, but marked as outside so that a
  // click there selects nothing.
  if (i >= count(s)) {
    i = count(s) - 1;
    *outside = true;
  }
  return i;
}

void list_measure(HWND h, ListBox *s, UINT ctl_type, UINT ctl_id, HWND owner) {
  MEASUREITEMSTRUCT mi{};
  mi.CtlType = ctl_type;
  mi.CtlID = ctl_id;
  mi.itemID = 0;
  RECT rc;
  GetClientRect(h, &rc);
  mi.itemWidth = static_cast<UINT>(rc.right);
  // Filled in with the present height, so an owner that does not answer leaves it as it is. A
  // reply outside 1 to 255 is ignored.
  mi.itemHeight = static_cast<UINT>(s->item_height);
  SendMessageW(owner, WM_MEASUREITEM, ctl_id, reinterpret_cast<LPARAM>(&mi));
  if (mi.itemHeight > 0 && mi.itemHeight <= 255) s->item_height = static_cast<int>(mi.itemHeight);
}

ListBox *list_state(HWND list) { return state_of<ListBox>(list); }

LRESULT CALLBACK ListBoxProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  ListBox *s = lifecycle<ListBox>(h, msg);
  if (!s) return DefWindowProcW(h, msg, wp, lp);
  LRESULT r = 0;
  if (window_bar_message(h, msg, wp, lp, &r)) return r;  // the mouse on the list's own bar
  // A new font changes the row height, except in an owner-drawn list, whose height comes from its
  // owner.
  if (font_message(s, h, msg, wp, lp, &r)) {
    if (msg == WM_SETFONT && !owner_drawn(h)) s->item_height = font_height(font_for(s));
    return r;
  }
  // The count on entry. Code that adds or removes items must call count(s) afterwards instead.
  int n = count(s);
  // Goes through a signed type so that a wParam of -1 arrives as -1 and valid() turns it down.
  auto idx = static_cast<int>(static_cast<INT_PTR>(wp));
  auto valid = [&](int i) { return i >= 0 && i < n; };
  switch (msg) {
    case WM_CREATE: {
      auto *cs = reinterpret_cast<CREATESTRUCTW *>(lp);
      // The font's height must be set first: list_measure offers it to the owner as the default,
      // and the shrinking below needs the final height.
      s->item_height = font_height(font_for(s));
      if (cs->style & LBS_NOREDRAW) s->redraw = false;
      if ((cs->style & LBS_OWNERDRAWFIXED) && !s->combo)
        list_measure(h, s, ODT_LISTBOX, static_cast<UINT>(id_of(h)), GetParent(h));
      // Without LBS_NOINTEGRALHEIGHT the list shows whole items only: it shrinks to them.
      if (!(cs->style & (LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWVARIABLE)) && !s->combo && s->item_height > 0) {
        RECT wr, cr;
        GetWindowRect(h, &wr);
        GetClientRect(h, &cr);
        // With 16-pixel items a client height of 100 becomes 96. The window loses the same 4
        // pixels, so its borders keep their size.
        int whole = cr.bottom / s->item_height * s->item_height;
        if (whole > 0 && whole < cr.bottom)
          SetWindowPos(h, nullptr, 0, 0, wr.right - wr.left, (wr.bottom - wr.top) - (cr.bottom - whole),
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      update_bars(h, s);
      return 0;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_DESTROY:
      // The owner hears of every owner-drawn item as the list goes.
      for (int i = 0; i < n; ++i) delete_item_notice(h, s, i);
      return DefWindowProcW(h, msg, wp, lp);
    // Claims the erase as done because paint fills the background itself, which avoids a flash
    // between the two.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
      return paint_message(h, [&](HDC dc) {
        if (s->redraw) paint(h, s, dc);
      });
    case WM_SETREDRAW:
      s->redraw = wp != 0;
      // Paints that arrive while redraw is off draw nothing, so turning it on again repaints the
      // whole list.
      if (s->redraw) refresh(h, s);
      return 0;
    case WM_SIZE: update_bars(h, s); return DefWindowProcW(h, msg, wp, lp);
    case WM_ENABLE: InvalidateRect(h, nullptr, TRUE); return 0;
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
      int at = msg == LB_ADDSTRING ? -1 : idx;
      // An index equal to the count is allowed and appends.
      if (msg == LB_INSERTSTRING && at > n) return LB_ERR;
      int i = 0;
      if (!store(h, s, at, lp, &i)) return LB_ERRSPACE;
      return i;
    }
    case LB_DELETESTRING: {
      if (!valid(idx)) return LB_ERR;
      // The owner has to be told before the erase, while the item's data can still be read.
      delete_item_notice(h, s, idx);
      s->items.erase(s->items.begin() + idx);
      // Deleting the selected item leaves no selection; deleting an earlier one moves the index
      // along, so cursel 4 becomes 3 when item 2 goes.
      if (!multi(h)) {
        if (s->cursel == idx) s->cursel = -1;
        else if (s->cursel > idx) --s->cursel;
      }
      if (s->caret > idx) --s->caret;
      // The caret and top may have pointed at the last item; both fall back to the new last one,
      // or to 0 in an empty list.
      if (s->caret >= count(s)) s->caret = std::max(0, count(s) - 1);
      if (s->top >= count(s)) s->top = std::max(0, count(s) - 1);
      refresh(h, s);
      return count(s);
    }
    case LB_RESETCONTENT:
      for (int i = 0; i < n; ++i) delete_item_notice(h, s, i);
      s->items.clear();
      s->cursel = -1;
      s->caret = s->anchor = s->top = 0;
      refresh(h, s);
      return LB_OKAY;
    case LB_GETCOUNT: return n;
    case LB_GETTEXT: {
      if (!valid(idx)) return LB_ERR;
      const ListItem &it = s->items[static_cast<size_t>(idx)];
      if (!has_strings(h)) {
        if (lp) *reinterpret_cast<ULONG_PTR *>(lp) = it.data;
        return sizeof(ULONG_PTR);
      }
      // The caller's buffer must hold the text and a closing zero, so LB_GETTEXTLEN's answer plus
      // one. No size is passed in to check against.
      if (lp) {
        auto *out = reinterpret_cast<char16_t *>(lp);
        std::copy(it.text.begin(), it.text.end(), out);
        out[it.text.size()] = 0;
      }
      return static_cast<LRESULT>(it.text.size());
    }
    case LB_GETTEXTLEN:
      if (!valid(idx)) return LB_ERR;
      return has_strings(h) ? static_cast<LRESULT>(s->items[static_cast<size_t>(idx)].text.size())
                            : static_cast<LRESULT>(sizeof(ULONG_PTR));
    case LB_GETITEMDATA:
      if (!valid(idx)) return LB_ERR;
      return static_cast<LRESULT>(s->items[static_cast<size_t>(idx)].data);
    case LB_SETITEMDATA:
      if (!valid(idx)) return LB_ERR;
      s->items[static_cast<size_t>(idx)].data = static_cast<ULONG_PTR>(lp);
      return LB_OKAY;
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
    case LB_SELECTSTRING: {
      std::u16string text = lp && has_strings(h) ? std::u16string(reinterpret_cast<const char16_t *>(lp)) : std::u16string();
      int i;
      if (has_strings(h)) {
        i = find(h, s, idx, text, msg == LB_FINDSTRINGEXACT);
      } else {
        // Without strings, lParam is the value to look for in data. The search runs from the first
        // item and does not use the start index.
        i = LB_ERR;
        for (int k = 0; k < n; ++k)
          if (s->items[static_cast<size_t>(k)].data == static_cast<ULONG_PTR>(lp)) { i = k; break; }
      }
      if (msg == LB_SELECTSTRING && i != LB_ERR) {
        // In a multiple-selection list the found item is added to the selection and the others
        // keep theirs. Neither branch sends LBN_SELCHANGE.
        if (multi(h)) {
          s->items[static_cast<size_t>(i)].selected = true;
          s->caret = i;
          ensure_visible(h, s, i);
          refresh(h, s);
        } else {
          list_select(h, s, i);
        }
      }
      return i;
    }
    case LB_GETCURSEL: return multi(h) ? s->caret : s->cursel;
    case LB_SETCURSEL:
      if (multi(h)) return LB_ERR;
      list_select(h, s, valid(idx) ? idx : -1);
      // Clearing with -1 also answers LB_ERR, although the selection has been cleared.
      return valid(idx) ? idx : LB_ERR;
    case LB_GETSEL:
      if (!valid(static_cast<int>(static_cast<INT_PTR>(wp)))) return LB_ERR;
      return is_selected(h, s, idx) ? 1 : 0;
    case LB_SETSEL: {
      if (!multi(h)) return LB_ERR;
      auto i = static_cast<int>(lp);
      if (i == -1) {
        for (auto &it : s->items) it.selected = wp != 0;
      } else {
        if (!valid(i)) return LB_ERR;
        s->items[static_cast<size_t>(i)].selected = wp != 0;
      }
      if (s->redraw) InvalidateRect(h, nullptr, TRUE);
      return LB_OKAY;
    }
    case LB_SELITEMRANGE:
    case LB_SELITEMRANGEEX: {
      if (!multi(h)) return LB_ERR;
      int a, b;
      bool on = true;
      if (msg == LB_SELITEMRANGE) {
        // LB_SELITEMRANGE packs both ends into lParam, 16 bits each, with wParam as the on or off
        // switch.
        a = LOWORD(lp);
        b = HIWORD(lp);
        on = wp != 0;
      } else {
        a = idx;
        b = static_cast<int>(lp);
        // LB_SELITEMRANGEEX has no switch; a reversed pair means deselect, so 5 and 2 clear items
        // 2 to 5.
        if (b < a) { std::swap(a, b); on = false; }
      }
      for (int k = std::max(0, a); k <= std::min(n - 1, b); ++k) s->items[static_cast<size_t>(k)].selected = on;
      if (s->redraw) InvalidateRect(h, nullptr, TRUE);
      return LB_OKAY;
    }
    case LB_GETSELCOUNT: {
      if (!multi(h)) return LB_ERR;
      return std::count_if(s->items.begin(), s->items.end(), [](const ListItem &it) { return it.selected; });
    }
    case LB_GETSELITEMS: {
      if (!multi(h)) return LB_ERR;
      auto *out = reinterpret_cast<INT *>(lp);
      int got = 0;
      // Stops after wParam indexes, the room the caller says it has.
      for (int k = 0; k < n && got < idx; ++k)
        if (s->items[static_cast<size_t>(k)].selected) {
          if (out) out[got] = k;
          ++got;
        }
      return got;
    }
    case LB_SETCARETINDEX: {
      if (!valid(idx)) return LB_ERR;
      int old = s->caret;
      s->caret = idx;
      if (!lp) ensure_visible(h, s, idx);
      redraw_items(h, s, {old, idx}, ODA_FOCUS);
      return LB_OKAY;
    }
    case LB_GETCARETINDEX: return s->caret;
    case LB_SETANCHORINDEX:
      if (!valid(idx)) return LB_ERR;
      s->anchor = idx;
      return LB_OKAY;
    case LB_GETANCHORINDEX: return s->anchor;
    case LB_SETTOPINDEX:
      // An empty list takes any index, which set_top then brings to 0.
      if (n && !valid(idx)) return LB_ERR;
      set_top(h, s, idx);
      return LB_OKAY;
    case LB_GETTOPINDEX: return s->top;
    case LB_SETCOLUMNWIDTH:
      s->column_width = static_cast<int>(wp);
      refresh(h, s);
      return 0;
    case LB_SETITEMHEIGHT:
      if (lp <= 0 || lp > 255) return LB_ERR;
      s->item_height = static_cast<int>(lp);
      refresh(h, s);
      return LB_OKAY;
    case LB_GETITEMHEIGHT: return s->item_height;
    case LB_GETITEMRECT: {
      // An empty list answers for index 0 with the place its first item would take.
      if (!(valid(idx) || (idx == 0 && n == 0)) || !lp) return LB_ERR;
      *reinterpret_cast<RECT *>(lp) = item_rect(h, s, idx);
      return 1;
    }
    case LB_ITEMFROMPOINT: {
      bool outside = false;
      int i = list_index_at(h, s, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}, &outside);
      if (i < 0) return MAKELRESULT(0xFFFF, 1);
      return MAKELRESULT(static_cast<WORD>(i), outside ? 1 : 0);
    }
    case LB_SETTABSTOPS: {
      // Given in dialog units: a quarter of the dialog's average character width each.
      int bx = LOWORD(GetDialogBaseUnits());
      // With a base width of 8, a stop of 32 units becomes 32 * 8 / 4 = 64 pixels. With no stops
      // stored, draw_item passes none and TabbedTextOutW falls back on its own spacing.
      s->tabs.clear();
      auto *t = reinterpret_cast<const INT *>(lp);
      if (wp == 1 && t) s->tabs.push_back(t[0] * bx / 4);
      else
        for (WPARAM k = 0; t && k < wp; ++k) s->tabs.push_back(t[k] * bx / 4);
      if (s->redraw) InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case LB_SETHORIZONTALEXTENT: s->extent = static_cast<int>(wp); return 0;
    case LB_GETHORIZONTALEXTENT: return s->extent;
    case LB_INITSTORAGE: s->items.reserve(s->items.size() + wp); return static_cast<LRESULT>(s->items.capacity());
    case WM_VSCROLL: scroll(h, s, LOWORD(wp), HIWORD(wp), false); return 0;
    case WM_HSCROLL: scroll(h, s, LOWORD(wp), HIWORD(wp), true); return 0;
    case WM_SETFOCUS:
      s->focus = true;
      // The focus flag is set before drawing because draw_item reads it; an empty list shows its
      // mark through index -1.
      redraw_items(h, s, {n ? s->caret : -1}, ODA_FOCUS);
      if (!s->combo) notify(h, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focus = false;
      redraw_items(h, s, {n ? s->caret : -1}, ODA_FOCUS);
      if (!s->combo) notify(h, LBN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (!s->combo && GetFocus() != h) SetFocus(h);
      bool outside = false;
      int i = list_index_at(h, s, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}, &outside);
      if (i >= 0 && !outside) {
        bool ctrl = (wp & MK_CONTROL) != 0, shift = (wp & MK_SHIFT) != 0;
        if (has_style(h, LBS_MULTIPLESEL)) user_select(h, s, i, false, true);
        else user_select(h, s, i, shift, has_style(h, LBS_EXTENDEDSEL) && ctrl);
        if (msg == WM_LBUTTONDBLCLK) user_notify(h, s, LBN_DBLCLK);
      }
      // Capture keeps the moves and the release coming when the mouse leaves the list. It is taken
      // even if the press hit no item, so dragging onto one can still select it.
      SetCapture(h);
      s->tracking = true;
      return 0;
    }
    case WM_MOUSEMOVE:
      // Dragging carries a single selection along, or stretches an extended one from its anchor.
      // LBS_MULTIPLESEL is left out, since there a press toggles one item.
      if (s->tracking && !has_style(h, LBS_MULTIPLESEL)) {
        bool outside = false;
        int i = list_index_at(h, s, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}, &outside);
        if (i >= 0 && !outside) user_select(h, s, i, has_style(h, LBS_EXTENDEDSEL), false);
      }
      return 0;
    case WM_LBUTTONUP:
      if (s->tracking) {
        s->tracking = false;
        if (GetCapture() == h) ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED: s->tracking = false; return 0;
    case WM_KEYDOWN:
      key(h, s, static_cast<UINT>(wp));
      return DefWindowProcW(h, msg, wp, lp);  // F1 asks for help
    case WM_CHAR: {
      if (!has_strings(h) || wp < 0x20) return 0;
      std::u16string one(1, static_cast<char16_t>(wp));
      // The search starts after the caret, so typing the same letter again steps through the items
      // that begin with it and wraps round.
      int i = find(h, s, s->caret, one, false);
      if (i != LB_ERR) {
        user_select(h, s, i, false, false);
      }
      return 0;
    }
    default: return DefWindowProcW(h, msg, wp, lp);
  }
}

}  // namespace plat::ui::ctl
