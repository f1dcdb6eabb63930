// Keys as characters: TranslateMessage (WM_CHAR and WM_SYSCHAR from key-downs, posted so they
// arrive before the key's release) and MapVirtualKeyW, on the US keyboard layout.
#include <windows.h>

#include "user32/wm.h"

using namespace plat;
using namespace plat::ui;

namespace plat::ui {

// The character a key gives with the current shift state, or 0.
WCHAR key_char(UINT vk, bool shift, bool control, bool caps) {
  // Control is tested before everything else, so shift and Caps Lock change nothing while it
  // counts as down, and a key with no control code gives 0 instead of its plain character.
  if (control) {
    // Letters become 1 to 26: Ctrl+C is 0x43 - 0x41 + 1 = 3.
    if (vk >= 'A' && vk <= 'Z') return static_cast<WCHAR>(vk - 'A' + 1);
    if (vk == VK_OEM_4) return 0x1B;
    if (vk == VK_OEM_5) return 0x1C;
    if (vk == VK_OEM_6) return 0x1D;
    if (vk == VK_RETURN) return 0x0A;
    if (vk == VK_BACK) return 0x7F;
    return 0;
  }
  // The inequality is an exclusive or: shift or Caps Lock alone gives a capital, both together
  // cancel out. The key codes of letters are the capitals themselves, so only the small letter
  // needs computing.
  if (vk >= 'A' && vk <= 'Z') return static_cast<WCHAR>((shift != caps) ? vk : vk - 'A' + 'a');
  if (vk >= '0' && vk <= '9') {
    // Indexed by the digit, so the string starts with the sign above 0: Shift+2 takes index 2,
    // which is '@'.
    static const char16_t shifted[] = u")!@#$%^&*(";
    return shift ? shifted[vk - '0'] : static_cast<WCHAR>(vk);
  }
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return static_cast<WCHAR>('0' + vk - VK_NUMPAD0);
  switch (vk) {
    case VK_SPACE: return u' ';
    case VK_RETURN: return u'\r';
    case VK_BACK: return 8;
    case VK_TAB: return u'\t';
    case VK_ESCAPE: return 0x1B;
    case VK_MULTIPLY: return u'*';
    case VK_ADD: return u'+';
    case VK_SUBTRACT: return u'-';
    case VK_DECIMAL: return u'.';
    case VK_DIVIDE: return u'/';
    case VK_OEM_1: return shift ? u':' : u';';
    case VK_OEM_PLUS: return shift ? u'+' : u'=';
    case VK_OEM_COMMA: return shift ? u'<' : u',';
    case VK_OEM_MINUS: return shift ? u'_' : u'-';
    case VK_OEM_PERIOD: return shift ? u'>' : u'.';
    case VK_OEM_2: return shift ? u'?' : u'/';
    case VK_OEM_3: return shift ? u'~' : u'`';
    case VK_OEM_4: return shift ? u'{' : u'[';
    case VK_OEM_5: return shift ? u'|' : u'\\';
    case VK_OEM_6: return shift ? u'}' : u']';
    case VK_OEM_7: return shift ? u'"' : u'\'';
    default: return 0;
  }
}

// The key and shift state that type a character, for TypeText; false when no key does.
bool char_key(WCHAR c, UINT *vk, bool *shift) {
  // Lower key codes are tried first, and each key without shift before with it, so a character
  // that several keys give resolves to the first such pair.
  for (UINT k = 1; k < 256; ++k) {
    for (int s = 0; s < 2; ++s) {
      // The keypad range is left out because it lies below the punctuation keys: without the test
      // '+' would resolve to VK_ADD instead of Shift with VK_OEM_PLUS. Control is passed as false,
      // so characters that need it are not found.
      if (key_char(k, s != 0, false, false) == c && !(k >= VK_NUMPAD0 && k <= VK_DIVIDE)) {
        *vk = k;
        *shift = s != 0;
        return true;
      }
    }
  }
  // The outputs are left untouched here, so the caller must test the result before reading them.
  return false;
}

// The US layout's scan codes of the keys the package uses.
UINT scan_code(UINT vk) {
  static const struct {
    UINT vk, scan;
  } table[] = {
      {VK_ESCAPE, 0x01}, {'1', 0x02}, {'2', 0x03}, {'3', 0x04}, {'4', 0x05}, {'5', 0x06}, {'6', 0x07},
      {'7', 0x08}, {'8', 0x09}, {'9', 0x0A}, {'0', 0x0B}, {VK_OEM_MINUS, 0x0C}, {VK_OEM_PLUS, 0x0D},
      {VK_BACK, 0x0E}, {VK_TAB, 0x0F}, {'Q', 0x10}, {'W', 0x11}, {'E', 0x12}, {'R', 0x13}, {'T', 0x14},
      {'Y', 0x15}, {'U', 0x16}, {'I', 0x17}, {'O', 0x18}, {'P', 0x19}, {VK_OEM_4, 0x1A}, {VK_OEM_6, 0x1B},
      {VK_RETURN, 0x1C}, {VK_CONTROL, 0x1D}, {'A', 0x1E}, {'S', 0x1F}, {'D', 0x20}, {'F', 0x21},
      {'G', 0x22}, {'H', 0x23}, {'J', 0x24}, {'K', 0x25}, {'L', 0x26}, {VK_OEM_1, 0x27}, {VK_OEM_7, 0x28},
      {VK_OEM_3, 0x29}, {VK_SHIFT, 0x2A}, {VK_OEM_5, 0x2B}, {'Z', 0x2C}, {'X', 0x2D}, {'C', 0x2E},
      {'V', 0x2F}, {'B', 0x30}, {'N', 0x31}, {'M', 0x32}, {VK_OEM_COMMA, 0x33}, {VK_OEM_PERIOD, 0x34},
      {VK_OEM_2, 0x35}, {VK_MULTIPLY, 0x37}, {VK_MENU, 0x38}, {VK_SPACE, 0x39}, {VK_CAPITAL, 0x3A},
      {VK_F1, 0x3B}, {VK_F2, 0x3C}, {VK_F3, 0x3D}, {VK_F4, 0x3E}, {VK_F5, 0x3F}, {VK_F6, 0x40},
      {VK_F7, 0x41}, {VK_F8, 0x42}, {VK_F9, 0x43}, {VK_F10, 0x44}, {VK_NUMLOCK, 0x45}, {VK_SCROLL, 0x46},
      {VK_HOME, 0x47}, {VK_UP, 0x48}, {VK_PRIOR, 0x49}, {VK_SUBTRACT, 0x4A}, {VK_LEFT, 0x4B},
      {VK_RIGHT, 0x4D}, {VK_ADD, 0x4E}, {VK_END, 0x4F}, {VK_DOWN, 0x50}, {VK_NEXT, 0x51},
      {VK_INSERT, 0x52}, {VK_DELETE, 0x53}, {VK_F11, 0x57}, {VK_F12, 0x58}, {VK_LSHIFT, 0x2A},
      {VK_RSHIFT, 0x36}, {VK_LCONTROL, 0x1D}, {VK_RCONTROL, 0x1D}, {VK_LMENU, 0x38}, {VK_RMENU, 0x38},
  };
  for (auto &e : table)
    if (e.vk == vk) return e.scan;
  // A key missing from the table gives 0, which MapVirtualKeyW relies on never matching a code.
  return 0;
}

// The table above gives the left and right Ctrl keys the same code 0x1D, and the Alt keys the same
// 0x38; this answer tells the right-hand ones apart.
bool extended_key(UINT vk) {
  switch (vk) {
    case VK_INSERT: case VK_DELETE: case VK_HOME: case VK_END: case VK_PRIOR: case VK_NEXT:
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: case VK_RCONTROL: case VK_RMENU:
    case VK_DIVIDE: case VK_NUMLOCK:
      return true;
    default: return false;
  }
}

}  // namespace plat::ui

WINUSERAPI BOOL WINAPI TranslateMessage(const MSG *msg) {
  if (!msg) return FALSE;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
  BYTE keys[256];
  GetKeyboardState(keys);
  // Bit 0x80 of a key's state means held down, bit 1 means toggled on. Control held together with
  // Alt is not passed as control, so such a key gives its ordinary character.
  WCHAR c = key_char(static_cast<UINT>(msg->wParam), (keys[VK_SHIFT] & 0x80) != 0,
                     (keys[VK_CONTROL] & 0x80) != 0 && !(keys[VK_MENU] & 0x80), (keys[VK_CAPITAL] & 1) != 0);
  if (!c) return FALSE;
  UINT char_msg = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  Lock lk(wm_mutex());
  Queue &q = my_queue_locked();
  // The copy keeps the key message's window, lParam, time and point; only the message and wParam
  // change.
  MSG m = *msg;
  m.message = char_msg;
  m.wParam = c;
  q.posted.push_back(m);
  return TRUE;
}

WINUSERAPI UINT WINAPI MapVirtualKeyW(UINT code, UINT type) {
  switch (type) {
    case 0: return scan_code(code);  // MAPVK_VK_TO_VSC
    case 1:                          // MAPVK_VSC_TO_VK
      // Several keys share a code and the lowest key wins: 0x2A gives VK_SHIFT, not VK_LSHIFT.
      // Code 0 is refused, since it would match the first key the table lacks.
      for (UINT vk = 1; vk < 256; ++vk)
        if (scan_code(vk) == code && code) return vk;
      return 0;
    case 2: {  // MAPVK_VK_TO_CHAR
      WCHAR c = key_char(code, false, false, false);
      // The unshifted character of a letter key is small, but this mapping answers with the
      // capital, so 'a' goes back to 'A'.
      return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
    }
    default: return 0;
  }
}
