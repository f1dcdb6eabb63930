// The dialog manager: dialogs made from templates (modeless, modal, and child dialogs that
// serve as pages), the dialog class's procedure DefDlgProcW with the BOOL protocol of dialog
// procedures, dialog units, EndDialog and the modal core that message boxes and file dialogs
// share.
#include <platform_dialogs.h>
#include <windows.h>

#include <map>
#include <mutex>
#include <vector>

#include "core/faults.h"
#include "core/text.h"
#include "user32/dialogs.h"
#include "user32/wm.h"

using namespace plat;
using namespace plat::ui;

namespace {

// State shared by the dialogs of all threads, guarded by mu. The map ties a window to its
// DialogInfo from attach until WM_NCDESTROY. The font units are an override for measured ones and
// count only while both are above zero.
struct Registry {
  std::mutex mu;
  std::map<HWND, std::shared_ptr<DialogInfo>> dialogs;
  int font_units_x = 0, font_units_y = 0;
};

// Allocated once and never freed, so a window torn down during process exit still finds a live
// mutex and map.
Registry &registry() {
  static auto *r = new Registry;
  return *r;
}

// The dialog being created on this thread: its procedure must see the first messages.
thread_local std::shared_ptr<DialogInfo> t_creating;
// The modal dialogs of this thread, innermost last.
thread_local std::vector<HWND> t_modal;

// Makes the window known as a dialog. From here dialog_info finds it, and info->hwnd being set
// tells info_or_attach that this info is taken.
void attach(HWND hwnd, const std::shared_ptr<DialogInfo> &info) {
  info->hwnd = hwnd;
  {
    Registry &r = registry();
    std::lock_guard<std::mutex> g(r.mu);
    r.dialogs[hwnd] = info;
  }
  // The class's extra bytes hold the procedure too when the class has room for it.
  if (GetClassLongPtrW(hwnd, GCL_CBWNDEXTRA) >= static_cast<LONG_PTR>(DLGWINDOWEXTRA))
    SetWindowLongPtrW(hwnd, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(info->proc));
}

// The first message reaches DefDlgProcW while CreateWindowExW is still running, before
// create_dialog has a handle to register. The info waiting in t_creating is therefore bound to the
// first unknown window that asks, and the hwnd test keeps a second window from claiming it too.
std::shared_ptr<DialogInfo> info_or_attach(HWND hwnd) {
  if (auto i = dialog_info(hwnd)) return i;
  if (t_creating && !t_creating->hwnd) {
    auto i = t_creating;
    attach(hwnd, i);
    return i;
  }
  // A window of the dialog class made without a template has no info, so callers must accept null.
  return nullptr;
}

// With room in the class the window's slot wins over info->proc, so a procedure replaced through
// SetWindowLongPtrW takes effect at the next message.
DLGPROC proc_of(HWND hwnd, const std::shared_ptr<DialogInfo> &info) {
  if (GetClassLongPtrW(hwnd, GCL_CBWNDEXTRA) >= static_cast<LONG_PTR>(DLGWINDOWEXTRA))
    return reinterpret_cast<DLGPROC>(GetWindowLongPtrW(hwnd, DWLP_DLGPROC));
  return info ? info->proc : nullptr;
}

// Messages whose answer is the dialog procedure's own return value, not DWLP_MSGRESULT.
bool answers_directly(UINT msg) {
  // For example, a procedure answers WM_CTLCOLORSTATIC by returning its brush; reading the result
  // slot instead would give the 0 that DefDlgProcW stored there before the call.
  switch (msg) {
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC: case WM_COMPAREITEM:
    case WM_VKEYTOITEM: case WM_CHARTOITEM: case WM_QUERYDRAGICON: case WM_INITDIALOG:
      return true;
    default: return false;
  }
}

// The parent counts as its own child here, so messages for the dialog window itself also pass
// modal_dialog_filter.
bool is_child_of(HWND parent, HWND w) { return w && parent && (w == parent || IsChild(parent, w)); }

// The saved control may have been destroyed, disabled or hidden since it was stored, so it is
// checked again, and the first tab stop takes its place if it no longer qualifies.
void restore_focus(HWND dlg, const std::shared_ptr<DialogInfo> &info) {
  HWND f = info ? info->focus_saved : nullptr;
  if (!f || !IsWindow(f) || !IsChild(dlg, f) || !IsWindowEnabled(f) || !IsWindowVisible(f))
    f = GetNextDlgTabItem(dlg, nullptr, FALSE);
  if (f) SetFocus(f);
}

// The default processing of the dialog class.
LRESULT default_dialog(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, const std::shared_ptr<DialogInfo> &info) {
  switch (msg) {
    case WM_ERASEBKGND: {
      HDC dc = reinterpret_cast<HDC>(wp);
      // The dialog asks itself for the brush, which lets its procedure choose the background
      // through WM_CTLCOLORDLG.
      HBRUSH b = reinterpret_cast<HBRUSH>(SendMessageW(hwnd, WM_CTLCOLORDLG, wp, reinterpret_cast<LPARAM>(hwnd)));
      if (!b) b = GetSysColorBrush(COLOR_BTNFACE);
      RECT rc;
      GetClientRect(hwnd, &rc);
      FillRect(dc, &rc, b);
      return 1;
    }
    case WM_CLOSE: {
      // Closing is cancelling: the dialog procedure decides what Cancel does.
      HWND cancel = GetDlgItem(hwnd, IDCANCEL);
      // A disabled Cancel button blocks closing as well. A dialog without one still gets the
      // IDCANCEL command, with a null control handle.
      if (cancel && !IsWindowEnabled(cancel)) return 0;
      SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      return 0;
    }
    case WM_ACTIVATE:
      if (!info) break;
      if (LOWORD(wp) == WA_INACTIVE) {
        HWND f = GetFocus();
        // Remembered before the focus leaves, so that restore_focus can return to the same control
        // on the next activation.
        if (f && IsChild(hwnd, f)) info->focus_saved = f;
      } else {
        restore_focus(hwnd, info);
      }
      return 0;
    case WM_SETFOCUS:
      restore_focus(hwnd, info);
      return 0;
    case WM_SHOWWINDOW:
      // A zero wp means the window is being hidden, which may take the focus from its controls
      // without a WM_ACTIVATE.
      if (!wp && info) {
        HWND f = GetFocus();
        if (f && IsChild(hwnd, f)) info->focus_saved = f;
      }
      break;
    // The high word tells an answer from none: with 0, IsDialogMessageW falls back to IDOK for
    // Enter. An id set by DM_SETDEFID comes before any button's own style.
    case DM_GETDEFID: {
      if (info && info->def_id) return MAKELRESULT(info->def_id, DC_HASDEFID);
      // A default push button of the template answers for itself.
      for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (SendMessageW(c, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)
          return MAKELRESULT(GetDlgCtrlID(c), DC_HASDEFID);
      return 0;
    }
    case DM_SETDEFID: {
      if (!info) return FALSE;
      WORD old = info->def_id;
      // Stored even if no control has this id. Zero clears it, and DM_GETDEFID then searches the
      // buttons again.
      info->def_id = static_cast<WORD>(wp);
      // The buttons show which one is the default now.
      if (HWND o = old ? GetDlgItem(hwnd, old) : nullptr)
        if (SendMessageW(o, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) SendMessageW(o, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
      if (HWND n = wp ? GetDlgItem(hwnd, static_cast<int>(wp)) : nullptr)
        if (SendMessageW(n, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON)
          SendMessageW(n, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
      return TRUE;
    }
    case DM_REPOSITION: return 0;
    case WM_SYSCOMMAND:
      // The help box of DS_CONTEXTHELP: the next click inside the dialog asks for help on
      // what it lands on.
      if ((wp & 0xFFF0) == SC_CONTEXTHELP && info) {
        // The low four bits of a system command are used by the system, hence the mask above.
        // Capture brings the next click to the dialog even when it lands on a control, where
        // WM_LBUTTONDOWN below picks it up.
        info->help_mode = true;
        SetCapture(hwnd);
        return 0;
      }
      break;
    case WM_LBUTTONDOWN:
      if (info && info->help_mode) {
        // The mode ends and capture is released before WM_HELP goes out, so a handler that opens a
        // window finds the mouse free and one request gives one help message.
        info->help_mode = false;
        ReleaseCapture();
        POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        HWND target = ChildWindowFromPoint(hwnd, pt);
        if (!target) target = hwnd;
        HELPINFO hi{};
        hi.cbSize = sizeof hi;
        hi.iContextType = HELPINFO_WINDOW;
        hi.iCtrlId = target == hwnd ? 0 : GetDlgCtrlID(target);
        hi.hItemHandle = target;
        hi.MousePos = pt;
        // Converted only now, since ChildWindowFromPoint needed client coordinates while HELPINFO
        // carries screen coordinates.
        ClientToScreen(hwnd, &hi.MousePos);
        SendMessageW(hwnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&hi));
        return 0;
      }
      break;
    case WM_NEXTDLGCTL: {
      HWND target;
      // The low word of lp decides what wp means: nonzero makes it a control's handle, zero makes
      // it a direction, where nonzero goes back and zero goes forward.
      if (LOWORD(lp))
        target = reinterpret_cast<HWND>(wp);
      else
        target = GetNextDlgTabItem(hwnd, GetFocus(), wp ? TRUE : FALSE);
      // A handle from outside the dialog is ignored, so the message can't move the focus to
      // another window.
      if (target && is_child_of(hwnd, target)) {
        SetFocus(target);
        if (SendMessageW(target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageW(target, EM_SETSEL, 0, -1);
      }
      return 0;
    }
    case WM_GETFONT: return info ? reinterpret_cast<LRESULT>(info->font) : 0;
    case WM_SETFONT:
      if (info) info->font = reinterpret_cast<HFONT>(wp);
      return 0;
    case WM_CTLCOLORDLG: return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_INITDIALOG: return TRUE;
    case WM_NCDESTROY: {
      if (info) {
        Registry &r = registry();
        std::lock_guard<std::mutex> g(r.mu);
        // Removed from the map while the handle is still this dialog's; a later window that reuses
        // the handle value must not inherit the entry.
        r.dialogs.erase(hwnd);
      }
      LRESULT res = DefWindowProcW(hwnd, msg, wp, lp);
      if (info && info->own_font && info->font) DeleteObject(info->font);
      // Cleared because create_dialog may still hold this info: if CreateWindowExW fails after the
      // window got this message, its cleanup then deletes a null handle, not the same font twice.
      if (info) info->font = nullptr;
      return res;
    }
    default: break;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// Scales in 64 bits and rounds halves away from zero, so negative positions mirror positive ones:
// 5 * 6 / 4 is 7.5 and gives 8, and -5 gives -8. den must be positive.
int mul_div(int v, int num, int den) {
  long long p = static_cast<long long>(v) * num;
  long long q = p >= 0 ? (p + den / 2) / den : -((-p + den / 2) / den);
  return static_cast<int>(q);
}

// Four horizontal units make one base width and eight vertical units one base height: with a base
// of 8 by 16, a 50 by 14 button becomes 100 by 28 pixels. Edges are scaled rather than sizes, so
// controls that touch in the template still touch after rounding.
void map_units(RECT *r, int bx, int by) {
  r->left = mul_div(r->left, bx, 4);
  r->right = mul_div(r->right, bx, 4);
  r->top = mul_div(r->top, by, 8);
  r->bottom = mul_div(r->bottom, by, 8);
}

// The font of a DS_SETFONT template and its base units: the average width of the alphabet and
// the font's height.
void make_font(const DialogTemplate &t, DialogInfo *info) {
  // The system's units are set first and remain in force for a template without a font or when
  // creating or measuring the font fails.
  LONG sys = GetDialogBaseUnits();
  info->base_x = LOWORD(sys);
  info->base_y = HIWORD(sys);
  if (!t.has_font) return;
  // Points become pixels at 96 per inch, so 9 points give 12. The minus sign asks CreateFontW for
  // that character height rather than a cell height including internal leading.
  int height = -mul_div(t.point_size, 96, 72);
  HFONT f = CreateFontW(height, 0, 0, 0, t.weight ? t.weight : FW_NORMAL, t.italic, FALSE, FALSE,
                        t.extended ? t.charset : DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                        DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, t.face.c_str());
  if (!f) return;
  info->font = f;
  info->own_font = true;
  Registry &r = registry();
  {
    std::lock_guard<std::mutex> g(r.mu);
    // Fixed units replace the measurement but not the font, so layouts can be made independent of
    // the installed fonts.
    if (r.font_units_x > 0 && r.font_units_y > 0) {
      info->base_x = r.font_units_x;
      info->base_y = r.font_units_y;
      return;
    }
  }
  HDC dc = GetDC(nullptr);
  if (!dc) return;
  HGDIOBJ old = SelectObject(dc, f);
  TEXTMETRICW tm{};
  SIZE sz{};
  static const char16_t kAlphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  if (GetTextMetricsW(dc, &tm) && GetTextExtentPoint32W(dc, kAlphabet, 52, &sz) && sz.cx > 0 && tm.tmHeight > 0) {
    // The width of 52 letters divided by 52, rounded in two integer steps: 310 pixels give 310 /
    // 26 = 11, then (11 + 1) / 2 = 6.
    info->base_x = (sz.cx / 26 + 1) / 2;
    info->base_y = tm.tmHeight;
  }
  // The font must be out of the device context before anyone may delete it, and it outlives this
  // function in info.
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
}

// The template bytes of a module's dialog, by id or by name (names match without case).
bool find_template(HINSTANCE instance, LPCWSTR name, const BYTE **data, size_t *size) {
  HRSRC r = FindResourceW(instance, name, RT_DIALOG);
  if (!r) return false;
  HGLOBAL g = LoadResource(instance, r);
  *data = static_cast<const BYTE *>(LockResource(g));
  *size = SizeofResource(instance, r);
  return *data != nullptr;
}

// A template handed in memory carries no length: it is read up to the largest size a
// template of its item count can have, and the reader stops at the first field past that.
size_t indirect_bound(const DLGTEMPLATE *t) { return t ? 65536u * 4u : 0; }

// The common path of modal and modeless creation. A template that can't be parsed, a null one
// included, fails with ERROR_INVALID_PARAMETER before any window or font exists.
HWND create_from_bytes(HINSTANCE instance, const BYTE *data, size_t size, HWND owner, DLGPROC proc, LPARAM param,
                       bool modal, int id, const std::u16string &name) {
  DialogTemplate t;
  std::string err;
  if (!parse_dialog_template(data, size, &t, &err)) {
    note_debug("dialog template refused: " + err);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return create_dialog(instance, t, owner, proc, param, modal, id, name);
}

// Sets at most one of the two outputs: a 16-bit resource id goes to *id, a string to *text, and a
// null name leaves 0 and an empty text.
void split_name(LPCWSTR name, int *id, std::u16string *text) {
  *id = 0;
  text->clear();
  if (!name) return;
  if (IS_INTRESOURCE(name))
    *id = static_cast<int>(reinterpret_cast<ULONG_PTR>(name));
  else
    *text = name;
}

}  // namespace

namespace plat::ui {

// Returns shared ownership, so a caller can go on reading the info after the window is destroyed
// and its entry erased.
std::shared_ptr<DialogInfo> dialog_info(HWND hwnd) {
  Registry &r = registry();
  std::lock_guard<std::mutex> g(r.mu);
  auto it = r.dialogs.find(hwnd);
  return it == r.dialogs.end() ? nullptr : it->second;
}

// Climbs from a control or page to its top-level window, because a modal dialog has to disable the
// whole window and not just the child it was given.
HWND modal_owner(HWND hwnd) {
  if (!hwnd || !IsWindow(hwnd)) return nullptr;
  HWND top = GetAncestor(hwnd, GA_ROOT);
  return top ? top : hwnd;
}

// Sends only the notification a click would cause. The control itself gets no message, so its
// check state doesn't change here.
void click_button(HWND control) {
  HWND parent = GetParent(control);
  if (!parent) return;
  SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

// A window of another thread must not be waited for, as that thread may be busy. Its style bit is
// changed directly under the window manager's lock, and WM_ENABLE follows without waiting for an
// answer.
void enable_window_async(HWND hwnd, bool enable) {
  DWORD thread = GetWindowThreadProcessId(hwnd, nullptr);
  if (!thread || thread == GetCurrentThreadId()) {
    EnableWindow(hwnd, enable ? TRUE : FALSE);
    return;
  }
  {
    Lock lk(wm_mutex());
    auto w = window_locked(hwnd);
    if (!w) return;
    bool disabled = (w->style & WS_DISABLED) != 0;
    // Already in the wanted state, so no WM_ENABLE is sent.
    if (disabled == !enable) return;
    if (enable)
      w->style &= ~WS_DISABLED;
    else
      w->style |= WS_DISABLED;
  }
  SendNotifyMessageW(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
}

// Builds the window hidden, then the controls, then sends WM_INITDIALOG, and only then shows it if
// it is modeless. Returns null on failure, or when a handler destroys the dialog along the way.
HWND create_dialog(HINSTANCE instance, const DialogTemplate &t, HWND owner, DLGPROC proc, LPARAM param, bool modal,
                   int template_id, const std::u16string &template_name) {
  auto info = std::make_shared<DialogInfo>();
  info->proc = proc;
  info->modal = modal;
  info->template_id = template_id;
  info->template_name = template_name;
  make_font(t, info.get());

  DWORD style = t.style;
  DWORD ex = t.ex_style;
  if (style & DS_MODALFRAME) ex |= WS_EX_DLGMODALFRAME;
  // A page: a child whose controls join its parent's keyboard order.
  if (style & DS_CONTROL) ex |= WS_EX_CONTROLPARENT;
  bool child = (style & WS_CHILD) != 0;
  // A child dialog sits directly in the window it was given; any other is owned by that window's
  // top-level ancestor.
  HWND parent = child ? owner : modal_owner(owner);
  if (child && !parent) {
    SetLastError(ERROR_TLW_WITH_WSCHILD);
    // No window has taken over the font yet, so it must be deleted here; once the dialog exists,
    // WM_NCDESTROY does that.
    if (info->own_font) DeleteObject(info->font);
    return nullptr;
  }
  HMENU menu = nullptr;
  if (!child && t.menu.present) {
    menu = LoadMenuW(instance, t.menu.is_ordinal ? MAKEINTRESOURCEW(t.menu.ordinal) : t.menu.text.c_str());
    if (!menu) {
      if (info->own_font) DeleteObject(info->font);
      note_debug("dialog menu could not be loaded");
      return nullptr;
    }
  }

  // The client area in dialog units, then the window around it.
  RECT rc{t.x, t.y, t.x + t.cx, t.y + t.cy};
  map_units(&rc, info->base_x, info->base_y);
  RECT frame{0, 0, rc.right - rc.left, rc.bottom - rc.top};
  // The template's size is that of the client area. The frame, caption and menu bar are added
  // around it, giving negative left and top values that shift the window so the client area stays
  // at the template's position.
  AdjustWindowRectEx(&frame, style, menu != nullptr, ex);
  int w = frame.right - frame.left, h = frame.bottom - frame.top;
  int x = rc.left + frame.left, y = rc.top + frame.top;
  if (!child) {
    if (style & DS_CENTER) {
      x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2;
      y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
    } else if (parent && !(style & DS_ABSALIGN)) {
      // The template's position counts from the owner's client area unless DS_ABSALIGN makes it a
      // screen position.
      POINT o{0, 0};
      ClientToScreen(parent, &o);
      x += o.x;
      y += o.y;
    }
    // A top-level dialog is kept on the screen.
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    // Right and bottom are corrected before left and top, so a dialog larger than the screen keeps
    // its top left corner visible: 900 wide on 800 gives -100, then 0.
    if (x + w > sw) x = sw - w;
    if (y + h > sh) y = sh - h;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
  }

  std::u16string cls = u"#32770";
  if (t.cls.present) {
    if (t.cls.is_ordinal)
      cls = u"#" + from_utf8(std::to_string(t.cls.ordinal));
    else
      cls = t.cls.text;
  }
  // Saved and put back, because messages during creation may create another dialog on this thread.
  auto outer = t_creating;
  t_creating = info;
  // WS_VISIBLE is held back so the dialog never appears without its controls or before
  // WM_INITDIALOG. For a child this menu argument would mean a control id, hence null.
  HWND dlg = CreateWindowExW(ex, cls.c_str(), t.caption.c_str(), style & ~WS_VISIBLE, x, y, w, h, parent,
                             child ? nullptr : menu, instance, reinterpret_cast<LPVOID>(param));
  t_creating = outer;
  if (!dlg) {
    if (menu) DestroyMenu(menu);
    if (info->own_font) DeleteObject(info->font);
    note_debug("dialog window of class " + to_utf8(cls) + " could not be made");
    return nullptr;
  }
  // A window class whose procedure didn't pass its creation messages to DefDlgProcW has not been
  // attached yet.
  if (!dialog_info(dlg)) attach(dlg, info);
  if (template_id) SetPropW(dlg, u"VarkoTemplateId", reinterpret_cast<HANDLE>(static_cast<INT_PTR>(template_id)));
  if (info->font) SendMessageW(dlg, WM_SETFONT, reinterpret_cast<WPARAM>(info->font), FALSE);

  // The controls, in template order (which is their z-order).
  auto fail = [&](const std::string &why) -> HWND {
    note_debug("dialog creation failed: " + why);
    // Destroying the dialog also destroys the controls made so far, and its WM_NCDESTROY releases
    // the entry and the font. It may already be gone if a handler destroyed it.
    if (IsWindow(dlg)) DestroyWindow(dlg);
    return nullptr;
  };
  for (size_t i = 0; i < t.items.size(); ++i) {
    const TemplateItem &it = t.items[i];
    DWORD err = 0;
    if (fault_hit("CreateDialog.control", &err)) {
      SetLastError(err);
      return fail("control " + std::to_string(i) + " refused on demand");
    }
    std::u16string ccls;
    if (it.cls.is_ordinal) {
      const char16_t *n = ordinal_class_name(it.cls.ordinal);
      if (!n) return fail("control " + std::to_string(i) + " names the unknown class ordinal " +
                          std::to_string(it.cls.ordinal));
      ccls = n;
    } else {
      ccls = it.cls.text;
    }
    // An ordinal text (an icon static's icon) reaches the control as 0xFFFF and the ordinal.
    char16_t ord_text[3] = {0xFFFF, 0, 0};
    LPCWSTR text = it.text.text.c_str();
    if (it.text.is_ordinal) {
      ord_text[1] = it.text.ordinal;
      text = ord_text;
    }
    RECT r{it.x, it.y, it.x + it.cx, it.y + it.cy};
    map_units(&r, info->base_x, info->base_y);
    LPVOID cdata = it.creation.empty() ? nullptr : const_cast<BYTE *>(it.creation.data());
    // WS_CHILD is added whatever the template says, since the position is relative to the dialog
    // and the menu argument carries the control's id.
    HWND c = CreateWindowExW(it.ex_style, ccls.c_str(), text, it.style | WS_CHILD, r.left,
                             r.top, r.right - r.left, r.bottom - r.top, dlg,
                             reinterpret_cast<HMENU>(static_cast<UINT_PTR>(it.id)), instance, cdata);
    if (!c) return fail("control " + std::to_string(i) + " of class " + to_utf8(ccls) + " could not be made");
    // Creating a control can send messages to the dialog, whose procedure may destroy it; going on
    // would use a dead parent.
    if (!IsWindow(dlg)) return nullptr;
    if (info->font) SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(info->font), FALSE);
  }

  HWND first = GetNextDlgTabItem(dlg, nullptr, FALSE);
  LRESULT focus = SendMessageW(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
  if (!IsWindow(dlg)) return nullptr;
  // Nonzero leaves the focus to the dialog manager; zero means the procedure has set it itself.
  // The tab stop is looked up again because WM_INITDIALOG may have disabled or hidden the first
  // one.
  if (focus) {
    HWND f = GetNextDlgTabItem(dlg, nullptr, FALSE);
    if (f) {
      info->focus_saved = f;
      if (t.style & WS_VISIBLE) SetFocus(f);
    }
  }
  // A modal dialog stays hidden here; run_modal_dialog shows it once the owner is disabled.
  if ((t.style & WS_VISIBLE) && !modal) {
    ShowWindow(dlg, SW_SHOWNORMAL);
    UpdateWindow(dlg);
  }
  return dlg;
}

INT_PTR run_modal_dialog(HWND dlg, HWND owner) {
  auto info = dialog_info(dlg);
  bool disabled_owner = false;
  // Only an owner that was enabled is disabled and later enabled again, so an inner dialog doesn't
  // wake a window that an outer one has disabled.
  if (owner && IsWindow(owner) && IsWindowEnabled(owner)) {
    enable_window_async(owner, false);
    disabled_owner = true;
  }
  // If the procedure called EndDialog during WM_INITDIALOG, the dialog is never shown.
  if (info && !info->ended) {
    ShowWindow(dlg, SW_SHOWNORMAL);
    UpdateWindow(dlg);
  }
  t_modal.push_back(dlg);
  platui::RunModalLoop(dlg, [&]() { return !info || info->ended; });
  t_modal.pop_back();
  INT_PTR result = info ? info->result : -1;
  // The owner is enabled before the dialog is destroyed; otherwise the system would find it
  // disabled and activate some other window.
  if (disabled_owner && IsWindow(owner)) enable_window_async(owner, true);
  if (IsWindow(dlg)) DestroyWindow(dlg);
  return result;
}

// Only the innermost modal dialog of the thread gets keyboard handling. True means
// IsDialogMessageW has already dispatched the message, so the caller must not do so again.
bool modal_dialog_filter(MSG *msg) {
  if (t_modal.empty()) return false;
  HWND dlg = t_modal.back();
  if (!msg->hwnd || !is_child_of(dlg, msg->hwnd)) return false;
  return IsDialogMessageW(dlg, msg) != FALSE;
}

void modal_dialog_idle(HWND window) {
  if (t_modal.empty() || t_modal.back() != window) return;
  if (GetWindowLongW(window, GWL_STYLE) & DS_NOIDLEMSG) return;
  HWND owner = GetWindow(window, GW_OWNER);
  if (!owner) return;
  // An owner on this thread is called directly; one on another thread is only notified, so a busy
  // owner can't stall the dialog's loop.
  if (GetWindowThreadProcessId(owner, nullptr) == GetCurrentThreadId())
    SendMessageW(owner, WM_ENTERIDLE, 0 /* MSGF_DIALOGBOX */, reinterpret_cast<LPARAM>(window));
  else
    SendNotifyMessageW(owner, WM_ENTERIDLE, 0, reinterpret_cast<LPARAM>(window));
}

bool modal_dialog_own_idle(HWND window) {
  if (t_modal.empty() || t_modal.back() != window) return false;
  auto info = dialog_info(window);
  if (!info || !info->own_idle) return false;
  // Taken out and cleared before the call, so it runs once even if it pumps messages itself, and
  // it may store a new callback for the next idle.
  std::function<void()> f = std::move(info->own_idle);
  info->own_idle = nullptr;
  f();
  return true;
}

// The lock is held through the calls below and isn't recursive, so none of them may call
// dialog_info or anything else that takes it. Entries of open dialogs stay.
void reset_dialogs() {
  Registry &r = registry();
  std::lock_guard<std::mutex> g(r.mu);
  r.font_units_x = r.font_units_y = 0;
  reset_message_boxes();
  reset_help();
  reset_shell();
  reset_media();
  reset_file_dialogs();
}

}  // namespace plat::ui

// Gives the dialog procedure the first chance at each message and falls back to default_dialog
// when it returns zero.
WINUSERAPI LRESULT WINAPI DefDlgProcW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto info = info_or_attach(hwnd);
  DLGPROC proc = proc_of(hwnd, info);
  if (proc) {
    bool slots = GetClassLongPtrW(hwnd, GCL_CBWNDEXTRA) >= static_cast<LONG_PTR>(DLGWINDOWEXTRA);
    // Cleared first so an old answer can't be returned for this message. A message sent to the
    // same dialog clears it as well, so a procedure should set its result just before returning.
    if (slots) SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, 0);
    INT_PTR handled = proc(hwnd, msg, wp, lp);
    // WM_INITDIALOG is taken even when the answer is zero; default_dialog would turn that FALSE
    // into TRUE, and the focus chosen by the procedure would be overridden.
    if (handled || (msg == WM_INITDIALOG)) {
      if (answers_directly(msg)) return handled;
      // The procedure may have destroyed the window, and then its slot can't be read.
      if (!IsWindow(hwnd)) return 0;
      return slots ? GetWindowLongPtrW(hwnd, DWLP_MSGRESULT) : handled;
    }
    if (!IsWindow(hwnd)) return 0;
  }
  return default_dialog(hwnd, msg, wp, lp, info);
}

WINUSERAPI HWND WINAPI CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW templ, HWND owner,
                                                  DLGPROC proc, LPARAM param) {
  return create_from_bytes(instance, reinterpret_cast<const BYTE *>(templ), indirect_bound(templ), owner, proc, param,
                           false, 0, u"");
}

WINUSERAPI HWND WINAPI CreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  const BYTE *data = nullptr;
  size_t size = 0;
  if (!find_template(instance, name, &data, &size)) return nullptr;
  int id;
  std::u16string text;
  split_name(name, &id, &text);
  return create_from_bytes(instance, data, size, owner, proc, param, false, id, text);
}

namespace {

INT_PTR modal_from_bytes(HINSTANCE instance, const BYTE *data, size_t size, HWND owner, DLGPROC proc, LPARAM param,
                         int id, const std::u16string &name) {
  // The window to disable is found before creation runs any dialog code, which could change the
  // owner's parents.
  HWND top_owner = modal_owner(owner);
  HWND dlg = create_from_bytes(instance, data, size, owner, proc, param, true, id, name);
  if (!dlg) return -1;
  return run_modal_dialog(dlg, top_owner);
}

}  // namespace

WINUSERAPI INT_PTR WINAPI DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW templ, HWND owner,
                                                  DLGPROC proc, LPARAM param) {
  return modal_from_bytes(instance, reinterpret_cast<const BYTE *>(templ), indirect_bound(templ), owner, proc, param,
                          0, u"");
}

WINUSERAPI INT_PTR WINAPI DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  const BYTE *data = nullptr;
  size_t size = 0;
  if (!find_template(instance, name, &data, &size)) return -1;
  int id;
  std::u16string text;
  split_name(name, &id, &text);
  return modal_from_bytes(instance, data, size, owner, proc, param, id, text);
}

// Only records the result and ends the wait; run_modal_dialog destroys the window later, so the
// procedure can go on using it until it returns. A second call replaces the result.
WINUSERAPI BOOL WINAPI EndDialog(HWND dialog, INT_PTR result) {
  auto info = dialog_info(dialog);
  if (!info) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  info->result = result;
  info->ended = true;
  // A loop waiting on the dialog's thread looks again.
  PostMessageW(dialog, WM_NULL, 0, 0);
  return TRUE;
}

WINUSERAPI BOOL WINAPI MapDialogRect(HWND dialog, LPRECT rect) {
  auto info = dialog_info(dialog);
  if (!info || !rect) {
    SetLastError(info ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Converts in place with the base units fixed at creation, so the result matches how the
  // controls were laid out.
  map_units(rect, info->base_x, info->base_y);
  return TRUE;
}

namespace platui {

bool PressButton(HWND dialog, int id) {
  HWND c = GetDlgItem(dialog, id);
  if (!c || !IsWindowVisible(c) || !IsWindowEnabled(c)) {
    note_debug("PressButton: control " + std::to_string(id) + " is missing, hidden or disabled");
    return false;
  }
  // A button of the standard class is clicked at its centre, as a person would; other
  // classes get the click's notification.
  char16_t cls[16] = {};
  // A longer class name is cut to 15 characters, which still can't compare equal to "button".
  GetClassNameW(c, reinterpret_cast<LPWSTR>(cls), 16);
  if (iequals(std::u16string(cls), u"button")) {
    RECT r;
    GetClientRect(c, &r);
    Click(c, r.right / 2, r.bottom / 2);
    PumpUntilIdle();
  } else {
    click_button(c);
  }
  return true;
}

// The name is copied into the predicate, which may outlive the argument. Dialogs made by numeric
// id or from memory have an empty name and never match.
WindowPredicate ByTemplateName(const std::u16string &name) {
  return [name](HWND top) {
    auto info = dialog_info(top);
    return info && !info->template_name.empty() && iequals(info->template_name, name);
  };
}

// Affects dialogs created afterwards from templates with a font; existing ones keep their units. A
// zero in either value brings measuring back, which is also what reset_dialogs does.
void SetDialogFontUnits(int x, int y) {
  Registry &r = registry();
  std::lock_guard<std::mutex> g(r.mu);
  r.font_units_x = x;
  r.font_units_y = y;
}

}  // namespace platui
