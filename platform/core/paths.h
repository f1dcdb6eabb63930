// The Windows path space seen by the package, mapped to POSIX at the file-system boundary:
// "C:" is the state directory's drive, "Z:" the POSIX root, both separators are accepted and an
// existing name is found without regard to case.
#pragma once

#include <windows.h>

#include <string>

namespace plat {

// Maps a Windows path to a POSIX path. Components that exist are matched without case; the
// rest are kept as written (so a file can be created). Relative paths resolve against the
// process's current directory. Fails with ERROR_FILENAME_EXCED_RANGE at MAX_PATH units or
// more, ERROR_INVALID_NAME for characters a file name cannot hold, ERROR_INVALID_DRIVE for an
// unmapped drive, ERROR_BAD_PATHNAME for network paths.
bool to_posix(const std::u16string &win, std::string &posix, DWORD *error);
bool to_posix(const char16_t *win, std::string &posix, DWORD *error);

// The Windows name of a POSIX path: below drive C: it is "C:\...", anything else "Z:\...".
std::u16string to_windows(const std::string &posix);

// Folder part of a Windows path, up to and including the last backslash.
std::u16string windows_folder(const std::u16string &win);

}  // namespace plat
