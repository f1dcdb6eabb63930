// Armed failures and the captured debug output.
#include "core/faults.h"

#include <windows.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

namespace plat {
namespace {

struct Armed {
  int after;   // calls still allowed to succeed
  int count;   // failures still to give; -1 forever
  DWORD error;
};

std::mutex g_lock;
std::map<std::string, Armed> &armed() {
  static auto *m = new std::map<std::string, Armed>;
  return *m;
}
std::string &debug_buffer() {
  static auto *s = new std::string;
  return *s;
}

}  // namespace

bool fault_hit(const char *point, DWORD *error) {
  std::lock_guard<std::mutex> g(g_lock);
  auto &m = armed();
  if (m.empty()) return false;
  auto it = m.find(point);
  if (it == m.end()) return false;
  Armed &a = it->second;
  if (a.after > 0) {
    --a.after;
    return false;
  }
  if (error) *error = a.error;
  if (a.count > 0 && --a.count == 0) m.erase(it);
  return true;
}

void fault_arm(const char *point, int after, int count, DWORD error) {
  std::lock_guard<std::mutex> g(g_lock);
  if (count == 0) {
    armed().erase(point);
    return;
  }
  armed()[point] = Armed{after, count, error};
}

void fault_clear() {
  std::lock_guard<std::mutex> g(g_lock);
  armed().clear();
}

long disk_write(int fd, const void *data, unsigned long size) {
  DWORD err = 0;
  if (fault_hit("DiskWrite", &err)) {
    errno = err == ERROR_DISK_FULL ? ENOSPC : EIO;
    return -1;
  }
  return static_cast<long>(::write(fd, data, size));
}

long disk_copy(int from, int to, unsigned long size) {
  DWORD err = 0;
  if (fault_hit("DiskWrite", &err)) {
    errno = err == ERROR_DISK_FULL ? ENOSPC : EIO;
    return -1;
  }
  return static_cast<long>(::copy_file_range(from, nullptr, to, nullptr, size, 0));
}

void debug_append(const char *utf8) {
  {
    std::lock_guard<std::mutex> g(g_lock);
    debug_buffer() += utf8;
  }
  if (const char *e = std::getenv("VARKO_DEBUG_STDERR"); e && *e == '1') std::fputs(utf8, stderr);
}

std::string debug_take() {
  std::lock_guard<std::mutex> g(g_lock);
  std::string s;
  s.swap(debug_buffer());
  return s;
}

}  // namespace plat
