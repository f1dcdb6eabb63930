// The machine database: connection per process (reopened when the state directory changes or
// after a fork), schema set-up and transactions.
#include "core/db.h"

#include <windows.h>

#include <unistd.h>

#include <mutex>

#include "core/state.h"

namespace plat {
namespace {

struct Connection {
  std::recursive_mutex lock;
  sqlite3 *db = nullptr;
  std::string path;
  pid_t pid = 0;
  int depth = 0;
  bool rollback_only = false;
};

Connection &conn() {
  static auto *c = new Connection;
  return *c;
}

std::vector<const char *> &schemas() {
  static auto *s = new std::vector<const char *>;
  return *s;
}

bool open_if_needed(Connection &c) {
  std::string path = state_root() + "/machine.db";
  if (c.db && c.path == path && c.pid == getpid()) return true;
  if (c.db && c.pid == getpid()) sqlite3_close_v2(c.db);
  c.db = nullptr;  // a connection inherited over fork is abandoned, never used
  sqlite3 *db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    if (db) sqlite3_close_v2(db);
    return false;
  }
  sqlite3_busy_timeout(db, 60000);
  sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;", nullptr,
               nullptr, nullptr);
  sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  for (const char *sql : schemas()) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_close_v2(db);
      return false;
    }
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  c.db = db;
  c.path = path;
  c.pid = getpid();
  return true;
}

}  // namespace

Stmt::Stmt(sqlite3 *db, const char *sql) {
  if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
}
Stmt::~Stmt() {
  if (stmt_) sqlite3_finalize(stmt_);
}
Stmt &Stmt::bind(int i, int64_t v) {
  if (stmt_ && sqlite3_bind_int64(stmt_, i, v) != SQLITE_OK) failed_ = true;
  return *this;
}
Stmt &Stmt::bind(int i, const std::string &t) {
  if (stmt_ && sqlite3_bind_text(stmt_, i, t.data(), int(t.size()), SQLITE_TRANSIENT) != SQLITE_OK) failed_ = true;
  return *this;
}
Stmt &Stmt::bind_blob(int i, const void *data, size_t size) {
  static const unsigned char empty = 0;
  if (stmt_ && sqlite3_bind_blob(stmt_, i, size ? data : &empty, int(size), SQLITE_TRANSIENT) != SQLITE_OK)
    failed_ = true;
  return *this;
}
Stmt &Stmt::bind_null(int i) {
  if (stmt_ && sqlite3_bind_null(stmt_, i) != SQLITE_OK) failed_ = true;
  return *this;
}
bool Stmt::step() {
  if (!ok()) return false;
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) failed_ = true;
  return false;
}
bool Stmt::run() {
  while (step()) {
  }
  return ok();
}
int64_t Stmt::int64(int col) const { return sqlite3_column_int64(stmt_, col); }
std::string Stmt::text(int col) const {
  const unsigned char *p = sqlite3_column_text(stmt_, col);
  return p ? std::string(reinterpret_cast<const char *>(p), size_t(sqlite3_column_bytes(stmt_, col)))
           : std::string();
}
std::vector<unsigned char> Stmt::blob(int col) const {
  const unsigned char *p = static_cast<const unsigned char *>(sqlite3_column_blob(stmt_, col));
  int n = sqlite3_column_bytes(stmt_, col);
  return p ? std::vector<unsigned char>(p, p + n) : std::vector<unsigned char>();
}
bool Stmt::is_null(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }

void db_register_schema(const char *sql) { schemas().push_back(sql); }

int64_t db_last_insert_id(sqlite3 *db) { return sqlite3_last_insert_rowid(db); }

namespace {
thread_local bool t_disk_full = false;

bool failed(sqlite3 *db) {
  const int code = db ? sqlite3_errcode(db) & 0xFF : SQLITE_ERROR;
  t_disk_full = code == SQLITE_FULL;
  return false;
}
}  // namespace

unsigned long db_write_error() { return t_disk_full ? ERROR_DISK_FULL : ERROR_CANTWRITE; }

bool db_transaction(TxKind kind, const std::function<bool(sqlite3 *)> &body) {
  Connection &c = conn();
  std::lock_guard<std::recursive_mutex> g(c.lock);
  if (c.depth > 0) {
    bool ok = body(c.db);
    if (!ok) c.rollback_only = true;
    return ok;
  }
  if (!open_if_needed(c)) return false;
  const char *begin = kind == TxKind::Write ? "BEGIN IMMEDIATE" : "BEGIN";
  if (sqlite3_exec(c.db, begin, nullptr, nullptr, nullptr) != SQLITE_OK) return failed(c.db);
  c.depth = 1;
  c.rollback_only = false;
  bool ok = body(c.db);
  c.depth = 0;
  if (ok && !c.rollback_only && sqlite3_exec(c.db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  // The statement or commit that failed left its code; the rollback must not hide it.
  failed(c.db);
  sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
  return false;
}

}  // namespace plat
