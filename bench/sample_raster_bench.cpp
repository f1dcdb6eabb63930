// Printing the sample application's built-in document in raster render mode end to end: 100
// pages (its pages over and over) through the platform's GDI and spooler, the graphics driver
// and the PCL core into a file, at 600 and 300 dpi on A4. Reports pages per second, the bytes
// of PCL per page, and the process's peak resident memory (getrusage ru_maxrss) after the run.
// The run uses a machine state of its own in a fresh temporary directory, never the user's.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_machine.h"

namespace {

constexpr int kPages = 100;

void BM_SampleRasterPages(benchmark::State &state) {
  const std::string &root = benchmachine::Machine("samplebench");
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
  benchmachine::RunJob(state, o, kPages);
}
BENCHMARK(BM_SampleRasterPages)->ArgName("dpi")->Arg(300)->Arg(600)->Unit(benchmark::kSecond)->Iterations(2)
    ->UseRealTime();

}  // namespace
