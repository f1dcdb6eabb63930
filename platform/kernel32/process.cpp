// Processes: CreateProcess and WinExec start real POSIX processes (posix_spawn) with the
// system's command-line rules; process handles are waitable and give the child's exit code;
// ExitProcess and TerminateProcess; the start-up information a parent passed.
//
// Which program a command line names: the program token (cmdline.h) is a Windows path. One
// with a folder or drive in it is mapped as it stands; a bare name is searched, without regard
// to case, in the folder of the calling program, then in the driver directory (VARKO_DRIVER_DIR),
// then in the folders of PATH. A name without an extension is tried with ".exe" first, then
// as written (POSIX programs have none). lpApplicationName, when given, is used as it stands:
// the real system does not search for it either.
//
// What the child gets: its exact command line in VARKO_CMDLINE (and, split, as its argument
// vector, for people reading a process list), the show state of STARTUPINFO in VARKO_SHOW,
// the state directory in VARKO_ROOT with every other VARKO_* fact of the environment, and a
// pipe end on descriptor kExitCodeFd through which ExitProcess reports the full 32-bit exit
// code (a POSIX exit status keeps only 8 bits). No handle is inherited.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <new>
#include <thread>
#include <vector>

#include <platform_test.h>

#include "core/faults.h"
#include "core/paths.h"
#include "core/state.h"
#include "core/text.h"
#include "kernel32/cmdline.h"
#include "kernel32/waitable.h"

extern char **environ;

namespace plat {
namespace {

constexpr int kExitCodeFd = 200;

class ProcessObject : public Waitable {
 public:
  ObjectKind kind() const override { return ObjectKind::Process; }
  bool is_signaled(DWORD) const override { return done_; }
  bool exit_code(DWORD *code) const override {
    *code = done_ ? exit_code_ : STILL_ACTIVE;
    return true;
  }
  // Under wait_lock().
  pid_t pid_ = 0;
  bool done_ = false;
  DWORD exit_code_ = STILL_ACTIVE;
  bool terminated_ = false;
  DWORD terminate_code_ = 0;
};

// The primary thread of a child: it ends when the process ends, with the same exit code.
class ChildThreadObject : public Waitable {
 public:
  explicit ChildThreadObject(std::shared_ptr<ProcessObject> p) : process_(std::move(p)) {}
  ObjectKind kind() const override { return ObjectKind::Thread; }
  bool is_signaled(DWORD tid) const override { return process_->is_signaled(tid); }
  bool exit_code(DWORD *code) const override { return process_->exit_code(code); }

 private:
  std::shared_ptr<ProcessObject> process_;
};

// The running process itself (GetCurrentProcess): never signalled while anyone can look.
class SelfProcess : public Waitable {
 public:
  ObjectKind kind() const override { return ObjectKind::Process; }
  bool is_signaled(DWORD) const override { return false; }
  bool exit_code(DWORD *code) const override {
    *code = STILL_ACTIVE;
    return true;
  }
};

// What the parent passed, taken out of the environment when the library loads so that no
// program started later sees it as its own.
int g_exit_fd = -1;
bool g_have_show = false;
WORD g_show = 0;

const bool g_startup_captured = [] {
  if (const char *v = std::getenv("VARKO_SHOW")) {
    g_have_show = true;
    g_show = WORD(std::strtoul(v, nullptr, 10));
    unsetenv("VARKO_SHOW");
  }
  if (const char *v = std::getenv("VARKO_EXIT_FD")) {
    int fd = int(std::strtol(v, nullptr, 10));
    if (fd > 2 && fcntl(fd, F_GETFD) != -1) {
      fcntl(fd, F_SETFD, FD_CLOEXEC);
      g_exit_fd = fd;
    }
    unsetenv("VARKO_EXIT_FD");
  }
  return true;
}();

std::vector<std::weak_ptr<ProcessObject>> &children() {
  static auto *v = new std::vector<std::weak_ptr<ProcessObject>>;
  return *v;
}

std::mutex g_hook_lock;
plattest::WinExecHook *g_winexec_hook = nullptr;
plattest::CreateProcessHook *g_createprocess_hook = nullptr;

// A start answered by the test hook: handles that are signalled at once.
bool hooked_start(PROCESS_INFORMATION *pi) {
  HANDLE process = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  HANDLE thread = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  if (!process || !thread) {
    if (process) CloseHandle(process);
    if (thread) CloseHandle(thread);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  if (pi) {
    pi->hProcess = process;
    pi->hThread = thread;
    pi->dwProcessId = 0;
    pi->dwThreadId = 0;
  } else {
    CloseHandle(process);
    CloseHandle(thread);
  }
  return true;
}

std::string spawn_log() { return state_root() + "/spawned.log"; }

void log_spawn(pid_t pid) {
  int fd = ::open(spawn_log().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  std::string line = std::to_string(pid) + "\n";
  ssize_t w = ::write(fd, line.data(), line.size());
  (void)w;
  ::close(fd);
}

// The exit code a child's end means on this system.
DWORD code_of_status(int status, const ProcessObject &p) {
  if (WIFEXITED(status)) return DWORD(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) {
    if (p.terminated_) return p.terminate_code_;
    int sig = WTERMSIG(status);
    if (sig == SIGSEGV || sig == SIGBUS) return 0xC0000005u;  // access violation
    if (sig == SIGABRT) return 3;                             // the run-time's abort()
    return DWORD(128 + sig);
  }
  return 1;
}

void reap(std::shared_ptr<ProcessObject> p, int exit_pipe) {
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(p->pid_, &status, 0);
  } while (r < 0 && errno == EINTR);
  DWORD reported = 0;
  bool have_reported = exit_pipe >= 0 && ::read(exit_pipe, &reported, sizeof reported) == ssize_t(sizeof reported);
  if (exit_pipe >= 0) ::close(exit_pipe);
  std::lock_guard<std::mutex> g(wait_lock());
  if (r < 0) p->exit_code_ = 1;
  else if (have_reported && WIFEXITED(status)) p->exit_code_ = reported;
  else p->exit_code_ = code_of_status(status, *p);
  p->done_ = true;
  wait_cv().notify_all();
}

bool is_executable_file(const std::string &posix) {
  struct stat st;
  return ::stat(posix.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool has_extension(const std::u16string &name) {
  size_t slash = name.find_last_of(u"\\/:");
  size_t dot = name.rfind(u'.');
  return dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash);
}

// Maps one Windows name to an existing file, trying ".exe" first when it has no extension.
bool try_name(const std::u16string &win, bool add_exe, std::string &posix, DWORD *error) {
  std::vector<std::u16string> names;
  if (add_exe && !has_extension(win)) names.push_back(win + u".exe");
  names.push_back(win);
  for (auto &n : names) {
    std::string p;
    DWORD e = 0;
    if (!to_posix(n, p, &e)) {
      if (error && *error == ERROR_FILE_NOT_FOUND) *error = e;
      continue;
    }
    if (is_executable_file(p)) {
      posix = p;
      return true;
    }
  }
  return false;
}

std::string own_folder() {
  char exe[4096];
  ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return std::string();
  exe[n] = 0;
  std::string s(exe);
  size_t slash = s.rfind('/');
  return slash == std::string::npos ? std::string() : s.substr(0, slash ? slash : 1);
}

bool find_program(const std::u16string &token, bool search, std::string &posix, DWORD *error) {
  *error = ERROR_FILE_NOT_FOUND;
  if (token.empty()) return false;
  if (!search || token.find_first_of(u"\\/:") != std::u16string::npos)
    return try_name(token, search, posix, error);
  std::vector<std::string> folders;
  folders.push_back(own_folder());
  if (const char *d = std::getenv("VARKO_DRIVER_DIR"); d && *d) folders.push_back(d);
  if (const char *path = std::getenv("PATH")) {
    std::string all(path);
    size_t pos = 0;
    while (pos <= all.size()) {
      size_t colon = all.find(':', pos);
      if (colon == std::string::npos) colon = all.size();
      if (colon > pos) folders.push_back(all.substr(pos, colon - pos));
      pos = colon + 1;
    }
  }
  DWORD ignored = ERROR_FILE_NOT_FOUND;
  for (auto &f : folders) {
    if (f.empty() || f[0] != '/') continue;
    std::u16string folder = to_windows(f);
    if (!folder.empty() && folder.back() != u'\\') folder += u'\\';
    if (try_name(folder + token, true, posix, &ignored)) return true;
  }
  return false;
}

DWORD error_of_errno(int e) {
  switch (e) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case EACCES: case EPERM: return ERROR_ACCESS_DENIED;
    case ENOEXEC: return ERROR_BAD_EXE_FORMAT;
    case ENOMEM: case EAGAIN: return ERROR_NOT_ENOUGH_MEMORY;
    case ENOTDIR: return ERROR_DIRECTORY;
    default: return ERROR_GEN_FAILURE;
  }
}

bool spawn(const std::u16string *application, const std::u16string &command_line, const std::u16string *cwd,
           const STARTUPINFOW *si, PROCESS_INFORMATION *pi) {
  DWORD err = 0;
  if (fault_hit("CreateProcessW", &err)) {
    SetLastError(err);
    return false;
  }
  std::string program;
  bool found = application ? find_program(*application, false, program, &err)
                           : find_program(program_token(command_line), true, program, &err);
  if (!found) {
    SetLastError(err);
    return false;
  }
  std::string posix_cwd;
  if (cwd) {
    if (!to_posix(*cwd, posix_cwd, &err)) {
      SetLastError(err);
      return false;
    }
    struct stat st;
    if (::stat(posix_cwd.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      SetLastError(ERROR_DIRECTORY);
      return false;
    }
  }

  // Argument vector: the program's POSIX path, then the line's own arguments.
  std::vector<std::string> args;
  args.push_back(program);
  auto split = split_command_line(command_line);
  for (size_t i = 1; i < split.size(); ++i) args.push_back(to_utf8(split[i]));
  std::vector<char *> argv;
  for (auto &a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);

  std::vector<std::string> env;
  for (char **e = environ; e && *e; ++e) {
    if (!std::strncmp(*e, "VARKO_CMDLINE=", 14) || !std::strncmp(*e, "VARKO_SHOW=", 11) ||
        !std::strncmp(*e, "VARKO_EXIT_FD=", 14) || !std::strncmp(*e, "VARKO_ROOT=", 11))
      continue;
    env.push_back(*e);
  }
  env.push_back("VARKO_ROOT=" + state_root());
  env.push_back("VARKO_CMDLINE=" + to_utf8(command_line));
  env.push_back("VARKO_EXIT_FD=" + std::to_string(kExitCodeFd));
  if (si && (si->dwFlags & STARTF_USESHOWWINDOW)) env.push_back("VARKO_SHOW=" + std::to_string(si->wShowWindow));
  std::vector<char *> envp;
  for (auto &e : env) envp.push_back(&e[0]);
  envp.push_back(nullptr);

  int pipefd[2];
  if (::pipe2(pipefd, O_CLOEXEC) != 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  fcntl(pipefd[0], F_SETFL, O_NONBLOCK);  // read after the child has ended: never blocks
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipefd[1], kExitCodeFd);
  if (cwd) posix_spawn_file_actions_addchdir_np(&actions, posix_cwd.c_str());
  pid_t pid = 0;
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipefd[1]);
  if (rc != 0) {
    ::close(pipefd[0]);
    SetLastError(error_of_errno(rc));
    return false;
  }
  log_spawn(pid);

  auto proc = std::make_shared<ProcessObject>();
  proc->pid_ = pid;
  {
    std::lock_guard<std::mutex> g(wait_lock());
    auto &c = children();
    c.erase(std::remove_if(c.begin(), c.end(), [](auto &w) { return w.expired(); }), c.end());
    c.push_back(proc);
  }
  std::thread(reap, proc, pipefd[0]).detach();
  HANDLE hp = handle_insert(proc);
  HANDLE ht = handle_insert(std::make_shared<ChildThreadObject>(proc));
  if (pi) {
    pi->hProcess = hp;
    pi->hThread = ht;
    pi->dwProcessId = DWORD(pid);
    pi->dwThreadId = kMainThreadId;
  } else {
    handle_remove(hp);
    handle_remove(ht);
  }
  return true;
}

std::u16string from_acp_ptr(LPCSTR s) { return s ? from_acp(s) : std::u16string(); }

void report_exit_code(DWORD code) {
  if (g_exit_fd >= 0) {
    ssize_t w = ::write(g_exit_fd, &code, sizeof code);
    (void)w;
  }
}

}  // namespace

std::shared_ptr<Waitable> current_process_waitable() {
  static auto *self = new std::shared_ptr<Waitable>(std::make_shared<SelfProcess>());
  return *self;
}

}  // namespace plat

using namespace plat;

BOOL WINAPI CreateProcessW(LPCWSTR application_name, LPWSTR command_line, LPSECURITY_ATTRIBUTES,
                           LPSECURITY_ATTRIBUTES, BOOL inherit_handles, DWORD creation_flags, LPVOID,
                           LPCWSTR current_directory,
                           LPSTARTUPINFOW startup_info, LPPROCESS_INFORMATION process_information) {
  try {
    if (!application_name && !command_line) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    std::u16string app = application_name ? std::u16string(application_name) : std::u16string();
    // Without a command line the application name is the whole line.
    std::u16string line = command_line ? std::u16string(command_line) : app;
    plattest::CreateProcessHook hook;
    {
      std::lock_guard<std::mutex> g(g_hook_lock);
      if (g_createprocess_hook) hook = *g_createprocess_hook;
    }
    if (hook) {
      plattest::ProcessStart start;
      start.application = app;
      start.command_line = command_line ? std::u16string(command_line) : std::u16string();
      start.creation_flags = creation_flags;
      start.inherit_handles = inherit_handles;
      start.show = startup_info && (startup_info->dwFlags & STARTF_USESHOWWINDOW) ? startup_info->wShowWindow
                                                                                  : WORD(SW_SHOWDEFAULT);
      DWORD error = ERROR_FILE_NOT_FOUND;
      if (!hook(start, &error)) {
        SetLastError(error ? error : ERROR_FILE_NOT_FOUND);
        return FALSE;
      }
      return hooked_start(process_information) ? TRUE : FALSE;
    }
    std::u16string cwd = current_directory ? std::u16string(current_directory) : std::u16string();
    return spawn(application_name ? &app : nullptr, line, current_directory ? &cwd : nullptr, startup_info,
                 process_information)
               ? TRUE
               : FALSE;
  } catch (const std::bad_alloc &) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

BOOL WINAPI CreateProcessA(LPCSTR application_name, LPSTR command_line, LPSECURITY_ATTRIBUTES pa,
                           LPSECURITY_ATTRIBUTES ta, BOOL inherit, DWORD flags, LPVOID environment,
                           LPCSTR current_directory, LPSTARTUPINFOA startup_info,
                           LPPROCESS_INFORMATION process_information) {
  try {
    std::u16string app = from_acp_ptr(application_name);
    std::u16string line = from_acp_ptr(command_line);
    std::u16string cwd = from_acp_ptr(current_directory);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    if (startup_info) {
      si.dwFlags = startup_info->dwFlags;
      si.wShowWindow = startup_info->wShowWindow;
    }
    return CreateProcessW(application_name ? app.c_str() : nullptr, command_line ? &line[0] : nullptr, pa, ta,
                          inherit, flags, environment, current_directory ? cwd.c_str() : nullptr,
                          startup_info ? &si : nullptr, process_information);
  } catch (const std::bad_alloc &) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

UINT WINAPI WinExec(LPCSTR command_line, UINT show) {
  if (!command_line) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  try {
    plattest::WinExecHook hook;
    {
      std::lock_guard<std::mutex> g(g_hook_lock);
      if (g_winexec_hook) hook = *g_winexec_hook;
    }
    if (hook) {
      UINT answer = hook(command_line, show);
      if (answer <= 31) SetLastError(answer ? answer : ERROR_NOT_ENOUGH_MEMORY);
      return answer;
    }
    std::u16string line = from_acp(command_line);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = WORD(show);
    PROCESS_INFORMATION pi{};
    if (!spawn(nullptr, line, nullptr, &si, &pi)) {
      // The documented answers below 32 are the error codes themselves.
      DWORD e = GetLastError();
      return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND || e == ERROR_BAD_FORMAT ? UINT(e)
             : e == ERROR_BAD_EXE_FORMAT                                                 ? UINT(ERROR_BAD_FORMAT)
                                                                                         : 0;
    }
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return 33;
  } catch (const std::bad_alloc &) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}

BOOL WINAPI GetExitCodeProcess(HANDLE process, LPDWORD exit_code) {
  if (!exit_code) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto obj = process == GetCurrentProcess() ? current_process_waitable() : handle_get(process);
  auto p = obj && obj->kind() == ObjectKind::Process ? std::dynamic_pointer_cast<Waitable>(obj) : nullptr;
  if (!p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> g(wait_lock());
  return p->exit_code(exit_code) ? TRUE : FALSE;
}

BOOL WINAPI TerminateProcess(HANDLE process, UINT exit_code) {
  if (process == GetCurrentProcess()) {
    report_exit_code(exit_code);
    ::_exit(int(exit_code & 0xff));
  }
  auto p = std::dynamic_pointer_cast<ProcessObject>(handle_get(process));
  if (!p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> g(wait_lock());
  if (p->done_) {
    SetLastError(ERROR_ACCESS_DENIED);  // as the real one answers for a process that has ended
    return FALSE;
  }
  p->terminated_ = true;
  p->terminate_code_ = exit_code;
  ::kill(p->pid_, SIGKILL);
  return TRUE;
}

void WINAPI ExitProcess(UINT exit_code) {
  report_exit_code(exit_code);
  // exit() runs the handlers registered with atexit, among them the module loader's detaches.
  std::exit(int(exit_code & 0xff));
}

HANDLE WINAPI GetCurrentProcess(void) { return reinterpret_cast<HANDLE>(LONG_PTR(-1)); }

DWORD WINAPI GetCurrentProcessId(void) { return DWORD(::getpid()); }

void WINAPI GetStartupInfoW(LPSTARTUPINFOW startup_info) {
  if (!startup_info) return;
  std::memset(startup_info, 0, sizeof *startup_info);
  startup_info->cb = sizeof *startup_info;
  (void)g_startup_captured;
  if (g_have_show) {
    startup_info->dwFlags = STARTF_USESHOWWINDOW;
    startup_info->wShowWindow = g_show;
  }
}

void WINAPI GetStartupInfoA(LPSTARTUPINFOA startup_info) {
  if (!startup_info) return;
  STARTUPINFOW w;
  GetStartupInfoW(&w);
  std::memset(startup_info, 0, sizeof *startup_info);
  startup_info->cb = sizeof *startup_info;
  startup_info->dwFlags = w.dwFlags;
  startup_info->wShowWindow = w.wShowWindow;
}

// ---- test support ---------------------------------------------------------------------------

namespace plattest {

void SetCreateProcessHook(CreateProcessHook hook) {
  std::lock_guard<std::mutex> g(g_hook_lock);
  delete g_createprocess_hook;
  g_createprocess_hook = hook ? new CreateProcessHook(std::move(hook)) : nullptr;
}

void SetWinExecHook(WinExecHook hook) {
  std::lock_guard<std::mutex> g(g_hook_lock);
  delete g_winexec_hook;
  g_winexec_hook = hook ? new WinExecHook(std::move(hook)) : nullptr;
}

size_t SpawnedProcessCount() {
  std::ifstream in(spawn_log());
  size_t n = 0;
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) ++n;
  return n;
}

bool WaitForSpawnedProcesses(DWORD timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  {
    // This process's own children, with their exit codes recorded.
    std::unique_lock<std::mutex> g(wait_lock());
    auto all_done = [] {
      for (auto &w : children())
        if (auto p = w.lock(); p && !p->done_) return false;
      return true;
    };
    if (!wait_cv().wait_until(g, deadline, all_done)) return false;
  }
  // Programs those children started in turn: they are logged on the machine, and have ended
  // once their process is gone or a zombie.
  std::ifstream in(spawn_log());
  std::string line;
  while (std::getline(in, line)) {
    pid_t pid = pid_t(std::strtol(line.c_str(), nullptr, 10));
    if (pid <= 0) continue;
    for (;;) {
      std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
      std::string text;
      bool alive = stat && std::getline(stat, text);
      if (alive) {
        size_t paren = text.rfind(')');
        if (paren != std::string::npos && paren + 2 < text.size() && (text[paren + 2] == 'Z' || text[paren + 2] == 'X'))
          alive = false;
      }
      if (!alive) break;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  return true;
}

}  // namespace plattest
