// The registry functions. Each call is one transaction on the machine database, so several
// processes can use the registry at once; key handles are handle-table objects that remember
// the key's row, its full path and the access granted.
#include <platform_test.h>
#include <windows.h>

#include <cstring>
#include <mutex>
#include <vector>

#include "advapi32/registry_store.h"
#include "core/db.h"
#include "core/faults.h"
#include "core/handles.h"
#include "core/text.h"

namespace plat {
namespace {

class RegKey : public Object {
 public:
  RegKey(int64_t id, std::u16string path, REGSAM access) : id(id), path(std::move(path)), access(access) {}
  ObjectKind kind() const override { return ObjectKind::RegistryKey; }
  int64_t id;
  std::u16string path;
  REGSAM access;
};

std::mutex g_deny_lock;
std::vector<std::u16string> &denied_prefixes() {
  static auto *v = new std::vector<std::u16string>;
  return *v;
}

constexpr REGSAM kWriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY;

struct Resolved {
  int64_t id = 0;
  std::u16string path;
  REGSAM access = KEY_ALL_ACCESS;
  LONG error = ERROR_SUCCESS;
};

// Finds the key row behind a handle (predefined or from the table).
Resolved resolve(sqlite3 *db, HKEY key) {
  Resolved r;
  if (int64_t id = reg::predefined_id(db, key, &r.path)) {
    r.id = id;
    return r;
  }
  auto k = handle_get_as<RegKey>(key, ObjectKind::RegistryKey);
  if (!k) {
    r.error = ERROR_INVALID_HANDLE;
    return r;
  }
  if (!reg::key_exists(db, k->id)) {
    r.error = ERROR_KEY_DELETED;
    return r;
  }
  r.id = k->id;
  r.path = k->path;
  r.access = k->access;
  return r;
}

std::u16string join(const std::u16string &base, const std::u16string &sub) {
  std::u16string out = base;
  for (const auto &p : reg::split_path(sub)) out += u"\\" + p;
  return out;
}

std::u16string str(LPCWSTR s) { return s ? std::u16string(s) : std::u16string(); }

LONG open_or_create(HKEY key, LPCWSTR subkey, REGSAM sam, bool create, PHKEY result, LPDWORD disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  LONG err = ERROR_SUCCESS;
  int64_t id = 0;
  bool created = false;
  std::u16string path;
  bool ok = db_transaction(create ? TxKind::Write : TxKind::Read, [&](sqlite3 *db) {
    Resolved r = resolve(db, key);
    if (r.error) {
      err = r.error;
      return false;
    }
    path = join(r.path, str(subkey));
    if ((sam & kWriteRights) && reg::write_denied(path)) {
      err = ERROR_ACCESS_DENIED;
      return false;
    }
    if (create && !reg::split_path(str(subkey)).empty() && !(r.access & KEY_CREATE_SUB_KEY)) {
      err = ERROR_ACCESS_DENIED;
      return false;
    }
    id = reg::walk(db, r.id, str(subkey), create, &created);
    if (!id) {
      err = create ? ERROR_CANTWRITE : ERROR_FILE_NOT_FOUND;
      return false;
    }
    return true;
  });
  if (!ok) return err ? err : ERROR_REGISTRY_CORRUPT;
  *result = static_cast<HKEY>(handle_insert(std::make_shared<RegKey>(id, path, sam)));
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
}

// Runs a read or write step on an open key.
template <class F>
LONG with_key(HKEY key, TxKind kind, REGSAM needed, F &&body) {
  LONG err = ERROR_SUCCESS;
  bool ok = db_transaction(kind, [&](sqlite3 *db) {
    Resolved r = resolve(db, key);
    if (r.error) {
      err = r.error;
      return false;
    }
    if (needed && !(r.access & needed)) {
      err = ERROR_ACCESS_DENIED;
      return false;
    }
    err = body(db, r);
    return err == ERROR_SUCCESS;
  });
  if (!ok && err == ERROR_SUCCESS) err = ERROR_REGISTRY_CORRUPT;
  return err;
}

}  // namespace

namespace reg {
bool write_denied(const std::u16string &path) {
  std::lock_guard<std::mutex> g(g_deny_lock);
  std::u16string up = upper(path) + u"\\";
  for (const auto &p : denied_prefixes()) {
    std::u16string pre = upper(p) + u"\\";
    if (up.compare(0, pre.size(), pre) == 0) return true;
  }
  return false;
}
}  // namespace reg

}  // namespace plat

void plattest::DenyRegistryWrites(const std::u16string &prefix) {
  std::lock_guard<std::mutex> g(plat::g_deny_lock);
  if (prefix.empty()) plat::denied_prefixes().clear();
  else plat::denied_prefixes().push_back(prefix);
}

using namespace plat;

LONG WINAPI RegOpenKeyExW(HKEY key, LPCWSTR subkey, DWORD, REGSAM sam, PHKEY result) {
  return open_or_create(key, subkey, sam, false, result, nullptr);
}

LONG WINAPI RegOpenKeyW(HKEY key, LPCWSTR subkey, PHKEY result) {
  return open_or_create(key, subkey, KEY_ALL_ACCESS, false, result, nullptr);
}

LONG WINAPI RegCreateKeyExW(HKEY key, LPCWSTR subkey, DWORD, LPWSTR, DWORD, REGSAM sam, void *, PHKEY result,
                            LPDWORD disposition) {
  if (!subkey) return ERROR_INVALID_PARAMETER;
  DWORD e;
  if (fault_hit("RegCreateKeyExW", &e)) return LONG(e);
  return open_or_create(key, subkey, sam, true, result, disposition);
}

LONG WINAPI RegCreateKeyW(HKEY key, LPCWSTR subkey, PHKEY result) {
  return RegCreateKeyExW(key, subkey ? subkey : u"", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, result, nullptr);
}

LONG WINAPI RegCloseKey(HKEY key) {
  if (handle_get_as<Object>(key, ObjectKind::RegistryKey)) {
    handle_remove(key);
    return ERROR_SUCCESS;
  }
  auto v = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key));
  return v >= 0x80000000u && v <= 0x80000003u ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG WINAPI RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size) {
  if (reserved || (data && !size)) return ERROR_INVALID_PARAMETER;
  return with_key(key, TxKind::Read, KEY_QUERY_VALUE, [&](sqlite3 *db, const Resolved &r) -> LONG {
    reg::Value v;
    if (!reg::get_value(db, r.id, str(name), &v)) return ERROR_FILE_NOT_FOUND;
    if (type) *type = v.type;
    DWORD needed = DWORD(v.data.size());
    if (!size) return ERROR_SUCCESS;
    if (data) {
      if (*size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
      }
      if (needed) std::memcpy(data, v.data.data(), needed);
    }
    *size = needed;
    return ERROR_SUCCESS;
  });
}

LONG WINAPI RegQueryValueW(HKEY key, LPCWSTR subkey, LPWSTR data, PLONG size) {
  HKEY k = key;
  bool opened = false;
  if (subkey && *subkey) {
    LONG e = RegOpenKeyExW(key, subkey, 0, KEY_QUERY_VALUE, &k);
    if (e) return e;
    opened = true;
  }
  DWORD type = 0;
  DWORD cb = size ? DWORD(*size) : 0;
  LONG e = RegQueryValueExW(k, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(data), size ? &cb : nullptr);
  if (e == ERROR_FILE_NOT_FOUND) {
    // A key without a default value answers an empty string.
    e = ERROR_SUCCESS;
    cb = sizeof(WCHAR);
    if (data && size && *size >= LONG(sizeof(WCHAR))) data[0] = 0;
    else if (data && size) e = ERROR_MORE_DATA;
  } else if (e == ERROR_SUCCESS && type != REG_SZ && type != REG_EXPAND_SZ) {
    e = ERROR_INVALID_DATA;
  }
  if (size) *size = LONG(cb);
  if (opened) RegCloseKey(k);
  return e;
}

LONG WINAPI RegSetValueExW(HKEY key, LPCWSTR name, DWORD, DWORD type, const BYTE *data, DWORD size) {
  if (!data && size) return ERROR_INVALID_PARAMETER;
  DWORD fe;
  if (fault_hit("RegSetValueExW", &fe)) return LONG(fe);
  return with_key(key, TxKind::Write, KEY_SET_VALUE, [&](sqlite3 *db, const Resolved &r) -> LONG {
    if (reg::write_denied(r.path)) return ERROR_ACCESS_DENIED;
    return reg::set_value(db, r.id, str(name), type, data, size) ? ERROR_SUCCESS : ERROR_CANTWRITE;
  });
}

LONG WINAPI RegSetValueW(HKEY key, LPCWSTR subkey, DWORD type, LPCWSTR data, DWORD) {
  if (type != REG_SZ || !data) return ERROR_INVALID_PARAMETER;
  HKEY k = key;
  bool opened = false;
  if (subkey && *subkey) {
    LONG e = RegCreateKeyExW(key, subkey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k, nullptr);
    if (e) return e;
    opened = true;
  }
  DWORD bytes = DWORD((std::char_traits<char16_t>::length(data) + 1) * sizeof(WCHAR));
  LONG e = RegSetValueExW(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE *>(data), bytes);
  if (opened) RegCloseKey(k);
  return e;
}

LONG WINAPI RegDeleteValueW(HKEY key, LPCWSTR name) {
  return with_key(key, TxKind::Write, KEY_SET_VALUE, [&](sqlite3 *db, const Resolved &r) -> LONG {
    if (reg::write_denied(r.path)) return ERROR_ACCESS_DENIED;
    return reg::delete_value(db, r.id, str(name)) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  });
}

LONG WINAPI RegDeleteKeyW(HKEY key, LPCWSTR subkey) {
  if (!subkey || !*subkey) return ERROR_INVALID_PARAMETER;
  return with_key(key, TxKind::Write, 0, [&](sqlite3 *db, const Resolved &r) -> LONG {
    if (reg::write_denied(join(r.path, subkey))) return ERROR_ACCESS_DENIED;
    int64_t id = reg::walk(db, r.id, subkey, false, nullptr);
    if (!id) return ERROR_FILE_NOT_FOUND;
    // As on the NT platform, a key that still has subkeys is not deleted.
    if (reg::has_subkeys(db, id)) return ERROR_ACCESS_DENIED;
    return reg::delete_key(db, id) ? ERROR_SUCCESS : ERROR_CANTWRITE;
  });
}

LONG WINAPI RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD name_len, LPDWORD reserved, LPWSTR klass,
                          LPDWORD class_len, struct _FILETIME *last_write) {
  if (!name || !name_len || reserved) return ERROR_INVALID_PARAMETER;
  return with_key(key, TxKind::Read, KEY_ENUMERATE_SUB_KEYS, [&](sqlite3 *db, const Resolved &r) -> LONG {
    auto keys = reg::subkeys(db, r.id);
    if (index >= keys.size()) return ERROR_NO_MORE_ITEMS;
    const auto &k = keys[index];
    if (*name_len <= k.size()) return ERROR_MORE_DATA;
    std::memcpy(name, k.data(), k.size() * sizeof(WCHAR));
    name[k.size()] = 0;
    *name_len = DWORD(k.size());
    if (klass && class_len && *class_len) klass[0] = 0;
    if (class_len) *class_len = 0;
    if (last_write) std::memset(last_write, 0, 8);
    return ERROR_SUCCESS;
  });
}

LONG WINAPI RegEnumKeyW(HKEY key, DWORD index, LPWSTR name, DWORD name_len) {
  DWORD n = name_len;
  return RegEnumKeyExW(key, index, name, &n, nullptr, nullptr, nullptr, nullptr);
}

LONG WINAPI RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD name_len, LPDWORD reserved, LPDWORD type,
                          LPBYTE data, LPDWORD data_size) {
  if (!name || !name_len || reserved || (data && !data_size)) return ERROR_INVALID_PARAMETER;
  return with_key(key, TxKind::Read, KEY_QUERY_VALUE, [&](sqlite3 *db, const Resolved &r) -> LONG {
    auto vals = reg::values(db, r.id);
    if (index >= vals.size()) return ERROR_NO_MORE_ITEMS;
    const auto &v = vals[index];
    if (*name_len <= v.name.size()) return ERROR_MORE_DATA;
    std::memcpy(name, v.name.data(), v.name.size() * sizeof(WCHAR));
    name[v.name.size()] = 0;
    *name_len = DWORD(v.name.size());
    if (type) *type = v.type;
    if (data_size) {
      DWORD needed = DWORD(v.data.size());
      if (data && *data_size < needed) {
        *data_size = needed;
        return ERROR_MORE_DATA;
      }
      if (data && needed) std::memcpy(data, v.data.data(), needed);
      *data_size = needed;
    }
    return ERROR_SUCCESS;
  });
}

LONG WINAPI RegQueryInfoKeyW(HKEY key, LPWSTR klass, LPDWORD class_len, LPDWORD reserved, LPDWORD subkeys,
                             LPDWORD max_subkey_len, LPDWORD max_class_len, LPDWORD values,
                             LPDWORD max_value_name_len, LPDWORD max_value_len, LPDWORD security_size,
                             struct _FILETIME *last_write) {
  if (reserved) return ERROR_INVALID_PARAMETER;
  return with_key(key, TxKind::Read, KEY_QUERY_VALUE, [&](sqlite3 *db, const Resolved &r) -> LONG {
    auto keys = reg::subkeys(db, r.id);
    auto vals = reg::values(db, r.id);
    DWORD mk = 0, mn = 0, mv = 0;
    for (auto &k : keys) mk = std::max(mk, DWORD(k.size()));
    for (auto &v : vals) {
      mn = std::max(mn, DWORD(v.name.size()));
      mv = std::max(mv, DWORD(v.data.size()));
    }
    if (klass && class_len && *class_len) klass[0] = 0;
    if (class_len) *class_len = 0;
    if (subkeys) *subkeys = DWORD(keys.size());
    if (max_subkey_len) *max_subkey_len = mk;
    if (max_class_len) *max_class_len = 0;
    if (values) *values = DWORD(vals.size());
    if (max_value_name_len) *max_value_name_len = mn;
    if (max_value_len) *max_value_len = mv;
    if (security_size) *security_size = 0;
    if (last_write) std::memset(last_write, 0, 8);
    return ERROR_SUCCESS;
  });
}

LONG WINAPI RegFlushKey(HKEY key) {
  return with_key(key, TxKind::Read, 0, [](sqlite3 *, const Resolved &) -> LONG { return ERROR_SUCCESS; });
}
