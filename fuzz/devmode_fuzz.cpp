// A DEVMODE from an application: the merge into the settings record with its sanitising step,
// validation and both conversions, DrvConvertDevMode, DrvDeviceCapabilities and
// DevQueryPrintEx. The DEVMODE is as large as it claims (dmSize + dmDriverExtra), its bytes
// from the input; the first input bytes choose the conversion (and whether the printer
// interface DLL's entries run at all), the capability and the size of the output the
// application offers.
#include <platform_test.h>
#include <winddiui.h>
#include <winspool.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "devmode_map.h"
#include "environment.h"
#include "exports.h"
#include "fuzz_support.h"
#include "cdevmode.h"
#include "mcb.h"

namespace {

const std::u16string kPrinter = u"Fuzz DEVMODE";
MCB *g_mcb = nullptr;
HANDLE g_printer = nullptr;

// Seeds: the driver's own DEVMODE (document part), a public-only one, and one carrying values
// outside every table, each with a conversion, a capability and an output size.
std::vector<uint8_t> Seed(uint8_t mode, uint8_t capability, uint16_t offered, const std::vector<uint8_t> &dm) {
  std::vector<uint8_t> s{mode, capability};
  fuzz::Append(s, offered);
  s.insert(s.end(), dm.begin(), dm.end());
  return s;
}

void WriteSeeds() {
  const auto *def = reinterpret_cast<const uint8_t *>(g_mcb->pDefaultDM);
  std::vector<uint8_t> own(def, def + g_mcb->iOffsetPS);
  auto *o = reinterpret_cast<CDEVMODE *>(own.data());
  o->dm.dmSize = sizeof(DEVMODEW);
  o->dm.dmDriverExtra = static_cast<WORD>(g_mcb->iOffsetPS - sizeof(DEVMODEW));
  const uint16_t full = static_cast<uint16_t>(g_mcb->iOffsetPS);
  fuzz::WriteSeed("own", Seed(0x80, DC_PAPERS, full, own));
  fuzz::WriteSeed("own-351", Seed(0x81, DC_PAPERNAMES, full, own));
  fuzz::WriteSeed("own-default", Seed(0x82, DC_BINNAMES, 200, own));
  fuzz::WriteSeed("own-merge", Seed(0, 0, 0, own));
  std::vector<uint8_t> pub(own.begin(), own.begin() + sizeof(DEVMODEW));
  auto *p = reinterpret_cast<DEVMODEW *>(pub.data());
  p->dmDriverExtra = 0;
  p->dmFields = DM_COPIES | DM_PAPERSIZE | DM_ORIENTATION | DM_DUPLEX;
  p->dmCopies = 3;
  p->dmPaperSize = DMPAPER_LETTER;
  fuzz::WriteSeed("public", Seed(0x80, DC_ENUMRESOLUTIONS, full, pub));
  std::vector<uint8_t> odd = own;
  auto *h = reinterpret_cast<CDEVMODE *>(odd.data());
  h->iMacroID = -2147483647 - 1;
  h->iPaperSize = 5000;
  h->iOffsetPS = 0x7FFFFFFF;
  std::memset(h->szUserName, '"', sizeof h->szUserName);
  fuzz::WriteSeed("hostile", Seed(0x84, DC_MEDIATYPENAMES, 16, odd));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz::ScratchMachine();
  // The model library finds the language module (paper and bin names) of the build.
  HMODULE language = LoadLibraryW(plattest::MapToWindows(fuzz::DriverDir() + "/VARKO5L.DLL").c_str());
  if (!language) std::abort();
  ModelSetDriverModule(language);
  g_printer = fuzz::InstallPlaceholderPrinter(kPrinter);
  g_mcb = UiGetModelControlBlock(kPrinter.c_str(), nullptr, nullptr);
  if (!g_mcb) std::abort();
  fuzz::SeedsAndExit(WriteSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::Reader in(data, size);
  const uint8_t mode = in.get<uint8_t>();
  const WORD capability = static_cast<WORD>(in.get<uint8_t>() % 40);
  const LONG offered = in.get<uint16_t>();
  std::vector<uint8_t> bytes = in.rest();
  // The DEVMODE: at least up to dmDriverExtra, and exactly as long as its sizes say.
  constexpr size_t kHead = offsetof(DEVMODEW, dmDriverExtra) + sizeof(WORD);
  bytes.resize(std::max(bytes.size(), kHead));
  const auto *head = reinterpret_cast<const DEVMODEW *>(bytes.data());
  bytes.resize(std::max<size_t>(kHead, size_t(head->dmSize) + head->dmDriverExtra));
  auto *dm = reinterpret_cast<DEVMODEW *>(bytes.data());

  // Merge, sanitise, validate and convert on a copy of the printer's default record.
  const auto *def = reinterpret_cast<const BYTE *>(g_mcb->pDefaultDM);
  std::vector<BYTE> record(def, def + g_mcb->iFullSize);
  auto *rec = reinterpret_cast<CDEVMODE *>(record.data());
  if (ModelMergeEnvironment(g_mcb, rec, dm)) {
    ModelValidateEnvironment(g_mcb, rec);
    ModelDMtoUICB(g_mcb, rec);
    ModelUICBtoDM(g_mcb, rec);
  }

  // The printer interface DLL's entries open the printer by name and read its data each time;
  // inputs with the mode's top bit clear stop here, so the merge is fuzzed at full speed.
  if (!(mode & 0x80)) return 0;
  std::u16string name = kPrinter;
  std::vector<BYTE> out(static_cast<size_t>(offered));
  LONG outSize = offered;
  const DWORD modes[] = {CDM_CONVERT, CDM_CONVERT351, CDM_DRIVER_DEFAULT, 0};
  DrvConvertDevMode(name.data(), dm, out.empty() ? nullptr : reinterpret_cast<DEVMODEW *>(out.data()), &outSize,
                    modes[mode % 4]);

  // The capability as applications ask it: the count, then a buffer for that many answers
  // of the largest slot (64 characters).
  const DWORD n = DrvDeviceCapabilities(nullptr, name.data(), capability, nullptr, dm);
  if (n != DWORD(-1) && n > 0 && n < 4096) {
    std::vector<BYTE> answers(size_t(n) * 128 + 16);
    DrvDeviceCapabilities(nullptr, name.data(), capability, answers.data(), dm);
  }

  WCHAR reason[64];
  DEVQUERYPRINT_INFO q{};
  q.cbSize = sizeof q;
  q.Level = 1;
  q.hPrinter = (mode & 4) ? nullptr : g_printer;
  q.pDevMode = dm;
  q.pszErrorStr = reason;
  q.cchErrorStr = (mode & 8) ? 1 : 64;
  DevQueryPrintEx(&q);
  return 0;
}
