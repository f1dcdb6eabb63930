// Test support of the platform layer: a fresh machine per test, failures on demand, the
// captured debug output and the machine's settable facts. Only tests include this.
#pragma once

#include <windows.h>

#include <string>

#define PLATTEST_API __attribute__((visibility("default")))

namespace plattest {

// Points the layer at a new empty state directory (returned) and forgets cached state.
PLATTEST_API std::string FreshMachine();
// Removes a state directory made by FreshMachine.
PLATTEST_API void RemoveMachine(const std::string &root);

// Arms `call` (a function name, or a finer point such as "VirtualAlloc.commit") to fail after
// `after` more successful calls, `count` times (-1: until cleared), reporting `error`.
PLATTEST_API void FailCall(const char *call, int after = 0, int count = 1,
                           DWORD error = ERROR_NOT_ENOUGH_MEMORY);
PLATTEST_API void ClearFailures();

// Debug output written since the last call (UTF-8).
PLATTEST_API std::string TakeDebugOutput();

// Settable machine facts; each also goes into the environment so child processes agree.
PLATTEST_API void SetCodePage(UINT acp);
PLATTEST_API void SetVersion(DWORD major, DWORD minor, const char *csd = "");
PLATTEST_API void SetCountry(const char *country);
PLATTEST_API void SetLocaleFails(bool fails);
PLATTEST_API void SetUserName(const char *name);

// The path mapping every file function uses (Windows name -> POSIX file and back).
PLATTEST_API bool MapToPosix(const std::u16string &win, std::string &posix, DWORD *error);
PLATTEST_API std::u16string MapToWindows(const std::string &posix);

// Refuses write access to registry keys below `prefix` ("HKEY_LOCAL_MACHINE\\SOFTWARE"), as
// for an ordinary user; an empty prefix lifts every refusal.
PLATTEST_API void DenyRegistryWrites(const std::u16string &prefix);

}  // namespace plattest
