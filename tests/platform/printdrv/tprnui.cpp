// TPRNUI: the test printer's interface DLL. It answers the spooler's DEVMODE and capability
// requests with a fixed DEVMODE and logs every document event GDI raises, with its key
// arguments; the switches of testdrv_support.h make it cancel, redirect and re-enter.
#include <windows.h>
#include <winddiui.h>
#include <winspool.h>

#include <vector>

#include "testdrv_support.h"

using namespace testdrv;

namespace {

// Set when the process attaches. The selfload switch uses it to find the DLL's path, and the job
// dialog is created under it.
HINSTANCE g_self = nullptr;
// The extra reference the selfload switch takes on this same DLL, or null while none is held.
HMODULE g_selfload = nullptr;
std::u16string g_output;          // the replaced output name; lives as long as the DLL
std::vector<BYTE> g_event_devmode;  // the DEVMODE handed to GDI at CREATEDCPRE

// The position in the table is the event number, so the order must follow the DOCUMENTEVENT_
// values. The names are also what cancel= and escape_in= are compared with, so renaming one
// changes the switch a test has to set.
const char *event_name(int e) {
  static const char *names[] = {"?",        "CREATEDCPRE", "CREATEDCPOST", "RESETDCPRE", "RESETDCPOST",
                                "STARTDOC", "STARTPAGE",   "ENDPAGE",      "ENDDOC",     "ABORTDOC",
                                "DELETEDC", "ESCAPE",      "ENDDOCPOST",   "STARTDOCPOST"};
  return e >= 1 && e <= 13 ? names[e] : "?";
}

// A small job dialog in memory: a caption and an OK button.
const DLGTEMPLATE *job_dialog_template() {
  // Filled on the first call and reused after that. The template takes 31 of the 64 words; a
  // longer caption or more controls must still fit.
  static WORD words[64];
  static bool made = false;
  if (!made) {
    made = true;
    size_t n = 0;
    auto put = [&](WORD w) { words[n++] = w; };
    auto put32 = [&](DWORD d) {
      // Low word first, the order a DWORD has in little-endian memory.
      put(LOWORD(d));
      put(HIWORD(d));
    };
    // DS_SETFONT is left out, so the dialog reads no font size or name after the caption.
    put32(WS_POPUP | WS_CAPTION | DS_MODALFRAME);
    put32(0);
    put(1);  // one item
    put(0), put(0), put(120), put(40);
    put(0), put(0);  // no menu, the dialog class
    for (char16_t c : std::u16string(u"Job")) put(c);
    put(0);
    // The header, the caption and its terminator take 15 words, so one word of padding puts the
    // item at word 16, byte 32.
    if (n % 2) put(0);  // the item on a DWORD boundary
    put32(WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON);
    put32(0);
    put(35), put(20), put(50), put(14);
    put(IDOK);
    // 0xFFFF says that a class number follows instead of a class name, and 0x0080 is the system's
    // button class.
    put(0xFFFF), put(0x0080);
    put('O'), put('K'), put(0);
    put(0);  // no creation data
  }
  return reinterpret_cast<const DLGTEMPLATE *>(words);
}

INT_PTR CALLBACK JobDialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
    // The value given here is what DialogBoxIndirectParamW returns and the log shows: 1 for OK, 2
    // for a cancel.
    EndDialog(dlg, LOWORD(wp));
    return TRUE;
  }
  return FALSE;
}

}  // namespace

TESTDRV_EXPORT BOOL WINAPI TprnUiEntry(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) g_self = instance;
  return TRUE;
}

TESTDRV_EXPORT int WINAPI DrvDocumentEvent(HANDLE printer, HDC hdc, int event, ULONG cb_in, PVOID in, ULONG cb_out,
                                           PVOID out) {
  std::string line = std::string("ui ") + event_name(event) + " hdc=" + (hdc ? "1" : "0");
  // The arguments are read only when cb_in covers the structure the event should carry; otherwise
  // the line holds just the event and hdc.
  switch (event) {
    case DOCUMENTEVENT_CREATEDCPRE:
      if (cb_in >= sizeof(DOCEVENT_CREATEDCPRE)) {
        auto *pre = static_cast<DOCEVENT_CREATEDCPRE *>(in);
        line += " device=" + narrow(pre->pszDevice) + " dm=" + (pre->pdm ? "1" : "0") + " ic=" +
                std::to_string(pre->bIC);
      }
      break;
    case DOCUMENTEVENT_STARTDOC:
      if (cb_in >= sizeof(DOCINFOW *)) {
        // The input is a pointer to GDI's DOCINFOW pointer, so the output switch further down can
        // change the structure itself.
        DOCINFOW *di = *static_cast<DOCINFOW **>(in);
        line += " doc=" + narrow(di ? di->lpszDocName : nullptr) + " out=" + narrow(di ? di->lpszOutput : nullptr);
      }
      break;
    case DOCUMENTEVENT_ESCAPE:
      if (cb_in >= sizeof(DOCEVENT_ESCAPE)) {
        auto *e = static_cast<DOCEVENT_ESCAPE *>(in);
        line += " esc=" + std::to_string(e->iEscape) + " in=" + std::to_string(e->cjInput) +
                " out=" + std::to_string(cb_out);
      }
      break;
    case DOCUMENTEVENT_RESETDCPRE:
      if (cb_in >= sizeof(PDEVMODEW)) {
        PDEVMODEW dm = *static_cast<PDEVMODEW *>(in);
        line += " copies=" + std::to_string(dm ? dm->dmCopies : 0);
      }
      break;
    default:
      break;
  }
  // Logged before any switch acts, so the event's line stands ahead of the lines for a nested
  // escape, a dialog or a file size.
  log_line(line);

  std::string v;
  if (event == DOCUMENTEVENT_CREATEDCPRE) {
    if (control("dm_copies", &v) && cb_out >= sizeof(PDEVMODEW)) {
      // GDI reads this buffer after the call returns, which is why it is not a local. The next
      // CREATEDCPRE with the switch set overwrites it.
      g_event_devmode.assign(sizeof(DEVMODEW) + kDriverExtra, 0);
      auto *dm = reinterpret_cast<DEVMODEW *>(g_event_devmode.data());
      fill_default_devmode(dm, static_cast<DOCEVENT_CREATEDCPRE *>(in)->pszDevice);
      // Must follow fill_default_devmode, which sets dmCopies to 1.
      dm->dmCopies = static_cast<short>(std::atoi(v.c_str()));
      *static_cast<PDEVMODEW *>(out) = dm;
    }
    // At most one extra load is held, matching the single FreeLibrary at DELETEDC. If the load
    // fails, g_selfload stays null and DELETEDC frees nothing.
    if (control("selfload") && !g_selfload) {
      char16_t path[MAX_PATH];
      if (GetModuleFileNameW(g_self, path, MAX_PATH)) g_selfload = LoadLibraryW(path);
    }
  }
  if (event == DOCUMENTEVENT_STARTDOC && control("output", &v) && cb_in >= sizeof(DOCINFOW *)) {
    // lpszOutput will point into this string, so it has to outlive the call; a later STARTDOC with
    // the switch set replaces it.
    g_output = widen(v);
    if (DOCINFOW *di = *static_cast<DOCINFOW **>(in)) di->lpszOutput = g_output.c_str();
  }
  // The event does not return until the dialog is closed, so StartDocW waits as well.
  if (event == DOCUMENTEVENT_STARTDOC && control("dialog")) {
    // A modal dialog inside the document event, as a job-control dialog opens in StartDocW.
    INT_PTR r = DialogBoxIndirectParamW(g_self, job_dialog_template(), nullptr, JobDialogProc, 0);
    log_line("ui dialog returned " + std::to_string(r));
  }
  if (control("escape_in", &v) && v == event_name(event) && hdc) {
    // TEscape answers 15007 with 14, so 14 in the log shows that the nested call reached the
    // graphics driver.
    int r = ExtEscape(hdc, 15007, 0, nullptr, 0, nullptr);
    log_line("ui nested escape 15007 -> " + std::to_string(r));
  }
  if (event == DOCUMENTEVENT_ENDDOCPOST && control("check_file", &v)) {
    // The job's output must be complete by now: a program started here reads it.
    long bytes = -1;
    // A size of -1 in the log means the file could not be opened, while 0 means it exists but is
    // empty.
    if (FILE *f = std::fopen(v.c_str(), "rb")) {
      std::fseek(f, 0, SEEK_END);
      bytes = std::ftell(f);
      std::fclose(f);
    }
    log_line("ui output bytes=" + std::to_string(bytes));
  }
  if (event == DOCUMENTEVENT_DELETEDC && g_selfload) {
    // The DLL lets its own load go while GDI still calls it.
    HMODULE m = g_selfload;
    // Cleared before the release because the variable lives in the module being let go.
    g_selfload = nullptr;
    FreeLibrary(m);
  }
  // Comes last, so the other switches have had their effect even when the event is cancelled.
  if (control("cancel", &v) && v == event_name(event)) {
    SetLastError(ERROR_PRINT_CANCELLED);
    return DOCUMENTEVENT_FAILURE;
  }
  return DOCUMENTEVENT_SUCCESS;
}

TESTDRV_EXPORT BOOL WINAPI DrvPrinterEvent(LPWSTR printer, INT event, DWORD flags, LPARAM param) { return TRUE; }

TESTDRV_EXPORT BOOL WINAPI DrvConvertDevMode(LPWSTR printer, PDEVMODEW in, PDEVMODEW out, PLONG size, DWORD mode) {
  const LONG needed = sizeof(DEVMODEW) + kDriverExtra;
  if (!size || (mode != CDM_DRIVER_DEFAULT && mode != CDM_CONVERT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The usual two-step call: with no buffer or a short one the caller learns the size and fails,
  // then calls again with enough room.
  if (!out || *size < needed) {
    *size = needed;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // Only a DEVMODE with exactly this layout is copied. One with no private part, for example, is
  // replaced by the defaults, and its settings are lost.
  if (mode == CDM_CONVERT && in && in->dmSize == sizeof(DEVMODEW) && in->dmDriverExtra == kDriverExtra)
    std::memcpy(out, in, static_cast<size_t>(needed));
  else
    fill_default_devmode(out, printer);
  *size = needed;
  return TRUE;
}

TESTDRV_EXPORT DWORD WINAPI DrvDeviceCapabilities(HANDLE printer, LPWSTR device, WORD capability, void *output,
                                                  PDEVMODEW devmode) {
  switch (capability) {
    // DC_SIZE and DC_EXTRA together give the buffer size that DrvConvertDevMode asks for.
    case DC_SIZE: return sizeof(DEVMODEW);
    case DC_EXTRA: return kDriverExtra;
    case DC_VERSION: return DM_SPECVERSION;
    case DC_DRIVER: return 0x0100;
    default: return 0;
  }
}

TESTDRV_EXPORT LONG WINAPI DrvDocumentPropertySheets(PPROPSHEETUI_INFO info, LPARAM param) {
  auto *h = reinterpret_cast<DOCUMENTPROPERTYHEADER *>(param);
  const LONG needed = sizeof(DEVMODEW) + kDriverExtra;
  // Only the call without a property sheet is served, so no user interface is shown.
  if (info || !h) return -1;
  if (h->fMode == 0 || !h->pdmOut) return needed;
  if (h->cbOut < static_cast<DWORD>(needed)) return -1;
  // pdmIn counts only when DM_IN_BUFFER is set and its layout matches; otherwise the defaults are
  // returned.
  if (h->pdmIn && h->pdmIn->dmSize == sizeof(DEVMODEW) && h->pdmIn->dmDriverExtra == kDriverExtra &&
      (h->fMode & DM_IN_BUFFER))
    std::memcpy(h->pdmOut, h->pdmIn, static_cast<size_t>(needed));
  else
    fill_default_devmode(h->pdmOut, h->pszPrinterName);
  return 1;  // IDOK
}
