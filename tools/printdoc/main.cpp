// printdoc: prints a document through the driver as an application does, to a PCL file.
//
//   printdoc [--printer NAME] [--output FILE] [--copies N] [--duplex none|long|short]
//            [--paper NAME|NUMBER] [--landscape] [--resolution DPI] [--set NAME=VALUE]...
//            (--sample | FILE...)
//
// On a fresh machine it installs the driver package of the build and the default printer.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "printjob.h"

namespace {

constexpr char kUsage[] =
    "usage: printdoc [--printer NAME] [--output FILE] [--copies N] [--duplex none|long|short]\n"
    "                [--paper NAME|NUMBER] [--landscape] [--resolution DPI] [--set NAME=VALUE]...\n"
    "                (--sample | FILE...)\n";

int Usage(const char *problem) {
  if (problem) fprintf(stderr, "printdoc: %s\n", problem);
  fputs(kUsage, stderr);
  return 2;
}

// A decimal number that long holds; a value out of its range is no number.
bool Number(const char *s, long *out) {
  char *end = nullptr;
  errno = 0;
  const long v = strtol(s, &end, 10);
  if (!*s || !end || *end || errno == ERANGE) return false;
  *out = v;
  return true;
}

int PaperNumber(const std::string &name) {
  static const struct {
    const char *name;
    int number;
  } kPapers[] = {{"letter", 1}, {"legal", 5}, {"executive", 7}, {"a3", 8}, {"a4", 9}, {"a5", 11}, {"b4", 12}, {"b5", 13}};
  std::string lower;
  for (char c : name) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  for (const auto &p : kPapers)
    if (lower == p.name) return p.number;
  long n = 0;
  return Number(name.c_str(), &n) && n > 0 && n < 0x7FFF ? static_cast<int>(n) : 0;
}

}  // namespace

int main(int argc, char **argv) {
  printdoc::Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](const char *what) -> const char * {
      if (i + 1 >= argc) return nullptr;
      (void)what;
      return argv[++i];
    };
    long n = 0;
    if (a == "--sample") {
      o.sample = true;
    } else if (a == "--landscape") {
      o.landscape = true;
    } else if (a == "--printer" || a == "--output" || a == "--copies" || a == "--duplex" || a == "--paper" ||
               a == "--resolution" || a == "--set") {
      const char *v = value(a.c_str());
      if (!v) return Usage((a + " needs a value").c_str());
      const std::string s = v;
      if (a == "--printer") {
        o.printer = std::u16string(s.begin(), s.end());
      } else if (a == "--output") {
        o.output = s;
      } else if (a == "--copies") {
        if (!Number(v, &n) || n < 1 || n > 9999) return Usage("--copies takes a number from 1 to 9999");
        o.copies = static_cast<int>(n);
      } else if (a == "--duplex") {
        if (s == "none") o.duplex = 1;
        else if (s == "long") o.duplex = 2;
        else if (s == "short") o.duplex = 3;
        else return Usage("--duplex takes none, long or short");
      } else if (a == "--paper") {
        o.paper = PaperNumber(s);
        if (!o.paper) return Usage("--paper takes a paper name (A4, Letter, ...) or a DEVMODE paper number");
      } else if (a == "--resolution") {
        if (!Number(v, &n) || n <= 0 || n > 2400) return Usage("--resolution takes dots per inch");
        o.resolution = static_cast<int>(n);
      } else {
        const size_t eq = s.find('=');
        if (eq == std::string::npos || eq == 0) return Usage("--set takes NAME=VALUE");
        o.values.emplace_back(s.substr(0, eq), s.substr(eq + 1));
      }
    } else if (!a.empty() && a[0] == '-') {
      return Usage(("unknown option " + a).c_str());
    } else {
      o.files.push_back(a);
    }
  }
  if (o.sample == !o.files.empty()) return Usage("give --sample or text files to print");
  if (!o.sample) {
    const std::string &f = o.files.front();
    const size_t slash = f.find_last_of('/');
    const std::string base = slash == std::string::npos ? f : f.substr(slash + 1);
    o.documentName = std::u16string(base.begin(), base.end());
  }
  // The output is a file of its own: an existing name must be a regular file, since the
  // job replaces it (a device, a pipe or a folder is never the output).
  struct stat st {};
  if (!o.output.empty() && stat(o.output.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    fprintf(stderr, "printdoc: %s is not a regular file\n", o.output.c_str());
    return 1;
  }
  std::string error;
  const std::string port = o.output.empty() ? "printdoc-port.prn" : o.output;
  if (!printdoc::EnsurePrinter(o.printer, port, &error)) {
    fprintf(stderr, "printdoc: %s\n", error.c_str());
    return 1;
  }
  printdoc::Result r;
  if (!printdoc::Print(o, &r, &error)) {
    fprintf(stderr, "printdoc: the job failed: %s\n", error.c_str());
    return 1;
  }
  printf("printdoc: %d page%s, %llu bytes sent\n", r.pages, r.pages == 1 ? "" : "s", r.bytes);
  return 0;
}
