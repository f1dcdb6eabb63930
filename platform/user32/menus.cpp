// Menus: objects of the handle table holding items (strings, separators, pop-ups) with their
// check and enable states; menu templates of both forms loaded with every offset checked;
// system menus as per-window copies of the standard items; menu bars of windows, and the
// headless choice of an item, which delivers what choosing it with the mouse delivers.
#include <platform_dialogs.h>
#include <windows.h>

#include <cstring>
#include <map>
#include <mutex>

#include "core/faults.h"
#include "core/handles.h"
#include "core/text.h"
#include "user32/wm.h"

using namespace plat;
using namespace plat::ui;

namespace {

// With MF_POPUP set the item is described by popup and id stays 0; otherwise id holds the command
// and popup stays null. Code must test the flag before reading either.
struct MenuItem {
  UINT flags = 0;  // MF_* type and state bits (MF_POPUP, MF_SEPARATOR, MF_CHECKED, MF_GRAYED ...)
  UINT_PTR id = 0;
  HMENU popup = nullptr;
  std::u16string text;
};

// The kind is the general one, so it cannot identify a menu; menu_of does that by the dynamic
// type. Items name their pop-ups by handle rather than by pointer, so each use has to look the
// pop-up up again and cope with its being gone.
struct Menu : Object {
  ObjectKind kind() const override { return ObjectKind::Other; }
  bool is_popup = false;
  std::vector<MenuItem> items;
};

// Menus are guarded by one mutex of their own; it is never held while a message is sent.
std::recursive_mutex &menu_mutex() {
  // Allocated once and never deleted, so it stays usable while other static objects are being
  // destroyed.
  static auto *m = new std::recursive_mutex;
  return *m;
}
using MenuLock = std::lock_guard<std::recursive_mutex>;

// Gives null both for a null handle and for a handle of some other kind of object, and sets no
// error of its own. The returned pointer keeps the menu alive even if its handle is removed
// meanwhile.
std::shared_ptr<Menu> menu_of(HMENU h) {
  if (!h) return nullptr;
  return std::dynamic_pointer_cast<Menu>(handle_get(h));
}

std::shared_ptr<Menu> menu_or_error(HMENU h) {
  auto m = menu_of(h);
  if (!m) SetLastError(ERROR_INVALID_MENU_HANDLE);
  return m;
}

// The handle table takes the reference, so the menu lives on until destroy_menu_tree removes the
// handle.
HMENU new_menu(bool popup) {
  auto m = std::make_shared<Menu>();
  m->is_popup = popup;
  return static_cast<HMENU>(handle_insert(m));
}

// The index is good only while menu_mutex stays held and the item list is unchanged; the pointer
// merely keeps the menu itself alive.
struct Found {
  std::shared_ptr<Menu> menu;
  size_t index = 0;
};

// An item by command (searched depth first, pop-ups included) or by position.
bool find_item(HMENU h, UINT item, UINT flags, Found *out, int depth = 0) {
  auto m = menu_of(h);
  // The depth limit ends the search when menus are nested in a circle, which InsertMenuW does not
  // prevent.
  if (!m || depth > 32) return false;
  // A position counts only the items of this menu and never reaches into pop-ups. The output is
  // written only on success.
  if (flags & MF_BYPOSITION) {
    if (item >= m->items.size()) return false;
    *out = Found{m, item};
    return true;
  }
  for (size_t i = 0; i < m->items.size(); ++i) {
    const MenuItem &it = m->items[i];
    // Separators are passed over, so searching for command 0 does not stop at one. With duplicate
    // ids the first in depth-first order is found.
    if (!(it.flags & MF_POPUP) && !(it.flags & MF_SEPARATOR) && it.id == item) {
      *out = Found{m, i};
      return true;
    }
    if ((it.flags & MF_POPUP) && find_item(it.popup, item, flags, out, depth + 1)) return true;
    // A pop-up has no command of its own and answers to its handle value instead. Its contents are
    // searched first, so a command inside it wins over the handle.
    if ((it.flags & MF_POPUP) && reinterpret_cast<UINT_PTR>(it.popup) == item) {
      *out = Found{m, i};
      return true;
    }
  }
  return false;
}

void destroy_menu_tree(HMENU h, int depth = 0) {
  auto m = menu_of(h);
  // An unknown or already destroyed handle is simply ignored, so callers may pass one without
  // checking.
  if (!m || depth > 32) return;
  std::vector<MenuItem> items;
  // The items are taken out and the handle removed before any pop-up is visited. A menu that
  // contains itself is then found empty or gone on the second visit, and the recursion ends.
  items.swap(m->items);
  handle_remove(h);
  for (auto &it : items)
    if (it.flags & MF_POPUP) destroy_menu_tree(it.popup, depth + 1);
}

MenuItem make_item(UINT flags, UINT_PTR id, LPCWSTR text) {
  MenuItem it;
  // These bits tell a menu call how to address or change an item and are not properties of the
  // item, so they are not stored with it.
  it.flags = flags & ~(MF_BYPOSITION | MF_APPEND | MF_DELETE | MF_REMOVE | MF_CHANGE);
  if (flags & MF_POPUP)
    it.popup = reinterpret_cast<HMENU>(id);
  else
    it.id = id;
  // For separators, bitmaps and owner-drawn items the pointer need not be a string, so it must not
  // be read as one. A null text leaves the item's text empty.
  if (!(flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) && text) it.text = text;
  return it;
}

// ---- templates ----
class Reader {
 public:
  // The bytes are not copied, so the caller's data must outlive the reader.
  Reader(const BYTE *d, size_t n) : d_(d), n_(n) {}
  bool ok() const { return ok_; }
  WORD u16() {
    // Failure sticks: every later read also gives 0, so callers can read several fields and test
    // ok() once at the end. With 5 bytes and position 4, one byte is left and the read fails. The
    // subtraction cannot wrap because the position never passes the size.
    if (!ok_ || n_ - p_ < 2) return ok_ = false, 0;
    WORD v;
    // Copied bytewise because the data may start at an odd address.
    std::memcpy(&v, d_ + p_, 2);
    p_ += 2;
    return v;
  }
  DWORD u32() {
    // The low word is read in a statement of its own, because the order of two reads inside one
    // expression is not fixed. Words 0x5678 and 0x1234 give 0x12345678.
    DWORD lo = u16();
    return lo | (static_cast<DWORD>(u16()) << 16);
  }
  std::u16string str() {
    std::u16string s;
    // The terminator is consumed but not stored. If the data ends first, the part read so far is
    // returned and ok() turns false.
    for (WORD c = u16(); ok_ && c; c = u16()) s.push_back(static_cast<char16_t>(c));
    return s;
  }
  // Alignment is counted from the start of the data, not from its address: position 10 becomes (10
  // + 3) & ~3 = 12. The cap at the size keeps the position in range when the padding is cut off.
  void align4() { p_ = std::min(n_, (p_ + 3) & ~static_cast<size_t>(3)); }
  void skip(size_t k) {
    // The comparison is with the bytes left, since adding k to the position first could overflow.
    if (k > n_ - p_) ok_ = false;
    else p_ += k;
  }

 private:
  const BYTE *d_;
  size_t n_;
  size_t p_ = 0;
  bool ok_ = true;
};

// Reads one level of items into a menu, and itself again for each pop-up, whose items follow
// directly and end with their own MF_END. The caller holds menu_mutex and destroys the menu if
// this returns false.
bool read_classic(Reader &r, HMENU into, int depth) {
  if (depth > 32) return false;
  for (;;) {
    WORD opt = r.u16();
    if (!r.ok()) return false;
    MenuItem it;
    // MF_END only marks the last item of a level. It has the same value as MF_HILITE, so keeping
    // it would make that item look highlighted.
    it.flags = opt & ~(MF_END);
    if (opt & MF_POPUP) {
      it.text = r.str();
      it.popup = new_menu(true);
      if (!r.ok() || !read_classic(r, it.popup, depth + 1)) {
        // The pop-up is not yet attached to its parent, so destroying the parent would miss it.
        destroy_menu_tree(it.popup);
        return false;
      }
    } else {
      it.id = r.u16();
      it.text = r.str();
      if (!r.ok()) return false;
      // This form has no separator mark of its own: a zero id with an empty text means one.
      if (it.id == 0 && it.text.empty()) it.flags |= MF_SEPARATOR;
    }
    menu_of(into)->items.push_back(it);
    if (opt & MF_END) return true;
  }
}

// The counterpart of read_classic for the longer item records, with the same duties for the
// caller. In the word after the id, bit 0x01 says that a pop-up's items follow and bit 0x80 that
// this is the level's last item.
bool read_extended(Reader &r, HMENU into, int depth) {
  if (depth > 32) return false;
  for (;;) {
    // Item records start on four-byte boundaries, while the text before them may end on any even
    // position.
    r.align4();
    DWORD type = r.u32();
    DWORD state = r.u32();
    DWORD id = r.u32();
    WORD res = r.u16();
    std::u16string text = r.str();
    // One test covers all the reads above, because a failed reader stays failed.
    if (!r.ok()) return false;
    MenuItem it;
    // Type and state bits do not overlap and share their values with the MF_* flags, so they fit
    // in one word. Bits outside the two masks are dropped.
    it.flags = (type & (MFT_SEPARATOR | MFT_MENUBARBREAK | MFT_MENUBREAK | MFT_RADIOCHECK | MFT_RIGHTJUSTIFY)) |
               (state & (MFS_GRAYED | MFS_CHECKED | MFS_DEFAULT | MFS_HILITE));
    it.text = text;
    if (res & 0x01) {
      // The help id is itself aligned and stands between the text and the pop-up's first item; it
      // has to be read to reach that item.
      r.align4();
      r.u32();  // the pop-up's help id
      it.flags |= MF_POPUP;
      it.popup = new_menu(true);
      if (!r.ok() || !read_extended(r, it.popup, depth + 1)) {
        destroy_menu_tree(it.popup);
        return false;
      }
    } else {
      it.id = id;
    }
    menu_of(into)->items.push_back(it);
    if (res & 0x80) return true;
  }
}

HMENU load_template(const BYTE *data, size_t size) {
  Reader r(data, size);
  WORD version = r.u16();
  WORD offset = r.u16();
  // Version 0 is the classic form and 1 the extended one. Anything else is turned away before a
  // menu has been made, so nothing needs undoing.
  if (!r.ok() || version > 1) return nullptr;
  HMENU menu = new_menu(false);
  bool ok;
  {
    MenuLock g(menu_mutex());
    if (version == 0) {
      r.skip(offset);
      ok = r.ok() && read_classic(r, menu, 0);
    } else {
      // The offset counts from the end of the two header words. An extended template with offset 4
      // thus skips its help id, and the items start at byte 8.
      r.skip(offset);
      ok = r.ok() && read_extended(r, menu, 0);
    }
  }
  if (!ok) {
    // This removes the root and every pop-up already attached to it; an unattached one was removed
    // by the reader that failed.
    destroy_menu_tree(menu);
    return nullptr;
  }
  return menu;
}

// ---- system menus ----
struct SystemMenus {
  // Guarded by menu_mutex. An entry can outlast its menu if the program destroys the handle, so
  // GetSystemMenu checks it again.
  std::map<HWND, HMENU> copies;
};
SystemMenus &system_menus() {
  static auto *s = new SystemMenus;
  return *s;
}

HMENU standard_system_menu(DWORD style) {
  HMENU m = new_menu(true);
  auto add = [&](UINT flags, UINT id, const char16_t *text) { menu_of(m)->items.push_back(make_item(flags, id, text)); };
  add(MF_STRING | MF_GRAYED, SC_RESTORE, u"&Restore");
  add(MF_STRING, SC_MOVE, u"&Move");
  // An item the style does not allow is grayed and not left out, so positions are the same for
  // every window: Close is always at 6.
  add(MF_STRING | ((style & WS_THICKFRAME) ? 0 : MF_GRAYED), SC_SIZE, u"&Size");
  add(MF_STRING | ((style & WS_MINIMIZEBOX) ? 0 : MF_GRAYED), SC_MINIMIZE, u"Mi&nimize");
  add(MF_STRING | ((style & WS_MAXIMIZEBOX) ? 0 : MF_GRAYED), SC_MAXIMIZE, u"Ma&ximize");
  add(MF_SEPARATOR, 0, nullptr);
  add(MF_STRING | MF_DEFAULT, SC_CLOSE, u"&Close\tAlt+F4");
  return m;
}

// The pop-up of `bar` holding the item `id`, with its position; NULL when none.
HMENU popup_holding(HMENU bar, UINT id, int *pos) {
  auto m = menu_of(bar);
  if (!m) return nullptr;
  for (size_t i = 0; i < m->items.size(); ++i) {
    if (!(m->items[i].flags & MF_POPUP)) continue;
    Found f;
    // The search goes into nested pop-ups, but the answer is the top-level pop-up and its position
    // on the bar. An item lying on the bar itself gives null and leaves the position unset.
    if (find_item(m->items[i].popup, id, MF_BYCOMMAND, &f)) {
      *pos = static_cast<int>(i);
      return m->items[i].popup;
    }
  }
  return nullptr;
}

}  // namespace

namespace plat::ui {

void window_menus_destroyed(HWND hwnd, HMENU bar) {
  HMENU sys = nullptr;
  {
    MenuLock g(menu_mutex());
    auto &c = system_menus().copies;
    auto it = c.find(hwnd);
    if (it != c.end()) {
      sys = it->second;
      // The entry must go as well, or a later window given the same handle value would find the
      // old window's menu.
      c.erase(it);
    }
  }
  if (sys) destroy_menu_tree(sys);
  if (bar && menu_of(bar)) destroy_menu_tree(bar);
}

}  // namespace plat::ui

WINUSERAPI HMENU WINAPI CreateMenu(void) { return new_menu(false); }
WINUSERAPI HMENU WINAPI CreatePopupMenu(void) { return new_menu(true); }

WINUSERAPI BOOL WINAPI IsMenu(HMENU menu) { return menu_of(menu) != nullptr; }

WINUSERAPI BOOL WINAPI DestroyMenu(HMENU menu) {
  if (!menu_or_error(menu)) return FALSE;
  MenuLock g(menu_mutex());
  destroy_menu_tree(menu);
  return TRUE;
}

WINUSERAPI HMENU WINAPI LoadMenuIndirectW(const void *menu_template) {
  if (!menu_template) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A template in memory carries no size: it is read as far as its items go.
  return load_template(static_cast<const BYTE *>(menu_template), 1u << 20);
}

WINUSERAPI HMENU WINAPI LoadMenuW(HINSTANCE instance, LPCWSTR name) {
  DWORD err = 0;
  // A fault set for this call makes it fail with the chosen error before the resource is looked
  // up.
  if (fault_hit("LoadMenuW", &err)) {
    SetLastError(err);
    return nullptr;
  }
  HRSRC r = FindResourceW(instance, name, RT_MENU);
  // The error FindResourceW set is left as it is; only bad data gets the error below.
  if (!r) return nullptr;
  const BYTE *data = static_cast<const BYTE *>(LockResource(LoadResource(instance, r)));
  HMENU m = data ? load_template(data, SizeofResource(instance, r)) : nullptr;
  if (!m) SetLastError(ERROR_INVALID_DATA);
  return m;
}

WINUSERAPI BOOL WINAPI InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCWSTR item) {
  MenuLock g(menu_mutex());
  auto m = menu_or_error(menu);
  if (!m) return FALSE;
  // With MF_POPUP the id argument is a menu handle, checked here so that no item is stored with a
  // pop-up that does not exist.
  if ((flags & MF_POPUP) && !menu_of(reinterpret_cast<HMENU>(id))) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  MenuItem it = make_item(flags, id, item);
  if (flags & MF_BYPOSITION) {
    // Any position past the end appends; AppendMenuW relies on this by passing the largest value.
    if (position >= m->items.size())
      m->items.push_back(it);
    else
      m->items.insert(m->items.begin() + static_cast<long>(position), it);
    return TRUE;
  }
  Found f;
  if (!find_item(menu, position, MF_BYCOMMAND, &f)) {
    // An id the menu lacks: the item goes at the end, as appending would.
    m->items.push_back(it);
    return TRUE;
  }
  // The command may have been found inside a pop-up, so the new item goes into the menu that holds
  // it, just before it, and not necessarily into the menu passed in.
  f.menu->items.insert(f.menu->items.begin() + static_cast<long>(f.index), it);
  return TRUE;
}

WINUSERAPI BOOL WINAPI AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, LPCWSTR item) {
  return InsertMenuW(menu, 0xFFFFFFFFu, flags | MF_BYPOSITION, id, item);
}

namespace {

BOOL remove_item(HMENU menu, UINT position, UINT flags, bool destroy) {
  MenuLock g(menu_mutex());
  if (!menu_or_error(menu)) return FALSE;
  Found f;
  if (!find_item(menu, position, flags, &f)) {
    SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return FALSE;
  }
  // Copied before the erase, since the pop-up handle is still needed afterwards.
  MenuItem it = f.menu->items[f.index];
  f.menu->items.erase(f.menu->items.begin() + static_cast<long>(f.index));
  // RemoveMenu leaves the detached pop-up alive for the caller to reuse or destroy; DeleteMenu
  // takes its whole tree with it.
  if (destroy && (it.flags & MF_POPUP)) destroy_menu_tree(it.popup);
  return TRUE;
}

}  // namespace

WINUSERAPI BOOL WINAPI RemoveMenu(HMENU menu, UINT position, UINT flags) {
  return remove_item(menu, position, flags, false);
}

WINUSERAPI BOOL WINAPI DeleteMenu(HMENU menu, UINT position, UINT flags) {
  return remove_item(menu, position, flags, true);
}

WINUSERAPI DWORD WINAPI CheckMenuItem(HMENU menu, UINT id, UINT check) {
  MenuLock g(menu_mutex());
  Found f;
  if (!find_item(menu, id, check & MF_BYPOSITION, &f)) return static_cast<DWORD>(-1);
  MenuItem &it = f.menu->items[f.index];
  DWORD old = it.flags & MF_CHECKED;
  // Only the check bit is replaced. The old value returned is 0 or MF_CHECKED, so -1 can only mean
  // that no item was found.
  it.flags = (it.flags & ~MF_CHECKED) | (check & MF_CHECKED);
  return old;
}

WINUSERAPI BOOL WINAPI EnableMenuItem(HMENU menu, UINT id, UINT enable) {
  MenuLock g(menu_mutex());
  Found f;
  if (!find_item(menu, id, enable & MF_BYPOSITION, &f)) return -1;
  MenuItem &it = f.menu->items[f.index];
  BOOL old = static_cast<BOOL>(it.flags & (MF_GRAYED | MF_DISABLED));
  // Both bits are cleared before the new ones are set, so passing MF_ENABLED, which is 0, makes
  // the item usable again.
  it.flags = (it.flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return old;
}

WINUSERAPI UINT WINAPI GetMenuState(HMENU menu, UINT id, UINT flags) {
  MenuLock g(menu_mutex());
  Found f;
  if (!find_item(menu, id, flags & MF_BYPOSITION, &f)) return static_cast<UINT>(-1);
  const MenuItem &it = f.menu->items[f.index];
  // Only the low byte is state here. MF_SEPARATOR lies above it and is added back, and a pop-up
  // puts its item count there: three plain items give 0x310.
  UINT state = it.flags & 0xFF & ~MF_POPUP;
  if (it.flags & MF_SEPARATOR) state |= MF_SEPARATOR;
  if (it.flags & MF_POPUP) {
    auto sub = menu_of(it.popup);
    state = (state | MF_POPUP) | (static_cast<UINT>(sub ? sub->items.size() : 0) << 8);
  }
  return state;
}

WINUSERAPI int WINAPI GetMenuItemCount(HMENU menu) {
  MenuLock g(menu_mutex());
  auto m = menu_or_error(menu);
  return m ? static_cast<int>(m->items.size()) : -1;
}

WINUSERAPI UINT WINAPI GetMenuItemID(HMENU menu, int position) {
  MenuLock g(menu_mutex());
  auto m = menu_of(menu);
  // The sign is tested before the cast, which would turn a negative position into a huge one.
  if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return static_cast<UINT>(-1);
  const MenuItem &it = m->items[static_cast<size_t>(position)];
  // A pop-up has no command id and answers -1, just like a position out of range.
  if (it.flags & MF_POPUP) return static_cast<UINT>(-1);
  return static_cast<UINT>(it.id);
}

WINUSERAPI HMENU WINAPI GetSubMenu(HMENU menu, int position) {
  MenuLock g(menu_mutex());
  auto m = menu_of(menu);
  if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return nullptr;
  const MenuItem &it = m->items[static_cast<size_t>(position)];
  return (it.flags & MF_POPUP) ? it.popup : nullptr;
}

WINUSERAPI int WINAPI GetMenuStringW(HMENU menu, UINT item, LPWSTR text, int max, UINT flags) {
  MenuLock g(menu_mutex());
  Found f;
  if (!find_item(menu, item, flags & MF_BYPOSITION, &f)) {
    if (text && max > 0) text[0] = 0;
    return 0;
  }
  const std::u16string &s = f.menu->items[f.index].text;
  // Without a buffer the call answers the full length, so a caller can size one first.
  if (!text || max <= 0) return static_cast<int>(s.size());
  return static_cast<int>(copy_truncated(s, text, static_cast<size_t>(max)));
}

WINUSERAPI HMENU WINAPI GetSystemMenu(HWND hwnd, BOOL revert) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // Read before the menu mutex is taken, so no window function is called while it is held.
  DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
  MenuLock g(menu_mutex());
  auto &copies = system_menus().copies;
  auto it = copies.find(hwnd);
  if (revert) {
    // Back to the standard menu: the window's own copy goes.
    if (it != copies.end()) {
      destroy_menu_tree(it->second);
      copies.erase(it);
    }
    return nullptr;
  }
  // The handle is checked because the program may have destroyed its copy; a fresh standard menu
  // then replaces the entry.
  if (it != copies.end() && menu_of(it->second)) return it->second;
  if (!(style & WS_SYSMENU)) return nullptr;
  HMENU m = standard_system_menu(style);
  copies[hwnd] = m;
  return m;
}

WINUSERAPI BOOL WINAPI SetMenu(HWND hwnd, HMENU menu) {
  if (menu && !menu_or_error(menu)) return FALSE;
  {
    // The lock covers only the change itself and is released before SetWindowPos, which sends
    // messages to the window.
    Lock lk(wm_mutex());
    auto w = window_or_error_locked(hwnd);
    if (!w) return FALSE;
    // The same field holds a child window's control id, so storing a menu there would overwrite
    // it; GetMenu refuses children for the same reason.
    if (w->is_child()) {
      SetLastError(ERROR_CHILD_WINDOW_MENU);
      return FALSE;
    }
    // The previous menu is only detached, not destroyed, and stays the caller's to dispose of. A
    // null menu removes the bar.
    w->id = reinterpret_cast<UINT_PTR>(menu);
  }
  // The menu bar's height moves the client area.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}

WINUSERAPI HMENU WINAPI GetMenu(HWND hwnd) {
  Lock lk(wm_mutex());
  auto w = window_locked(hwnd);
  if (!w || w->is_child()) return nullptr;
  return reinterpret_cast<HMENU>(w->id);
}

WINUSERAPI BOOL WINAPI DrawMenuBar(HWND hwnd) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

namespace platui {

bool ChooseMenuItem(HWND hwnd, UINT id) {
  if (!IsWindow(hwnd)) return false;
  HMENU sys = nullptr;
  {
    MenuLock g(menu_mutex());
    auto it = system_menus().copies.find(hwnd);
    if (it != system_menus().copies.end()) sys = it->second;
  }
  Found f;
  bool in_sys = false;
  {
    MenuLock g(menu_mutex());
    // The system menu is searched first, so an id present in both menus counts as a system
    // command.
    in_sys = sys && find_item(sys, id, MF_BYCOMMAND, &f);
  }
  HMENU bar = GetMenu(hwnd);
  if (!in_sys && !menu_of(bar)) return false;
  HMENU root = in_sys ? sys : bar;
  int pos = 0;
  HMENU popup = in_sys ? sys : popup_holding(bar, id, &pos);
  {
    MenuLock g(menu_mutex());
    // Unknown ids are refused before any message goes out, so the window sees no menu opening for
    // them.
    if (!find_item(root, id, MF_BYCOMMAND, &f)) return false;
  }
  // No lock is held from here on: the window's handlers may change the menus, which is what these
  // messages are for.
  SendMessageW(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(root), 0);
  if (popup) SendMessageW(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(pos, in_sys ? TRUE : FALSE));
  // The state is read only after the two messages, because programs enable and gray their items
  // while handling them. The item may even have been removed by then, which gives -1.
  UINT state = GetMenuState(root, id, MF_BYCOMMAND);
  if (state == static_cast<UINT>(-1) || (state & (MF_GRAYED | MF_DISABLED)) || (state & MF_POPUP)) return false;
  if (in_sys)
    SendMessageW(hwnd, WM_SYSCOMMAND, id, 0);
  else
    SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(id, 0), 0);
  return true;
}

}  // namespace platui
