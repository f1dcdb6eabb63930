// Where a job's bytes go. While a document is open they are spooled to its spool file
// (C:\WINDOWS\system32\spool\PRINTERS\<job>.SPL). At the end of the document the whole spool
// file is written out in one piece, under an exclusive lock on the target file, so jobs of
// several processes never interleave:
//   - to the printer's port, a file: each job's bytes are appended, in completion order;
//   - to the job's output file: the file is replaced by exactly the job's bytes.
// The target is complete and closed before the call returns. Spool files stay until the
// machine is removed, so tests can read back what each job sent.
#pragma once

#include <windows.h>

#include <string>

namespace plat {
namespace spl {

// POSIX path of a job's spool file.
std::string spool_file(DWORD job);
// Copies the spool file to the target (Windows path). ERROR_SUCCESS or the failure.
DWORD deliver(const std::string &spool_path, const std::u16string &target, bool append);
// Empties a port file under the same lock the writers take.
bool truncate_port(const std::u16string &port);

}  // namespace spl
}  // namespace plat
