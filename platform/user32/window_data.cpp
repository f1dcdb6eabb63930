// Window data: GetWindowLongW/SetWindowLongW and the pointer-sized forms (styles, id,
// instance, user data, the window procedure for subclassing, the extra bytes and the dialog
// class's slots), CallWindowProcW, window properties and the window text.
//
// An index that does not fit inside the window's extra bytes fails with ERROR_INVALID_INDEX
// and writes nothing, so a class that asked for too few bytes finds out at once.
#include <windows.h>

#include <cstring>

#include "core/text.h"
#include "user32/wm.h"

using namespace plat;
using namespace plat::ui;

namespace {

bool extra_slot(Window &w, int index, size_t size) {
  if (index < 0 || static_cast<size_t>(index) + size > w.extra.size()) {
    SetLastError(ERROR_INVALID_INDEX);
    return false;
  }
  return true;
}

LONG_PTR get_long(HWND hwnd, int index, size_t size) {
  Lock lk(wm_mutex());
  auto w = window_or_error_locked(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->ex_style);
    case GWLP_ID: return static_cast<LONG_PTR>(w->id);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_USERDATA: return w->userdata;
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HWNDPARENT:
      return reinterpret_cast<LONG_PTR>(w->is_child() ? w->parent->handle : (w->owner ? w->owner->handle : nullptr));
    default: break;
  }
  if (!extra_slot(*w, index, size)) return 0;
  if (size == sizeof(LONG)) {
    LONG v;
    std::memcpy(&v, w->extra.data() + index, sizeof v);
    return v;
  }
  LONG_PTR v;
  std::memcpy(&v, w->extra.data() + index, sizeof v);
  return v;
}

LONG_PTR set_long(HWND hwnd, int index, LONG_PTR value, size_t size) {
  DWORD old_style = 0, new_style = 0;
  int style_index = 0;
  LONG_PTR old = 0;
  {
    Lock lk(wm_mutex());
    auto w = window_or_error_locked(hwnd);
    if (!w) return 0;
    switch (index) {
      case GWL_STYLE:
      case GWL_EXSTYLE:
        style_index = index;
        old_style = index == GWL_STYLE ? w->style : w->ex_style;
        new_style = static_cast<DWORD>(value);
        break;
      case GWLP_ID:
        old = static_cast<LONG_PTR>(w->id);
        w->id = static_cast<UINT_PTR>(value);
        return old;
      case GWLP_HINSTANCE:
        old = reinterpret_cast<LONG_PTR>(w->instance);
        w->instance = reinterpret_cast<HINSTANCE>(value);
        return old;
      case GWLP_USERDATA:
        old = w->userdata;
        w->userdata = value;
        return old;
      case GWLP_WNDPROC:
        if (w->thread != GetCurrentThreadId()) {
          SetLastError(ERROR_ACCESS_DENIED);
          return 0;
        }
        old = reinterpret_cast<LONG_PTR>(w->proc);
        w->proc = reinterpret_cast<WNDPROC>(value);
        return old;
      case GWLP_HWNDPARENT:
        if (!w->is_child()) {
          old = reinterpret_cast<LONG_PTR>(w->owner ? w->owner->handle : nullptr);
          auto o = window_locked(reinterpret_cast<HWND>(value));
          w->owner = o && !o->is_desktop() ? top_level_of(o.get()) : nullptr;
          return old;
        }
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
      default:
        if (!extra_slot(*w, index, size)) return 0;
        if (size == sizeof(LONG)) {
          LONG o, v = static_cast<LONG>(value);
          std::memcpy(&o, w->extra.data() + index, sizeof o);
          std::memcpy(w->extra.data() + index, &v, sizeof v);
          SetLastError(0);
          return o;
        }
        std::memcpy(&old, w->extra.data() + index, sizeof old);
        std::memcpy(w->extra.data() + index, &value, sizeof value);
        SetLastError(0);
        return old;
    }
  }
  // Style changes: WM_STYLECHANGING may amend the new value; visibility and clipping follow
  // the new bits at once.
  STYLESTRUCT ss{old_style, new_style};
  call_window(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(style_index), reinterpret_cast<LPARAM>(&ss));
  {
    Lock lk(wm_mutex());
    auto w = window_or_error_locked(hwnd);
    if (!w) return 0;
    if (style_index == GWL_STYLE) {
      // WS_CHILD cannot be added or removed this way.
      DWORD keep = w->style & WS_CHILD;
      w->style = (ss.styleNew & ~WS_CHILD) | keep;
      bool vis_changed = ((old_style ^ w->style) & WS_VISIBLE) != 0;
      if (vis_changed) {
        if (w->style & WS_VISIBLE)
          invalidate_locked(w.get(), nullptr, true, true, true);
        else
          invalidate_parent_area_locked(w.get());
      }
    } else {
      w->ex_style = ss.styleNew;
    }
  }
  ss.styleOld = old_style;
  call_window(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(style_index), reinterpret_cast<LPARAM>(&ss));
  return static_cast<LONG>(old_style);
}

std::u16string prop_key(LPCWSTR name) {
  if (is_int_atom(name)) return u"#" + from_utf8(std::to_string(reinterpret_cast<uintptr_t>(name)));
  return upper(name);
}

}  // namespace

WINUSERAPI LONG WINAPI GetWindowLongW(HWND hwnd, int index) {
  return static_cast<LONG>(get_long(hwnd, index, sizeof(LONG)));
}
WINUSERAPI LONG WINAPI SetWindowLongW(HWND hwnd, int index, LONG value) {
  return static_cast<LONG>(set_long(hwnd, index, value, sizeof(LONG)));
}
WINUSERAPI LONG_PTR WINAPI GetWindowLongPtrW(HWND hwnd, int index) { return get_long(hwnd, index, sizeof(LONG_PTR)); }
WINUSERAPI LONG_PTR WINAPI SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  return set_long(hwnd, index, value, sizeof(LONG_PTR));
}

WINUSERAPI LRESULT WINAPI CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (!proc) return 0;
  return proc(hwnd, msg, wp, lp);
}

WINUSERAPI BOOL WINAPI SetPropW(HWND hwnd, LPCWSTR name, HANDLE data) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Lock lk(wm_mutex());
  auto w = window_or_error_locked(hwnd);
  if (!w) return FALSE;
  std::u16string key = prop_key(name);
  for (auto &p : w->props)
    if (p.first == key) {
      p.second = data;
      return TRUE;
    }
  w->props.emplace_back(key, data);
  return TRUE;
}

WINUSERAPI HANDLE WINAPI GetPropW(HWND hwnd, LPCWSTR name) {
  if (!name) return nullptr;
  Lock lk(wm_mutex());
  auto w = window_locked(hwnd);
  if (!w) return nullptr;
  std::u16string key = prop_key(name);
  for (auto &p : w->props)
    if (p.first == key) return p.second;
  return nullptr;
}

WINUSERAPI HANDLE WINAPI RemovePropW(HWND hwnd, LPCWSTR name) {
  if (!name) return nullptr;
  Lock lk(wm_mutex());
  auto w = window_locked(hwnd);
  if (!w) return nullptr;
  std::u16string key = prop_key(name);
  for (auto it = w->props.begin(); it != w->props.end(); ++it)
    if (it->first == key) {
      HANDLE h = it->second;
      w->props.erase(it);
      return h;
    }
  return nullptr;
}

WINUSERAPI int WINAPI GetWindowTextW(HWND hwnd, LPWSTR text, int count) {
  if (!text || count <= 0) return 0;
  text[0] = 0;
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  LRESULT n = SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(text));
  if (n < 0) n = 0;
  if (n >= count) n = count - 1;
  text[n] = 0;
  return static_cast<int>(n);
}

WINUSERAPI BOOL WINAPI SetWindowTextW(HWND hwnd, LPCWSTR text) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

WINUSERAPI int WINAPI GetWindowTextLengthW(HWND hwnd) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
}
