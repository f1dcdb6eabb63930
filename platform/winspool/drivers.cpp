// Printer drivers: the driver directory, installing a driver whose files lie in its version
// directory ("...\w32x86\3"), and reading a printer's driver (DRIVER_INFO levels 1 to 3).
// Replacing an installed driver tells every printer using it (DrvUpgradePrinter).
#include <windows.h>
#include <winspool.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "core/db.h"
#include "core/faults.h"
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

DWORD errno_error(int e) {
  switch (e) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ERROR_DISK_FULL;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    default: return ERROR_WRITE_FAULT;
  }
}

// True when the two files hold the same bytes.
bool same_content(const std::string &a, const std::string &b) {
  struct stat sa, sb;
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0 || !S_ISREG(sa.st_mode) || !S_ISREG(sb.st_mode))
    return false;
  if (sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino) return true;
  if (sa.st_size != sb.st_size) return false;
  std::ifstream ia(a, std::ios::binary), ib(b, std::ios::binary);
  if (!ia || !ib) return false;
  std::vector<char> ba(65536), bb(65536);
  for (;;) {
    ia.read(ba.data(), std::streamsize(ba.size()));
    ib.read(bb.data(), std::streamsize(bb.size()));
    const std::streamsize na = ia.gcount(), nb = ib.gcount();
    if (na != nb || std::memcmp(ba.data(), bb.data(), size_t(na)) != 0) return false;
    if (na == 0) return !ia.bad() && !ib.bad();
  }
}

// Copies a driver file into its version directory: written whole under a temporary name
// beside the target and renamed over it, so a copy that fails (a full disk) leaves the old
// file or none, never a truncated one, and a process that has the old file loaded keeps it.
DWORD copy_posix(const std::string &from, const std::string &to) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return ERROR_FILE_NOT_FOUND;
  std::string pattern = to + ".XXXXXX";
  int out = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (out < 0) {
    const DWORD err = errno_error(errno);
    ::close(in);
    return err;
  }
  // A program of the package stays a program in the driver directory.
  struct stat st {};
  const mode_t mode = ::fstat(in, &st) == 0 ? (st.st_mode & 0777) | 0644 : 0644;
  DWORD err = ::fchmod(out, mode) == 0 ? ERROR_SUCCESS : errno_error(errno);
  std::vector<char> buf(65536);
  while (!err) {
    ssize_t n = ::read(in, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = ERROR_READ_FAULT;
    if (n <= 0) break;
    for (ssize_t done = 0; done < n && !err;) {
      ssize_t w = disk_write(out, buf.data() + done, size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) err = errno_error(w < 0 ? errno : ENOSPC);
      else done += w;
    }
  }
  if (::close(out) != 0 && !err) err = errno_error(errno);
  ::close(in);
  if (!err && ::rename(pattern.c_str(), to.c_str()) != 0) err = errno_error(errno);
  if (err) ::unlink(pattern.c_str());
  return err;
}

// A driver file named by the caller: a bare name must already be in the version directory;
// a full path elsewhere is copied there unless the directory already holds the same bytes.
// Answers the bare name, or empty with *error set.
std::u16string place_file(const std::u16string &given, const std::u16string &dir, DWORD *error) {
  *error = ERROR_FILE_NOT_FOUND;
  if (given.empty()) return u"";
  std::u16string name = bare(given);
  std::u16string target = dir + u"\\" + name;
  std::string from, to;
  if (name == given || !posix_exists(given) || !to_posix(given, from, nullptr) || !to_posix(target, to, nullptr))
    return posix_exists(target) ? name : u"";
  if (same_content(from, to)) return name;
  *error = copy_posix(from, to);
  return *error ? u"" : name;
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
  DWORD err = ERROR_SUCCESS;
  if ((row.driver_file = place_file(di->pDriverPath, dir, &err)).empty()) return fail(err);
  if ((row.config_file = place_file(di->pConfigFile, dir, &err)).empty()) return fail(err);
  if ((row.data_file = place_file(di->pDataFile, dir, &err)).empty()) return fail(err);
  if (level == 3) {
    if (di->pHelpFile && *di->pHelpFile) {
      row.help_file = place_file(di->pHelpFile, dir, &err);
      if (row.help_file.empty()) return fail(err);
    }
    for (const char16_t *p = di->pDependentFiles; p && *p; p += std::char_traits<char16_t>::length(p) + 1) {
      std::u16string f = place_file(p, dir, &err);
      if (f.empty()) return fail(err);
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
  if (!ok) return fail(db_write_error());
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
