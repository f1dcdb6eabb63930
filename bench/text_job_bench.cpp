// A text document printed end to end through the sample application's job code: 100 pages of
// 60 lines of 10-point monospaced text (lines of printable ASCII up to 80 characters from a
// fixed seed), in vector and in raster render mode, through the platform's GDI and spooler,
// the graphics driver and the PCL core into a file. Reports pages per second, the bytes of PCL
// per page and the process's peak resident memory. Argument 2 prints the vector pages with the
// text as graphics (DMTT_BITMAP), as the driver did before text left it as text.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "bench_machine.h"

namespace {

constexpr int kPages = 100, kLines = 60;

std::string TextFile(const std::string &root) {
  const std::string path = root + "/text.txt";
  std::ofstream out(path);
  uint32_t state = 20261224;
  auto next = [&state](uint32_t n) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % n;
  };
  for (int line = 0; line < kPages * kLines; ++line) {
    const uint32_t n = next(81);
    std::string s;
    for (uint32_t i = 0; i < n; ++i) s += static_cast<char>(32 + next(95));
    out << s << '\n';
  }
  return path;
}

void BM_TextJob(benchmark::State &state) {
  const std::string &root = benchmachine::Machine("textbench");
  if (root.empty()) {
    state.SkipWithError("the driver package could not be installed");
    return;
  }
  printdoc::Options o;
  o.files = {TextFile(root)};
  o.output = root + "/text.prn";
  o.settings.push_back({"iGraphicsMode", state.range(0) == 0 ? 0L : 1L});  // 0 raster, 1 vector
  if (state.range(0) == 2) o.trueType = DMTT_BITMAP;
  benchmachine::RunJob(state, o, kPages);
}
BENCHMARK(BM_TextJob)->ArgName("mode")->Arg(1)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
