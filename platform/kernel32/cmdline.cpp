// Command lines: the system's splitting rules and the running process's own command line
// (GetCommandLineW/A).
//
// A program started by CreateProcess or WinExec of this layer finds the exact line its parent
// passed in the environment (VARKO_CMDLINE, UTF-8); the variable is taken out of the
// environment at start-up so that it never leaks to a program started some other way. A
// program started from a shell gets a line built from its argument vector, with the Windows
// path of its own executable as the program token.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include <platform_test.h>

#include "core/paths.h"
#include "core/state.h"
#include "core/text.h"
#include "kernel32/ansi_text.h"
#include "kernel32/cmdline.h"

namespace plat {
namespace {

bool blank(char16_t c) { return c == u' ' || c == u'\t'; }

template <class S>
S program_token_of(const S &line, size_t *end) {
  size_t i = 0;
  while (i < line.size() && blank(line[i])) ++i;
  S token;
  if (i < line.size() && line[i] == '"') {
    size_t close = line.find('"', i + 1);
    if (close == S::npos) {
      token = line.substr(i + 1);
      i = line.size();
    } else {
      token = line.substr(i + 1, close - i - 1);
      i = close + 1;
    }
  } else {
    size_t start = i;
    while (i < line.size() && !blank(line[i])) ++i;
    token = line.substr(start, i - start);
  }
  if (end) *end = i;
  return token;
}

std::u16string build_from_argv() {
  std::vector<std::u16string> args;
  std::string data;
  int fd = ::open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) data.append(buf, size_t(n));
    ::close(fd);
  }
  size_t pos = 0;
  while (pos < data.size()) {
    size_t z = data.find('\0', pos);
    if (z == std::string::npos) z = data.size();
    args.push_back(from_utf8(data.substr(pos, z - pos)));
    pos = z + 1;
  }
  char exe[4096];
  ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) {
    exe[n] = 0;
    std::u16string win = to_windows(exe);
    if (args.empty()) args.push_back(win);
    else args[0] = win;
  }
  return join_command_line(args);
}

// Taken when the library is loaded, before the program can start another program.
std::u16string *g_inherited = nullptr;
bool g_have_inherited = false;

const bool g_captured = [] {
  if (const char *v = std::getenv("VARKO_CMDLINE")) {
    g_inherited = new std::u16string(from_utf8(v));
    g_have_inherited = true;
    unsetenv("VARKO_CMDLINE");
  }
  return true;
}();

}  // namespace

std::u16string program_token(const std::u16string &line, size_t *end) { return program_token_of(line, end); }
std::string program_token(const std::string &line, size_t *end) { return program_token_of(line, end); }

std::string command_tail(const std::string &line) {
  size_t end = 0;
  program_token(line, &end);
  while (end < line.size() && (line[end] == ' ' || line[end] == '\t')) ++end;
  return line.substr(end);
}

std::vector<std::u16string> split_command_line(const std::u16string &line) {
  std::vector<std::u16string> args;
  size_t i = 0;
  args.push_back(program_token(line, &i));
  for (;;) {
    while (i < line.size() && blank(line[i])) ++i;
    if (i >= line.size()) break;
    std::u16string arg;
    bool quoted = false;
    while (i < line.size() && (quoted || !blank(line[i]))) {
      char16_t c = line[i];
      if (c == u'\\') {
        size_t n = 0;
        while (i < line.size() && line[i] == u'\\') ++n, ++i;
        if (i < line.size() && line[i] == u'"') {
          arg.append(n / 2, u'\\');
          if (n % 2) {
            arg += u'"';
            ++i;
          }
        } else {
          arg.append(n, u'\\');
        }
        continue;
      }
      if (c == u'"') {
        if (quoted && i + 1 < line.size() && line[i + 1] == u'"') {
          arg += u'"';
          i += 2;
          continue;
        }
        quoted = !quoted;
        ++i;
        continue;
      }
      arg += c;
      ++i;
    }
    args.push_back(arg);
  }
  return args;
}

std::u16string join_command_line(const std::vector<std::u16string> &args) {
  std::u16string line;
  for (size_t k = 0; k < args.size(); ++k) {
    const std::u16string &a = args[k];
    if (k) line += u' ';
    bool needs = a.empty() || a.find_first_of(u" \t\"") != std::u16string::npos;
    if (k == 0) {
      // The program token knows no escapes: it is quoted whole or not at all.
      if (needs) line += u'"' + a + u'"';
      else line += a;
      continue;
    }
    if (!needs) {
      line += a;
      continue;
    }
    line += u'"';
    size_t backslashes = 0;
    for (char16_t c : a) {
      if (c == u'\\') {
        ++backslashes;
        continue;
      }
      if (c == u'"') {
        line.append(backslashes * 2 + 1, u'\\');
        line += u'"';
      } else {
        line.append(backslashes, u'\\');
        line += c;
      }
      backslashes = 0;
    }
    line.append(backslashes * 2, u'\\');
    line += u'"';
  }
  return line;
}

const std::u16string &process_command_line() {
  static std::once_flag once;
  static std::u16string *line = nullptr;
  std::call_once(once, [] {
    (void)g_captured;
    line = g_have_inherited ? g_inherited : new std::u16string(build_from_argv());
  });
  return *line;
}

std::string to_acp(const std::u16string &s) { return u16_to_mb(s, CP_ACP); }
std::u16string from_acp(const std::string &s) { return mb_to_u16(s, CP_ACP); }

}  // namespace plat

LPWSTR WINAPI GetCommandLineW(void) { return const_cast<LPWSTR>(plat::process_command_line().c_str()); }

LPSTR WINAPI GetCommandLineA(void) {
  // Converted once, as the real one: the answer is a pointer into the process's own copy.
  static std::once_flag once;
  static std::string *line = nullptr;
  std::call_once(once, [] { line = new std::string(plat::to_acp(plat::process_command_line())); });
  return const_cast<LPSTR>(line->c_str());
}

// ---- test support ---------------------------------------------------------------------------

namespace plattest {

std::u16string ProgramToken(const std::u16string &command_line) { return plat::program_token(command_line); }
std::string CommandTail(const std::string &command_line) { return plat::command_tail(command_line); }
std::vector<std::u16string> SplitCommandLine(const std::u16string &command_line) {
  return plat::split_command_line(command_line);
}
std::u16string JoinCommandLine(const std::vector<std::u16string> &args) { return plat::join_command_line(args); }

}  // namespace plattest
