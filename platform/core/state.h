// The machine: one state directory (chosen by VARKO_ROOT, default a per-user directory) that
// holds drive C: with the Windows and system directories, the registry and spooler store, and
// the machine's settable facts (version, code page, locale, user name, clock).
#pragma once

#include <winnt.h>

#include <string>

namespace plat {

// POSIX path of the state directory, created on first use.
std::string state_root();
// POSIX directory behind drive C:.
std::string drive_c_root();
// Forgets cached state so the next call re-reads VARKO_ROOT (tests switch machines).
void state_reset();

// Settable facts of the machine. Each has a default, can be set for the process by tests,
// and is inherited by child processes through the environment (VARKO_<NAME>).
struct MachineFacts {
  UINT acp = 1252;            // active ANSI code page
  DWORD version_major = 5;    // Windows 2000
  DWORD version_minor = 0;
  DWORD build = 2195;
  // Service-pack text: the last service pack of Windows 2000, so that software which works
  // around the faults of earlier ones (gradient colours of the graphics engine) does not.
  std::string csd_version = "Service Pack 4";
  std::string country = "1";  // LOCALE_ICOUNTRY
  std::string decimal = ".";  // LOCALE_SDECIMAL default
  std::string measure = "1";  // LOCALE_IMEASURE: 0 metric, 1 U.S.
  bool locale_fails = false;
  std::string user_name;      // empty: the POSIX user
  std::string computer_name = "VARKOHOST";
};

const MachineFacts &machine();
MachineFacts &machine_mut();  // tests change facts through the test-support header

}  // namespace plat
