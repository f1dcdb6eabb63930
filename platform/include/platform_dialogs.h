// The dialog manager's headless interface, for tests and the project's tools: pressing a
// dialog's buttons, predicates of idle actions by template, the dialog font's base units, and
// the scripts and records of message boxes. This is the layer's own header, not a system header.
#pragma once

#include <windows.h>
#include <platform_ui.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platui {

// Presses a button of a dialog as a person would: false (and nothing sent) when the dialog has
// no such control or it is hidden or disabled; else the control's click notification.
PLATUI_API bool PressButton(HWND dialog, int id);
// Dialogs made from a named template ("AboutBox") match without case.
PLATUI_API WindowPredicate ByTemplateName(const std::u16string &name);
// Dialog base units every dialog font gets from now on (0, 0: measured from the font, the default).
PLATUI_API void SetDialogFontUnits(int x, int y);
// Chooses a menu item as the mouse would: WM_INITMENU, WM_INITMENUPOPUP, then WM_SYSCOMMAND for
// an item of the window's system menu or WM_COMMAND for one of its menu bar. False (and nothing
// delivered after the pop-up's initialisation) for a missing, disabled or greyed item.
PLATUI_API bool ChooseMenuItem(HWND hwnd, UINT id);

}  // namespace platui

namespace plattest {

// One message box as it was asked and answered.
struct MessageBoxCall {
  HWND owner = nullptr;
  std::u16string text, caption;  // the caption as shown ("Error" for NULL)
  UINT flags = 0;
  DWORD thread = 0;
  int answer = 0;
};

// The answers the next message boxes give, in order (IDOK, IDYES ...); an empty queue answers
// each box's default button. An answer a box cannot give is a test failure, and the box gives
// its default button instead.
PLATUI_API void ScriptMessageBoxes(const std::vector<int> &answers);
// Or an answer per call (0: the default button); replaces the queue while set.
PLATUI_API void SetMessageBoxAnswerer(std::function<int(const MessageBoxCall &call)> answerer);
// Every box since the last ClearMessageBoxCalls, in order of their answers.
PLATUI_API std::vector<MessageBoxCall> MessageBoxCalls();
PLATUI_API void ClearMessageBoxCalls();
// The beeps asked for (MessageBeep's argument each).
PLATUI_API std::vector<UINT> MessageBeeps();

}  // namespace plattest

namespace plattest {

// One WinHelpW call. For HELP_WM_HELP and HELP_CONTEXTMENU the id pairs up to their 0, 0 end,
// at most kHelpPairsBound of them; `cut` when the table had no end within the bound.
constexpr size_t kHelpPairsBound = 256;
struct HelpCall {
  HWND hwnd = nullptr;
  std::u16string file;
  UINT command = 0;
  ULONG_PTR data = 0;
  std::vector<std::pair<DWORD, DWORD>> pairs;
  bool cut = false;
};
PLATUI_API std::vector<HelpCall> HelpCalls();
PLATUI_API void ClearHelpCalls();

}  // namespace plattest

namespace plattest {

// One ShellExecuteW call and its answer (above 32 is success).
struct ShellExecuteCall {
  HWND hwnd = nullptr;
  std::u16string operation, file, parameters, directory;
  int show = 0;
  INT_PTR answer = 0;
};
// The hook answers instead of the shell (NULL: none; then nothing is started and the answer is
// SE_ERR_NOASSOC).
PLATUI_API void SetShellExecuteHook(std::function<INT_PTR(const ShellExecuteCall &call)> hook);
PLATUI_API std::vector<ShellExecuteCall> ShellExecuteCalls();
PLATUI_API void ClearShellExecuteCalls();

}  // namespace plattest

namespace plattest {

// One media command and its answer. `from`, `to` are the play or seek positions when given.
struct MciCall {
  UINT device = 0;
  UINT command = 0;
  DWORD_PTR flags = 0;
  DWORD from = 0, to = 0;
  DWORD result = 0;
};
PLATUI_API std::vector<MciCall> MciCalls();
PLATUI_API void ClearMciCalls();
// The next `command` (MCI_OPEN ...) fails with `error`.
PLATUI_API void ScriptMciError(UINT command, DWORD error);

}  // namespace plattest

struct tagOFNW;

namespace plattest {

// One step of a scripted file dialog: the name typed into the name edit (1152) and OK, or
// Cancel, or Help; `type` (1-based, 0 keeps it) selects a filter first, as choosing it in the
// type combo (1136) does. `attempt` counts the steps of this dialog from 0 (a check that keeps
// the dialog open asks again).
struct FileDialogStep {
  enum Action { Ok, Cancel, Help } action = Cancel;
  std::u16string name;
  DWORD type = 0;
};
PLATUI_API void ScriptFileDialog(std::function<FileDialogStep(const tagOFNW &ofn, int attempt)> script);

// One file dialog as it was asked and answered.
struct FileDialogCall {
  bool save = false;
  DWORD flags = 0;
  std::vector<std::pair<std::u16string, std::u16string>> filter;  // description, patterns
  DWORD filter_index = 0;
  std::u16string folder, title, default_ext;
  std::vector<std::u16string> listed;  // the files the list showed first
  bool ok = false;
  std::u16string result;  // the full path given back
  DWORD error = 0;
};
PLATUI_API std::vector<FileDialogCall> FileDialogCalls();
PLATUI_API void ClearFileDialogCalls();

}  // namespace plattest
