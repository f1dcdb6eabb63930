// The "static" class: text in its alignments, icons and bitmaps (not owned by the control),
// filled rectangles, frames and etched lines. The type is the low five bits of the style.
// Transparent to the mouse unless SS_NOTIFY.
#include <windows.h>

#include "user32/ctl_common.h"

namespace plat::ui::ctl {
namespace {

// Runs a static control: StaticProc keeps one state object for each window and a paint routine
// draws from it. Messages go first through lifecycle, which yields the state, then font_message,
// and then the switch. Handlers that change the look store a handle or pass text to DefWindowProcW
// and invalidate the window; they draw nothing themselves. WM_PAINT then reads style, text,
// enabled state and handles afresh, so the drawing follows the latest values. The icon and bitmap
// slots are independent, and the style type decides which one is shown.
struct Static : Base {
  HICON icon = nullptr;
  HBITMAP bitmap = nullptr;
};

// Masks out the flag bits on each call, so a later style change is seen at once. For example,
// 0x5000010E & 0x1F gives 0x0E, SS_BITMAP, with SS_NOTIFY dropped.
UINT type_of(HWND h) { return style_of(h) & SS_TYPEMASK; }
bool is_text(UINT t) {
  return t == SS_LEFT || t == SS_CENTER || t == SS_RIGHT || t == SS_SIMPLE || t == SS_LEFTNOWORDWRAP;
}

void paint(HWND h, Static *s, HDC dc) {
  RECT rc;
  GetClientRect(h, &rc);
  DWORD style = style_of(h);
  UINT t = type_of(h);
  bool enabled = IsWindowEnabled(h) != FALSE;
  if (is_text(t)) {
    HBRUSH bg = ctl_color(h, dc, WM_CTLCOLORSTATIC);
    if (t != SS_SIMPLE || bg) FillRect(dc, &rc, bg);
    UINT f = DT_EXPANDTABS;
    switch (t) {
      case SS_CENTER: f |= DT_CENTER | DT_WORDBREAK; break;
      case SS_RIGHT: f |= DT_RIGHT | DT_WORDBREAK; break;
      case SS_SIMPLE: f |= DT_LEFT | DT_SINGLELINE; break;
      // Neither wraps nor forces a single line, so line breaks in the text still count while long
      // lines run on past the edge.
      case SS_LEFTNOWORDWRAP: f |= DT_LEFT; break;
      default: f |= DT_LEFT | DT_WORDBREAK; break;
    }
    if (style & SS_NOPREFIX) f |= DT_NOPREFIX;
    // DT_VCENTER works only together with DT_SINGLELINE, so wrapping has to be removed here.
    if (style & SS_CENTERIMAGE) f = (f & ~static_cast<UINT>(DT_WORDBREAK)) | DT_VCENTER | DT_SINGLELINE;
    // The ellipsis styles are values of a two-bit field, not separate flags: 0x4000, 0x8000 and
    // 0xC000. Testing single bits would make SS_WORDELLIPSIS match all three.
    if ((style & SS_ELLIPSISMASK) == SS_ENDELLIPSIS) f |= DT_END_ELLIPSIS;
    if ((style & SS_ELLIPSISMASK) == SS_PATHELLIPSIS) f |= DT_PATH_ELLIPSIS;
    if ((style & SS_ELLIPSISMASK) == SS_WORDELLIPSIS) f |= DT_WORD_ELLIPSIS;
    HGDIOBJ old = SelectObject(dc, font_for(s));
    // Must follow ctl_color, because a WM_CTLCOLORSTATIC handler may set the text colour, as
    // DefWindowProcW does, and would undo the grey.
    if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    std::u16string text = window_text(h);
    RECT tr = rc;
    DrawTextW(dc, reinterpret_cast<LPCWSTR>(text.c_str()), static_cast<int>(text.size()), &tr, f);
    SelectObject(dc, old);
  } else if (t == SS_BLACKRECT || t == SS_GRAYRECT || t == SS_WHITERECT) {
    fill_sys(dc, rc, t == SS_BLACKRECT ? COLOR_WINDOWFRAME : t == SS_GRAYRECT ? COLOR_3DSHADOW : COLOR_3DHILIGHT);
  } else if (t == SS_BLACKFRAME || t == SS_GRAYFRAME || t == SS_WHITEFRAME) {
    FrameRect(dc, &rc,
              GetSysColorBrush(t == SS_BLACKFRAME ? COLOR_WINDOWFRAME : t == SS_GRAYFRAME ? COLOR_3DSHADOW : COLOR_3DHILIGHT));
  } else if (t == SS_ETCHEDHORZ || t == SS_ETCHEDVERT || t == SS_ETCHEDFRAME) {
    RECT r = rc;
    DrawEdge(dc, &r, EDGE_ETCHED, t == SS_ETCHEDHORZ ? BF_TOP : t == SS_ETCHEDVERT ? BF_LEFT : BF_RECT);
  } else if (t == SS_BITMAP || t == SS_ICON) {
    HBRUSH bg = ctl_color(h, dc, WM_CTLCOLORSTATIC);
    FillRect(dc, &rc, bg);
    if (t == SS_ICON && s->icon) {
      int cx = GetSystemMetrics(SM_CXICON), cy = GetSystemMetrics(SM_CYICON);
      // The client rectangle starts at 0, so right is its width: 100 with a 32-pixel icon gives
      // 34. A width of 20 gives -6, which crops the icon on both sides.
      int x = (style & SS_CENTERIMAGE) ? (rc.right - cx) / 2 : 0;
      int y = (style & SS_CENTERIMAGE) ? (rc.bottom - cy) / 2 : 0;
      DrawIconEx(dc, x, y, s->icon, 0, 0, 0, nullptr, DI_NORMAL);
    }
    if (t == SS_BITMAP && s->bitmap) {
      BITMAP bm{};
      // Supplies the size for centring and copying. If it fails, for instance on a bitmap already
      // deleted, just the background is drawn.
      if (GetObjectW(s->bitmap, sizeof bm, &bm)) {
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, s->bitmap);
        int x = 0, y = 0;
        if (style & SS_CENTERIMAGE) {
          x = (rc.right - bm.bmWidth) / 2;
          y = (rc.bottom - bm.bmHeight) / 2;
        }
        BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
        // The bitmap has to leave the memory DC before that is deleted, since its owner goes on
        // using it and a bitmap fits in one DC at a time.
        SelectObject(mem, old);
        DeleteDC(mem);
      }
    }
  }
  // Drawn last and for every type, so the edge lies on top of the content.
  if (style & SS_SUNKEN) {
    RECT r = rc;
    DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
  }
}

}  // namespace

LRESULT CALLBACK StaticProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Static *s = lifecycle<Static>(h, msg);
  if (!s) return DefWindowProcW(h, msg, wp, lp);
  LRESULT r = 0;
  if (font_message(s, h, msg, wp, lp, &r)) return r;
  UINT t = type_of(h);
  switch (msg) {
    case WM_NCCREATE: {
      auto *cs = reinterpret_cast<CREATESTRUCTW *>(lp);
      // IS_INTRESOURCE comes before the index, as an ordinal name is a number and must not be
      // dereferenced.
      if (t == SS_ICON && cs->lpszName && (IS_INTRESOURCE(cs->lpszName) || cs->lpszName[0])) {
        // The text names the icon resource of the creating module ("\xFFFF" id for an ordinal).
        LPCWSTR name = cs->lpszName;
        // The ordinal is the unit after the marker: 0xFFFF, 101 loads resource 101.
        if (!IS_INTRESOURCE(name) && name[0] == 0xFFFF) name = MAKEINTRESOURCEW(name[1]);
        s->icon = LoadIconW(cs->hInstance, name);
        // DefWindowProcW stores lpszName as the window text. The copy keeps the resource name out
        // of it and leaves the caller's structure unchanged.
        CREATESTRUCTW copy = *cs;
        copy.lpszName = u"";
        return DefWindowProcW(h, msg, wp, reinterpret_cast<LPARAM>(&copy));
      }
      return DefWindowProcW(h, msg, wp, lp);
    }
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_NCHITTEST:
      if (!has_style(h, SS_NOTIFY)) return HTTRANSPARENT;
      return DefWindowProcW(h, msg, wp, lp);
    case WM_LBUTTONDOWN:
      if (has_style(h, SS_NOTIFY)) notify(h, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (has_style(h, SS_NOTIFY)) notify(h, STN_DBLCLK);
      return 0;
    // Claims the erase without drawing, because paint fills the background of text and image types
    // itself.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return paint_message(h, [&](HDC dc) { paint(h, s, dc); });
    case WM_SETTEXT:
      if (t == SS_ICON) return TRUE;
      r = DefWindowProcW(h, msg, wp, lp);
      // DefWindowProcW just stores the text of a control, so the repaint is requested here.
      InvalidateRect(h, nullptr, TRUE);
      return r;
    case WM_ENABLE:
      InvalidateRect(h, nullptr, TRUE);
      if (has_style(h, SS_NOTIFY)) notify(h, wp ? STN_ENABLE : STN_DISABLE);
      return 0;
    case STM_SETICON: {
      HICON old = s->icon;
      s->icon = reinterpret_cast<HICON>(wp);
      InvalidateRect(h, nullptr, TRUE);
      // The previous handle goes back to the sender, which has to free it if needed; nothing here
      // destroys it.
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETICON: return reinterpret_cast<LRESULT>(s->icon);
    case STM_SETIMAGE: {
      HANDLE old = nullptr;
      // The slot follows wp, not the control's type: a bitmap set on an SS_ICON control is stored
      // but not painted. Cursors share the icon slot.
      if (wp == IMAGE_BITMAP) {
        old = s->bitmap;
        s->bitmap = reinterpret_cast<HBITMAP>(lp);
      } else if (wp == IMAGE_ICON || wp == IMAGE_CURSOR) {
        old = s->icon;
        s->icon = reinterpret_cast<HICON>(lp);
      } else {
        return 0;
      }
      InvalidateRect(h, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETIMAGE:
      if (wp == IMAGE_BITMAP) return reinterpret_cast<LRESULT>(s->bitmap);
      if (wp == IMAGE_ICON || wp == IMAGE_CURSOR) return reinterpret_cast<LRESULT>(s->icon);
      return 0;
    default: return DefWindowProcW(h, msg, wp, lp);
  }
}

}  // namespace plat::ui::ctl
