// A printer handle: the handle-table object OpenPrinterW and AddPrinterW issue. It names the
// printer's row (or the local server when opened without a name), carries the access granted
// at open, the handle's defaults (data type, DEVMODE) and the job currently started on it.
#pragma once

#include <windows.h>
#include <winspool.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/handles.h"

namespace plat {
namespace spl {

// Rights a handle can carry (the documented masks).
constexpr DWORD kAdminister = PRINTER_ACCESS_ADMINISTER;
constexpr DWORD kUse = PRINTER_ACCESS_USE;
constexpr DWORD kDelete = 0x00010000;  // DELETE

// The job a handle has started (StartDocPrinterW or AddJobW) and not yet ended.
struct OpenJob {
  DWORD id = 0;
  int fd = -1;                 // spool file, open for appending
  std::string spool_path;      // POSIX path of the spool file
  std::u16string output;       // output file (Windows path); empty: the printer's port
  DWORD size = 0, pages = 0;
  bool in_page = false;
  bool added = false;          // made by AddJobW: the caller writes the spool file itself
};

class PrinterHandle : public Object {
 public:
  ObjectKind kind() const override { return ObjectKind::Printer; }
  // Printer handles are closed with ClosePrinter, never CloseHandle.
  bool on_close() override;

  bool server() const { return printer_id == 0; }

  int64_t printer_id = 0;  // 0: the local print server
  std::u16string name;     // the printer's name as stored
  DWORD access = 0;
  std::u16string datatype = u"RAW";
  std::vector<BYTE> devmode;  // from PRINTER_DEFAULTSW or ResetPrinterW; empty: the printer's

  std::mutex lock;  // guards job
  std::unique_ptr<OpenJob> job;
};

// Finds the printer handle behind `h`; sets ERROR_INVALID_HANDLE and answers NULL otherwise.
std::shared_ptr<PrinterHandle> printer_from(HANDLE h);
// The same, for functions that need a printer rather than the server.
std::shared_ptr<PrinterHandle> printer_only(HANDLE h);

// Copies a DEVMODE given by a caller (dmSize + dmDriverExtra bytes) after checking its sizes;
// false when it is malformed.
bool copy_devmode(const DEVMODEW *dm, std::vector<BYTE> *out);

// Ends, or throws away, a handle's open job (EndDocPrinter / AbortPrinter behaviour).
BOOL end_job(PrinterHandle &h, bool abort);

}  // namespace spl
}  // namespace plat
