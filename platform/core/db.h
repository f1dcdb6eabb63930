// The machine's database: one SQLite file in the state directory holding the registry and the
// spooler store, shared by every process of the machine. Each call of the layer runs as one
// transaction; writers take the database's write lock at the start (BEGIN IMMEDIATE), so
// several processes never interleave halves of a change.
#pragma once

#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

namespace plat {

// A prepared statement with helpers for binding and reading columns.
class Stmt {
 public:
  Stmt(sqlite3 *db, const char *sql);
  ~Stmt();
  Stmt(const Stmt &) = delete;
  Stmt &operator=(const Stmt &) = delete;

  Stmt &bind(int i, int64_t v);
  Stmt &bind(int i, const std::string &text);
  Stmt &bind_blob(int i, const void *data, size_t size);
  Stmt &bind_null(int i);
  // Steps once: true while a row is available.
  bool step();
  // Runs to completion; false on error.
  bool run();
  int64_t int64(int col) const;
  std::string text(int col) const;
  std::vector<unsigned char> blob(int col) const;
  bool is_null(int col) const;
  bool ok() const { return stmt_ != nullptr && !failed_; }

 private:
  sqlite3_stmt *stmt_ = nullptr;
  bool failed_ = false;
};

enum class TxKind { Read, Write };

// Runs `body` inside one transaction on the machine's database. The body returns true to
// commit; false (or a database failure) rolls back. Returns false when the transaction did not
// commit. Calls nest: an inner call joins the outer transaction.
bool db_transaction(TxKind kind, const std::function<bool(sqlite3 *)> &body);
// The error to report for this thread's last transaction that did not commit:
// ERROR_DISK_FULL when the database found its disk full, else ERROR_CANTWRITE.
unsigned long db_write_error();

// Registers schema text that must exist in every machine database (CREATE TABLE IF NOT EXISTS
// ...). Called from static initialisers of the areas that own tables.
void db_register_schema(const char *sql);

// Last id inserted on this connection.
int64_t db_last_insert_id(sqlite3 *db);

}  // namespace plat
