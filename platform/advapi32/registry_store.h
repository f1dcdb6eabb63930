// The registry's key tree in the machine database. Keys are case-insensitive and keep the
// spelling they were created with; subkeys enumerate in sorted (upper-case) order, values in
// the order they were first written. Other parts of the layer (printer data) use these
// functions inside their own transactions.
#pragma once

#include <windows.h>

#include <sqlite3.h>

#include <string>
#include <vector>

namespace plat {
namespace reg {

// Root rows of the tree.
constexpr int64_t kMachineRoot = 1;  // HKEY_LOCAL_MACHINE
constexpr int64_t kUsersRoot = 2;    // HKEY_USERS

struct Value {
  std::u16string name;
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

// Key id of a predefined key (HKEY_CURRENT_USER is the current user's key below HKEY_USERS,
// HKEY_CLASSES_ROOT is HKLM\SOFTWARE\Classes), created on first use. 0 if `key` is not one.
int64_t predefined_id(sqlite3 *db, HKEY key, std::u16string *path);
bool key_exists(sqlite3 *db, int64_t id);
// Walks `subpath` (backslash-separated) from `start`; with `create`, makes missing keys.
// Returns 0 when a key is missing.
int64_t walk(sqlite3 *db, int64_t start, const std::u16string &subpath, bool create, bool *created);
std::vector<std::u16string> subkeys(sqlite3 *db, int64_t id);  // sorted
bool has_subkeys(sqlite3 *db, int64_t id);
bool delete_key(sqlite3 *db, int64_t id);

bool get_value(sqlite3 *db, int64_t key, const std::u16string &name, Value *out);
bool set_value(sqlite3 *db, int64_t key, const std::u16string &name, DWORD type, const BYTE *data, size_t size);
bool delete_value(sqlite3 *db, int64_t key, const std::u16string &name);
std::vector<Value> values(sqlite3 *db, int64_t key);  // first-written order

// Splits "A\B\C" into components, ignoring empty ones.
std::vector<std::u16string> split_path(const std::u16string &path);

// True when writes below `path` (e.g. "HKEY_LOCAL_MACHINE\SOFTWARE\X") are refused for this
// process (set by tests to stand for an ordinary user's rights).
bool write_denied(const std::u16string &path);

}  // namespace reg
}  // namespace plat
