// A second process for the file tests: opens files through the platform layer so the tests
// can check that share modes, exclusive OpenFile and temporary names hold across processes.
//
//   files_child open <path> <access> <share>        exit status 0, or the open's last error
//   files_child hold <path> <access> <share>        opens, prints "0" or the error, keeps the
//                                                   file open until its standard input closes
//   files_child openfile <path> <style>             OpenFile; exit status as for "open"
//   files_child holdopenfile <path> <style>         OpenFile, then as for "hold"
//   files_child tempnames <folder> <prefix> <count> creates <count> temporary files, prints
//                                                   their numbers one per line
// Numbers are given in hexadecimal; paths and prefixes are UTF-8.
#include <windows.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::u16string wide(const char *s) {
  std::u16string out;
  for (; *s; ++s) out += char16_t(static_cast<unsigned char>(*s));  // the tests use ASCII paths
  return out;
}

DWORD hex(const char *s) { return DWORD(std::strtoul(s, nullptr, 16)); }

int status_of(DWORD err) { return err > 255 ? 255 : int(err); }

void wait_for_parent() {
  char c;
  while (::read(0, &c, 1) > 0) {
  }
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 4) return 254;
  std::string cmd = argv[1];
  std::u16string path = wide(argv[2]);
  if ((cmd == "open" || cmd == "hold") && argc >= 5) {
    HANDLE h = CreateFileW(path.c_str(), hex(argv[3]), hex(argv[4]), nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    DWORD err = h == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    if (cmd == "open") {
      if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
      return status_of(err);
    }
    std::printf("%lu\n", static_cast<unsigned long>(err));
    std::fflush(stdout);
    wait_for_parent();
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    return 0;
  }
  if (cmd == "openfile" || cmd == "holdopenfile") {
    OFSTRUCT ofs;
    std::string a = argv[2];
    HFILE f = OpenFile(a.c_str(), &ofs, UINT(hex(argv[3])));
    DWORD err = f == HFILE_ERROR ? GetLastError() : 0;
    if (cmd == "openfile") {
      if (f != HFILE_ERROR) _lclose(f);
      return status_of(err);
    }
    std::printf("%lu\n", static_cast<unsigned long>(err));
    std::fflush(stdout);
    wait_for_parent();
    if (f != HFILE_ERROR) _lclose(f);
    return 0;
  }
  if (cmd == "tempnames" && argc >= 5) {
    std::u16string prefix = wide(argv[3]);
    int count = std::atoi(argv[4]);
    for (int i = 0; i < count; ++i) {
      WCHAR name[MAX_PATH];
      UINT n = GetTempFileNameW(path.c_str(), prefix.c_str(), 0, name);
      if (!n) return status_of(GetLastError());
      std::printf("%u\n", n);
    }
    return 0;
  }
  return 254;
}
