// The layer's side of the test-support header.
#include <platform_test.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>

#include "core/faults.h"
#include "core/paths.h"
#include "core/state.h"

namespace plattest {

std::string FreshMachine() {
  const char *tmp = std::getenv("TMPDIR");
  std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/varko-machine-XXXXXX";
  std::string root = mkdtemp(templ.data()) ? templ : std::string();
  setenv("VARKO_ROOT", root.c_str(), 1);
  for (const char *v : {"VARKO_ACP", "VARKO_VERSION", "VARKO_CSD_VERSION", "VARKO_COUNTRY", "VARKO_USER",
                        "VARKO_LOCALE_FAILS"})
    unsetenv(v);
  plat::state_reset();
  plat::fault_clear();
  plat::debug_take();
  DenyRegistryWrites(u"");
  SetVirtualProvider(0);
  plat::state_root();
  return root;
}

void RemoveMachine(const std::string &root) {
  if (root.empty() || root.find("varko-machine-") == std::string::npos) return;
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
}

void FailCall(const char *call, int after, int count, DWORD error) { plat::fault_arm(call, after, count, error); }
void ClearFailures() { plat::fault_clear(); }
std::string TakeDebugOutput() { return plat::debug_take(); }

void SetCodePage(UINT acp) {
  plat::machine_mut().acp = acp;
  setenv("VARKO_ACP", std::to_string(acp).c_str(), 1);
}

void SetVersion(DWORD major, DWORD minor, const char *csd) {
  auto &m = plat::machine_mut();
  m.version_major = major;
  m.version_minor = minor;
  m.csd_version = csd ? csd : "";
  setenv("VARKO_VERSION", (std::to_string(major) + "." + std::to_string(minor)).c_str(), 1);
  setenv("VARKO_CSD_VERSION", m.csd_version.c_str(), 1);
}

void SetCountry(const char *country) {
  plat::machine_mut().country = country;
  setenv("VARKO_COUNTRY", country, 1);
}

void SetLocaleFails(bool fails) {
  plat::machine_mut().locale_fails = fails;
  setenv("VARKO_LOCALE_FAILS", fails ? "1" : "0", 1);
}

void SetUserName(const char *name) {
  plat::machine_mut().user_name = name;
  setenv("VARKO_USER", name, 1);
}

bool MapToPosix(const std::u16string &win, std::string &posix, DWORD *error) {
  return plat::to_posix(win, posix, error);
}
std::u16string MapToWindows(const std::string &posix) { return plat::to_windows(posix); }

}  // namespace plattest
