// The engine's dialog procedure entry. The pages' procedure (initialisation, commands and
// notifications dispatched to the controls) is built with the pages; until then a pop-up
// dialog keeps its pop-up record in DWLP_USER, opens and ends on OK or Cancel with that result.
#include "bridge.h"

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);  // the pop-up record
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}
