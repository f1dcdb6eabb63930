// Open files of the handle table and what every file function shares: the share-mode locks
// that make a conflicting second open fail in this process and in every other, the
// delete-pending bookkeeping of this process, and errno-to-error translation.
#pragma once

#include <windows.h>
#include <sys/types.h>

#include <memory>
#include <mutex>
#include <string>

#include "core/handles.h"

namespace plat {

// What a handle may do, in the three categories the share modes speak of.
enum FileAccess : unsigned { kFileRead = 1, kFileWrite = 2, kFileDelete = 4 };

class FileObject : public Object {
 public:
  FileObject(int fd, std::string posix, unsigned access, bool delete_on_close, dev_t dev, ino_t ino);
  ~FileObject() override;
  ObjectKind kind() const override { return ObjectKind::File; }
  bool on_close() override;

  // Every operation on the descriptor runs under this lock, so a close on another thread
  // never pulls the descriptor away under a read.
  std::mutex &lock() { return lock_; }
  int fd() const { return fd_; }  // -1 once closed
  unsigned access() const { return access_; }
  const std::string &posix() const { return posix_; }

 private:
  void release();

  std::mutex lock_;
  int fd_;
  std::string posix_;
  unsigned access_;
  bool delete_on_close_;
  dev_t dev_;
  ino_t ino_;
};

// The open file behind a handle, or nullptr with ERROR_INVALID_HANDLE set.
std::shared_ptr<FileObject> file_from_handle(HANDLE h);

struct FileOpen {
  DWORD access = 0;       // GENERIC_* / FILE_* rights as CreateFileW takes them
  DWORD share = 0;        // FILE_SHARE_*
  DWORD disposition = 0;  // CREATE_NEW ... TRUNCATE_EXISTING
  DWORD flags = 0;        // FILE_ATTRIBUTE_* | FILE_FLAG_*
};

// Opens a file as CreateFileW does. Returns the new handle, or nullptr with *error set.
// *existed tells whether the file was there before the call.
HANDLE file_open(const std::string &posix, const FileOpen &how, DWORD *error, bool *existed);

// ERROR_SHARING_VIOLATION when an open handle (of any process) does not share delete access,
// ERROR_SUCCESS otherwise. Used by the functions that remove or rename a file.
DWORD file_delete_conflict(const std::string &posix);

// Removes a file as DeleteFileW does: while handles of this process still hold it, the name
// stays until the last of them closes (and new opens fail), as on the real system.
bool file_unlink_or_defer(const std::string &posix, DWORD *error);

// The error a failed POSIX call on `posix` stands for. ENOENT becomes ERROR_FILE_NOT_FOUND
// when the folder exists and ERROR_PATH_NOT_FOUND when it does not.
DWORD file_error_from_errno(int err, const std::string &posix);
DWORD file_missing_error(const std::string &posix);

// A regular file without its owner's write permission is a read-only file.
bool file_mode_readonly(mode_t mode);

// True when a Windows path ends with a separator (names a folder, never a file).
bool file_name_has_trailing_separator(const char16_t *win);

}  // namespace plat
