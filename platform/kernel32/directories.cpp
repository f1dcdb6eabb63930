// Operations on names in folders: deleting, copying and moving files, creating and removing
// folders, and file attributes.
//
// POSIX has no archive bit. A regular file counts as FILE_ATTRIBUTE_ARCHIVE unless its sticky
// bit is set, which Linux ignores on regular files; SetFileAttributesW sets that bit to record
// a cleared archive attribute.
#include <windows.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "core/faults.h"
#include "core/paths.h"
#include "core/text.h"
#include "kernel32/ansi_names.h"
#include "kernel32/file_objects.h"

namespace {

bool map_name(LPCWSTR name, std::string &posix) {
  DWORD err = 0;
  if (!plat::to_posix(name, posix, &err)) {
    SetLastError(err);
    return false;
  }
  return true;
}

DWORD attributes_of(const struct stat &st) {
  if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
  DWORD a = 0;
  if (plat::file_mode_readonly(st.st_mode)) a |= FILE_ATTRIBUTE_READONLY;
  if (!(st.st_mode & S_ISVTX)) a |= FILE_ATTRIBUTE_ARCHIVE;
  return a ? a : FILE_ATTRIBUTE_NORMAL;
}

// Last component of a Windows path as written.
std::u16string last_component(const std::u16string &win) {
  size_t end = win.size();
  while (end > 0 && (win[end - 1] == u'\\' || win[end - 1] == u'/')) --end;
  size_t k = win.find_last_of(u"\\/:", end ? end - 1 : 0);
  size_t start = k == std::u16string::npos ? 0 : k + 1;
  return start < end ? win.substr(start, end - start) : std::u16string();
}

}  // namespace

BOOL WINAPI DeleteFileW(LPCWSTR lpFileName) {
  try {
    DWORD err = 0;
    if (plat::fault_hit("DeleteFileW", &err)) {
      SetLastError(err);
      return FALSE;
    }
    std::string posix;
    if (!map_name(lpFileName, posix)) return FALSE;
    struct stat st;
    if (::lstat(posix.c_str(), &st) != 0) {
      SetLastError(plat::file_error_from_errno(errno, posix));
      return FALSE;
    }
    // Only files are deleted: a device node, a pipe or a socket that a name reaches through
    // Z: stays (a link is removed itself, never what it points to).
    if (S_ISDIR(st.st_mode) || plat::file_mode_readonly(st.st_mode) || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    if (S_ISREG(st.st_mode)) {
      if (DWORD c = plat::file_delete_conflict(posix)) {
        SetLastError(c);
        return FALSE;
      }
    }
    if (!plat::file_unlink_or_defer(posix, &err)) {
      SetLastError(err);
      return FALSE;
    }
    return TRUE;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

BOOL WINAPI DeleteFileA(LPCSTR lpFileName) {
  try {
    std::u16string name;
    if (!plat::acp_name_to_wide(lpFileName, name)) return FALSE;
    return DeleteFileW(name.c_str());
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

BOOL WINAPI CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists) {
  try {
    std::string src_posix, dst_posix;
    if (!map_name(lpExistingFileName, src_posix) || !map_name(lpNewFileName, dst_posix)) return FALSE;
    DWORD err = 0;
    bool existed = false;
    plat::FileOpen rd;
    rd.access = GENERIC_READ;
    rd.share = FILE_SHARE_READ;
    rd.disposition = OPEN_EXISTING;
    HANDLE src = plat::file_open(src_posix, rd, &err, &existed);
    if (!src) {
      SetLastError(err);
      return FALSE;
    }
    auto src_file = plat::file_from_handle(src);
    struct stat st {};
    ::fstat(src_file->fd(), &st);

    plat::FileOpen wr;
    wr.access = GENERIC_WRITE;
    wr.share = 0;
    wr.disposition = bFailIfExists ? CREATE_NEW : CREATE_ALWAYS;
    HANDLE dst = plat::file_open(dst_posix, wr, &err, &existed);
    if (!dst) {
      CloseHandle(src);
      SetLastError(err);
      return FALSE;
    }
    auto dst_file = plat::file_from_handle(dst);
    std::vector<char> buf(1 << 16);
    bool ok = true;
    for (;;) {
      ssize_t n = ::read(src_file->fd(), buf.data(), buf.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        err = ERROR_READ_FAULT;
        ok = false;
        break;
      }
      if (n == 0) break;
      DWORD written = 0;
      if (!WriteFile(dst, buf.data(), DWORD(n), &written, nullptr)) {
        err = GetLastError();
        ok = false;
        break;
      }
    }
    // The copy carries the original's last-write time and its read-only attribute.
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(dst_file->fd(), times);
    ::fchmod(dst_file->fd(), st.st_mode & 07777);
    CloseHandle(dst);
    CloseHandle(src);
    if (!ok) {
      ::unlink(dst_posix.c_str());
      SetLastError(err);
      return FALSE;
    }
    return TRUE;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

BOOL WINAPI MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName) {
  try {
    std::string src, dst;
    if (!map_name(lpExistingFileName, src) || !map_name(lpNewFileName, dst)) return FALSE;
    struct stat st;
    if (::lstat(src.c_str(), &st) != 0) {
      SetLastError(plat::file_error_from_errno(errno, src));
      return FALSE;
    }
    if (dst == src) {
      // Same file: only the spelling of its name may change.
      std::u16string spelled = last_component(lpNewFileName);
      size_t k = dst.find_last_of('/');
      std::string renamed = dst.substr(0, k + 1) + plat::to_utf8(spelled);
      if (spelled.empty() || renamed == src) return TRUE;
      dst = renamed;
    } else {
      struct stat dst_st;
      if (::lstat(dst.c_str(), &dst_st) == 0) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
      }
    }
    if (S_ISREG(st.st_mode)) {
      if (DWORD c = plat::file_delete_conflict(src)) {
        SetLastError(c);
        return FALSE;
      }
    }
    if (::renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE) == 0) return TRUE;
    int e = errno;
    if (e == EINVAL || e == ENOSYS) {
      // A file system without no-replace renames: the existence check above must do.
      if (::rename(src.c_str(), dst.c_str()) == 0) return TRUE;
      e = errno;
    }
    if (e == EXDEV && S_ISREG(st.st_mode)) {
      // Another volume: a file moves by copy and delete; a folder cannot.
      if (!CopyFileW(lpExistingFileName, lpNewFileName, TRUE)) return FALSE;
      return DeleteFileW(lpExistingFileName);
    }
    SetLastError(e == EEXIST ? DWORD(ERROR_ALREADY_EXISTS)
                 : e == ENOENT ? plat::file_missing_error(dst)
                               : plat::file_error_from_errno(e, src));
    return FALSE;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

BOOL WINAPI CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes) {
  try {
    std::string posix;
    if (!map_name(lpPathName, posix)) return FALSE;
    if (::mkdir(posix.c_str(), 0777) == 0) return TRUE;
    int e = errno;
    SetLastError(e == EEXIST ? DWORD(ERROR_ALREADY_EXISTS)
                 : e == ENOENT || e == ENOTDIR ? DWORD(ERROR_PATH_NOT_FOUND)
                                               : plat::file_error_from_errno(e, posix));
    return FALSE;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

BOOL WINAPI RemoveDirectoryW(LPCWSTR lpPathName) {
  try {
    std::string posix;
    if (!map_name(lpPathName, posix)) return FALSE;
    if (::rmdir(posix.c_str()) == 0) return TRUE;
    int e = errno;
    SetLastError(e == ENOTDIR ? DWORD(ERROR_DIRECTORY)
                 : e == EEXIST ? DWORD(ERROR_DIR_NOT_EMPTY)
                               : plat::file_error_from_errno(e, posix));
    return FALSE;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

DWORD WINAPI GetFileAttributesW(LPCWSTR lpFileName) {
  try {
    std::string posix;
    if (!map_name(lpFileName, posix)) return INVALID_FILE_ATTRIBUTES;
    struct stat st;
    if (::stat(posix.c_str(), &st) != 0 && ::lstat(posix.c_str(), &st) != 0) {
      SetLastError(plat::file_error_from_errno(errno, posix));
      return INVALID_FILE_ATTRIBUTES;
    }
    if (!S_ISDIR(st.st_mode) && plat::file_name_has_trailing_separator(lpFileName)) {
      SetLastError(ERROR_INVALID_NAME);
      return INVALID_FILE_ATTRIBUTES;
    }
    return attributes_of(st);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return INVALID_FILE_ATTRIBUTES;
  }
}

DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName) {
  try {
    std::u16string name;
    if (!plat::acp_name_to_wide(lpFileName, name)) return INVALID_FILE_ATTRIBUTES;
    return GetFileAttributesW(name.c_str());
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return INVALID_FILE_ATTRIBUTES;
  }
}

BOOL WINAPI SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes) {
  try {
    std::string posix;
    if (!map_name(lpFileName, posix)) return FALSE;
    struct stat st;
    if (::stat(posix.c_str(), &st) != 0) {
      SetLastError(plat::file_error_from_errno(errno, posix));
      return FALSE;
    }
    if (S_ISDIR(st.st_mode)) return TRUE;  // folders keep no attributes here
    mode_t mode = st.st_mode & 07777;
    if (dwFileAttributes & FILE_ATTRIBUTE_READONLY) mode &= ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH);
    else mode |= S_IWUSR;
    if (dwFileAttributes & FILE_ATTRIBUTE_ARCHIVE) mode &= ~mode_t(S_ISVTX);
    else mode |= S_ISVTX;
    if (::chmod(posix.c_str(), mode) != 0) {
      SetLastError(plat::file_error_from_errno(errno, posix));
      return FALSE;
    }
    return TRUE;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}
