// The window tree and z-order: GetParent, SetParent, GetWindow, GetTopWindow, GetAncestor,
// IsChild, GetDesktopWindow, GetWindowModuleFileNameW, the enumerations, GetLastActivePopup,
// FindWindowW (this process's top-level windows only: there is no other program's window to
// find), GetDlgItem and GetDlgCtrlID.
#include <windows.h>

#include "core/text.h"
#include "user32/wm.h"

using namespace plat;
using namespace plat::ui;

namespace {

// Snapshot of handles, so that enumeration callbacks may create and destroy windows.
std::vector<HWND> handles_of(const std::vector<std::shared_ptr<Window>> &v) {
  std::vector<HWND> out;
  for (auto &w : v) out.push_back(w->handle);
  return out;
}

void collect_descendants(Window *w, std::vector<HWND> *out) {
  for (auto &c : w->children) {
    out->push_back(c->handle);
    collect_descendants(c.get(), out);
  }
}

}  // namespace

WINUSERAPI HWND WINAPI GetDesktopWindow(void) {
  Lock lk(wm_mutex());
  return desktop_locked()->handle;
}

WINUSERAPI HWND WINAPI GetParent(HWND hwnd) {
  Lock lk(wm_mutex());
  auto w = window_or_error_locked(hwnd);
  if (!w || w->is_desktop()) return nullptr;
  if (w->is_child()) return w->parent->handle;
  // A pop-up's "parent" is its owner; an overlapped window answers its owner too.
  return w->owner ? w->owner->handle : nullptr;
}

WINUSERAPI HWND WINAPI SetParent(HWND child, HWND new_parent) {
  HWND old = nullptr;
  {
    Lock lk(wm_mutex());
    auto w = window_or_error_locked(child);
    if (!w || w->is_desktop()) return nullptr;
    Window *np = new_parent ? window_or_error_locked(new_parent).get() : desktop_locked();
    if (!np) return nullptr;
    for (Window *p = np; p; p = p->parent)
      if (p == w.get()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
      }
    old = w->parent->is_desktop() ? desktop_locked()->handle : w->parent->handle;
    if ((w->style & WS_VISIBLE)) invalidate_parent_area_locked(w.get());
    auto &v = w->parent->children;
    for (auto it = v.begin(); it != v.end(); ++it)
      if (it->get() == w.get()) {
        v.erase(it);
        break;
      }
    w->parent = np;
    np->children.insert(np->children.begin(), w);
    if (np->is_desktop() && w->surface == nullptr) w->surface_failed = false;
    if (!np->is_desktop()) w->surface.reset();
    if (w->style & WS_VISIBLE) invalidate_locked(w.get(), nullptr, true, true, true);
  }
  return old;
}

WINUSERAPI HWND WINAPI GetWindow(HWND hwnd, UINT cmd) {
  Lock lk(wm_mutex());
  auto w = window_or_error_locked(hwnd);
  if (!w) return nullptr;
  auto siblings = [&]() -> std::vector<std::shared_ptr<Window>> * {
    return w->parent ? &w->parent->children : nullptr;
  };
  switch (cmd) {
    case GW_HWNDFIRST:
    case GW_HWNDLAST: {
      auto *s = siblings();
      if (!s || s->empty()) return nullptr;
      return cmd == GW_HWNDFIRST ? s->front()->handle : s->back()->handle;
    }
    case GW_HWNDNEXT:
    case GW_HWNDPREV: {
      auto *s = siblings();
      if (!s) return nullptr;
      for (size_t i = 0; i < s->size(); ++i)
        if ((*s)[i].get() == w.get()) {
          if (cmd == GW_HWNDNEXT) return i + 1 < s->size() ? (*s)[i + 1]->handle : nullptr;
          return i > 0 ? (*s)[i - 1]->handle : nullptr;
        }
      return nullptr;
    }
    case GW_OWNER: return w->owner ? w->owner->handle : nullptr;
    case GW_CHILD: return w->children.empty() ? nullptr : w->children.front()->handle;
    case GW_ENABLEDPOPUP:
      for (Window *t : top_levels_locked())
        if (t->owner == w.get() && (t->style & WS_VISIBLE) && !(t->style & WS_DISABLED)) return t->handle;
      return nullptr;
    default: SetLastError(ERROR_INVALID_GW_COMMAND); return nullptr;
  }
}

WINUSERAPI HWND WINAPI GetTopWindow(HWND hwnd) {
  if (!hwnd) hwnd = GetDesktopWindow();
  return GetWindow(hwnd, GW_CHILD);
}

WINUSERAPI HWND WINAPI GetAncestor(HWND hwnd, UINT flags) {
  Lock lk(wm_mutex());
  auto w = window_or_error_locked(hwnd);
  if (!w || w->is_desktop()) return nullptr;
  switch (flags) {
    case GA_PARENT: return w->parent->handle;
    case GA_ROOT: return top_level_of(w.get())->handle;
    case GA_ROOTOWNER: {
      Window *r = top_level_of(w.get());
      while (r->owner) r = r->owner;
      return r->handle;
    }
    default: return nullptr;
  }
}

WINUSERAPI BOOL WINAPI IsChild(HWND parent, HWND hwnd) {
  Lock lk(wm_mutex());
  auto w = window_locked(hwnd);
  if (!w) return FALSE;
  for (Window *p = w.get(); p->is_child() && p->parent; p = p->parent)
    if (p->parent->handle == parent) return TRUE;
  return FALSE;
}

WINUSERAPI UINT WINAPI GetWindowModuleFileNameW(HWND hwnd, LPWSTR name, UINT count) {
  HINSTANCE inst;
  {
    Lock lk(wm_mutex());
    auto w = window_or_error_locked(hwnd);
    if (!w) return 0;
    inst = w->instance;
  }
  return GetModuleFileNameW(inst, name, count);
}

WINUSERAPI BOOL WINAPI EnumWindows(WNDENUMPROC proc, LPARAM lp) {
  if (!proc) return FALSE;
  std::vector<HWND> v;
  {
    Lock lk(wm_mutex());
    v = handles_of(desktop_locked()->children);
  }
  for (HWND h : v)
    if (IsWindow(h) && !proc(h, lp)) return FALSE;
  return TRUE;
}

WINUSERAPI BOOL WINAPI EnumThreadWindows(DWORD thread, WNDENUMPROC proc, LPARAM lp) {
  if (!proc) return FALSE;
  std::vector<HWND> v;
  {
    Lock lk(wm_mutex());
    for (Window *t : top_levels_locked())
      if (t->thread == thread) v.push_back(t->handle);
  }
  bool any = !v.empty();
  for (HWND h : v)
    if (IsWindow(h) && !proc(h, lp)) return FALSE;
  return any ? TRUE : FALSE;
}

WINUSERAPI BOOL WINAPI EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lp) {
  if (!proc) return FALSE;
  std::vector<HWND> v;
  {
    Lock lk(wm_mutex());
    auto w = parent ? window_or_error_locked(parent) : window_locked(desktop_locked()->handle);
    if (!w) return FALSE;
    collect_descendants(w.get(), &v);
  }
  for (HWND h : v)
    if (IsWindow(h) && !proc(h, lp)) return FALSE;
  return TRUE;
}

WINUSERAPI HWND WINAPI GetLastActivePopup(HWND hwnd) {
  Lock lk(wm_mutex());
  auto w = window_or_error_locked(hwnd);
  if (!w) return nullptr;
  Window *top = top_level_of(w.get());
  if (top->last_active_popup) {
    auto p = window_locked(top->last_active_popup);
    if (p && p->owner == top && (p->style & WS_VISIBLE)) return p->handle;
  }
  return top->handle;
}

WINUSERAPI HWND WINAPI FindWindowW(LPCWSTR class_name, LPCWSTR window_name) {
  Lock lk(wm_mutex());
  std::u16string cn = class_name ? class_arg_text(class_name) : std::u16string();
  for (Window *t : top_levels_locked()) {
    if (class_name && !iequals(t->cls->name, cn)) continue;
    if (window_name && t->text != window_name) continue;
    return t->handle;
  }
  return nullptr;
}

WINUSERAPI HWND WINAPI GetDlgItem(HWND dialog, int id) {
  Lock lk(wm_mutex());
  auto w = window_or_error_locked(dialog);
  if (!w) return nullptr;
  for (auto &c : w->children)
    if (static_cast<int>(c->id) == id) return c->handle;
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

WINUSERAPI int WINAPI GetDlgCtrlID(HWND hwnd) {
  Lock lk(wm_mutex());
  auto w = window_or_error_locked(hwnd);
  if (!w || !w->is_child()) return 0;
  return static_cast<int>(w->id);
}
