// The list box's state, shared with the combo box whose dropped list ("ComboLBox") is one.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "user32/ctl_common.h"

namespace plat::ui::ctl {

struct ListItem {
  std::u16string text;
  ULONG_PTR data = 0;
  bool selected = false;
};

struct ListBox : Base {
  std::vector<ListItem> items;
  int cursel = -1;  // single selection
  int caret = 0;    // the item with the focus rectangle
  int anchor = 0;
  int top = 0;
  int item_height = 0;
  int column_width = 0;
  int extent = 0;  // horizontal extent
  std::vector<int> tabs;  // pixels
  bool redraw = true;
  bool tracking = false;
  // The combo box whose list this is (nullptr for an ordinary list box).
  HWND combo = nullptr;
  bool first_up_after_drop = false;
};

// The window that hears a list's notifications and owner-draw requests, and their id.
HWND list_owner(HWND list, ListBox *s);
int list_owner_id(HWND list, ListBox *s);
// Selects one item (single selection), scrolling it into view; -1 clears. Redraws.
void list_select(HWND list, ListBox *s, int index);
int list_index_at(HWND list, ListBox *s, POINT client_pt, bool *outside);
// Asks the owner for the item height of an owner-drawn fixed list.
void list_measure(HWND list, ListBox *s, UINT ctl_type, UINT ctl_id, HWND owner);

}  // namespace plat::ui::ctl
