// The handle table: one process-wide map from handle value to object.
#include "core/handles.h"

#include <mutex>
#include <unordered_map>

namespace plat {
namespace {

struct Table {
  std::mutex lock;
  std::unordered_map<uintptr_t, std::shared_ptr<Object>> objects;
  uintptr_t next = 0x100;
};

Table &table() {
  static Table *t = new Table;  // never destroyed: handles may be closed during exit
  return *t;
}

}  // namespace

HANDLE handle_insert(std::shared_ptr<Object> obj) {
  Table &t = table();
  std::lock_guard<std::mutex> g(t.lock);
  // Values stay below 2^31; wrap around skipping live entries if ever reached.
  for (;;) {
    uintptr_t v = t.next;
    t.next += 4;
    if (t.next >= 0x7ffff000u) t.next = 0x100;
    if (t.objects.count(v)) continue;
    t.objects.emplace(v, std::move(obj));
    return handle_from_value(v);
  }
}

std::shared_ptr<Object> handle_get(HANDLE h) {
  Table &t = table();
  std::lock_guard<std::mutex> g(t.lock);
  auto it = t.objects.find(handle_value(h));
  return it == t.objects.end() ? nullptr : it->second;
}

bool handle_remove(HANDLE h) {
  std::shared_ptr<Object> keep;  // released outside the lock: destructors may close handles
  Table &t = table();
  {
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.objects.find(handle_value(h));
    if (it == t.objects.end()) return false;
    keep = std::move(it->second);
    t.objects.erase(it);
  }
  return true;
}

size_t handle_count(ObjectKind kind) {
  Table &t = table();
  std::lock_guard<std::mutex> g(t.lock);
  size_t n = 0;
  for (auto &e : t.objects)
    if (e.second->kind() == kind) ++n;
  return n;
}

}  // namespace plat
