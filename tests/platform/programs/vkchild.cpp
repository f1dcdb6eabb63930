// A program of the package's kind that the process tests start: it reports what it received
// (its command line in both forms, the tail WinMain got, the show state, its thread id, its
// instance handle) into a file and ends with the exit code it was told.
//
// Its tail holds options separated by single blanks:
//   -o<Windows path>   where to write the report (the UTF-16 command line goes to <path>.w)
//   -x<number>         exit code (decimal), default 0
//   -s                 sleep until terminated
// Anything else is ignored, so tests can add arguments of their own.
#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

void write_file(const std::u16string &path, const void *data, size_t size) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(f, data, DWORD(size), &written, nullptr);
  CloseHandle(f);
}

std::u16string widen(const std::string &s) {
  std::u16string w;
  for (unsigned char c : s) w += char16_t(c);
  return w;
}

}  // namespace

extern "C" int WINAPI WinMain(HINSTANCE instance, HINSTANCE prev, LPSTR cmdline, int show) {
  std::string tail = cmdline ? cmdline : "";
  std::string out;
  UINT code = 0;
  bool sleep_forever = false;
  size_t pos = 0;
  while (pos <= tail.size()) {
    size_t blank = tail.find(' ', pos);
    if (blank == std::string::npos) blank = tail.size();
    std::string opt = tail.substr(pos, blank - pos);
    if (opt.rfind("-o", 0) == 0) out = opt.substr(2);
    else if (opt.rfind("-x", 0) == 0) code = UINT(std::strtoul(opt.c_str() + 2, nullptr, 10));
    else if (opt == "-s") sleep_forever = true;
    pos = blank + 1;
  }
  if (!out.empty()) {
    std::string report;
    report += "A=" + std::string(GetCommandLineA()) + "\n";
    report += "T=" + tail + "\n";
    report += "S=" + std::to_string(show) + "\n";
    report += "I=" + std::to_string(GetCurrentThreadId()) + "\n";
    report += "H=" + std::to_string(instance != nullptr) + "\n";
    report += "P=" + std::to_string(prev != nullptr) + "\n";
    std::u16string wide = GetCommandLineW();
    write_file(widen(out) + u".w", wide.data(), wide.size() * sizeof(char16_t));
    write_file(widen(out), report.data(), report.size());
  }
  if (sleep_forever)
    for (;;) Sleep(INFINITE);
  return int(code);
}
