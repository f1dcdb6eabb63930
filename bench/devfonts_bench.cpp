// Device fonts: enabling a printer device context with the full font table (the printer's 25
// resident fonts and its font list), from the printer's own font-resource module and from a
// module of its single-component sets only, where the first device context of the process
// merges the default and text sets and every later one finds them shared; and the TrueType
// reader's character lookup over every character of a large face (DejaVu Sans, the whole
// Basic Multilingual Plane). The run uses a machine state of its own in a temporary directory.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "devfonts.h"
#include "lifecycle.h"
#include "mcb.h"
#include "pdev.h"
#include "symsets.h"
#include "truetype.h"

namespace {

struct Setup {
  std::string root;
  MCB *mcb = nullptr;
  HMODULE printer = nullptr, singles = nullptr;
  std::vector<BYTE> devmode;
};

std::u16string Windows(const std::string &posix) {
  std::u16string s = u"Z:";
  for (char c : posix) s += c == '/' ? u'\\' : char16_t(c);
  return s;
}

Setup &Machine() {
  static Setup s;
  if (!s.root.empty()) return s;
  char tmpl[] = "/tmp/varko-fontbench-XXXXXX";
  if (!mkdtemp(tmpl)) return s;
  s.root = tmpl;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(s.root, ec);
  });
  setenv("VARKO_ROOT", s.root.c_str(), 1);
  s.mcb = CreateModelControlBlock(0);
  s.printer = LoadLibraryW(Windows(std::string(VARKO_DRIVER_DIR) + "/VARKO5X.DLL").c_str());
  s.singles = LoadLibraryW(Windows(std::string(PCL_FIXTURE_DIR) + "/PCLSINGLES.DLL").c_str());
  if (s.mcb) {
    s.devmode.assign(reinterpret_cast<const BYTE *>(s.mcb->pDefaultDM),
                     reinterpret_cast<const BYTE *>(s.mcb->pDefaultDM) + s.mcb->iOffsetPS);
    auto *dm = reinterpret_cast<DEVMODEW *>(s.devmode.data());
    dm->dmSize = sizeof(DEVMODEW);
    dm->dmDriverExtra = static_cast<WORD>(s.mcb->iOffsetPS - sizeof(DEVMODEW));
  }
  return s;
}

// One enable and disable of a device context over the font module.
bool EnableOnce(Setup &s, HMODULE fonts, LONG *deviceFonts) {
  s.mcb->hFontRes = fonts;
  GDIINFO gi{};
  DEVINFO di{};
  HSURF patterns[HS_DDI_MAX];
  DHPDEV h = pdlEnablePDEV(s.mcb, reinterpret_cast<DEVMODEW *>(s.devmode.data()), nullptr, HS_DDI_MAX, patterns,
                           sizeof gi, reinterpret_cast<ULONG *>(&gi), sizeof di, &di, nullptr, nullptr, nullptr);
  if (!h) return false;
  *deviceFonts = AsPdev(h)->cDeviceFonts;
  pdlDisablePDEV(h);
  return true;
}

void Enable(benchmark::State &state, bool singles) {
  Setup &s = Machine();
  HMODULE fonts = singles ? s.singles : s.printer;
  if (!s.mcb || !fonts) {
    state.SkipWithError("the model or the font module is missing");
    return;
  }
  const LONG merges = pdlSymbolSetMergeCount();
  LONG n = 0;
  for (auto _ : state) {
    if (!EnableOnce(s, fonts, &n)) {
      state.SkipWithError("the device context could not be enabled");
      return;
    }
  }
  state.counters["device_fonts"] = static_cast<double>(n);
  state.counters["merges"] = static_cast<double>(pdlSymbolSetMergeCount() - merges);
}

// The first device context of the process over the single sets: it merges (one iteration).
void BM_EnableFirstMerging(benchmark::State &state) { Enable(state, true); }
// Every later one finds the merged sets in the process's shared list.
void BM_EnableAgainShared(benchmark::State &state) { Enable(state, true); }
// The printer's own module, with its pre-merged sets.
void BM_EnablePrinterModule(benchmark::State &state) { Enable(state, false); }

BENCHMARK(BM_EnableFirstMerging)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnableAgainShared)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnablePrinterModule)->Unit(benchmark::kMicrosecond);

void BM_CharacterLookupOverALargeFace(benchmark::State &state) {
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  std::vector<BYTE> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TTREADER r{};
  r.pool = pdlPoolCreate();
  if (file.empty() || !pdlSetupTrueTypeFont(&r, file.data(), static_cast<DWORD>(file.size()))) {
    state.SkipWithError("DejaVu Sans is not installed");
    pdlPoolDestroy(r.pool);
    return;
  }
  long found = 0;
  for (auto _ : state) {
    found = 0;
    for (DWORD c = 0; c <= 0xFFFF; ++c) {
      WORD g = 0;
      found += pdlCharToGlyph(&r, static_cast<WCHAR>(c), &g) && g;
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * 65536);
  state.counters["mapped"] = static_cast<double>(found);
  pdlPoolDestroy(r.pool);
}
BENCHMARK(BM_CharacterLookupOverALargeFace)->Unit(benchmark::kMillisecond);

}  // namespace
