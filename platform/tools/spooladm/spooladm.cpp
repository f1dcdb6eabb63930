// spooladm: administration of the machine's spooler through its client API. The machine is
// the state directory VARKO_ROOT names, as for every program of the layer.
//
//   spooladm install-driver <dir> [--name NAME] [--driver-file F] [--config-file F]
//   spooladm add-printer <name> --driver NAME --port PATH|FILE:
//   spooladm delete-printer <name>
//   spooladm set-port <name> <port>
//   spooladm list-printers
//   spooladm list-jobs <name>
//   spooladm dump-data <name>
//
// install-driver copies every file of <dir> (a build's driver directory) into the driver
// directory's version folder "3" and registers the driver (version 3): the graphics driver
// (VARKO5K.DLL unless --driver-file), the configuration file (VARKO5U.DLL unless
// --config-file, which also serves as the data file), and every other file as a dependent
// file. The platform library itself (lib*.so*) is not copied: every process that loads the
// modules already has it loaded, and the dynamic linker binds the modules' need for it to that
// copy by its name.
#include <windows.h>
#include <winspool.h>

#include <dirent.h>
#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

std::u16string wide(const std::string &s) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t cp = c;
    size_t n = 1;
    if (c >= 0xF0 && i + 3 < s.size()) {
      cp = ((c & 7u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3Fu);
      n = 4;
    } else if (c >= 0xE0 && i + 2 < s.size()) {
      cp = ((c & 0xFu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
      n = 3;
    } else if (c >= 0xC0 && i + 1 < s.size()) {
      cp = ((c & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu);
      n = 2;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += char16_t(0xD800 + (cp >> 10));
      out += char16_t(0xDC00 + (cp & 0x3FF));
    } else {
      out += char16_t(cp);
    }
    i += n;
  }
  return out;
}

std::string narrow(const char16_t *s) {
  std::string out;
  for (; s && *s; ++s) {
    uint32_t c = *s;
    if (c >= 0xD800 && c < 0xDC00 && s[1] >= 0xDC00 && s[1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[1] - 0xDC00);
      ++s;
    }
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

int usage(FILE *to) {
  std::fprintf(to,
               "usage: spooladm <command> ...\n"
               "  install-driver <dir> [--name NAME] [--driver-file F] [--config-file F]\n"
               "      copy a build's driver directory into the driver directory \"3\" and\n"
               "      register the driver (default name \"VARKO5 PCL\")\n"
               "  add-printer <name> --driver NAME --port PATH|FILE:\n"
               "  delete-printer <name>\n"
               "  set-port <name> <port>\n"
               "  list-printers\n"
               "  list-jobs <name>\n"
               "  dump-data <name>          printer data with types\n"
               "The machine is the state directory named by VARKO_ROOT.\n");
  return to == stdout ? 0 : 2;
}

int fail(const char *what) {
  std::fprintf(stderr, "spooladm: %s failed (error %u)\n", what, unsigned(GetLastError()));
  return 1;
}

// Options "--key value" after the positional arguments.
bool options(int argc, char **argv, int from, std::map<std::string, std::string> *out) {
  for (int i = from; i < argc; i += 2) {
    if (std::strncmp(argv[i], "--", 2) != 0 || i + 1 >= argc) return false;
    (*out)[argv[i] + 2] = argv[i + 1];
  }
  return true;
}

std::u16string windows_path_of(std::string posix) {
  for (char &c : posix)
    if (c == '/') c = '\\';
  return u"Z:" + wide(posix);
}

bool iequal(const std::string &a, const std::string &b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

int install_driver(const std::string &given, const std::map<std::string, std::string> &opt) {
  char resolved[PATH_MAX];
  if (!realpath(given.c_str(), resolved)) {
    std::fprintf(stderr, "spooladm: cannot read %s\n", given.c_str());
    return 1;
  }
  std::string dir = resolved;
  std::string name = opt.count("name") ? opt.at("name") : "VARKO5 PCL";
  std::string driver_file = opt.count("driver-file") ? opt.at("driver-file") : "VARKO5K.DLL";
  std::string config_file = opt.count("config-file") ? opt.at("config-file") : "VARKO5U.DLL";
  WCHAR root[MAX_PATH];
  DWORD needed = 0;
  if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(root), sizeof(root), &needed))
    return fail("GetPrinterDriverDirectoryW");
  std::u16string target = std::u16string(root) + u"\\3\\";
  DIR *d = opendir(dir.c_str());
  if (!d) {
    std::fprintf(stderr, "spooladm: cannot read %s\n", dir.c_str());
    return 1;
  }
  std::vector<std::string> files;
  while (dirent *e = readdir(d)) {
    std::string f = e->d_name;
    struct stat st;
    if (f.compare(0, 3, "lib") == 0 && f.find(".so") != std::string::npos) continue;
    if (stat((dir + "/" + f).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    files.push_back(f);
  }
  closedir(d);
  bool have_driver = false, have_config = false;
  std::vector<std::u16string> dependents;
  for (const auto &f : files) {
    std::u16string to = target + wide(f);
    if (!CopyFileW(windows_path_of(dir + "/" + f).c_str(), to.c_str(), FALSE)) return fail(("copying " + f).c_str());
    bool is_driver = iequal(f, driver_file), is_config = iequal(f, config_file);
    if (is_driver) driver_file = f, have_driver = true;
    if (is_config) config_file = f, have_config = true;
    if (!is_driver && !is_config) dependents.push_back(wide(f));
  }
  if (!have_driver || !have_config) {
    std::fprintf(stderr, "spooladm: %s needs %s and %s\n", dir.c_str(), driver_file.c_str(), config_file.c_str());
    return 1;
  }
  std::u16string multi;
  for (const auto &f : dependents) multi += f + u'\0';
  multi += u'\0';
  std::u16string wname = wide(name), wdriver = wide(driver_file), wconfig = wide(config_file);
  std::u16string env = u"Windows NT x86", datatype = u"RAW";
  DRIVER_INFO_3W info{};
  info.cVersion = 3;
  info.pName = wname.data();
  info.pEnvironment = env.data();
  info.pDriverPath = wdriver.data();
  info.pDataFile = wconfig.data();
  info.pConfigFile = wconfig.data();
  info.pDependentFiles = multi.data();
  info.pDefaultDataType = datatype.data();
  if (!AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info))) return fail("AddPrinterDriverW");
  std::printf("installed driver \"%s\" (%zu files)\n", name.c_str(), files.size());
  return 0;
}

HANDLE open_printer(const std::string &name, DWORD access) {
  std::u16string w = wide(name);
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
  HANDLE h = nullptr;
  if (!OpenPrinterW(w.data(), &h, &defaults)) return nullptr;
  return h;
}

int add_printer(const std::string &name, const std::map<std::string, std::string> &opt) {
  if (!opt.count("driver") || !opt.count("port")) return usage(stderr);
  std::u16string wname = wide(name), driver = wide(opt.at("driver")), port = wide(opt.at("port"));
  std::u16string processor = u"WinPrint", datatype = u"RAW";
  PRINTER_INFO_2W info{};
  info.pPrinterName = wname.data();
  info.pPortName = port.data();
  info.pDriverName = driver.data();
  info.pPrintProcessor = processor.data();
  info.pDatatype = datatype.data();
  info.Attributes = PRINTER_ATTRIBUTE_LOCAL;
  HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  if (!h) return fail("AddPrinterW");
  ClosePrinter(h);
  std::printf("added printer \"%s\"\n", name.c_str());
  return 0;
}

int delete_printer(const std::string &name) {
  HANDLE h = open_printer(name, PRINTER_ALL_ACCESS);
  if (!h) return fail("OpenPrinterW");
  BOOL ok = DeletePrinter(h);
  DWORD err = GetLastError();
  ClosePrinter(h);
  SetLastError(err);
  return ok ? 0 : fail("DeletePrinter");
}

// Reads a printer's PRINTER_INFO level into `buf` with the two-call protocol.
bool get_printer(HANDLE h, DWORD level, std::vector<BYTE> *buf) {
  DWORD needed = 0;
  GetPrinterW(h, level, nullptr, 0, &needed);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return false;
  buf->assign(needed, 0);
  return GetPrinterW(h, level, buf->data(), needed, &needed);
}

int set_port(const std::string &name, const std::string &port) {
  HANDLE h = open_printer(name, PRINTER_ALL_ACCESS);
  if (!h) return fail("OpenPrinterW");
  std::vector<BYTE> buf;
  int rc = 0;
  if (!get_printer(h, 2, &buf)) {
    rc = fail("GetPrinterW");
  } else {
    auto *pi = reinterpret_cast<PRINTER_INFO_2W *>(buf.data());
    std::u16string wport = wide(port);
    pi->pPortName = wport.data();
    pi->pDevMode = nullptr;  // keeps the stored DEVMODE
    if (!SetPrinterW(h, 2, buf.data(), 0)) rc = fail("SetPrinterW");
  }
  ClosePrinter(h);
  return rc;
}

int list_printers() {
  DWORD needed = 0, count = 0;
  EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
  std::vector<BYTE> buf(needed ? needed : 1);
  if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buf.data(), needed, &needed, &count))
    return fail("EnumPrintersW");
  auto *pi = reinterpret_cast<PRINTER_INFO_2W *>(buf.data());
  for (DWORD i = 0; i < count; ++i)
    std::printf("%s\t%s\t%s\n", narrow(pi[i].pPrinterName).c_str(), narrow(pi[i].pDriverName).c_str(),
                narrow(pi[i].pPortName).c_str());
  return 0;
}

int list_jobs(const std::string &name) {
  HANDLE h = open_printer(name, PRINTER_ACCESS_USE);
  if (!h) return fail("OpenPrinterW");
  DWORD needed = 0, count = 0;
  EnumJobsW(h, 0, 0xFFFFFFFFu, 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> buf(needed ? needed : 1);
  int rc = 0;
  if (!EnumJobsW(h, 0, 0xFFFFFFFFu, 1, buf.data(), needed, &needed, &count)) {
    rc = fail("EnumJobsW");
  } else {
    auto *j = reinterpret_cast<JOB_INFO_1W *>(buf.data());
    for (DWORD i = 0; i < count; ++i)
      std::printf("%u\t%s\t%s\t0x%x\t%u pages\n", unsigned(j[i].JobId), narrow(j[i].pDocument).c_str(),
                  narrow(j[i].pUserName).c_str(), unsigned(j[i].Status), unsigned(j[i].TotalPages));
  }
  ClosePrinter(h);
  return rc;
}

const char *type_name(DWORD t) {
  switch (t) {
    case REG_NONE: return "REG_NONE";
    case REG_SZ: return "REG_SZ";
    case REG_EXPAND_SZ: return "REG_EXPAND_SZ";
    case REG_BINARY: return "REG_BINARY";
    case REG_DWORD: return "REG_DWORD";
    case REG_MULTI_SZ: return "REG_MULTI_SZ";
    default: return "REG_?";
  }
}

int dump_data(const std::string &name) {
  HANDLE h = open_printer(name, PRINTER_ACCESS_USE);
  if (!h) return fail("OpenPrinterW");
  DWORD max_name = 0, max_data = 0;
  DWORD r = EnumPrinterDataW(h, 0, nullptr, 0, &max_name, nullptr, nullptr, 0, &max_data);
  if (r == ERROR_SUCCESS) {
    std::vector<BYTE> vname(max_name + 2), data(max_data + 1);
    for (DWORD i = 0;; ++i) {
      DWORD nn = 0, dn = 0, type = 0;
      r = EnumPrinterDataW(h, i, reinterpret_cast<LPWSTR>(vname.data()), DWORD(vname.size()), &nn, &type, data.data(),
                           DWORD(data.size()), &dn);
      if (r != ERROR_SUCCESS) break;
      std::printf("%s\t%s\t", narrow(reinterpret_cast<const char16_t *>(vname.data())).c_str(), type_name(type));
      if (type == REG_DWORD && dn == 4) {
        DWORD v;
        std::memcpy(&v, data.data(), 4);
        std::printf("%u", unsigned(v));
      } else if (type == REG_SZ || type == REG_EXPAND_SZ) {
        std::u16string s(reinterpret_cast<const char16_t *>(data.data()), dn / 2);
        std::printf("%s", narrow(s.c_str()).c_str());
      } else {
        for (DWORD k = 0; k < dn; ++k) std::printf("%02x", data[k]);
      }
      std::printf("\n");
    }
  }
  ClosePrinter(h);
  return r == ERROR_NO_MORE_ITEMS || r == ERROR_SUCCESS ? 0 : (SetLastError(r), fail("EnumPrinterDataW"));
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) return usage(stderr);
  std::string cmd = argv[1];
  std::map<std::string, std::string> opt;
  if (cmd == "--help" || cmd == "-h" || cmd == "help") return usage(stdout);
  if (cmd == "install-driver" && argc >= 3 && options(argc, argv, 3, &opt)) return install_driver(argv[2], opt);
  if (cmd == "add-printer" && argc >= 3 && options(argc, argv, 3, &opt)) return add_printer(argv[2], opt);
  if (cmd == "delete-printer" && argc == 3) return delete_printer(argv[2]);
  if (cmd == "set-port" && argc == 4) return set_port(argv[2], argv[3]);
  if (cmd == "list-printers" && argc == 2) return list_printers();
  if (cmd == "list-jobs" && argc == 3) return list_jobs(argv[2]);
  if (cmd == "dump-data" && argc == 3) return dump_data(argv[2]);
  return usage(stderr);
}
