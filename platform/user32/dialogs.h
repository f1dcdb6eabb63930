// The dialog manager's own state and the pieces the message boxes and file dialogs share:
// dialogs made from parsed templates, the modal core and the press of a button.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "user32/dialog_template.h"

namespace plat::ui {

struct DialogInfo {
  HWND hwnd = nullptr;
  DLGPROC proc = nullptr;
  HFONT font = nullptr;
  bool own_font = false;
  int base_x = 0, base_y = 0;  // dialog base units of the dialog's font
  WORD def_id = 0;             // set by DM_SETDEFID; 0 until then
  HWND focus_saved = nullptr;
  bool modal = false, ended = false;
  INT_PTR result = 0;
  int template_id = 0;          // an ordinal template's id, else 0
  std::u16string template_name;  // a named template's name
  std::function<void()> own_idle;  // how the dialog answers itself when its loop goes idle
  bool help_mode = false;          // the caption's help box was chosen: the next click asks for help
};

// The dialog record of a window made by the dialog manager, or nullptr.
std::shared_ptr<DialogInfo> dialog_info(HWND hwnd);

// Creates a dialog from a parsed template. `owner` is the parent of a child dialog, else the
// owner (its top-level window). NULL on failure, with everything already made destroyed.
HWND create_dialog(HINSTANCE instance, const DialogTemplate &t, HWND owner, DLGPROC proc, LPARAM param,
                   bool modal, int template_id, const std::u16string &template_name);

// Runs a dialog modally: disables `owner` while it runs (a window of another thread is
// disabled and enabled without waiting for it), shows the dialog, loops until EndDialog, enables
// the owner again and destroys the dialog. Answers the EndDialog value.
INT_PTR run_modal_dialog(HWND dialog, HWND owner);

// The owner a modal dialog of `hwnd` gets: its top-level window, or NULL.
HWND modal_owner(HWND hwnd);

// What a click on a button control sends: BN_CLICKED to its parent.
void click_button(HWND control);

// Enables or disables a window; a window of another thread gets its state at once and its
// WM_ENABLE without the caller waiting.
void enable_window_async(HWND hwnd, bool enable);

// The modal loop's hooks: keyboard handling of the innermost modal dialog of the thread, and
// WM_ENTERIDLE to the owner when the loop of a dialog goes idle.
bool modal_dialog_filter(MSG *msg);
void modal_dialog_idle(HWND window);
// Runs (once) the answer of the innermost modal dialog that answers itself; false when none.
bool modal_dialog_own_idle(HWND window);

void reset_dialogs();
void reset_message_boxes();
// The records, scripts and hooks of help, the shell and media, cleared with the look.
void reset_help();
void reset_shell();
void reset_media();
void reset_file_dialogs();

}  // namespace plat::ui
