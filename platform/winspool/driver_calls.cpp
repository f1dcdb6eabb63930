// Calling into a printer's configuration DLL: loading it from the driver directory and the
// conversions and events the spooler raises there.
#include "winspool/driver_calls.h"

#include <winspool.h>

#include <cstring>
#include <set>

#include "core/db.h"
#include "core/text.h"
#include "winspool/store.h"

namespace plat {
namespace spl {
namespace {

// Printers this thread is converting a DEVMODE for (upper-case names).
thread_local std::set<std::string> t_converting;

class ConversionScope {
 public:
  explicit ConversionScope(const std::u16string &printer) : key_(fold(printer)) {
    added_ = t_converting.insert(key_).second;
  }
  ~ConversionScope() {
    if (added_) t_converting.erase(key_);
  }

 private:
  std::string key_;
  bool added_ = false;
};

// A DEVMODE is at least its header up to dmFields and at most the public part's 64 KB range.
constexpr size_t kMinDevmode = offsetof(DEVMODEW, dmFields) + sizeof(DWORD);

}  // namespace

size_t devmode_size(const void *p, size_t bytes) {
  if (!p || bytes < kMinDevmode) return 0;
  DEVMODEW head;
  std::memset(&head, 0, sizeof(head));
  std::memcpy(&head, p, kMinDevmode);
  size_t total = size_t(head.dmSize) + head.dmDriverExtra;
  if (head.dmSize < kMinDevmode || total > bytes) return 0;
  return total;
}

std::u16string config_dll_path(const std::u16string &printer) {
  std::u16string path;
  db_transaction(TxKind::Read, [&](sqlite3 *db) {
    PrinterRow p;
    DriverRow d;
    if (!find_printer(db, printer, &p) || !get_driver(db, p.driver, &d) || d.config_file.empty()) return true;
    path = std::u16string(kDriverDirectory) + u"\\" + from_utf8(std::to_string(d.version)) + u"\\" + d.config_file;
    return true;
  });
  return path;
}

ConfigDll::ConfigDll(const std::u16string &printer) {
  std::u16string path = config_dll_path(printer);
  if (path.empty()) return;
  DWORD saved = GetLastError();  // a missing DLL is no error of the caller's call
  module_ = LoadLibraryW(path.c_str());
  SetLastError(saved);
}

ConfigDll::~ConfigDll() {
  if (module_) {
    DWORD saved = GetLastError();
    FreeLibrary(module_);
    SetLastError(saved);
  }
}

bool converting(const std::u16string &printer) { return t_converting.count(fold(printer)) != 0; }

bool driver_default_devmode(const std::u16string &printer, std::vector<BYTE> *out) {
  if (converting(printer)) return false;
  ConversionScope scope(printer);
  ConfigDll dll(printer);
  auto convert = dll.proc<PFN_DrvConvertDevMode>("DrvConvertDevMode");
  if (!convert) return false;
  DWORD saved = GetLastError();
  std::u16string name = printer;
  // Size first, then the default itself; a driver that asks for more again gets one retry.
  LONG size = 0;
  bool ok = false;
  std::vector<BYTE> buf;
  for (int attempt = 0; attempt < 3 && !ok; ++attempt) {
    if (size <= 0) {
      SetLastError(ERROR_SUCCESS);
      if (convert(name.data(), nullptr, nullptr, &size, CDM_DRIVER_DEFAULT)) break;
      if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size <= 0 || size > 0x100000) break;
    }
    buf.assign(size_t(size), 0);
    LONG have = size;
    SetLastError(ERROR_SUCCESS);
    if (convert(name.data(), nullptr, reinterpret_cast<PDEVMODEW>(buf.data()), &have, CDM_DRIVER_DEFAULT)) {
      ok = true;
    } else if (GetLastError() == ERROR_INSUFFICIENT_BUFFER && have > size && have <= 0x100000) {
      size = have;
    } else {
      break;
    }
  }
  SetLastError(saved);
  if (!ok) return false;
  size_t n = devmode_size(buf.data(), buf.size());
  if (!n) return false;
  buf.resize(n);
  *out = std::move(buf);
  return true;
}

bool driver_convert_devmode(const std::u16string &printer, const std::vector<BYTE> &in, std::vector<BYTE> *out) {
  if (converting(printer) || !devmode_size(in.data(), in.size())) return false;
  std::vector<BYTE> target;
  if (!driver_default_devmode(printer, &target)) return false;
  ConversionScope scope(printer);
  ConfigDll dll(printer);
  auto convert = dll.proc<PFN_DrvConvertDevMode>("DrvConvertDevMode");
  if (!convert) return false;
  DWORD saved = GetLastError();
  std::vector<BYTE> input = in;  // the driver gets its own copy: it may not write through pdmIn
  LONG size = LONG(target.size());
  std::u16string name = printer;
  BOOL ok = convert(name.data(), reinterpret_cast<PDEVMODEW>(input.data()), reinterpret_cast<PDEVMODEW>(target.data()),
                    &size, CDM_CONVERT);
  SetLastError(saved);
  if (!ok) return false;
  size_t n = devmode_size(target.data(), target.size());
  if (!n) return false;
  target.resize(n);
  *out = std::move(target);
  return true;
}

std::vector<BYTE> reader_devmode(const std::u16string &printer, const std::vector<BYTE> &stored) {
  if (converting(printer)) return stored;
  std::vector<BYTE> out;
  if (stored.empty()) return driver_default_devmode(printer, &out) ? out : std::vector<BYTE>();
  return driver_convert_devmode(printer, stored, &out) ? out : stored;
}

BOOL printer_event(const std::u16string &printer, INT event, DWORD flags, LPARAM param) {
  ConfigDll dll(printer);
  auto fn = dll.proc<PFN_DrvPrinterEvent>("DrvPrinterEvent");
  if (!fn) return TRUE;
  DWORD saved = GetLastError();
  std::u16string name = printer;
  BOOL r = fn(name.data(), event, flags, param);
  SetLastError(saved);
  return r;
}

BOOL upgrade_printer(const std::u16string &printer, const std::u16string &old_directory) {
  ConfigDll dll(printer);
  auto fn = dll.proc<PFN_DrvUpgradePrinter>("DrvUpgradePrinter");
  if (!fn) return TRUE;
  DWORD saved = GetLastError();
  std::u16string name = printer, dir = old_directory;
  DRIVER_UPGRADE_INFO_1 info{name.data(), dir.data()};
  BOOL r = fn(1, reinterpret_cast<LPBYTE>(&info));
  SetLastError(saved);
  return r;
}

bool query_print(HANDLE handle, const std::u16string &printer, std::vector<BYTE> devmode, std::u16string *message) {
  ConfigDll dll(printer);
  auto fn = dll.proc<PFN_DevQueryPrintEx>("DevQueryPrintEx");
  if (!fn) return true;
  DWORD saved = GetLastError();
  char16_t reason[512] = {};
  DEVQUERYPRINT_INFO info;
  std::memset(&info, 0, sizeof(info));
  info.cbSize = sizeof(info);
  info.Level = 1;
  info.hPrinter = handle;
  info.pDevMode = devmode.empty() ? nullptr : reinterpret_cast<DEVMODEW *>(devmode.data());
  info.pszErrorStr = reason;
  info.cchErrorStr = 512;
  BOOL ok = fn(&info);
  SetLastError(saved);
  if (ok) return true;
  reason[511] = 0;
  *message = reason;
  return false;
}

}  // namespace spl
}  // namespace plat
