// Printing the sample application's built-in document in raster render mode end to end: 100
// pages (its pages over and over) through the platform's GDI and spooler, the graphics driver
// and the PCL core into a file, at 600 and 300 dpi on A4. Reports pages per second, the bytes
// of PCL per page, and the process's peak resident memory (getrusage ru_maxrss) after the run.
// The run uses a machine state of its own in a fresh temporary directory, never the user's.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "printjob.h"

namespace {

constexpr int kPages = 100;

// One machine for the whole process, with the driver package and the default printer.
const std::string &Machine() {
  static std::string root;
  if (root.empty()) {
    char tmpl[] = "/tmp/varko-samplebench-XXXXXX";
    if (mkdtemp(tmpl)) root = tmpl;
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

long PeakKilobytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;  // kilobytes on Linux
}

void BM_SampleRasterPages(benchmark::State &state) {
  const std::string &root = Machine();
  if (root.empty()) {
    state.SkipWithError("the driver package could not be installed");
    return;
  }
  printdoc::Options o;
  o.sample = true;
  o.pages = kPages;
  o.resolution = static_cast<int>(state.range(0));
  o.output = root + "/sample.prn";
  o.settings.push_back({"iGraphicsMode", 0});  // raster render mode
  printdoc::Result r;
  for (auto _ : state) {
    std::string error;
    if (!printdoc::Print(o, &r, &error) || r.pages != kPages) {
      state.SkipWithError(("the job failed: " + error).c_str());
      return;
    }
  }
  state.counters["pages_per_second"] =
      benchmark::Counter(static_cast<double>(kPages) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["pcl_bytes_per_page"] = static_cast<double>(r.bytes) / kPages;
  state.counters["peak_rss_MB"] = static_cast<double>(PeakKilobytes()) / 1024.0;
}
BENCHMARK(BM_SampleRasterPages)->ArgName("dpi")->Arg(300)->Arg(600)->Unit(benchmark::kSecond)->Iterations(2)
    ->UseRealTime();

}  // namespace
