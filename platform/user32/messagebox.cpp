// Message boxes: real modal dialogs built by the layer (caption, icon, wrapped text, the button
// set of the flags) run on the dialog manager's modal core. An unattended run never waits: the
// box answers through its own idle step from a test's script, else from VARKO_MSGBOX_ANSWERS,
// else with its default button, by pressing that button, so focus, hooks and the owner's
// disabling happen as they do for a person. Every box is recorded and its text written to the
// debug output.
#include <platform_dialogs.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <vector>

#include "core/text.h"
#include "user32/dialogs.h"
#include "user32/wm.h"

using namespace plat;
using namespace plat::ui;

namespace {

// The mutex guards all the other members. It is not recursive, so no caller's function may run
// while it is held.
struct Boxes {
  std::mutex mu;
  std::deque<int> script;
  // While set, it takes precedence over both lists and neither is used up.
  std::function<int(const plattest::MessageBoxCall &)> answerer;
  std::vector<plattest::MessageBoxCall> calls;
  std::vector<UINT> beeps;
  // Set at the first look at the environment, even when the variable is absent, so it is looked up
  // at most once.
  bool env_read = false;
  std::deque<int> env_answers;
};

Boxes &boxes() {
  static auto *b = new Boxes;
  return *b;
}

// A null label marks an unused place in the button sets.
struct ButtonDef {
  int id = 0;
  const char16_t *label = nullptr;
};

const ButtonDef kOk{IDOK, u"OK"}, kCancel{IDCANCEL, u"Cancel"}, kAbort{IDABORT, u"&Abort"},
    kRetry{IDRETRY, u"&Retry"}, kIgnore{IDIGNORE, u"&Ignore"}, kYes{IDYES, u"&Yes"}, kNo{IDNO, u"&No"},
    kTry{IDTRYAGAIN, u"&Try Again"}, kContinue{IDCONTINUE, u"&Continue"}, kHelp{IDHELP, u"Help"};

std::vector<ButtonDef> buttons_of(UINT type) {
  // The row number is the MB_* type value itself, so the order of rows must not change: MB_YESNO
  // is 4 and picks the fifth row.
  static const ButtonDef kSets[][3] = {
      {kOk, {}, {}},          {kOk, kCancel, {}},   {kAbort, kRetry, kIgnore},       {kYes, kNo, kCancel},
      {kYes, kNo, {}},        {kRetry, kCancel, {}}, {kCancel, kTry, kContinue},
  };
  UINT set = type & MB_TYPEMASK;
  // Unknown types become a plain OK box, which also keeps the index inside the table.
  if (set > MB_CANCELTRYCONTINUE) set = MB_OK;
  std::vector<ButtonDef> b;
  for (const ButtonDef &d : kSets[set])
    if (d.label) b.push_back(d);
  // Help comes last, so adding it does not shift the positions the default-button flags refer to.
  if (type & MB_HELP) b.push_back(kHelp);
  return b;
}

LPCWSTR icon_of(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return IDI_HAND;
    case MB_ICONQUESTION: return IDI_QUESTION;
    case MB_ICONEXCLAMATION: return IDI_EXCLAMATION;
    case MB_ICONASTERISK: return IDI_ASTERISK;
    default: return nullptr;
  }
}

int answer_of_word(const std::string &w) {
  static const struct {
    const char *word;
    int id;
  } kWords[] = {{"ok", IDOK},         {"cancel", IDCANCEL}, {"yes", IDYES},       {"no", IDNO},
                {"abort", IDABORT},   {"retry", IDRETRY},   {"ignore", IDIGNORE}, {"tryagain", IDTRYAGAIN},
                {"continue", IDCONTINUE}};
  for (auto &k : kWords)
    if (iequals_utf8(w, k.word)) return k.id;
  return 0;
}

// The answer a box gives: the test's answerer or script, else the environment's list, else 0
// (the default button). The environment's list is read once and used up in order.
int scripted_answer(const plattest::MessageBoxCall &call) {
  // The function is copied under the lock and called after its release, so an answerer may itself
  // use the plattest functions, which take the same mutex.
  std::function<int(const plattest::MessageBoxCall &)> answerer;
  {
    Boxes &b = boxes();
    std::lock_guard<std::mutex> g(b.mu);
    answerer = b.answerer;
    if (!answerer) {
      if (!b.script.empty()) {
        int a = b.script.front();
        b.script.pop_front();
        return a;
      }
      if (!b.env_read) {
        b.env_read = true;
        if (const char *v = std::getenv("VARKO_MSGBOX_ANSWERS")) {
          std::string s(v), w;
          // The loop runs one step past the end so that the end closes the last word like a comma.
          // " yes , no" gives "yes" and "no" after trimming.
          for (size_t i = 0; i <= s.size(); ++i) {
            if (i == s.size() || s[i] == ',') {
              while (!w.empty() && w.back() == ' ') w.pop_back();
              size_t f = w.find_first_not_of(' ');
              w = f == std::string::npos ? std::string() : w.substr(f);
              // Empty entries are dropped, but an unknown word is kept as 0: it uses up one box,
              // which then answers with its default button.
              if (!w.empty()) b.env_answers.push_back(answer_of_word(w));
              w.clear();
            } else {
              w.push_back(s[i]);
            }
          }
        }
      }
      if (!b.env_answers.empty()) {
        int a = b.env_answers.front();
        b.env_answers.pop_front();
        return a;
      }
      return 0;
    }
  }
  return answerer(call);
}

// Lives on the stack of MessageBoxExW for as long as the box runs; the dialog keeps only a pointer
// to it.
struct BoxState {
  plattest::MessageBoxCall call;
  std::vector<ButtonDef> buttons;
  int def_index = 0;
  int answer = 0;  // the scripted answer, 0 for the default button
};

bool has_button(const BoxState &s, int id) {
  for (auto &b : s.buttons)
    if (b.id == id) return true;
  return false;
}

// All sizes are in pixels, not dialog units, so they do not follow the font.
constexpr int kMargin = 11, kButtonW = 75, kButtonH = 23, kGap = 6, kIcon = 32, kMaxText = 400;
constexpr int kTextId = 0xFFFF, kIconId = 20;

void layout(HWND box, BoxState *s) {
  // The text must be measured in the font the controls will use, or it would be wrapped
  // differently from the space reserved for it.
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(box, WM_GETFONT, 0, 0));
  // The width is the limit at which lines wrap. DT_CALCRECT draws nothing and replaces the
  // rectangle with the size actually needed.
  RECT tr{0, 0, kMaxText, 0};
  HDC dc = GetDC(box);
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  DrawTextW(dc, s->call.text.c_str(), static_cast<int>(s->call.text.size()), &tr,
            DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
  // The old font goes back in before the device context is released.
  if (old) SelectObject(dc, old);
  ReleaseDC(box, dc);
  int tw = tr.right - tr.left, th = tr.bottom - tr.top;

  LPCWSTR icon_id = icon_of(s->call.flags);
  int x = kMargin;
  int top_h = th;
  if (icon_id) {
    HWND ic = CreateWindowExW(0, u"static", u"", WS_CHILD | WS_VISIBLE | SS_ICON, kMargin, kMargin, kIcon, kIcon, box,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIconId)), nullptr, nullptr);
    if (ic) SendMessageW(ic, 0x0170 /* STM_SETICON */, reinterpret_cast<WPARAM>(LoadIconW(nullptr, icon_id)), 0);
    x += kIcon + kMargin;
    // The row is as tall as the taller of icon and text, so the buttons below clear both.
    if (top_h < kIcon) top_h = kIcon;
  }
  // Centres a short text beside the icon: a height of 13 gives 11 + (32 - 13) / 2 = 20. Without an
  // icon, or with a taller text, this is just the margin.
  int ty = kMargin + (top_h - th) / 2;
  HWND text = CreateWindowExW(0, u"static", s->call.text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, x, ty,
                              tw, th, box, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTextId)), nullptr, nullptr);
  if (text && font) SendMessageW(text, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

  int n = static_cast<int>(s->buttons.size());
  int row = n * kButtonW + (n - 1) * kGap;
  // The client area fits the wider of text and buttons. Three buttons take 3 * 75 + 2 * 6 = 237,
  // so the box is at least 259 wide even with a short text.
  int cw = std::max(x + tw + kMargin, row + 2 * kMargin);
  int by = kMargin + top_h + kMargin;
  int bx = (cw - row) / 2;
  HWND def = nullptr;
  for (int i = 0; i < n; ++i) {
    // Only the first button starts a group, so the arrow keys move among all of them.
    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) |
                  (i == s->def_index ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    HWND b = CreateWindowExW(0, u"button", s->buttons[static_cast<size_t>(i)].label, style,
                             bx + i * (kButtonW + kGap), by, kButtonW, kButtonH, box,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(s->buttons[static_cast<size_t>(i)].id)),
                             nullptr, nullptr);
    if (b && font) SendMessageW(b, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (i == s->def_index) def = b;
  }
  int ch = by + kButtonH + kMargin;

  // The window around the client area, centred on the owner (or the screen).
  RECT wr{0, 0, cw, ch};
  // The sizes so far are for the client area; this adds caption and borders, which is why left and
  // top can become negative and the size is taken as a difference.
  AdjustWindowRectEx(&wr, static_cast<DWORD>(GetWindowLongW(box, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongW(box, GWL_EXSTYLE)));
  int w = wr.right - wr.left, h = wr.bottom - wr.top;
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  HWND owner = GetWindow(box, GW_OWNER);
  // A hidden owner is ignored and the box is centred on the screen.
  if (owner && IsWindowVisible(owner)) GetWindowRect(owner, &area);
  int px = area.left + ((area.right - area.left) - w) / 2, py = area.top + ((area.bottom - area.top) - h) / 2;
  // Pulls the box back onto the screen. The outer maximum is applied last, so a box larger than
  // the screen keeps its left and top edges visible.
  px = std::max(0, std::min(px, GetSystemMetrics(SM_CXSCREEN) - w));
  py = std::max(0, std::min(py, GetSystemMetrics(SM_CYSCREEN) - h));
  SetWindowPos(box, nullptr, px, py, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
  if (def) {
    // Drawing a button as default is not enough: the dialog must also be told its id, so that
    // Enter presses it.
    SendMessageW(box, DM_SETDEFID, static_cast<WPARAM>(GetDlgCtrlID(def)), 0);
    if (auto info = dialog_info(box)) info->focus_saved = def;
  }
}

INT_PTR CALLBACK BoxProc(HWND box, UINT msg, WPARAM wp, LPARAM lp) {
  // Null until WM_INITDIALOG has stored the pointer, so messages sent earlier must not use it.
  auto *s = reinterpret_cast<BoxState *>(GetWindowLongPtrW(box, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      // Stored before the layout, so messages caused by creating the controls already find the
      // state.
      SetWindowLongPtrW(box, DWLP_USER, lp);
      layout(box, reinterpret_cast<BoxState *>(lp));
      return FALSE;  // the focus went to the default button
    case WM_COMMAND: {
      if (!s) return FALSE;
      int id = LOWORD(wp);
      if (id == IDHELP && has_button(*s, IDHELP)) {
        // The Help button asks the owner, as F1 does.
        HELPINFO hi{};
        hi.cbSize = sizeof hi;
        hi.iContextType = HELPINFO_WINDOW;
        hi.iCtrlId = IDHELP;
        hi.hItemHandle = reinterpret_cast<HANDLE>(lp);
        // Help leaves the box open; without an owner the press does nothing.
        if (HWND owner = GetWindow(box, GW_OWNER)) SendMessageW(owner, WM_HELP, 0, reinterpret_cast<LPARAM>(&hi));
        return TRUE;
      }
      // Only ids of buttons the box really has can end it. Escape arrives as IDCANCEL, so a Yes/No
      // box ignores it.
      if (has_button(*s, id)) {
        EndDialog(box, id);
      } else if (id == IDCANCEL && s->buttons.size() == 1 && s->buttons[0].id == IDOK) {
        EndDialog(box, IDOK);  // Escape on an OK box answers OK
      }
      return TRUE;
    }
    default: return FALSE;
  }
}

BOOL CALLBACK collect_enabled(HWND hwnd, LPARAM lp) {
  // Windows already disabled are left out, so that enabling the list again afterwards does not
  // wake one the program had disabled itself.
  if (IsWindowEnabled(hwnd) && IsWindowVisible(hwnd)) reinterpret_cast<std::vector<HWND> *>(lp)->push_back(hwnd);
  return TRUE;
}

void record(const plattest::MessageBoxCall &call) {
  Boxes &b = boxes();
  std::lock_guard<std::mutex> g(b.mu);
  b.calls.push_back(call);
}

}  // namespace

WINUSERAPI int WINAPI MessageBoxExW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type, WORD) {
  BoxState s;
  s.call.owner = owner;
  s.call.text = text ? text : u"";
  s.call.caption = caption ? caption : u"Error";
  s.call.flags = type;
  s.call.thread = GetCurrentThreadId();
  s.buttons = buttons_of(type);
  // The default-button flags count in steps of 0x100, so MB_DEFBUTTON2 gives index 1. An index
  // beyond the set falls back to the first button.
  s.def_index = static_cast<int>((type & MB_DEFMASK) >> 8);
  if (s.def_index >= static_cast<int>(s.buttons.size())) s.def_index = 0;
  note_debug(to_utf8(s.call.caption) + ": " + to_utf8(s.call.text));

  // The answer is taken before the box exists, so it is used up even if the box cannot be created.
  int scripted = scripted_answer(s.call);
  int def_id = s.buttons[static_cast<size_t>(s.def_index)].id;
  // An answer the box has no button for, such as IDYES for an OK box, is reported and replaced
  // with the default, since pressing it could never close the box.
  if (scripted && !has_button(s, scripted)) {
    report_ui_failure("message box \"" + to_utf8(s.call.caption) + "\" cannot answer " + std::to_string(scripted) +
                      "; it answers its default button " + std::to_string(def_id));
    scripted = 0;
  }
  // From here on the field holds a real button id, and 0 no longer occurs.
  s.answer = scripted ? scripted : def_id;

  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
  t.ex_style = (type & MB_TOPMOST) ? WS_EX_TOPMOST : 0;
  t.caption = s.call.caption;
  t.has_font = true;
  t.point_size = 8;
  t.face = u"MS Sans Serif";
  HWND top_owner = modal_owner(owner);
  // Task-modal without an owner: the thread's top-level windows are disabled while it runs.
  std::vector<HWND> task_disabled;
  if ((type & MB_TASKMODAL) && !top_owner) {
    EnumThreadWindows(GetCurrentThreadId(), collect_enabled, reinterpret_cast<LPARAM>(&task_disabled));
    // Done before the box is created, so the box is not among the windows disabled.
    for (HWND h : task_disabled) EnableWindow(h, FALSE);
  }
  HWND box = create_dialog(nullptr, t, top_owner, BoxProc, reinterpret_cast<LPARAM>(&s), true, 0, u"");
  int result;
  if (!box) {
    result = 0;
  } else {
    if (auto info = dialog_info(box)) {
      // Copied so that the idle step carries its own values instead of referring to locals of this
      // block, which ends before the dialog runs.
      int answer = s.answer;
      info->own_idle = [box, answer]() {
        // If the button cannot be pressed, the dialog is ended directly with the same answer, so
        // the modal loop does not wait forever.
        if (!platui::PressButton(box, answer)) EndDialog(box, answer);
      };
    }
    if (type & MB_SETFOREGROUND) SetForegroundWindow(box);
    // Returns only when the dialog has ended, which is what makes it valid to have passed it the
    // address of a local.
    result = static_cast<int>(run_modal_dialog(box, top_owner));
  }
  for (HWND h : task_disabled)
    if (IsWindow(h)) EnableWindow(h, TRUE);
  // What is recorded is the result the caller gets, which can differ from the planned answer; a
  // box that could not be created is recorded with 0.
  s.call.answer = result;
  record(s.call);
  return result;
}

WINUSERAPI int WINAPI MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  return MessageBoxExW(owner, text, caption, type, 0);
}

// There is no sound: a beep is only recorded.
WINUSERAPI BOOL WINAPI MessageBeep(UINT type) {
  Boxes &b = boxes();
  std::lock_guard<std::mutex> g(b.mu);
  b.beeps.push_back(type);
  return TRUE;
}

namespace plattest {

void ScriptMessageBoxes(const std::vector<int> &answers) {
  Boxes &b = boxes();
  std::lock_guard<std::mutex> g(b.mu);
  // Replaces whatever was left of an earlier script instead of adding to it.
  b.script.assign(answers.begin(), answers.end());
}

void SetMessageBoxAnswerer(std::function<int(const MessageBoxCall &)> answerer) {
  Boxes &b = boxes();
  std::lock_guard<std::mutex> g(b.mu);
  // An empty function removes the answerer and brings the script and the environment's list back
  // into use.
  b.answerer = std::move(answerer);
}

std::vector<MessageBoxCall> MessageBoxCalls() {
  Boxes &b = boxes();
  std::lock_guard<std::mutex> g(b.mu);
  // Returned as a copy made under the lock, so the caller can walk it while other threads show
  // boxes.
  return b.calls;
}

void ClearMessageBoxCalls() {
  Boxes &b = boxes();
  std::lock_guard<std::mutex> g(b.mu);
  b.calls.clear();
  // The beeps are cleared along with the calls.
  b.beeps.clear();
}

std::vector<UINT> MessageBeeps() {
  Boxes &b = boxes();
  std::lock_guard<std::mutex> g(b.mu);
  return b.beeps;
}

}  // namespace plattest

namespace plat::ui {

void reset_message_boxes() {
  Boxes &b = boxes();
  std::lock_guard<std::mutex> g(b.mu);
  // The environment's list is left alone and is not read again, so answers used before a reset
  // stay used.
  b.script.clear();
  b.answerer = nullptr;
  b.calls.clear();
  b.beeps.clear();
}

}  // namespace plat::ui
