// Small helpers of the file tests: POSIX views of Windows names, whole-file reads and writes
// behind the layer's back, and a second process that opens files through the layer.
#pragma once

#include <platform_test.h>
#include <windows.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace filetest {

inline std::string Posix(const std::u16string &win) {
  std::string p;
  DWORD err = 0;
  plattest::MapToPosix(win, p, &err);
  return p;
}

inline void WriteBytes(const std::string &posix, const std::string &data) {
  std::ofstream(posix, std::ios::binary | std::ios::trunc) << data;
}

inline std::string ReadBytes(const std::string &posix) {
  std::ifstream in(posix, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline bool Exists(const std::string &posix) {
  struct stat st;
  return ::lstat(posix.c_str(), &st) == 0;
}

inline std::string Hex(DWORD v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%x", v);
  return buf;
}

#ifdef FILES_CHILD
// Runs the helper program to completion; returns its exit status (0 or a last error).
inline int RunChild(const std::vector<std::string> &args) {
  pid_t pid = ::fork();
  if (pid == 0) {
    std::vector<char *> argv;
    std::string prog = FILES_CHILD;
    argv.push_back(&prog[0]);
    std::vector<std::string> copy = args;
    for (auto &a : copy) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    ::execv(prog.c_str(), argv.data());
    ::_exit(253);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs the helper and collects its standard output.
inline std::string RunChildOutput(const std::vector<std::string> &args, int *status) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return std::string();
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    ::close(out[1]);
    std::vector<char *> argv;
    std::string prog = FILES_CHILD;
    argv.push_back(&prog[0]);
    std::vector<std::string> copy = args;
    for (auto &a : copy) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    ::execv(prog.c_str(), argv.data());
    ::_exit(253);
  }
  ::close(out[1]);
  std::string text;
  char buf[256];
  ssize_t n;
  while ((n = ::read(out[0], buf, sizeof buf)) > 0) text.append(buf, size_t(n));
  ::close(out[0]);
  int st = 0;
  ::waitpid(pid, &st, 0);
  if (status) *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return text;
}

// A helper process that holds a file open (CreateFileW or OpenFile) until destroyed.
class ChildHolder {
 public:
  explicit ChildHolder(const std::vector<std::string> &args) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::close(in[0]);
      ::close(in[1]);
      ::close(out[0]);
      ::close(out[1]);
      std::vector<char *> argv;
      std::string prog = FILES_CHILD;
      argv.push_back(&prog[0]);
      std::vector<std::string> copy = args;
      for (auto &a : copy) argv.push_back(&a[0]);
      argv.push_back(nullptr);
      ::execv(prog.c_str(), argv.data());
      ::_exit(253);
    }
    ::close(in[0]);
    ::close(out[1]);
    to_child_ = in[1];
    // The child's first line says how its open went; it then holds the file.
    std::string line;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    result_ = line.empty() ? -1 : std::atoi(line.c_str());
  }
  ~ChildHolder() { Release(); }
  // 0 when the child's open succeeded, else its last error.
  int result() const { return result_; }
  void Release() {
    if (to_child_ >= 0) {
      ::close(to_child_);
      to_child_ = -1;
    }
    if (pid_ > 0) {
      int st;
      ::waitpid(pid_, &st, 0);
      pid_ = -1;
    }
  }

 private:
  pid_t pid_ = -1;
  int to_child_ = -1;
  int result_ = -1;
};
#endif

}  // namespace filetest
