// The spinner: the engine's up-down arrows beside a numeric edit. A scaled value with range,
// step and 0 to 3 decimals read from the template text, stepped by mouse (with accelerating
// auto-repeat on the layer clock) and arrow keys, shown in a buddy edit that it subclasses
// with a simple character filter or a masked editor.
#pragma once

#include <windows.h>

// Flags of SpinnerCtrl::flags.
enum : DWORD {
  SPF_DISABLED = 0x01,
  SPF_HIDDEN = 0x02,
  SPF_OUTSIDE = 0x04,  // the mouse has left the pressed button
  SPF_UP = 0x08,       // up button pressed
  SPF_DOWN = 0x10,     // down button pressed
};

// Style bit of the masked editor.
constexpr DWORD SPS_MASKED = 0x0002;

// The spinner's API (1024 to 0x7FFF; other numbers answer 0).
enum : UINT {
  SPM_SETVALUERANGE = 1024,
  SPM_GETRANGE = 1025,
  SPM_GETVALUE = 1026,
  SPM_SETVALUE = 1028,
  SPM_GETDECIMALS = 1029,
  SPM_GETFREETYPING = 1030,
  SPM_SETFREETYPING = 1031,
  SPM_GETFILLED = 1032,
  SPM_SETFILLED = 1033,
  SPM_SETDECIMALS = 1034,
  SPM_GETMASKED = 1035,
  SPM_GETUPDOWN = 1036,
  SPM_GETSTEP = 1037,
  SPM_SETSTEP = 1038,
  SPM_SETRANGE = 1039,
  SPM_GETMIN = 1040,
  SPM_GETMAX = 1041,
};

// wParam values of the registered buddy message "QL4400EDITSUBCLASS".
enum : WPARAM { EDITSUB_TEXTCHANGED = 1102, EDITSUB_ATTACH = 1113, EDITSUB_DETACH = 1120 };

struct SpinnerCtrl {
  DWORD style;           // window style at creation
  HWND edit;             // buddy edit, or null
  HWND self;
  UINT subclassMsg;      // "QL4400EDITSUBCLASS"
  LONG interval;         // current repeat interval, ms
  DWORD flags;           // SPF_*
  LONG minimum, maximum;
  LONG decimals;
  LONG value;            // shown number times 10^decimals
  LONG step;             // never 0
  LONG upDownId;         // 0: none
  LONG freeTyping;
  LONG timerRunning;
  LONG rangeValid;       // clamp only while set
  LONG filled;           // used by the numeric edit
  LONG masked;           // style bit 0x0002
  LONG style1;           // style bit 0x0001
  LONG corrected;        // the masked editor replaced and selected the text
  WNDPROC editProc;      // the buddy's previous procedure
};

// ---- shared by the class and its buddy editors ----
// Limits the value to the range while the range is valid.
void SpinnerClamp(SpinnerCtrl *);
// The value as text, nothing when outside the range; the edit's text set when it differs.
void SpinnerSetEditText(SpinnerCtrl *);
// EM_LIMITTEXT from the digits of the range, the separator and the sign.
void SpinnerSetEditLimit(SpinnerCtrl *);
// The value given by the buddy's range check (message 1028 with a text rewrite; directly when
// the spinner window is gone).
void SpinnerTakeValue(SpinnerCtrl *, LONG value);
// Up (true) or down one step, as the arrow keys do.
void SpinnerKeyStep(SpinnerCtrl *, bool up);

// The buddy edit procedures: the character filter and the masked editor.
LRESULT CALLBACK EditControlWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK NTEditControlWndProc(HWND, UINT, WPARAM, LPARAM);
// The attached spinner of a buddy edit (its "EditControl" property), or null.
SpinnerCtrl *EditSpinner(HWND edit);
