// Recording into a journal: the 100-page text document (60 lines of 10-point monospaced text
// a page, 600 dpi, A4) printed 4-up, so the job-finishing core records every page instead of
// printing it, against the same document printed as an ordinary job (PCL bytes); the sample
// document's journal; and the journal's bitmap and path coders on their own. Journal sizes
// come from the journal the player would be started on (the layer's process hook answers in
// its place). Reported, never asserted.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "coders.h"
#include "platform_test.h"
#include "printjob.h"
#include "recorder.h"

namespace {

constexpr int kPages = 100;

struct Machine {
  std::string root, text;
  unsigned long long lastJournal = 0;
};

Machine &TheMachine() {
  static Machine m;
  if (m.root.empty()) {
    char tmpl[] = "/tmp/varko-journalbench-XXXXXX";
    if (!mkdtemp(tmpl)) return m;
    m.root = tmpl;
    std::atexit([] {
      plattest::SetCreateProcessHook(nullptr);
      std::error_code ec;
      std::filesystem::remove_all(TheMachine().root, ec);
    });
    setenv("VARKO_ROOT", m.root.c_str(), 1);
    if (!getenv("VARKO_FONT_DIRS")) setenv("VARKO_FONT_DIRS", "/usr/share/fonts/truetype/liberation", 1);
    std::string error;
    if (!printdoc::EnsurePrinter(printdoc::kDefaultPrinter, m.root + "/port.prn", &error)) {
      m.root.clear();
      return m;
    }
    m.text = m.root + "/text.txt";
    std::ofstream out(m.text);
    for (int p = 0; p < kPages; ++p)
      for (int l = 0; l < 60; ++l)
        out << "Page " << (p + 1) << " line " << (l + 1)
            << ": the quick brown fox jumps over the lazy dog 0123456789 abcdefghij\n";
    // The player is not started: the hook measures and deletes the journal instead.
    plattest::SetCreateProcessHook([](const plattest::ProcessStart &s, DWORD *) {
      const std::u16string &line = s.command_line;
      const size_t j = line.find(u"-j\"");
      if (j == std::u16string::npos) return true;
      const std::u16string journal = line.substr(j + 3, line.find(u'"', j + 3) - j - 3);
      std::string posix;
      if (plattest::MapToPosix(journal, posix, nullptr)) {
        struct stat st{};
        TheMachine().lastJournal = ::stat(posix.c_str(), &st) == 0 ? static_cast<unsigned long long>(st.st_size) : 0;
        std::remove(posix.c_str());
      }
      return true;
    });
  }
  return m;
}

void Print(benchmark::State &state, bool text, bool journal) {
  Machine &m = TheMachine();
  if (m.root.empty()) {
    state.SkipWithError("the driver package could not be installed");
    return;
  }
  printdoc::Options o;
  o.resolution = 600;
  o.output = m.root + "/out.prn";
  if (text) o.files = {m.text};
  else o.sample = true;
  if (journal) o.settings.push_back({"iMultiImage", 2});
  printdoc::Result r;
  for (auto _ : state) {
    std::string error;
    m.lastJournal = 0;
    if (!printdoc::Print(o, &r, &error)) {
      state.SkipWithError(("the job failed: " + error).c_str());
      return;
    }
  }
  const double pages = r.pages > 0 ? r.pages : 1;
  state.counters["pages_per_second"] =
      benchmark::Counter(pages * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  if (journal) {
    state.counters["journal_bytes"] = static_cast<double>(m.lastJournal);
    state.counters["journal_bytes_per_page"] = static_cast<double>(m.lastJournal) / pages;
  } else {
    state.counters["pcl_bytes"] = static_cast<double>(r.bytes);
    state.counters["pcl_bytes_per_page"] = static_cast<double>(r.bytes) / pages;
  }
}

void BM_TextDocumentRecorded(benchmark::State &s) { Print(s, true, true); }
void BM_TextDocumentPrinted(benchmark::State &s) { Print(s, true, false); }
void BM_SampleDocumentRecorded(benchmark::State &s) { Print(s, false, true); }
BENCHMARK(BM_TextDocumentRecorded)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_TextDocumentPrinted)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SampleDocumentRecorded)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// ---- the coders alone -----------------------------------------------------------------------
// A 600 x 600 bitmap of the given depth: noisy, or flat bands as scanned pages have.
std::vector<BYTE> Picture(DWORD bpp, bool noisy, LONG *stride) {
  *stride = static_cast<LONG>(((600 * bpp + 31) / 32) * 4);
  std::vector<BYTE> bits(static_cast<size_t>(*stride) * 600);
  uint32_t x = 12345;
  for (size_t i = 0; i < bits.size(); ++i) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    bits[i] = noisy ? static_cast<BYTE>(x) : static_cast<BYTE>((i / static_cast<size_t>(*stride)) / 40 * 37);
  }
  return bits;
}

void BM_BitmapCoder(benchmark::State &state) {
  jfHeapSetUp();
  const DWORD bpp = static_cast<DWORD>(state.range(0));
  const bool noisy = state.range(1) != 0;
  LONG stride = 0;
  std::vector<BYTE> bits = Picture(bpp, noisy, &stride);
  JFBITMAPSRC src{bits.data(), stride, 600, 0, 600, bpp, FALSE};
  BYTE area[4096];
  JFBUF b;
  jfBufInit(&b, area, sizeof(area));
  size_t coded = 0;
  for (auto _ : state) {
    jfBufReset(&b, area, sizeof(area), FALSE);
    jfEncodeTiles(&b, src, nullptr, nullptr);
    coded = b.cbUsed;
    benchmark::DoNotOptimize(b.pData);
  }
  jfBufReset(&b, area, sizeof(area), TRUE);
  state.SetBytesProcessed(static_cast<int64_t>(bits.size()) * state.iterations());
  state.counters["coded_percent"] = 100.0 * static_cast<double>(coded) / static_cast<double>(bits.size());
}
BENCHMARK(BM_BitmapCoder)->ArgNames({"bpp", "noisy"})->ArgsProduct({{1, 8, 24, 32}, {0, 1}});

void BM_PathCoder(benchmark::State &state) {
  jfHeapSetUp();
  // A polyline of 10,000 points: small whole-pixel steps, or fractional ones.
  const bool fractional = state.range(0) != 0;
  std::vector<POINTFIX> pts(10000);
  for (size_t i = 0; i < pts.size(); ++i)
    pts[i] = POINTFIX{static_cast<FIX>((i % 97) * (fractional ? 7 : 16)), static_cast<FIX>((i / 97) * 16)};
  PATHDATA pd{PD_BEGINSUBPATH | PD_ENDSUBPATH, static_cast<ULONG>(pts.size()), pts.data()};
  BYTE area[4096];
  JFBUF b;
  jfBufInit(&b, area, sizeof(area));
  for (auto _ : state) {
    jfBufReset(&b, area, sizeof(area), FALSE);
    POINTFIX prev{0, 0};
    jfEncodeBatch(&b, pd, &prev);
    benchmark::DoNotOptimize(b.pData);
  }
  state.counters["coded_bytes"] = static_cast<double>(b.cbUsed);
  jfBufReset(&b, area, sizeof(area), TRUE);
  state.SetBytesProcessed(static_cast<int64_t>(pts.size() * sizeof(POINTFIX)) * state.iterations());
}
BENCHMARK(BM_PathCoder)->ArgName("fractional")->Arg(0)->Arg(1);

}  // namespace
