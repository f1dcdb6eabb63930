// Key tree and values of the registry, stored in the machine database.
#include "advapi32/registry_store.h"

#include <cstdlib>
#include <mutex>

#include "core/db.h"
#include "core/state.h"
#include "core/text.h"

namespace plat {
namespace reg {
namespace {

const bool kSchema = [] {
  db_register_schema(
      "CREATE TABLE IF NOT EXISTS reg_keys(id INTEGER PRIMARY KEY, parent INTEGER NOT NULL, name TEXT NOT NULL,"
      " uname TEXT NOT NULL, UNIQUE(parent, uname));"
      "CREATE TABLE IF NOT EXISTS reg_values(key INTEGER NOT NULL, name TEXT NOT NULL, uname TEXT NOT NULL,"
      " type INTEGER NOT NULL, data BLOB NOT NULL, seq INTEGER NOT NULL, PRIMARY KEY(key, uname));"
      "INSERT OR IGNORE INTO reg_keys(id, parent, name, uname) VALUES(1, 0, 'HKEY_LOCAL_MACHINE', "
      "'HKEY_LOCAL_MACHINE');"
      "INSERT OR IGNORE INTO reg_keys(id, parent, name, uname) VALUES(2, 0, 'HKEY_USERS', 'HKEY_USERS');");
  return true;
}();

std::string uname_of(const std::u16string &name) { return to_utf8(upper(name)); }

int64_t child(sqlite3 *db, int64_t parent, const std::u16string &name) {
  Stmt s(db, "SELECT id FROM reg_keys WHERE parent = ?1 AND uname = ?2");
  s.bind(1, parent).bind(2, uname_of(name));
  return s.step() ? s.int64(0) : 0;
}

std::u16string user_key_name() {
  std::string u = machine().user_name;
  if (u.empty()) {
    const char *e = std::getenv("USER");
    u = e && *e ? e : "user";
  }
  return from_utf8(u);
}

}  // namespace

std::vector<std::u16string> split_path(const std::u16string &path) {
  std::vector<std::u16string> parts;
  std::u16string cur;
  for (char16_t c : path) {
    if (c == u'\\') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

int64_t walk(sqlite3 *db, int64_t start, const std::u16string &subpath, bool create, bool *created) {
  if (created) *created = false;
  int64_t id = start;
  for (const auto &part : split_path(subpath)) {
    int64_t next = child(db, id, part);
    if (!next) {
      if (!create) return 0;
      Stmt ins(db, "INSERT INTO reg_keys(parent, name, uname) VALUES(?1, ?2, ?3)");
      ins.bind(1, id).bind(2, to_utf8(part)).bind(3, uname_of(part));
      if (!ins.run()) return 0;
      next = db_last_insert_id(db);
      if (created) *created = true;
    }
    id = next;
  }
  return id;
}

int64_t predefined_id(sqlite3 *db, HKEY key, std::u16string *path) {
  auto v = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key));
  switch (v) {
    case 0x80000002u:
      if (path) *path = u"HKEY_LOCAL_MACHINE";
      return kMachineRoot;
    case 0x80000003u:
      if (path) *path = u"HKEY_USERS";
      return kUsersRoot;
    case 0x80000001u:
      if (path) *path = u"HKEY_CURRENT_USER";
      return walk(db, kUsersRoot, user_key_name(), true, nullptr);
    case 0x80000000u:
      if (path) *path = u"HKEY_CLASSES_ROOT";
      return walk(db, kMachineRoot, u"SOFTWARE\\Classes", true, nullptr);
    default:
      return 0;
  }
}

bool key_exists(sqlite3 *db, int64_t id) {
  Stmt s(db, "SELECT 1 FROM reg_keys WHERE id = ?1");
  s.bind(1, id);
  return s.step();
}

std::vector<std::u16string> subkeys(sqlite3 *db, int64_t id) {
  std::vector<std::u16string> out;
  Stmt s(db, "SELECT name FROM reg_keys WHERE parent = ?1 ORDER BY uname");
  s.bind(1, id);
  while (s.step()) out.push_back(from_utf8(s.text(0)));
  return out;
}

bool has_subkeys(sqlite3 *db, int64_t id) {
  Stmt s(db, "SELECT 1 FROM reg_keys WHERE parent = ?1 LIMIT 1");
  s.bind(1, id);
  return s.step();
}

bool delete_key(sqlite3 *db, int64_t id) {
  Stmt v(db, "DELETE FROM reg_values WHERE key = ?1");
  Stmt k(db, "DELETE FROM reg_keys WHERE id = ?1");
  return v.bind(1, id).run() && k.bind(1, id).run();
}

bool get_value(sqlite3 *db, int64_t key, const std::u16string &name, Value *out) {
  Stmt s(db, "SELECT name, type, data FROM reg_values WHERE key = ?1 AND uname = ?2");
  s.bind(1, key).bind(2, uname_of(name));
  if (!s.step()) return false;
  if (out) {
    out->name = from_utf8(s.text(0));
    out->type = DWORD(s.int64(1));
    out->data = s.blob(2);
  }
  return true;
}

bool set_value(sqlite3 *db, int64_t key, const std::u16string &name, DWORD type, const BYTE *data, size_t size) {
  // An existing value keeps its place in the enumeration order (and its first spelling).
  Stmt upd(db, "UPDATE reg_values SET type = ?3, data = ?4 WHERE key = ?1 AND uname = ?2");
  upd.bind(1, key).bind(2, uname_of(name)).bind(3, int64_t(type)).bind_blob(4, data, size);
  if (!upd.run()) return false;
  if (sqlite3_changes(db) > 0) return true;
  Stmt ins(db,
           "INSERT INTO reg_values(key, name, uname, type, data, seq) VALUES(?1, ?2, ?3, ?4, ?5,"
           " (SELECT COALESCE(MAX(seq), 0) + 1 FROM reg_values WHERE key = ?1))");
  ins.bind(1, key).bind(2, to_utf8(name)).bind(3, uname_of(name)).bind(4, int64_t(type)).bind_blob(5, data, size);
  return ins.run();
}

bool delete_value(sqlite3 *db, int64_t key, const std::u16string &name) {
  Stmt s(db, "DELETE FROM reg_values WHERE key = ?1 AND uname = ?2");
  s.bind(1, key).bind(2, uname_of(name));
  return s.run() && sqlite3_changes(db) > 0;
}

std::vector<Value> values(sqlite3 *db, int64_t key) {
  std::vector<Value> out;
  Stmt s(db, "SELECT name, type, data FROM reg_values WHERE key = ?1 ORDER BY seq");
  s.bind(1, key);
  while (s.step()) out.push_back(Value{from_utf8(s.text(0)), DWORD(s.int64(1)), s.blob(2)});
  return out;
}

}  // namespace reg
}  // namespace plat
