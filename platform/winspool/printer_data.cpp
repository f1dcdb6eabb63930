// Printer data: named, typed values of a printer. They are the registry values of the
// printer's key "HKLM\SYSTEM\CurrentControlSet\Control\Print\Printers\<printer>": the plain
// functions use its subkey "PrinterDriverData", the Ex functions any key below the printer's
// key. A value written here is read back through RegQueryValueExW and the other way round;
// each call is one transaction, so readers in other processes see whole values only.
#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <cstring>

#include "advapi32/registry_store.h"
#include "core/db.h"
#include "core/faults.h"
#include "core/text.h"
#include "winspool/printer_handle.h"
#include "winspool/store.h"

using namespace plat;
using namespace plat::spl;

namespace {

std::u16string str(LPCWSTR s) { return s ? std::u16string(s) : std::u16string(); }

bool plain_key(const std::u16string &key) { return iequals(key, kPrinterDataKey); }

// Values the local print server answers on a server handle.
DWORD server_value(const std::u16string &name, LPDWORD type, LPBYTE data, DWORD size, LPDWORD needed) {
  if (!iequals(name, SPLREG_DEFAULT_SPOOL_DIRECTORY)) return ERROR_FILE_NOT_FOUND;
  std::u16string v = kSpoolDirectory;
  DWORD n = DWORD((v.size() + 1) * sizeof(char16_t));
  if (type) *type = REG_SZ;
  *needed = n;
  if (!data || size < n) return ERROR_MORE_DATA;
  std::memcpy(data, v.c_str(), n);
  return ERROR_SUCCESS;
}

DWORD get_data(HANDLE printer, const std::u16string &key, LPCWSTR name, LPDWORD type, LPBYTE data, DWORD size,
               LPDWORD needed) {
  auto h = printer_from(printer);
  if (!h) return ERROR_INVALID_HANDLE;
  if (!needed) return ERROR_INVALID_PARAMETER;
  if (h->server()) return server_value(str(name), type, data, size, needed);
  DWORD err = ERROR_SUCCESS;
  reg::Value v;
  db_transaction(TxKind::Read, [&](sqlite3 *db) {
    if (!get_printer(db, h->printer_id, nullptr)) {
      err = ERROR_PRINTER_DELETED;
      return true;
    }
    int64_t k = data_key(db, h->name, key, false);
    if (!k || !reg::get_value(db, k, str(name), &v)) err = ERROR_FILE_NOT_FOUND;
    return true;
  });
  if (err) return err;
  if (type) *type = v.type;
  *needed = DWORD(v.data.size());
  if (v.data.size() > size || (!data && !v.data.empty())) return ERROR_MORE_DATA;
  if (!v.data.empty()) std::memcpy(data, v.data.data(), v.data.size());
  return ERROR_SUCCESS;
}

DWORD set_data(const char *call, HANDLE printer, const std::u16string &key, LPCWSTR name, DWORD type,
               const BYTE *data, DWORD size) {
  auto h = printer_from(printer);
  if (!h) return ERROR_INVALID_HANDLE;
  std::u16string value = str(name);
  DWORD err = ERROR_SUCCESS;
  if (fault_hit(call, &err)) {
    if (!err) err = ERROR_WRITE_FAULT;
  } else if (h->server()) {
    err = ERROR_INVALID_PARAMETER;
  } else if (!(h->access & PRINTER_ACCESS_ADMINISTER)) {
    err = ERROR_ACCESS_DENIED;
  } else if (!data && size) {
    err = ERROR_INVALID_PARAMETER;
  } else if (key.empty()) {
    err = ERROR_INVALID_PARAMETER;
  } else {
    bool ok = db_transaction(TxKind::Write, [&](sqlite3 *db) {
      if (!get_printer(db, h->printer_id, nullptr)) {
        err = ERROR_PRINTER_DELETED;
        return false;
      }
      int64_t k = data_key(db, h->name, key, true);
      if (!k || !reg::set_value(db, k, value, type, data, size)) {
        err = ERROR_CANTWRITE;
        return false;
      }
      return true;
    });
    if (!ok && !err) err = ERROR_CANTWRITE;
  }
  record_call(call, h->name, plain_key(key) ? value : key + u"\\" + value, err);
  return err;
}

DWORD delete_data(HANDLE printer, const std::u16string &key, LPCWSTR name) {
  auto h = printer_from(printer);
  if (!h) return ERROR_INVALID_HANDLE;
  if (h->server() || key.empty()) return ERROR_INVALID_PARAMETER;
  if (!(h->access & PRINTER_ACCESS_ADMINISTER)) return ERROR_ACCESS_DENIED;
  DWORD err = ERROR_SUCCESS;
  db_transaction(TxKind::Write, [&](sqlite3 *db) {
    if (!get_printer(db, h->printer_id, nullptr)) {
      err = ERROR_PRINTER_DELETED;
      return false;
    }
    int64_t k = data_key(db, h->name, key, false);
    if (!k || !reg::delete_value(db, k, str(name))) {
      err = ERROR_FILE_NOT_FOUND;
      return false;
    }
    return true;
  });
  return err;
}

}  // namespace

DWORD WINAPI GetPrinterDataW(HANDLE printer, LPWSTR name, LPDWORD type, LPBYTE data, DWORD size, LPDWORD needed) {
  DWORD r = get_data(printer, kPrinterDataKey, name, type, data, size, needed);
  SetLastError(r);
  return r;
}

DWORD WINAPI GetPrinterDataExW(HANDLE printer, LPCWSTR key, LPCWSTR name, LPDWORD type, LPBYTE data, DWORD size,
                               LPDWORD needed) {
  DWORD r = !key || !*key ? DWORD(ERROR_INVALID_PARAMETER)
                          : get_data(printer, str(key), name, type, data, size, needed);
  SetLastError(r);
  return r;
}

DWORD WINAPI SetPrinterDataW(HANDLE printer, LPWSTR name, DWORD type, LPBYTE data, DWORD size) {
  DWORD r = set_data("SetPrinterDataW", printer, kPrinterDataKey, name, type, data, size);
  SetLastError(r);
  return r;
}

DWORD WINAPI SetPrinterDataExW(HANDLE printer, LPCWSTR key, LPCWSTR name, DWORD type, LPBYTE data, DWORD size) {
  DWORD r = set_data("SetPrinterDataExW", printer, str(key), name, type, data, size);
  SetLastError(r);
  return r;
}

DWORD WINAPI DeletePrinterDataW(HANDLE printer, LPWSTR name) {
  DWORD r = delete_data(printer, kPrinterDataKey, name);
  SetLastError(r);
  return r;
}

DWORD WINAPI DeletePrinterDataExW(HANDLE printer, LPCWSTR key, LPCWSTR name) {
  DWORD r = delete_data(printer, str(key), name);
  SetLastError(r);
  return r;
}

DWORD WINAPI EnumPrinterDataW(HANDLE printer, DWORD index, LPWSTR name, DWORD name_size, LPDWORD name_needed,
                              LPDWORD type, LPBYTE data, DWORD data_size, LPDWORD data_needed) {
  auto answer = [](DWORD r) {
    SetLastError(r);
    return r;
  };
  auto h = printer_only(printer);
  if (!h) return answer(ERROR_INVALID_HANDLE);
  if (!name_needed || !data_needed) return answer(ERROR_INVALID_PARAMETER);
  std::vector<reg::Value> values;
  bool gone = false;
  db_transaction(TxKind::Read, [&](sqlite3 *db) {
    if (!get_printer(db, h->printer_id, nullptr)) {
      gone = true;
      return true;
    }
    if (int64_t k = data_key(db, h->name, kPrinterDataKey, false)) values = reg::values(db, k);
    return true;
  });
  if (gone) return answer(ERROR_PRINTER_DELETED);
  if (name_size == 0 && data_size == 0) {
    // The sizing call: the largest name and the largest data of all values.
    if (values.empty()) return answer(ERROR_NO_MORE_ITEMS);
    DWORD n = 0, d = 0;
    for (const auto &v : values) {
      n = std::max<DWORD>(n, DWORD((v.name.size() + 1) * sizeof(char16_t)));
      d = std::max<DWORD>(d, DWORD(v.data.size()));
    }
    *name_needed = n;
    *data_needed = d;
    return answer(ERROR_SUCCESS);
  }
  if (index >= values.size()) return answer(ERROR_NO_MORE_ITEMS);
  const reg::Value &v = values[index];
  DWORD n = DWORD((v.name.size() + 1) * sizeof(char16_t));
  DWORD d = DWORD(v.data.size());
  *name_needed = n;
  *data_needed = d;
  if (type) *type = v.type;
  if (!name || name_size < n || (d && (!data || data_size < d))) return answer(ERROR_MORE_DATA);
  std::memcpy(name, v.name.c_str(), n);
  if (d) std::memcpy(data, v.data.data(), d);
  return answer(ERROR_SUCCESS);
}
