// Messages to the user: the system text of the last error in a box captioned "GetLastError".
// The box comes from the window manager when the process has one loaded (found by name, so
// the shim needs none to load); otherwise the text goes to the debug output. Neither ever
// waits for a user in an unattended run.
#include "shim.h"

namespace {

typedef int(WINAPI *PFN_MESSAGEBOXW)(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
constexpr UINT kIconInformation = 0x00000040;  // MB_ICONINFORMATION
const WCHAR kCaption[] = u"GetLastError";

PFN_MESSAGEBOXW FindMessageBox() {
  HMODULE user = GetModuleHandleW(u"USER32.DLL");
  if (!user) return nullptr;
  return reinterpret_cast<PFN_MESSAGEBOXW>(reinterpret_cast<void (*)()>(GetProcAddress(user, "MessageBoxW")));
}

}  // namespace

void SplShowLastError() {
  const DWORD err = GetLastError();
  WCHAR text[512] = {};
  if (!FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, err, 0, text,
                      sizeof text / sizeof text[0], nullptr)) {
    const WCHAR fallback[] = u"Error ";
    DWORD n = 0;
    for (; fallback[n]; ++n) text[n] = fallback[n];
    WCHAR digits[12];
    DWORD d = 0;
    DWORD v = err;
    do {
      digits[d++] = static_cast<WCHAR>(u'0' + v % 10);
      v /= 10;
    } while (v);
    while (d) text[n++] = digits[--d];
    text[n] = 0;
  }
  if (PFN_MESSAGEBOXW box = FindMessageBox()) {
    box(nullptr, text, kCaption, kIconInformation);
  } else {
    WCHAR line[600];
    DWORD n = 0;
    for (const WCHAR *p = kCaption; *p; ++p) line[n++] = *p;
    line[n++] = u':';
    line[n++] = u' ';
    for (const WCHAR *p = text; *p && n < 596; ++p) line[n++] = *p;
    // The system texts end with a line break already; add one only when missing.
    if (n == 0 || line[n - 1] != u'\n') {
      line[n++] = u'\r';
      line[n++] = u'\n';
    }
    line[n] = 0;
    OutputDebugStringW(line);
  }
  SetLastError(err);
}
