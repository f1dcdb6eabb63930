// Font files: read-only mappings shared per path, memory copies, and the sfnt directory.
#include "fonts/font_file.h"

#include <platform_test.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>

namespace plat::fonts {

namespace {

std::atomic<uint64_t> g_next_uniq{1};
std::atomic<size_t> g_memory_bytes{0};  // bytes of the live copies of faces added from memory

std::mutex &open_mutex() {
  static std::mutex m;
  return m;
}
std::map<std::string, std::weak_ptr<FontFile>> &open_files() {
  static auto *m = new std::map<std::string, std::weak_ptr<FontFile>>;
  return *m;
}

}  // namespace

FontFile::~FontFile() {
  if (mapped_ && data_) munmap(const_cast<uint8_t *>(data_), size_);
  g_memory_bytes -= copy_.size();
}

std::shared_ptr<FontFile> FontFile::open(const std::string &posix_path) {
  std::lock_guard<std::mutex> g(open_mutex());
  auto &files = open_files();
  auto it = files.find(posix_path);
  if (it != files.end())
    if (auto f = it->second.lock()) return f;
  int fd = ::open(posix_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
    ::close(fd);
    return nullptr;
  }
  void *p = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  if (p == MAP_FAILED) return nullptr;
  std::shared_ptr<FontFile> f(new FontFile);
  f->path_ = posix_path;
  f->data_ = static_cast<const uint8_t *>(p);
  f->size_ = static_cast<size_t>(st.st_size);
  f->mapped_ = true;
  f->uniq_ = g_next_uniq++;
  files[posix_path] = f;
  return f;
}

std::shared_ptr<FontFile> FontFile::from_memory(const void *data, size_t size) {
  if (!data || size == 0) return nullptr;
  std::shared_ptr<FontFile> f(new FontFile);
  f->copy_.assign(static_cast<const uint8_t *>(data), static_cast<const uint8_t *>(data) + size);
  g_memory_bytes += size;
  f->data_ = f->copy_.data();
  f->size_ = size;
  f->uniq_ = g_next_uniq++;
  return f;
}

bool sfnt_offset(const uint8_t *data, size_t size, uint32_t index, uint32_t *offset) {
  if (!data || size < 12) return false;
  if (std::memcmp(data, "ttcf", 4) == 0) {
    uint32_t count = be32(data + 8);
    if (index >= count || 12 + 4 * static_cast<size_t>(count) > size) return false;
    *offset = be32(data + 12 + 4 * index);
    return *offset <= size - 12;
  }
  if (index != 0) return false;
  *offset = 0;
  return true;
}

bool find_table(const uint8_t *data, size_t size, uint32_t index, uint32_t tag, const uint8_t **table,
                uint32_t *length) {
  uint32_t base;
  if (!sfnt_offset(data, size, index, &base)) return false;
  uint16_t n = be16(data + base + 4);
  size_t dir_end = base + 12 + 16 * static_cast<size_t>(n);
  if (dir_end > size) return false;
  for (uint16_t i = 0; i < n; ++i) {
    const uint8_t *rec = data + base + 12 + 16 * static_cast<size_t>(i);
    if (be32(rec) != tag) continue;
    uint32_t off = be32(rec + 8), len = be32(rec + 12);
    if (off > size || len > size - off) return false;
    *table = data + off;
    *length = len;
    return true;
  }
  return false;
}

}  // namespace plat::fonts

size_t plattest::FontMemoryBytes() { return plat::fonts::g_memory_bytes; }
