// Failure on demand: tests arm a named call so that it fails, and the layer asks here before
// doing the real work. Names are the function names ("GlobalAlloc", "WriteFile", "CreateFileW",
// "LoadLibraryW", "VirtualAlloc.commit" ...).
#pragma once

#include <winnt.h>

#include <string>

namespace plat {

// True when the armed call `point` must fail now; *error receives the code to report.
bool fault_hit(const char *point, DWORD *error);
void fault_arm(const char *point, int after, int count, DWORD error);
void fault_clear();

// write(2) for the layer's own files on the machine's disk (spool files, port and output
// files, driver copies). The armed point "DiskWrite" makes it fail as a full disk does
// (ERROR_DISK_FULL: ENOSPC; any other error: EIO), so tests can fill the disk on demand.
long disk_write(int fd, const void *data, unsigned long size);
// Copies up to `size` bytes from one file of the machine's disk to another at their file
// positions inside the kernel (copy_file_range), under the same "DiskWrite" point: the bytes
// copied, 0 at the end of the source, -1 with errno set.
long disk_copy(int from, int to, unsigned long size);

// Captured debug output (OutputDebugString).
void debug_append(const char *utf8);
std::string debug_take();

}  // namespace plat
