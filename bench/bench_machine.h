// Benchmarks that print through the whole stack: one machine state for the whole process in a
// fresh temporary directory (never the user's), with the driver package and the default
// printer installed, removed at exit; and the process's peak resident memory.
#pragma once

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "printjob.h"

namespace benchmachine {

// The machine's folder, or "" when the package could not be installed.
inline const std::string &Machine(const char *name) {
  static std::string root;
  if (root.empty()) {
    std::string pattern = std::string("/tmp/varko-") + name + "-XXXXXX";
    if (mkdtemp(pattern.data())) root = pattern;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(root, ec);
    });
    setenv("VARKO_ROOT", root.c_str(), 1);
    if (!getenv("VARKO_FONT_DIRS")) setenv("VARKO_FONT_DIRS", "/usr/share/fonts/truetype/liberation", 1);
    std::string error;
    if (!printdoc::EnsurePrinter(printdoc::kDefaultPrinter, root + "/port.prn", &error)) root.clear();
  }
  return root;
}

inline long PeakKilobytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;  // kilobytes on Linux
}

// Prints the job once per iteration and reports pages per second, PCL bytes per page and the
// peak resident memory; a failed job or a wrong page count ends the benchmark with an error.
inline void RunJob(benchmark::State &state, const printdoc::Options &o, int pages) {
  printdoc::Result r;
  for (auto _ : state) {
    std::string error;
    if (!printdoc::Print(o, &r, &error) || r.pages != pages) {
      state.SkipWithError(("the job failed: " + error).c_str());
      return;
    }
  }
  state.counters["pages_per_second"] =
      benchmark::Counter(static_cast<double>(pages) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["pcl_bytes_per_page"] = static_cast<double>(r.bytes) / pages;
  state.counters["peak_rss_MB"] = static_cast<double>(PeakKilobytes()) / 1024.0;
}

}  // namespace benchmachine
