// Font files as the font core holds them: the whole file's bytes, mapped read-only (or copied,
// for faces added from memory) and stable for as long as any face or realisation uses them,
// with a process-unique number that stays the same for every realisation of the file
// (FONTOBJ.iTTUniq); and bounds-checked reading of the sfnt table directory (plain files and
// TrueType collections).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat::fonts {

class FontFile {
 public:
  ~FontFile();
  FontFile(const FontFile &) = delete;
  FontFile &operator=(const FontFile &) = delete;

  // Maps a file; nullptr when it cannot be opened or is empty. One mapping per path while
  // it is in use.
  static std::shared_ptr<FontFile> open(const std::string &posix_path);
  static std::shared_ptr<FontFile> from_memory(const void *data, size_t size);

  const uint8_t *data() const { return data_; }
  size_t size() const { return size_; }
  const std::string &path() const { return path_; }  // empty for memory faces
  uint64_t uniq() const { return uniq_; }

 private:
  FontFile() = default;
  std::string path_;
  const uint8_t *data_ = nullptr;
  size_t size_ = 0;
  bool mapped_ = false;
  std::vector<uint8_t> copy_;
  uint64_t uniq_ = 0;
};

// Big-endian readers, bounds-checked by the callers.
inline uint16_t be16(const uint8_t *p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
inline uint32_t be32(const uint8_t *p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
         p[3];
}

// Offset of member `index` of a collection ("ttcf"), 0 for a plain sfnt; false when the
// file is neither or the member does not exist.
bool sfnt_offset(const uint8_t *data, size_t size, uint32_t index, uint32_t *offset);
// Finds a table of the face (tag as four big-endian bytes, e.g. 'glyf' = 0x676C7966);
// false when absent or when the directory entry points outside the file.
bool find_table(const uint8_t *data, size_t size, uint32_t index, uint32_t tag, const uint8_t **table,
                uint32_t *length);

}  // namespace plat::fonts
