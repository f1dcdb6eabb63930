// Window classes: RegisterClassW/ExW, GetClassInfoW/ExW, UnregisterClassW, GetClassNameW and
// GetClassLongPtrW, and the system classes registered when the window manager starts.
// A class is found by name without case: first the caller's module's local classes, then the
// global ones (CS_GLOBALCLASS and the system classes), so a global class registered by one
// module serves windows created with any module's instance.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "core/faults.h"
#include "core/text.h"
#include "user32/ctl_common.h"
#include "user32/wm.h"

namespace plat::ui {
namespace {

std::vector<std::shared_ptr<WndClass>> &classes() {
  static auto *v = new std::vector<std::shared_ptr<WndClass>>;
  return *v;
}
ATOM g_next_atom = 0xC000;

bool same_instance(HINSTANCE a, HINSTANCE b) { return a == b || (!a && !b); }

ATOM register_locked(const WNDCLASSEXW &wc, bool system) {
  DWORD err = 0;
  if (!system && fault_hit("RegisterClassW", &err)) {
    SetLastError(err);
    return 0;
  }
  if (!wc.lpszClassName || wc.cbClsExtra < 0 || wc.cbWndExtra < 0 || wc.cbClsExtra > 40000 ||
      wc.cbWndExtra > 40000) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string name = class_arg_text(wc.lpszClassName);
  if (name.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  bool global = system || (wc.style & CS_GLOBALCLASS);
  for (auto &c : classes()) {
    if (!iequals(c->name, name)) continue;
    // A local class clashes with one of the same module; a global one with any global class.
    if ((global && c->global && !c->system) || same_instance(c->instance, wc.hInstance)) {
      SetLastError(ERROR_CLASS_ALREADY_EXISTS);
      return 0;
    }
  }
  auto c = std::make_shared<WndClass>();
  c->name = name;
  c->atom = is_int_atom(wc.lpszClassName) ? static_cast<ATOM>(reinterpret_cast<uintptr_t>(wc.lpszClassName))
                                          : g_next_atom++;
  c->style = wc.style;
  c->proc = wc.lpfnWndProc;
  c->cls_extra = wc.cbClsExtra;
  c->wnd_extra = wc.cbWndExtra;
  c->instance = wc.hInstance;
  c->icon = wc.hIcon;
  c->icon_small = wc.hIconSm;
  c->cursor = wc.hCursor;
  c->background = wc.hbrBackground;
  if (wc.lpszMenuName && !is_int_atom(wc.lpszMenuName)) c->menu_name = wc.lpszMenuName;
  c->menu_ptr = wc.lpszMenuName;
  c->global = global;
  c->system = system;
  c->extra.assign(static_cast<size_t>(wc.cbClsExtra), 0);
  // Newest first, so a module's class hides a system class of the same name.
  classes().insert(classes().begin(), c);
  return c->atom;
}

void fill_info(const WndClass &c, WNDCLASSEXW *wc) {
  wc->style = c.style;
  wc->lpfnWndProc = c.proc;
  wc->cbClsExtra = c.cls_extra;
  wc->cbWndExtra = c.wnd_extra;
  wc->hInstance = c.instance;
  wc->hIcon = c.icon;
  wc->hCursor = c.cursor;
  wc->hbrBackground = c.background;
  wc->lpszMenuName = c.menu_ptr;
  wc->lpszClassName = c.name.c_str();
  wc->hIconSm = c.icon_small;
}

}  // namespace

bool is_int_atom(LPCWSTR p) { return reinterpret_cast<uintptr_t>(p) <= 0xFFFF; }

std::u16string class_arg_text(LPCWSTR name) {
  if (!name) return {};
  if (is_int_atom(name)) {
    auto atom = static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
    for (auto &c : classes())
      if (c->atom == atom) return c->name;
    return u"#" + from_utf8(std::to_string(atom));
  }
  return name;
}

std::shared_ptr<WndClass> find_class_locked(LPCWSTR name, HINSTANCE instance) {
  if (!name) return nullptr;
  std::u16string n = class_arg_text(name);
  for (auto &c : classes())
    if (!c->global && same_instance(c->instance, instance) && iequals(c->name, n)) return c;
  for (auto &c : classes())
    if (c->global && iequals(c->name, n)) return c;
  // A local class of another module is still found when nothing closer is (the system
  // accepts a NULL instance as "the process's own" classes).
  if (!instance)
    for (auto &c : classes())
      if (iequals(c->name, n)) return c;
  return nullptr;
}

void register_system_classes_locked() {
  static bool done = false;
  if (done) return;
  done = true;
  // The system classes; the standard controls (and the combo box's list, "ComboLBox") have
  // their own procedures (ctl_*.cpp). The desktop class comes first.
  struct Sys {
    const char16_t *name;
    UINT style;
    int wnd_extra;
    LPCWSTR cursor;
    int brush;  // COLOR_* + 1, or 0
  } sys[] = {
      {u"#32769", CS_DBLCLKS, 0, IDC_ARROW, COLOR_BACKGROUND + 1},
      {u"button", CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, int(sizeof(LONG_PTR)) * 2, IDC_ARROW, 0},
      {u"edit", CS_DBLCLKS | CS_PARENTDC, int(sizeof(LONG_PTR)) * 2, IDC_IBEAM, 0},
      {u"static", CS_DBLCLKS | CS_PARENTDC, int(sizeof(LONG_PTR)) * 2, IDC_ARROW, 0},
      {u"listbox", CS_DBLCLKS | CS_PARENTDC, int(sizeof(LONG_PTR)) * 2, IDC_ARROW, 0},
      {u"combobox", CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, int(sizeof(LONG_PTR)) * 2, IDC_ARROW, 0},
      {u"scrollbar", CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, int(sizeof(LONG_PTR)) * 2, IDC_ARROW, 0},
      {u"#32770", CS_DBLCLKS | CS_SAVEBITS, int(DLGWINDOWEXTRA), IDC_ARROW, COLOR_BTNFACE + 1},
      {u"ComboLBox", CS_DBLCLKS | CS_SAVEBITS, int(sizeof(LONG_PTR)) * 2, IDC_ARROW, 0},
  };
  for (auto &s : sys) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = s.style;
    wc.lpfnWndProc = ctl::control_proc(s.name) ? ctl::control_proc(s.name) : DefWindowProcW;
    wc.cbWndExtra = s.wnd_extra;
    wc.hCursor = stock_cursor(s.cursor);
    wc.hbrBackground = s.brush ? reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(s.brush)) : nullptr;
    wc.lpszClassName = s.name;
    register_locked(wc, true);
  }
  // "#32769" and "#32770" answer their ordinals too.
  for (auto &c : classes()) {
    if (c->name == u"#32769") c->atom = 32769;
    if (c->name == u"#32770") {
      c->atom = 32770;
      c->proc = DefDlgProcW;  // the dialog manager's class
    }
  }
}

}  // namespace plat::ui

using namespace plat;
using namespace plat::ui;

WINUSERAPI ATOM WINAPI RegisterClassExW(const WNDCLASSEXW *wc) {
  if (!wc || wc->cbSize != sizeof(WNDCLASSEXW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Lock lk(wm_mutex());
  register_system_classes_locked();
  return register_locked(*wc, false);
}

WINUSERAPI ATOM WINAPI RegisterClassW(const WNDCLASSW *wc) {
  if (!wc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WNDCLASSEXW ex{sizeof(WNDCLASSEXW), wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra, wc->hInstance,
                 wc->hIcon, wc->hCursor, wc->hbrBackground, wc->lpszMenuName, wc->lpszClassName, nullptr};
  Lock lk(wm_mutex());
  register_system_classes_locked();
  return register_locked(ex, false);
}

WINUSERAPI BOOL WINAPI UnregisterClassW(LPCWSTR name, HINSTANCE instance) {
  Lock lk(wm_mutex());
  register_system_classes_locked();
  std::u16string n = class_arg_text(name);
  auto &v = classes();
  for (auto it = v.begin(); it != v.end(); ++it) {
    WndClass &c = **it;
    if (c.system || !iequals(c.name, n) || !(c.global || same_instance(c.instance, instance))) continue;
    // A class with live windows stays registered.
    if (it->use_count() > 1) {
      SetLastError(ERROR_CLASS_HAS_WINDOWS);
      return FALSE;
    }
    v.erase(it);
    return TRUE;
  }
  SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
  return FALSE;
}

WINUSERAPI BOOL WINAPI GetClassInfoExW(HINSTANCE instance, LPCWSTR name, LPWNDCLASSEXW wc) {
  if (!wc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Lock lk(wm_mutex());
  register_system_classes_locked();
  auto c = find_class_locked(name, instance);
  if (!c) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  fill_info(*c, wc);
  // GetClassInfoExW answers the class atom.
  return c->atom;
}

WINUSERAPI BOOL WINAPI GetClassInfoW(HINSTANCE instance, LPCWSTR name, LPWNDCLASSW wc) {
  if (!wc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  WNDCLASSEXW ex{};
  ex.cbSize = sizeof ex;
  if (!GetClassInfoExW(instance, name, &ex)) return FALSE;
  *wc = WNDCLASSW{ex.style, ex.lpfnWndProc, ex.cbClsExtra, ex.cbWndExtra, ex.hInstance,
                  ex.hIcon, ex.hCursor, ex.hbrBackground, ex.lpszMenuName, ex.lpszClassName};
  return TRUE;
}

WINUSERAPI int WINAPI GetClassNameW(HWND hwnd, LPWSTR name, int count) {
  Lock lk(wm_mutex());
  auto w = window_or_error_locked(hwnd);
  if (!w) return 0;
  if (!name || count <= 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  return static_cast<int>(copy_truncated(w->cls->name, name, static_cast<size_t>(count)));
}

WINUSERAPI ULONG_PTR WINAPI GetClassLongPtrW(HWND hwnd, int index) {
  Lock lk(wm_mutex());
  auto w = window_or_error_locked(hwnd);
  if (!w) return 0;
  WndClass &c = *w->cls;
  switch (index) {
    case GCLP_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(c.background);
    case GCLP_HCURSOR: return reinterpret_cast<ULONG_PTR>(c.cursor);
    case GCLP_HICON: return reinterpret_cast<ULONG_PTR>(c.icon);
    case GCLP_HICONSM: return reinterpret_cast<ULONG_PTR>(c.icon_small);
    case GCLP_HMODULE: return reinterpret_cast<ULONG_PTR>(c.instance);
    case GCL_CBWNDEXTRA: return static_cast<ULONG_PTR>(c.wnd_extra);
    case GCL_CBCLSEXTRA: return static_cast<ULONG_PTR>(c.cls_extra);
    case GCLP_WNDPROC: return reinterpret_cast<ULONG_PTR>(c.proc);
    case GCL_STYLE: return c.style;
    case GCW_ATOM: return c.atom;
    default: break;
  }
  if (index >= 0 && static_cast<size_t>(index) + sizeof(ULONG_PTR) <= c.extra.size()) {
    ULONG_PTR v;
    std::memcpy(&v, c.extra.data() + index, sizeof v);
    return v;
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

// Cursors and icons the system supplies are small handles of their own: the resource id
// with a tag, so a class's cursor can be told apart and recorded. A module's own cursors
// and icons are not drawn by this window manager.
namespace {

HANDLE system_image(HINSTANCE instance, LPCWSTR name, uintptr_t system_base, uintptr_t module_base) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  uintptr_t id = is_int_atom(name) ? reinterpret_cast<uintptr_t>(name) : 0x7FFF;
  return reinterpret_cast<HANDLE>((instance ? module_base : system_base) + (id << 2));
}

}  // namespace

namespace plat::ui {

// The images of a NULL instance (icons.cpp loads a module's own).
HCURSOR stock_cursor(LPCWSTR name) {
  return static_cast<HCURSOR>(system_image(nullptr, name, 0x20000000u, 0x30000000u));
}

HICON stock_icon(LPCWSTR name) { return static_cast<HICON>(system_image(nullptr, name, 0x28000000u, 0x38000000u)); }

}  // namespace plat::ui
