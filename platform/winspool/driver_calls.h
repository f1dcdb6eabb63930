// The calls the spooler makes into a printer's interface (configuration) DLL: printer events,
// driver upgrade, DEVMODE conversion, the print-ability query. Each call loads the DLL from
// the driver's version directory, calls, and frees it again; a printer whose DLL is missing,
// does not load or lacks the export simply gets no answer, and the spooler goes on without.
// No database transaction is held while the DLL runs: it may call the spooler back.
#pragma once

#include <windows.h>
#include <winddiui.h>

#include <string>
#include <vector>

namespace plat {
namespace spl {

// The configuration DLL of a printer, loaded for the object's lifetime.
class ConfigDll {
 public:
  explicit ConfigDll(const std::u16string &printer);
  ~ConfigDll();
  ConfigDll(const ConfigDll &) = delete;
  ConfigDll &operator=(const ConfigDll &) = delete;

  bool loaded() const { return module_ != nullptr; }
  template <class F>
  F proc(const char *name) const {
    if (!module_) return nullptr;
    return reinterpret_cast<F>(reinterpret_cast<void *>(GetProcAddress(module_, name)));
  }

 private:
  HMODULE module_ = nullptr;
};

// The Windows path of a printer's configuration DLL; empty when the printer or its driver is
// unknown.
std::u16string config_dll_path(const std::u16string &printer);

// The driver's default DEVMODE (CDM_DRIVER_DEFAULT); false when the driver gives none.
bool driver_default_devmode(const std::u16string &printer, std::vector<BYTE> *out);
// `in` converted to the driver's current form (CDM_CONVERT into a buffer prepared with the
// driver's default); false when the driver gives no conversion.
bool driver_convert_devmode(const std::u16string &printer, const std::vector<BYTE> &in, std::vector<BYTE> *out);
// True while this thread is inside a conversion call for `printer` (the driver reading the
// printer back must see the stored DEVMODE, not start another conversion).
bool converting(const std::u16string &printer);

// DrvPrinterEvent; answers the DLL's result (TRUE when it has none).
BOOL printer_event(const std::u16string &printer, INT event, DWORD flags, LPARAM param);
// DrvUpgradePrinter level 1 for one printer of a replaced driver.
BOOL upgrade_printer(const std::u16string &printer, const std::u16string &old_directory);
// DevQueryPrintEx: true when the job may print (also when the driver does not answer);
// otherwise *message holds the driver's reason.
bool query_print(HANDLE handle, const std::u16string &printer, std::vector<BYTE> devmode, std::u16string *message);

// The DEVMODE a reader of a printer gets: `stored` in the driver's current form, or the
// driver's default when nothing is stored. Inside the driver's own conversion call for that
// printer it is `stored` as it is (so a driver reading its printer back cannot recurse).
std::vector<BYTE> reader_devmode(const std::u16string &printer, const std::vector<BYTE> &stored);

// Checks that a DEVMODE's own sizes fit in `bytes`; the size it claims, or 0.
size_t devmode_size(const void *dm, size_t bytes);

}  // namespace spl
}  // namespace plat
