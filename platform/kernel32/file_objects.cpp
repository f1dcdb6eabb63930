// Open files: the file object, the cross-process share-mode locks and delete-on-close.
//
// Share modes are kept with open-file-description locks (F_OFD_*), which belong to one open
// of a file rather than to a process, so two handles of one process conflict exactly like two
// handles of different processes. Each open holds a shared lock on one byte per access it
// has ("I read", "I write", "I delete") and one byte per access it refuses to share ("nobody
// else reads" ...). A new open asks whether any other open holds the bytes that contradict it;
// the question and the taking of its own bytes happen under flock() on the file, so two racing
// opens cannot both succeed. The bytes lie far beyond any real file size; these locks are
// advisory and never hinder reading or writing.
#include "kernel32/file_objects.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <utility>

namespace plat {
namespace {

constexpr off_t kLockBase = off_t(0x7fff000000000000LL);
constexpr off_t kHolds = 0;   // + category bit index: an open with that access
constexpr off_t kDenies = 3;  // + category bit index: an open that does not share it

bool byte_held_by_other(int fd, off_t at) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = kLockBase + at;
  fl.l_len = 1;
  if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
  return fl.l_type != F_UNLCK;
}

void take_byte(int fd, off_t at) {
  struct flock fl {};
  fl.l_type = F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = kLockBase + at;
  fl.l_len = 1;
  // A descriptor that cannot be read cannot hold a shared lock; such opens (write-only
  // permission) simply go unguarded.
  (void)::fcntl(fd, F_OFD_SETLK, &fl);
}

// Serialises the check-and-take of share locks among all opens of one file.
class FlockGuard {
 public:
  explicit FlockGuard(int fd) : fd_(fd) {
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~FlockGuard() { ::flock(fd_, LOCK_UN); }

 private:
  int fd_;
};

// Files of this process that have open handles, and whether one is marked for deletion.
struct OpenEntry {
  int opens = 0;
  bool delete_pending = false;
  std::string posix;
};
using FileKey = std::pair<dev_t, ino_t>;

std::mutex g_open_lock;
std::map<FileKey, OpenEntry> &open_files() {
  static auto *m = new std::map<FileKey, OpenEntry>;  // never destroyed: closes run at exit
  return *m;
}

// Unlinks `posix` if it still names the file (dev, ino).
void unlink_if_same(const std::string &posix, dev_t dev, ino_t ino) {
  struct stat st;
  if (::lstat(posix.c_str(), &st) == 0 && st.st_dev == dev && st.st_ino == ino) ::unlink(posix.c_str());
}

unsigned categories_of(DWORD access) {
  unsigned c = 0;
  if (access & (GENERIC_READ | GENERIC_ALL | GENERIC_EXECUTE | FILE_READ_DATA)) c |= kFileRead;
  if (access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA)) c |= kFileWrite;
  if (access & (GENERIC_ALL | DELETE)) c |= kFileDelete;
  return c;
}

bool share_conflict(int fd, unsigned access, DWORD share) {
  for (unsigned bit = 0; bit < 3; ++bit) {
    unsigned cat = 1u << bit;
    if ((access & cat) && byte_held_by_other(fd, kDenies + bit)) return true;
    if (!(share & cat) && byte_held_by_other(fd, kHolds + bit)) return true;
  }
  return false;
}

void take_share_locks(int fd, unsigned access, DWORD share) {
  for (unsigned bit = 0; bit < 3; ++bit) {
    unsigned cat = 1u << bit;
    if (access & cat) take_byte(fd, kHolds + bit);
    if (!(share & cat)) take_byte(fd, kDenies + bit);
  }
}

}  // namespace

// ---- errors -------------------------------------------------------------------------------

DWORD file_missing_error(const std::string &posix) {
  size_t k = posix.find_last_of('/');
  std::string dir = k == std::string::npos ? "." : (k == 0 ? "/" : posix.substr(0, k));
  struct stat st;
  if (::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return ERROR_FILE_NOT_FOUND;
  return ERROR_PATH_NOT_FOUND;
}

DWORD file_error_from_errno(int err, const std::string &posix) {
  switch (err) {
    case ENOENT: return file_missing_error(posix);
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EBUSY: return ERROR_BUSY;
    case EXDEV: return ERROR_NOT_SUPPORTED;
    default: return ERROR_GEN_FAILURE;
  }
}

bool file_mode_readonly(mode_t mode) { return S_ISREG(mode) && !(mode & S_IWUSR); }

bool file_name_has_trailing_separator(const char16_t *win) {
  if (!win || !*win) return false;
  size_t n = std::char_traits<char16_t>::length(win);
  return win[n - 1] == u'\\' || win[n - 1] == u'/';
}

// ---- the file object ----------------------------------------------------------------------

FileObject::FileObject(int fd, std::string posix, unsigned access, bool delete_on_close, dev_t dev,
                       ino_t ino)
    : fd_(fd), posix_(std::move(posix)), access_(access), delete_on_close_(delete_on_close), dev_(dev), ino_(ino) {}

FileObject::~FileObject() { release(); }

bool FileObject::on_close() {
  std::lock_guard<std::mutex> g(lock_);
  release();
  return true;
}

void FileObject::release() {
  if (fd_ < 0) return;
  ::close(fd_);  // drops this open's share locks
  fd_ = -1;
  std::lock_guard<std::mutex> g(g_open_lock);
  auto &m = open_files();
  auto it = m.find({dev_, ino_});
  if (it == m.end()) {
    if (delete_on_close_) unlink_if_same(posix_, dev_, ino_);
    return;
  }
  if (delete_on_close_) it->second.delete_pending = true;
  if (--it->second.opens <= 0) {
    if (it->second.delete_pending) unlink_if_same(it->second.posix, dev_, ino_);
    m.erase(it);
  }
}

std::shared_ptr<FileObject> file_from_handle(HANDLE h) {
  auto f = handle_get_as<FileObject>(h, ObjectKind::File);
  if (!f) SetLastError(ERROR_INVALID_HANDLE);
  return f;
}

// ---- opening ------------------------------------------------------------------------------

HANDLE file_open(const std::string &posix, const FileOpen &how, DWORD *error, bool *existed) {
  auto fail = [&](DWORD e) -> HANDLE {
    *error = e;
    return nullptr;
  };
  *existed = false;
  if (how.share & ~DWORD(FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE))
    return fail(ERROR_INVALID_PARAMETER);
  if (how.disposition < CREATE_NEW || how.disposition > TRUNCATE_EXISTING) return fail(ERROR_INVALID_PARAMETER);

  unsigned access = categories_of(how.access);
  bool doc = how.flags & FILE_FLAG_DELETE_ON_CLOSE;
  if (doc) access |= kFileDelete;  // the close deletes, so the open needs others to share delete
  if (how.disposition == TRUNCATE_EXISTING && !(access & kFileWrite)) return fail(ERROR_INVALID_PARAMETER);

  struct stat st;
  bool present = ::stat(posix.c_str(), &st) == 0;
  if (present) {
    if (how.disposition == CREATE_NEW) return fail(ERROR_FILE_EXISTS);
    if (S_ISDIR(st.st_mode)) return fail(ERROR_ACCESS_DENIED);
    // The read-only attribute is checked here, not left to the POSIX permissions, which do
    // not bind a privileged user.
    bool changes = (access & (kFileWrite | kFileDelete)) || how.disposition == CREATE_ALWAYS ||
                   how.disposition == TRUNCATE_EXISTING;
    if (file_mode_readonly(st.st_mode) && changes) return fail(ERROR_ACCESS_DENIED);
  }

  bool truncate = how.disposition == CREATE_ALWAYS || how.disposition == TRUNCATE_EXISTING;
  int mode_flags = (access & kFileWrite) || truncate ? O_RDWR : O_RDONLY;
  mode_t create_mode = (how.flags & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  int fd = -1;
  bool created = false;
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    switch (how.disposition) {
      case CREATE_NEW:
        fd = ::open(posix.c_str(), mode_flags | O_CLOEXEC | O_CREAT | O_EXCL, create_mode);
        if (fd < 0) return fail(file_error_from_errno(errno, posix));
        created = true;
        break;
      case CREATE_ALWAYS:
      case OPEN_ALWAYS:
        fd = ::open(posix.c_str(), mode_flags | O_CLOEXEC | O_CREAT | O_EXCL, create_mode);
        if (fd >= 0) {
          created = true;
          break;
        }
        if (errno != EEXIST) return fail(file_error_from_errno(errno, posix));
        fd = ::open(posix.c_str(), mode_flags | O_CLOEXEC);
        if (fd < 0 && errno != ENOENT) return fail(file_error_from_errno(errno, posix));
        break;  // ENOENT: removed in between, try again
      default:
        fd = ::open(posix.c_str(), mode_flags | O_CLOEXEC);
        if (fd < 0) return fail(file_error_from_errno(errno, posix));
        break;
    }
  }
  if (fd < 0) return fail(ERROR_ACCESS_DENIED);
  *existed = !created;

  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return fail(ERROR_ACCESS_DENIED);
  }
  FileKey key{st.st_dev, st.st_ino};

  std::lock_guard<std::mutex> g(g_open_lock);
  auto &m = open_files();
  auto it = m.find(key);
  if (it != m.end() && it->second.delete_pending) {
    ::close(fd);
    return fail(ERROR_ACCESS_DENIED);  // the file is being deleted
  }
  if (access) {
    FlockGuard guard(fd);
    if (share_conflict(fd, access, how.share)) {
      ::close(fd);
      return fail(ERROR_SHARING_VIOLATION);
    }
    take_share_locks(fd, access, how.share);
  }
  if (truncate && !created && ::ftruncate(fd, 0) != 0) {
    DWORD e = file_error_from_errno(errno, posix);
    ::close(fd);
    return fail(e);
  }
  if (how.flags & FILE_FLAG_SEQUENTIAL_SCAN) ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  if (how.flags & FILE_FLAG_RANDOM_ACCESS) ::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);

  OpenEntry &e = m[key];
  ++e.opens;
  e.posix = posix;
  auto obj = std::make_shared<FileObject>(fd, posix, access, doc, st.st_dev, st.st_ino);
  *error = ERROR_SUCCESS;
  return handle_insert(std::move(obj));
}

DWORD file_delete_conflict(const std::string &posix) {
  int fd = ::open(posix.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return ERROR_SUCCESS;  // nothing we can ask; POSIX lets the name go
  bool conflict;
  {
    FlockGuard guard(fd);
    conflict = byte_held_by_other(fd, kDenies + 2);
  }
  ::close(fd);
  return conflict ? DWORD(ERROR_SHARING_VIOLATION) : DWORD(ERROR_SUCCESS);
}

bool file_unlink_or_defer(const std::string &posix, DWORD *error) {
  struct stat st;
  if (::lstat(posix.c_str(), &st) != 0) {
    *error = file_error_from_errno(errno, posix);
    return false;
  }
  {
    std::lock_guard<std::mutex> g(g_open_lock);
    auto it = open_files().find({st.st_dev, st.st_ino});
    if (it != open_files().end()) {
      it->second.delete_pending = true;
      it->second.posix = posix;
      return true;
    }
  }
  if (::unlink(posix.c_str()) != 0) {
    *error = file_error_from_errno(errno, posix);
    return false;
  }
  return true;
}

}  // namespace plat
