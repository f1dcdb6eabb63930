// Printer handles: lookup, the close rule, and checking DEVMODEs callers hand in.
#include "winspool/printer_handle.h"

#include <cstring>

#include "winspool/driver_calls.h"

namespace plat {
namespace spl {

bool PrinterHandle::on_close() {
  SetLastError(ERROR_INVALID_HANDLE);
  return false;
}

std::shared_ptr<PrinterHandle> printer_from(HANDLE h) {
  auto p = handle_get_as<PrinterHandle>(h, ObjectKind::Printer);
  if (!p) SetLastError(ERROR_INVALID_HANDLE);
  return p;
}

std::shared_ptr<PrinterHandle> printer_only(HANDLE h) {
  auto p = printer_from(h);
  if (p && p->server()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return p;
}

bool copy_devmode(const DEVMODEW *dm, std::vector<BYTE> *out) {
  if (!dm) {
    out->clear();
    return true;
  }
  // The caller's buffer holds dmSize + dmDriverExtra bytes; the header says how many.
  WORD size = 0, extra = 0;
  std::memcpy(&size, reinterpret_cast<const BYTE *>(dm) + offsetof(DEVMODEW, dmSize), sizeof(WORD));
  std::memcpy(&extra, reinterpret_cast<const BYTE *>(dm) + offsetof(DEVMODEW, dmDriverExtra), sizeof(WORD));
  if (size < offsetof(DEVMODEW, dmFields) + sizeof(DWORD)) return false;
  const BYTE *p = reinterpret_cast<const BYTE *>(dm);
  out->assign(p, p + size_t(size) + extra);
  return true;
}

}  // namespace spl
}  // namespace plat
