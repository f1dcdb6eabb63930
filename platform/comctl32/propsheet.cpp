// Property sheets: pages made from PROPSHEETPAGEW records, and the modal sheet that shows
// them. The frame is a dialog-class window whose children are, in z-order, the tab strip,
// then OK, Cancel, Apply and Help, then the pages, each a WS_CHILD dialog made on its first
// activation through the dialog manager. Notifications go to the pages as WM_NOTIFY with
// PSHNOTIFY; their answers come back through DWLP_MSGRESULT.
#include <commctrl.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/faults.h"
#include "comctl32/comctl32.h"
#include "user32/dialogs.h"

using namespace plat;
using namespace plat::ui;

namespace {

struct Page {
  // The caller's record copied by its size (with whatever caller data follows the documented
  // fields); the sheet hands this copy to the page, so a change the page makes is what its
  // later callbacks see.
  std::vector<BYTE> record;
  std::u16string title;
  HWND hwnd = nullptr;
  PROPSHEETPAGEW *psp() { return reinterpret_cast<PROPSHEETPAGEW *>(record.data()); }
};

struct PageTable {
  std::mutex mu;
  std::map<uintptr_t, std::shared_ptr<Page>> pages;
  uintptr_t next = 1;
};

PageTable &table() {
  static auto *t = new PageTable;
  return *t;
}

std::shared_ptr<Page> find_page(HPROPSHEETPAGE h) {
  PageTable &t = table();
  std::lock_guard<std::mutex> g(t.mu);
  auto it = t.pages.find(reinterpret_cast<uintptr_t>(h));
  return it == t.pages.end() ? nullptr : it->second;
}

bool is_text(LPCWSTR p) { return p && (reinterpret_cast<uintptr_t>(p) >> 16) != 0; }

std::u16string load_text(HINSTANCE inst, LPCWSTR p) {
  if (!p) return u"";
  if (is_text(p)) return p;
  WCHAR buf[256];
  int n = LoadStringW(inst, UINT(reinterpret_cast<uintptr_t>(p)), buf, 256);
  return n > 0 ? std::u16string(buf, size_t(n)) : std::u16string();
}

// The page's template, parsed; false when it cannot be found or read.
bool page_template(Page &pg, DialogTemplate *out) {
  PROPSHEETPAGEW *p = pg.psp();
  const BYTE *data = nullptr;
  size_t size = 0;
  if (p->dwFlags & PSP_DLGINDIRECT) {
    data = reinterpret_cast<const BYTE *>(p->pResource);
    size = 65536u * 4u;  // a template in memory carries no size: read as far as it goes
  } else {
    HRSRC r = FindResourceW(p->hInstance, p->pszTemplate, RT_DIALOG);
    if (!r) return false;
    data = static_cast<const BYTE *>(LockResource(LoadResource(p->hInstance, r)));
    size = SizeofResource(p->hInstance, r);
  }
  if (!data) return false;
  std::string err;
  return parse_dialog_template(data, size, out, &err);
}

UINT page_callback(Page &pg, UINT msg) {
  PROPSHEETPAGEW *p = pg.psp();
  if (!(p->dwFlags & PSP_USECALLBACK) || !p->pfnCallback) return 1;
  return p->pfnCallback(nullptr, msg, p);
}

constexpr int kMarginDlu = 4, kButtonW = 50, kButtonH = 14, kGapDlu = 4;
const char16_t kSheetProp[] = u"VarkoPropSheet";

struct Sheet {
  DWORD flags = 0;
  HINSTANCE instance = nullptr;
  std::u16string caption;
  std::vector<HPROPSHEETPAGE> handles;  // every page of the header, released at the end
  std::vector<std::shared_ptr<Page>> pages;  // the pages shown, in tab order
  int maxcx = 0, maxcy = 0;                  // the largest page template, dialog units
  int current = -1;
  HWND frame = nullptr, tab = nullptr;
  RECT display{};
  std::set<HWND> changed;
  bool applied = false;
  HICON icon = nullptr;
  UINT start = 0;
};

Sheet *sheet_of(HWND frame) { return static_cast<Sheet *>(GetPropW(frame, kSheetProp)); }

INT_PTR answer(HWND h, LRESULT v) {
  SetWindowLongPtrW(h, DWLP_MSGRESULT, v);
  return TRUE;
}

LRESULT notify_page(Sheet *s, HWND page, UINT code, LPARAM lp) {
  if (!page) return 0;
  PSHNOTIFY n{};
  n.hdr.hwndFrom = s->frame;
  n.hdr.idFrom = 0;
  n.hdr.code = code;
  n.lParam = lp;
  return SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

HWND current_page(Sheet *s) {
  return s->current >= 0 && s->current < int(s->pages.size()) ? s->pages[size_t(s->current)]->hwnd : nullptr;
}

void set_title(Sheet *s, DWORD flags, const std::u16string &text) {
  std::u16string t = (flags & PSH_PROPTITLE) ? u"Properties for " + text : text;
  SetWindowTextW(s->frame, t.c_str());
}

// Makes page `n`'s dialog; false when its template or its window cannot be made.
bool create_page(Sheet *s, int n) {
  Page &pg = *s->pages[size_t(n)];
  if (pg.hwnd) return true;
  DWORD err = 0;
  if (fault_hit("PropertySheet.page", &err)) {
    SetLastError(err);
    return false;
  }
  DialogTemplate t;
  if (!page_template(pg, &t)) return false;
  // A page is a child of the frame whatever its template says, and lends its controls to the
  // frame's keyboard order.
  t.style &= ~DWORD(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | WS_VISIBLE |
                    WS_DISABLED | DS_CENTER | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
  t.style |= WS_CHILD | DS_CONTROL | DS_3DLOOK;
  t.ex_style |= WS_EX_CONTROLPARENT;
  t.x = t.y = 0;
  PROPSHEETPAGEW *p = pg.psp();
  int id = (p->dwFlags & PSP_DLGINDIRECT) || is_text(p->pszTemplate)
               ? 0
               : int(reinterpret_cast<uintptr_t>(p->pszTemplate));
  std::u16string name = !(p->dwFlags & PSP_DLGINDIRECT) && is_text(p->pszTemplate) ? p->pszTemplate : u"";
  HWND h = create_dialog(p->hInstance, t, s->frame, p->pfnDlgProc, reinterpret_cast<LPARAM>(p), false, id, name);
  if (!h) return false;
  pg.hwnd = h;
  SetWindowPos(h, nullptr, s->display.left, s->display.top, s->display.right - s->display.left,
               s->display.bottom - s->display.top, SWP_NOZORDER | SWP_NOACTIVATE);
  return true;
}

// Shows page `n` (made if needed) and tells it PSN_SETACTIVE; false when it cannot be made.
bool activate(Sheet *s, int n) {
  if (n < 0 || n >= int(s->pages.size())) return false;
  if (!create_page(s, n)) return false;
  HWND old = current_page(s);
  HWND now = s->pages[size_t(n)]->hwnd;
  s->current = n;
  SendMessageW(s->tab, TCM_SETCURSEL, WPARAM(n), 0);
  notify_page(s, now, PSN_SETACTIVE, 0);
  if (old && old != now) ShowWindow(old, SW_HIDE);
  ShowWindow(now, SW_SHOW);
  return true;
}

// The current page may be left: PSN_KILLACTIVE answered FALSE.
bool may_leave(Sheet *s) {
  HWND cur = current_page(s);
  return !cur || !notify_page(s, cur, PSN_KILLACTIVE, 0);
}

// Switches to page `n` as a program asks (PSM_SETCURSEL, a refused apply).
bool switch_to(Sheet *s, int n) {
  if (n == s->current) return true;
  if (!may_leave(s)) return false;
  int old = s->current;
  if (activate(s, n)) return true;
  SendMessageW(s->tab, TCM_SETCURSEL, WPARAM(old), 0);
  return false;
}

void update_apply(Sheet *s) {
  EnableWindow(GetDlgItem(s->frame, ID_APPLY_NOW), !s->changed.empty());
}

// Apply (and OK): every made page hears PSN_APPLY; true when all accepted.
bool apply(Sheet *s, bool ok) {
  if (!may_leave(s)) return false;
  for (size_t i = 0; i < s->pages.size(); ++i) {
    HWND h = s->pages[i]->hwnd;
    if (!h) continue;
    LRESULT r = notify_page(s, h, PSN_APPLY, ok ? TRUE : FALSE);
    // The sheet stays open: on the current page, or on the refusing one.
    if (r == PSNRET_INVALID_NOCHANGEPAGE) return false;
    if (r == PSNRET_INVALID) {
      if (int(i) != s->current) activate(s, int(i));
      return false;
    }
  }
  s->applied = true;
  s->changed.clear();
  update_apply(s);
  return true;
}

void cancel(Sheet *s) {
  if (notify_page(s, current_page(s), PSN_QUERYCANCEL, 0)) return;
  for (auto &pg : s->pages)
    if (pg->hwnd) notify_page(s, pg->hwnd, PSN_RESET, 0);
  EndDialog(s->frame, s->applied ? 1 : 0);
}

void press(Sheet *s, int button) {
  switch (button) {
    case PSBTN_OK:
      if (apply(s, true)) EndDialog(s->frame, 1);
      break;
    case PSBTN_APPLYNOW:
      if (!(s->flags & PSH_NOAPPLYNOW)) apply(s, false);
      break;
    case PSBTN_CANCEL: cancel(s); break;
    case PSBTN_HELP: notify_page(s, current_page(s), PSN_HELP, 0); break;
    default: break;
  }
}

HWND make_button(Sheet *s, int id, const char16_t *text, DWORD style) {
  return CreateWindowExW(0, u"button", text, WS_CHILD | WS_TABSTOP | style, 0, 0, 10, 10, s->frame,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

// Builds the strip and the buttons and sizes the frame around the largest page.
bool build_frame(Sheet *s) {
  HWND f = s->frame;
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(f, WM_GETFONT, 0, 0));
  RECT page{0, 0, s->maxcx, s->maxcy}, margin{0, 0, kMarginDlu, kMarginDlu}, btn{0, 0, kButtonW, kButtonH},
      gap{0, 0, kGapDlu, kGapDlu};
  MapDialogRect(f, &page);
  MapDialogRect(f, &margin);
  MapDialogRect(f, &btn);
  MapDialogRect(f, &gap);
  int m = margin.right;
  s->tab = CreateWindowExW(0, WC_TABCONTROLW, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS, m, m,
                           page.right + 16, page.bottom + 40, f,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_TABCONTROL)), nullptr, nullptr);
  if (!s->tab) return false;
  SendMessageW(s->tab, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  DWORD help = (s->flags & PSH_HASHELP) ? WS_VISIBLE : 0;
  DWORD applyv = (s->flags & PSH_NOAPPLYNOW) ? 0 : WS_VISIBLE | WS_DISABLED;
  HWND b[4] = {make_button(s, IDOK, u"OK", WS_VISIBLE | BS_DEFPUSHBUTTON),
               make_button(s, IDCANCEL, u"Cancel", WS_VISIBLE | BS_PUSHBUTTON),
               make_button(s, ID_APPLY_NOW, u"&Apply", applyv | BS_PUSHBUTTON),
               make_button(s, IDHELP, u"Help", help | BS_PUSHBUTTON)};
  for (HWND x : b) {
    if (!x) return false;
    SendMessageW(x, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  for (size_t i = 0; i < s->pages.size(); ++i) {
    TCITEMW it{};
    it.mask = TCIF_TEXT | TCIF_PARAM;
    it.pszText = s->pages[i]->title.data();
    it.lParam = LPARAM(i);
    SendMessageW(s->tab, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&it));
  }
  RECT d = page;
  SendMessageW(s->tab, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&d));
  int tw = d.right - d.left, th = d.bottom - d.top;
  SetWindowPos(s->tab, nullptr, m, m, tw, th, SWP_NOZORDER | SWP_NOACTIVATE);
  s->display = RECT{m - d.left, m - d.top, m - d.left + page.right, m - d.top + page.bottom};
  // The visible buttons from the right edge: Help, Apply, Cancel, OK.
  int bw = btn.right, bh = btn.bottom, g = gap.right;
  int width = std::max(m + tw + m, m + 4 * (bw + g));
  int y = m + th + m;
  int x = width - m;
  for (int i = 3; i >= 0; --i) {
    if (!(GetWindowLongW(b[i], GWL_STYLE) & WS_VISIBLE)) continue;
    x -= bw;
    SetWindowPos(b[i], nullptr, x, y, bw, bh, SWP_NOZORDER | SWP_NOACTIVATE);
    x -= g;
  }
  RECT wr{0, 0, width, y + bh + m};
  AdjustWindowRectEx(&wr, DWORD(GetWindowLongW(f, GWL_STYLE)), FALSE, DWORD(GetWindowLongW(f, GWL_EXSTYLE)));
  SetWindowPos(f, nullptr, 0, 0, wr.right - wr.left, wr.bottom - wr.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return true;
}

INT_PTR CALLBACK FrameProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  Sheet *s = m == WM_INITDIALOG ? reinterpret_cast<Sheet *>(lp) : sheet_of(h);
  if (!s) return FALSE;
  switch (m) {
    case WM_INITDIALOG: {
      SetPropW(h, kSheetProp, s);
      s->frame = h;
      set_title(s, s->flags, s->caption);
      if (s->icon) SendMessageW(h, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(s->icon));
      if (!build_frame(s)) {
        EndDialog(h, -1);
        return FALSE;
      }
      // The start page, else the first page that can be made.
      bool shown = activate(s, int(s->start < s->pages.size() ? s->start : 0));
      for (int i = 0; !shown && i < int(s->pages.size()); ++i) shown = activate(s, i);
      if (!shown) EndDialog(h, -1);
      return TRUE;
    }
    case WM_NOTIFY: {
      auto *nm = reinterpret_cast<NMHDR *>(lp);
      if (!nm || nm->hwndFrom != s->tab) return FALSE;
      if (nm->code == TCN_SELCHANGING) return answer(h, may_leave(s) ? FALSE : TRUE);
      if (nm->code == TCN_SELCHANGE) {
        int n = int(SendMessageW(s->tab, TCM_GETCURSEL, 0, 0));
        int old = s->current;
        if (!activate(s, n)) SendMessageW(s->tab, TCM_SETCURSEL, WPARAM(old), 0);
        return answer(h, 0);
      }
      return FALSE;
    }
    case WM_COMMAND:
      if (HIWORD(wp) != BN_CLICKED) return FALSE;
      switch (LOWORD(wp)) {
        case IDOK: press(s, PSBTN_OK); return TRUE;
        case IDCANCEL: press(s, PSBTN_CANCEL); return TRUE;
        case ID_APPLY_NOW: press(s, PSBTN_APPLYNOW); return TRUE;
        case IDHELP: press(s, PSBTN_HELP); return TRUE;
        default: return FALSE;
      }
    case WM_CLOSE:
      press(s, PSBTN_CANCEL);
      return TRUE;
    case PSM_CHANGED:
      if (wp) s->changed.insert(reinterpret_cast<HWND>(wp));
      update_apply(s);
      return answer(h, TRUE);
    case PSM_UNCHANGED:
      s->changed.erase(reinterpret_cast<HWND>(wp));
      update_apply(s);
      return answer(h, TRUE);
    case PSM_CANCELTOCLOSE:
      SetDlgItemTextW(h, IDCANCEL, u"Close");
      return answer(h, TRUE);
    case PSM_PRESSBUTTON:
      press(s, int(wp));
      return answer(h, TRUE);
    case PSM_SETCURSEL: {
      int n = -1;
      if (lp) {
        auto pg = find_page(reinterpret_cast<HPROPSHEETPAGE>(lp));
        for (size_t i = 0; i < s->pages.size(); ++i)
          if (pg == s->pages[i]) n = int(i);
      } else {
        n = int(wp);
      }
      return answer(h, n >= 0 && switch_to(s, n) ? TRUE : FALSE);
    }
    case PSM_GETCURRENTPAGEHWND: return answer(h, reinterpret_cast<LRESULT>(current_page(s)));
    case PSM_GETTABCONTROL: return answer(h, reinterpret_cast<LRESULT>(s->tab));
    case PSM_SETTITLEW:
      set_title(s, DWORD(wp), load_text(s->instance, reinterpret_cast<LPCWSTR>(lp)));
      return answer(h, TRUE);
    case PSM_QUERYSIBLINGS:
      for (auto &pg : s->pages) {
        if (!pg->hwnd) continue;
        LRESULT r = SendMessageW(pg->hwnd, PSM_QUERYSIBLINGS, wp, lp);
        if (r) return answer(h, r);
      }
      return answer(h, 0);
    case WM_DESTROY:
      RemovePropW(h, kSheetProp);
      return FALSE;
    default: return FALSE;
  }
}

// The sheets running on this thread, innermost last: Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PageDown
// and Ctrl+PageUp switch the innermost one's pages, whichever of its controls has the focus.
thread_local std::vector<Sheet *> t_sheets;

LRESULT CALLBACK SheetKeys(int code, WPARAM vk, LPARAM lp) {
  bool down = !(lp & (LPARAM(1) << 31));
  if (code == HC_ACTION && down && !t_sheets.empty() && GetKeyState(VK_CONTROL) < 0 &&
      (vk == VK_TAB || vk == VK_NEXT || vk == VK_PRIOR)) {
    Sheet *s = t_sheets.back();
    int n = int(s->pages.size());
    if (n > 0 && s->frame && GetActiveWindow() == s->frame) {
      bool back = vk == VK_PRIOR || (vk == VK_TAB && GetKeyState(VK_SHIFT) < 0);
      switch_to(s, (s->current + (back ? n - 1 : 1)) % n);
      return 1;
    }
  }
  return CallNextHookEx(nullptr, code, vk, lp);
}

HPROPSHEETPAGE make_page(LPCPROPSHEETPAGEW src) {
  if (!src || src->dwSize < PROPSHEETPAGEW_V1_SIZE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  DWORD err = 0;
  if (fault_hit("CreatePropertySheetPageW", &err)) {
    SetLastError(err);
    return nullptr;
  }
  auto pg = std::make_shared<Page>();
  // The record keeps at least the documented fields, so every field may be read.
  pg->record.assign(std::max<size_t>(src->dwSize, sizeof(PROPSHEETPAGEW)), 0);
  std::copy_n(reinterpret_cast<const BYTE *>(src), src->dwSize, pg->record.begin());
  PROPSHEETPAGEW *p = pg->psp();
  if (p->dwSize < PROPSHEETPAGEW_V2_SIZE) p->pszHeaderTitle = p->pszHeaderSubTitle = nullptr;
  if (p->dwSize < PROPSHEETPAGEW_V3_SIZE) p->hActCtx = nullptr;
  if (p->dwSize < PROPSHEETPAGEW_V4_SIZE) p->hbmHeader = nullptr;
  if (p->dwFlags & PSP_USETITLE) {
    pg->title = load_text(p->hInstance, p->pszTitle);
    p->pszTitle = pg->title.c_str();
  }
  if ((p->dwFlags & PSP_USEREFPARENT) && p->pcRefParent) ++*p->pcRefParent;
  uintptr_t id;
  {
    PageTable &t = table();
    std::lock_guard<std::mutex> g(t.mu);
    id = t.next++;
    t.pages[id] = pg;
  }
  page_callback(*pg, PSPCB_ADDREF);
  return reinterpret_cast<HPROPSHEETPAGE>(id);
}

std::u16string page_title(Page &pg) {
  if (pg.psp()->dwFlags & PSP_USETITLE) return pg.title;
  DialogTemplate t;
  return page_template(pg, &t) ? t.caption : u"";
}

}  // namespace

WINCOMMCTRLAPI HPROPSHEETPAGE WINAPI CreatePropertySheetPageW(LPCPROPSHEETPAGEW page) { return make_page(page); }

WINCOMMCTRLAPI BOOL WINAPI DestroyPropertySheetPage(HPROPSHEETPAGE h) {
  std::shared_ptr<Page> pg;
  {
    PageTable &t = table();
    std::lock_guard<std::mutex> g(t.mu);
    auto it = t.pages.find(reinterpret_cast<uintptr_t>(h));
    if (it == t.pages.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    pg = it->second;
    t.pages.erase(it);
  }
  if (pg->hwnd && IsWindow(pg->hwnd)) DestroyWindow(pg->hwnd);
  page_callback(*pg, PSPCB_RELEASE);
  PROPSHEETPAGEW *p = pg->psp();
  if ((p->dwFlags & PSP_USEREFPARENT) && p->pcRefParent && *p->pcRefParent) --*p->pcRefParent;
  return TRUE;
}

namespace plat::ui {

INT_PTR run_property_sheet(LPCPROPSHEETHEADERW hdr, bool release_pages) {
  if (!hdr || hdr->dwSize < PROPSHEETHEADERW_V1_SIZE || (hdr->dwFlags & (PSH_MODELESS | PSH_WIZARD))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  Sheet s;
  s.flags = hdr->dwFlags;
  s.instance = hdr->hInstance;
  s.caption = load_text(hdr->hInstance, hdr->pszCaption);
  if (hdr->dwFlags & PSH_USEHICON) s.icon = hdr->hIcon;
  else if (hdr->dwFlags & PSH_USEICONID) s.icon = LoadIconW(hdr->hInstance, hdr->pszIcon);
  s.start = (hdr->dwFlags & PSH_USEPSTARTPAGE) ? 0 : hdr->nStartPage;
  bool ok = true;
  const BYTE *rec = reinterpret_cast<const BYTE *>(hdr->ppsp);
  for (UINT i = 0; i < hdr->nPages; ++i) {
    HPROPSHEETPAGE h = nullptr;
    if (hdr->dwFlags & PSH_PROPSHEETPAGE) {
      auto *p = reinterpret_cast<LPCPROPSHEETPAGEW>(rec);
      h = p ? make_page(p) : nullptr;
      if (p) rec += p->dwSize;
    } else if (hdr->phpage) {
      h = hdr->phpage[i];
    }
    auto pg = find_page(h);
    if (!pg) {
      ok = false;
      continue;
    }
    s.handles.push_back(h);
    // A page whose callback refuses its creation is left out of the sheet.
    if (!page_callback(*pg, PSPCB_CREATE)) continue;
    DialogTemplate t;
    if (!page_template(*pg, &t)) {
      ok = false;
      continue;
    }
    s.maxcx = std::max<int>(s.maxcx, t.cx);
    s.maxcy = std::max<int>(s.maxcy, t.cy);
    pg->title = page_title(*pg);
    s.pages.push_back(pg);
  }
  INT_PTR result = -1;
  if (ok && !s.pages.empty()) {
    DialogTemplate ft;
    ft.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_3DLOOK | WS_CLIPCHILDREN;
    ft.ex_style = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
    ft.cx = short(s.maxcx + 2 * kMarginDlu);
    ft.cy = short(s.maxcy + 40);
    ft.has_font = true;
    ft.point_size = 8;
    ft.face = u"MS Shell Dlg";
    HWND frame = create_dialog(hdr->hInstance, ft, hdr->hwndParent, FrameProc, reinterpret_cast<LPARAM>(&s), true,
                               0, u"");
    if (frame) {
      HHOOK keys = SetWindowsHookExW(WH_KEYBOARD, SheetKeys, nullptr, GetCurrentThreadId());
      t_sheets.push_back(&s);
      result = run_modal_dialog(frame, modal_owner(hdr->hwndParent));
      t_sheets.pop_back();
      if (keys) UnhookWindowsHookEx(keys);
    }
  } else if (ok) {
    SetLastError(ERROR_INVALID_PARAMETER);
  }
  if (release_pages)
    for (HPROPSHEETPAGE h : s.handles) DestroyPropertySheetPage(h);
  return result;
}

}  // namespace plat::ui

WINCOMMCTRLAPI INT_PTR WINAPI PropertySheetW(LPCPROPSHEETHEADERW hdr) { return run_property_sheet(hdr, true); }
