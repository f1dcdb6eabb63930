// Printer drivers: the driver directory, installing a driver whose files lie in its version
// directory ("...\w32x86\3"), and reading a printer's driver (DRIVER_INFO levels 1 to 3).
// Replacing an installed driver tells every printer using it (DrvUpgradePrinter).
#include <windows.h>
#include <winspool.h>

#include <sys/stat.h>

#include <cstring>
#include <fstream>

#include "core/db.h"
#include "core/paths.h"
#include "core/text.h"
#include "winspool/driver_calls.h"
#include "winspool/pack.h"
#include "winspool/printer_handle.h"
#include "winspool/store.h"

using namespace plat;
using namespace plat::spl;

namespace {

BOOL fail(DWORD err) {
  SetLastError(err);
  return FALSE;
}

bool environment_ok(LPCWSTR env) { return !env || !*env || iequals(env, kEnvironment); }

std::u16string bare(const std::u16string &path) {
  size_t k = path.find_last_of(u"\\/");
  return k == std::u16string::npos ? path : path.substr(k + 1);
}

bool posix_exists(const std::u16string &win) {
  std::string posix;
  struct stat st;
  return to_posix(win, posix, nullptr) && ::stat(posix.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool copy_posix(const std::u16string &from, const std::u16string &to) {
  std::string a, b;
  if (!to_posix(from, a, nullptr) || !to_posix(to, b, nullptr)) return false;
  std::ifstream in(a, std::ios::binary);
  std::ofstream out(b, std::ios::binary | std::ios::trunc);
  if (!in || !out) return false;
  out << in.rdbuf();
  out.close();
  // A program of the package stays a program in the driver directory.
  struct stat st;
  if (::stat(a.c_str(), &st) == 0) ::chmod(b.c_str(), st.st_mode & 0777);
  return bool(out);
}

// A driver file named by the caller: a bare name must already be in the version directory;
// a full path elsewhere is copied there first. Answers the bare name, or empty.
std::u16string place_file(const std::u16string &given, const std::u16string &dir) {
  if (given.empty()) return u"";
  std::u16string name = bare(given);
  std::u16string target = dir + u"\\" + name;
  if (posix_exists(target)) return name;
  if (name != given && posix_exists(given) && copy_posix(given, target)) return name;
  return u"";
}

std::u16string in_dir(const DriverRow &d, const std::u16string &file) {
  if (file.empty()) return u"";
  return std::u16string(kDriverDirectory) + u"\\" + from_utf8(std::to_string(d.version)) + u"\\" + file;
}

}  // namespace

BOOL WINAPI GetPrinterDriverDirectoryW(LPWSTR server, LPWSTR environment, DWORD level, LPBYTE buffer, DWORD size,
                                       LPDWORD needed) {
  if (server && *server) return fail(ERROR_INVALID_NAME);
  if (!environment_ok(environment)) return fail(ERROR_INVALID_ENVIRONMENT);
  if (level != 1) return fail(ERROR_INVALID_LEVEL);
  if (!needed) return fail(ERROR_INVALID_PARAMETER);
  make_directories();
  version_directory(3);
  std::u16string dir = kDriverDirectory;
  DWORD n = DWORD((dir.size() + 1) * sizeof(char16_t));
  *needed = n;
  if (!buffer || size < n) return fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(buffer, dir.c_str(), n);
  return TRUE;
}

BOOL WINAPI AddPrinterDriverW(LPWSTR server, DWORD level, LPBYTE info) {
  if (server && *server) return fail(ERROR_INVALID_NAME);
  if (level != 2 && level != 3) return fail(ERROR_INVALID_LEVEL);
  if (!info) return fail(ERROR_INVALID_PARAMETER);
  auto *di = reinterpret_cast<DRIVER_INFO_3W *>(info);  // level 2 is the head of level 3
  if (!di->pName || !*di->pName || !di->pDriverPath || !di->pConfigFile || !di->pDataFile)
    return fail(ERROR_INVALID_PARAMETER);
  if (!environment_ok(di->pEnvironment)) return fail(ERROR_INVALID_ENVIRONMENT);
  if (di->cVersion != 2 && di->cVersion != 3) return fail(ERROR_INVALID_PARAMETER);
  make_directories();
  std::u16string dir = version_directory(di->cVersion);
  DriverRow row;
  row.name = di->pName;
  row.environment = kEnvironment;
  row.version = di->cVersion;
  row.driver_file = place_file(di->pDriverPath, dir);
  row.config_file = place_file(di->pConfigFile, dir);
  row.data_file = place_file(di->pDataFile, dir);
  if (row.driver_file.empty() || row.config_file.empty() || row.data_file.empty())
    return fail(ERROR_FILE_NOT_FOUND);
  if (level == 3) {
    if (di->pHelpFile && *di->pHelpFile) {
      row.help_file = place_file(di->pHelpFile, dir);
      if (row.help_file.empty()) return fail(ERROR_FILE_NOT_FOUND);
    }
    for (const char16_t *p = di->pDependentFiles; p && *p; p += std::char_traits<char16_t>::length(p) + 1) {
      std::u16string f = place_file(p, dir);
      if (f.empty()) return fail(ERROR_FILE_NOT_FOUND);
      row.dependent_files.push_back(f);
    }
    row.monitor = di->pMonitorName ? di->pMonitorName : u"";
    row.default_datatype = di->pDefaultDataType ? di->pDefaultDataType : u"";
  }
  bool replaced = false;
  std::vector<std::u16string> users;
  bool ok = db_transaction(TxKind::Write, [&](sqlite3 *db) {
    DriverRow old;
    replaced = get_driver(db, row.name, &old);
    if (replaced) {
      row.name = old.name;  // keeps its first spelling
      users = printers_using(db, row.name);
    }
    return put_driver(db, row);
  });
  if (!ok) return fail(ERROR_CANTWRITE);
  // Every printer of a replaced driver is upgraded by the new driver's own DLL.
  for (const auto &p : users) upgrade_printer(p, dir);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL WINAPI GetPrinterDriverW(HANDLE printer, LPWSTR environment, DWORD level, LPBYTE buffer, DWORD size,
                              LPDWORD needed) {
  auto h = printer_only(printer);
  if (!h) return FALSE;
  if (!needed) return fail(ERROR_INVALID_PARAMETER);
  if (!environment_ok(environment)) return fail(ERROR_INVALID_ENVIRONMENT);
  if (level < 1 || level > 3) return fail(ERROR_INVALID_LEVEL);
  DriverRow d;
  DWORD err = ERROR_SUCCESS;
  db_transaction(TxKind::Read, [&](sqlite3 *db) {
    PrinterRow p;
    if (!get_printer(db, h->printer_id, &p)) err = ERROR_PRINTER_DELETED;
    else if (!get_driver(db, p.driver, &d)) err = ERROR_UNKNOWN_PRINTER_DRIVER;
    return true;
  });
  if (err) return fail(err);
  size_t fixed = level == 1 ? sizeof(DRIVER_INFO_1W) : level == 2 ? sizeof(DRIVER_INFO_2W) : sizeof(DRIVER_INFO_3W);
  return pack_into(buffer, size, needed, fixed, [&](Packer &pk) {
    if (level == 1) {
      DRIVER_INFO_1W r{};
      r.pName = pk.str(d.name);
      pk.put(0, r);
      return;
    }
    DRIVER_INFO_3W r{};
    r.cVersion = d.version;
    r.pName = pk.str(d.name);
    r.pEnvironment = pk.str(d.environment);
    r.pDriverPath = pk.str(in_dir(d, d.driver_file));
    r.pDataFile = pk.str(in_dir(d, d.data_file));
    r.pConfigFile = pk.str(in_dir(d, d.config_file));
    if (level == 2) {
      DRIVER_INFO_2W r2{r.cVersion, r.pName, r.pEnvironment, r.pDriverPath, r.pDataFile, r.pConfigFile};
      pk.put(0, r2);
      return;
    }
    r.pHelpFile = pk.opt(in_dir(d, d.help_file));
    std::vector<std::u16string> deps;
    for (const auto &f : d.dependent_files) deps.push_back(in_dir(d, f));
    r.pDependentFiles = deps.empty() ? nullptr : pk.multi(deps);
    r.pMonitorName = pk.opt(d.monitor);
    r.pDefaultDataType = pk.opt(d.default_datatype);
    pk.put(0, r);
  });
}
