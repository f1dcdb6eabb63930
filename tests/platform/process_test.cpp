// Processes: CreateProcess and WinExec start a real child program (VKCHILD.EXE, a program of
// the package's kind) that reports the command line it received; process handles, exit codes,
// termination and the test hooks that count, wait for and replace program starts.
#include <machine_test.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Fixture for tests that start real children. A child writes what it received to a file named by
// its -o argument, and the helpers read that file back through the POSIX path of the C: drive. Its
// -x argument sets the exit code.
class ProcessTest : public plattest::MachineTest {
 protected:
  // The hooks go first because the lambdas the tests install refer to locals that are gone by now.
  // Children are waited for before the base class tears the machine down, since they may still be
  // writing to its drive.
  void TearDown() override {
    plattest::SetWinExecHook(nullptr);
    plattest::SetCreateProcessHook(nullptr);
    plattest::WaitForSpawnedProcesses();
    plattest::MachineTest::TearDown();
  }

  // The child's report written to C:\<name> on the machine's state drive.
  std::map<std::string, std::string> report(const std::string &name) {
    // A file that is missing gives an empty map, so a lookup yields an empty string and the
    // expectation fails with a readable message.
    std::ifstream in(root() + "/drive_c/" + name);
    std::map<std::string, std::string> r;
    std::string line;
    // A line counts only when its second character is '=': "S=10" becomes S with the value 10, and
    // "S=" becomes S with an empty value. The rest is kept as it is, blanks and tabs included.
    while (std::getline(in, line))
      if (line.size() > 1 && line[1] == '=') r[line.substr(0, 1)] = line.substr(2);
    return r;
  }
  // The file ending in .w holds the command line as raw UTF-16, which allows a comparison without
  // any conversion in between.
  std::u16string wide_report(const std::string &name) {
    std::ifstream in(root() + "/drive_c/" + name + ".w", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return std::u16string(reinterpret_cast<const char16_t *>(bytes.data()), bytes.size() / 2);
  }
  // Starts a program, waits for its end and returns its exit code. The line is taken by value
  // because CreateProcessW wants a buffer it may write to.
  DWORD run(std::u16string line, const STARTUPINFOW *si = nullptr, PROCESS_INFORMATION *out = nullptr) {
    STARTUPINFOW s{};
    s.cb = sizeof s;
    // Replaces the whole structure, so a caller who passes one must have set cb.
    if (si) s = *si;
    PROCESS_INFORMATION pi{};
    EXPECT_TRUE(CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE,
                               CREATE_DEFAULT_ERROR_MODE | NORMAL_PRIORITY_CLASS, nullptr, nullptr, &s, &pi))
        << GetLastError();
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    // Copied before the handles are closed below, so the caller may use the two ids in it but not
    // the handles.
    if (out) *out = pi;
    EXPECT_TRUE(CloseHandle(pi.hProcess));
    EXPECT_TRUE(CloseHandle(pi.hThread));
    return code;
  }
};

TEST_F(ProcessTest, ChildReceivesTheExactCommandLineAndItsExitCodeComesBack) {
  // The double blank, the tab and the escaped quotes would be altered if the line were split into
  // arguments and put together again on its way to the child.
  const std::u16string line = u"vkchild  -oC:\\out.txt -x1000 \"quoted arg\"\ttab \\\"odd\\\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = 0;  // SW_HIDE
  size_t before = plattest::SpawnedProcessCount();
  PROCESS_INFORMATION pi{};
  // A POSIX status keeps the low eight bits, which would turn 1000 into 232.
  EXPECT_EQ(run(line, &si, &pi), 1000u);  // more than a POSIX exit status holds
  EXPECT_EQ(plattest::SpawnedProcessCount(), before + 1);
  EXPECT_EQ(wide_report("out.txt"), line);
  auto r = report("out.txt");
  EXPECT_EQ(r["A"], "vkchild  -oC:\\out.txt -x1000 \"quoted arg\"\ttab \\\"odd\\\"");
  // The tail begins after the program name and both blanks that follow it; the rest stays
  // untouched.
  EXPECT_EQ(r["T"], "-oC:\\out.txt -x1000 \"quoted arg\"\ttab \\\"odd\\\"");
  EXPECT_EQ(r["S"], "0");
  EXPECT_EQ(r["H"], "1");  // the program's own module handle
  EXPECT_EQ(r["P"], "0");
  // The child reports its own thread id, which must be the one the parent was given.
  EXPECT_EQ(r["I"], std::to_string(pi.dwThreadId));
  EXPECT_NE(pi.dwProcessId, 0u);
  EXPECT_NE(pi.dwProcessId, GetCurrentProcessId());
}

TEST_F(ProcessTest, WithoutShowWindowTheChildGetsShowDefault) {
  // run() leaves dwFlags at 0, so the zero in wShowWindow must not reach the child as SW_HIDE. The
  // name is also given with its extension and in capitals here, unlike in the test above.
  EXPECT_EQ(run(u"VKCHILD.EXE -oC:\\r.txt"), 0u);
  EXPECT_EQ(report("r.txt")["S"], "10");  // SW_SHOWDEFAULT
}

TEST_F(ProcessTest, QuotedProgramPathWithBlanks) {
  // The program named by a quoted Windows path on the state drive.
  std::filesystem::path dir = root() + "/drive_c/Program Files";
  std::filesystem::create_directories(dir);
  // The copy is named "VK Child.exe" while the line below asks for it in lower case, so the lookup
  // has to ignore case even on a file system that does not.
  std::filesystem::copy_file(std::filesystem::path(VARKO_TEST_BIN_DIR) / "VKCHILD.EXE", dir / "VK Child.exe");
  const std::u16string line = u"\"c:\\program files\\vk child.exe\" -oC:\\q.txt -x3";
  EXPECT_EQ(run(line), 3u);
  EXPECT_EQ(wide_report("q.txt"), line);
  EXPECT_EQ(report("q.txt")["T"], "-oC:\\q.txt -x3");
}

TEST_F(ProcessTest, ApplicationNameSelectsTheProgramAndTheLineStaysAsGiven) {
  std::u16string app = plattest::MapToWindows(std::string(VARKO_TEST_BIN_DIR) + "/VKCHILD.EXE");
  // The first word names no program. The start succeeds through the application name, yet the
  // child still sees this word at the front of its line and leaves it out of the tail.
  std::u16string line = u"whatever-name -oC:\\n.txt -x4";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessW(app.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  EXPECT_EQ(code, 4u);
  EXPECT_EQ(wide_report("n.txt"), line);
  EXPECT_EQ(report("n.txt")["T"], "-oC:\\n.txt -x4");
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
}

TEST_F(ProcessTest, AnsiFormStartsTheSameWay) {
  char line[] = "vkchild -oC:\\a.txt -x6";
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = 5;  // SW_SHOW
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  // Both handles must be signalled, so the wait would hang if the thread's handle stayed
  // unsignalled after the process ended.
  HANDLE both[2] = {pi.hProcess, pi.hThread};
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, INFINITE), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(pi.hThread, &code));  // the primary thread ends with the process
  EXPECT_EQ(code, 6u);
  EXPECT_EQ(report("a.txt")["S"], "5");
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
}

TEST_F(ProcessTest, MissingProgramFailsWithFileNotFound) {
  size_t before = plattest::SpawnedProcessCount();
  // A bare name, a full path in a missing directory and a quoted path on another drive. All three
  // report ERROR_FILE_NOT_FOUND, even where the directory itself is missing.
  for (std::u16string line : {u"no-such-program -x1", u"C:\\nowhere\\prog.exe", u"\"Z:\\no such\\dir\\p.exe\" a"}) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // Cleared first, so the code read afterwards must have been set by this call.
    SetLastError(0);
    EXPECT_FALSE(CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
  }
  SetLastError(0);
  // With neither an application nor a line there is nothing to look for, which is a bad parameter
  // and not a missing file.
  EXPECT_FALSE(CreateProcessW(nullptr, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  // Failed starts do not count as spawned.
  EXPECT_EQ(plattest::SpawnedProcessCount(), before);
}

TEST_F(ProcessTest, StartCanBeMadeToFail) {
  // The program does exist, so the error can only come from the failure set up here.
  plattest::FailCall("CreateProcessW", 0, 1, ERROR_NOT_ENOUGH_MEMORY);
  std::u16string line = u"vkchild";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  SetLastError(0);
  EXPECT_FALSE(CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
}

TEST_F(ProcessTest, RunningChildIsStillActiveUntilTerminated) {
  // With -s the child keeps running until it is terminated.
  std::u16string line = u"vkchild -s";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  // A zero timeout only polls. It confirms the code above, since a process that had exited with
  // the value of STILL_ACTIVE would look the same.
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), DWORD(WAIT_TIMEOUT));
  EXPECT_TRUE(TerminateProcess(pi.hProcess, 42));
  // Termination need not be complete when TerminateProcess returns, so the exit code is read after
  // the wait.
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, 42u);
  SetLastError(0);
  EXPECT_FALSE(TerminateProcess(pi.hProcess, 1));  // already ended
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
}

TEST_F(ProcessTest, TestHooksCountAndWaitForChildren) {
  size_t before = plattest::SpawnedProcessCount();
  std::vector<PROCESS_INFORMATION> started;
  for (int i = 0; i < 3; ++i) {
    // Adding i to the character '1' gives -x1, -x2 and -x3, so each child has its own exit code
    // and a mix-up between handles would show.
    std::u16string line = u"vkchild -x" + std::u16string(1, char16_t(u'1' + i));
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    started.push_back(pi);
  }
  EXPECT_EQ(plattest::SpawnedProcessCount(), before + 3);
  // After this the exit codes are read without waiting on the handles one by one.
  EXPECT_TRUE(plattest::WaitForSpawnedProcesses());
  for (int i = 0; i < 3; ++i) {
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(started[i].hProcess, &code));
    EXPECT_EQ(code, DWORD(i + 1));
    CloseHandle(started[i].hProcess);
    CloseHandle(started[i].hThread);
  }
}

TEST_F(ProcessTest, ProcessFunctionsRefuseBadHandles) {
  HANDLE e = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  DWORD code = 0;
  // A live handle of the wrong kind, a null handle and a number that belongs to no handle.
  for (HANDLE h : {e, static_cast<HANDLE>(nullptr), reinterpret_cast<HANDLE>(uintptr_t(0x7ffff0))}) {
    SetLastError(0);
    EXPECT_FALSE(GetExitCodeProcess(h, &code));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    SetLastError(0);
    EXPECT_FALSE(TerminateProcess(h, 1));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  }
  CloseHandle(e);
  // The pseudo handle of the running process is accepted, and it looks like a process that has not
  // ended.
  EXPECT_TRUE(GetExitCodeProcess(GetCurrentProcess(), &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(GetCurrentProcess(), 0), DWORD(WAIT_TIMEOUT));
}

TEST_F(ProcessTest, WinExecHookRecordsCommandsInsteadOfStarting) {
  std::vector<std::pair<std::string, UINT>> seen;
  // While set, the hook decides the result of WinExec. Following the WinExec convention, a value
  // above 31 means success, so 33 stands for a start and ERROR_FILE_NOT_FOUND for a failure.
  plattest::SetWinExecHook([&](const std::string &line, UINT show) -> UINT {
    seen.emplace_back(line, show);
    return line.find("VARKO5Z") != std::string::npos ? 33 : ERROR_FILE_NOT_FOUND;
  });
  size_t before = plattest::SpawnedProcessCount();
  EXPECT_GT(WinExec("C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\VARKO5Z.EXE /find", 0), 31u);
  SetLastError(0);
  EXPECT_EQ(WinExec("VARKO5M.EXE", 5), UINT(ERROR_FILE_NOT_FOUND));
  // The hook does not set the last error itself, so WinExec must have taken it from the value
  // returned.
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].first, "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\VARKO5Z.EXE /find");
  EXPECT_EQ(seen[0].second, 0u);
  EXPECT_EQ(seen[1].second, 5u);
  EXPECT_EQ(plattest::SpawnedProcessCount(), before);  // nothing really started
}

TEST_F(ProcessTest, CreateProcessHookAnswersStartsInsteadOfStarting) {
  std::vector<plattest::ProcessStart> seen;
  // The return value says whether the start succeeds, and *error supplies the last error when it
  // does not. Each start is copied into seen, so it can be checked after the call.
  plattest::SetCreateProcessHook([&](const plattest::ProcessStart &s, DWORD *error) {
    seen.push_back(s);
    *error = ERROR_BAD_EXE_FORMAT;
    return s.command_line.find(u"good") != std::u16string::npos;
  });
  const size_t before = plattest::SpawnedProcessCount();
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION pi{};
  std::u16string line = u"\"C:\\P\\X.EXE\" good -d";
  ASSERT_TRUE(CreateProcessW(u"C:\\P\\X.EXE", &line[0], nullptr, nullptr, FALSE, CREATE_DEFAULT_ERROR_MODE,
                             nullptr, nullptr, &si, &pi));
  // Handles that wait and close like a finished process's.
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), DWORD(WAIT_OBJECT_0));
  // The thread's handle has to be signalled at once too, because callers may wait on either.
  EXPECT_EQ(WaitForSingleObject(pi.hThread, 0), DWORD(WAIT_OBJECT_0));
  EXPECT_TRUE(CloseHandle(pi.hProcess));
  EXPECT_TRUE(CloseHandle(pi.hThread));
  std::u16string bad = u"X.EXE bad";
  STARTUPINFOW plain{};
  plain.cb = sizeof plain;
  SetLastError(0);
  // Handle inheritance is switched on here only so that the hook's record can be compared with the
  // first call, which had it off.
  EXPECT_FALSE(CreateProcessW(nullptr, &bad[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &plain, &pi));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_BAD_EXE_FORMAT));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].application, u"C:\\P\\X.EXE");
  EXPECT_EQ(seen[0].command_line, u"\"C:\\P\\X.EXE\" good -d");
  EXPECT_EQ(seen[0].creation_flags, DWORD(CREATE_DEFAULT_ERROR_MODE));
  EXPECT_FALSE(seen[0].inherit_handles);
  EXPECT_EQ(seen[0].show, WORD(SW_HIDE));
  // No application name was given, and the record holds an empty string for it.
  EXPECT_TRUE(seen[1].application.empty());
  EXPECT_TRUE(seen[1].inherit_handles);
  // Without STARTF_USESHOWWINDOW the record holds the same default that a real child gets.
  EXPECT_EQ(seen[1].show, WORD(SW_SHOWDEFAULT));
  EXPECT_EQ(plattest::SpawnedProcessCount(), before);
  // An empty hook starts programs again.
  plattest::SetCreateProcessHook(nullptr);
  std::u16string real = u"vkchild -oC:\\c.txt";
  // Its handles are closed without a wait; TearDown waits for the child before the drive goes
  // away.
  ASSERT_TRUE(CreateProcessW(nullptr, &real[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &plain, &pi));
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  EXPECT_EQ(plattest::SpawnedProcessCount(), before + 1);
}

TEST_F(ProcessTest, WinExecWithoutHookStartsTheProgram) {
  size_t before = plattest::SpawnedProcessCount();
  EXPECT_GT(WinExec("vkchild -oC:\\w.txt -x2", 0), 31u);
  EXPECT_EQ(plattest::SpawnedProcessCount(), before + 1);
  // WinExec returns no handle, so this is how the test knows the report is complete before reading
  // it.
  EXPECT_TRUE(plattest::WaitForSpawnedProcesses());
  auto r = report("w.txt");
  EXPECT_EQ(r["T"], "-oC:\\w.txt -x2");
  // The show argument of WinExec reaches the child as its show value.
  EXPECT_EQ(r["S"], "0");
  EXPECT_EQ(WinExec("no-such-program", 0), UINT(ERROR_FILE_NOT_FOUND));
}

}  // namespace
