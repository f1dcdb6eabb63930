// The spooler shim's record stream, executed on a real spooler job of the layer: the input is
// the stream, handed to DrvSplWritePrinter in pieces whose sizes a seed at its front chooses
// (one byte at a time up to whole pages), with page calls between some pieces and the job
// ended or aborted. Names in the stream reach only the scratch machine: its overlay folder
// and its temporary folder (the stream's user may not administer the printer, so its
// set-printer-data records cannot move the overlay folder).
#include <platform_test.h>
#include <winspool.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "exports.h"
#include "fuzz_support.h"

namespace {

const std::u16string kPrinter = u"Fuzz Shim";
HANDLE g_printer = nullptr;

uint32_t Next(uint32_t &s) {
  s ^= s << 13;
  s ^= s >> 17;
  s ^= s << 5;
  return s;
}

// Seeds: a seed word, then record streams as the PCL core writes them.
struct Stream {
  std::vector<uint8_t> bytes;
  explicit Stream(uint32_t seed) { fuzz::Append(bytes, seed); }
  Stream &Rec(LONG op, LONG value) {
    BYTE h[SPLRECORD_HEADER_SIZE];
    SplPutRecord(h, op, value);
    bytes.insert(bytes.end(), h, h + sizeof h);
    return *this;
  }
  Stream &Payload(LONG op, const std::vector<uint8_t> &p) {
    Rec(op, LONG(p.size()));
    bytes.insert(bytes.end(), p.begin(), p.end());
    return *this;
  }
  Stream &Data(const std::string &s, LONG op = SPLOP_DATA) { return Payload(op, std::vector<uint8_t>(s.begin(), s.end())); }
  static std::vector<uint8_t> Name(const std::u16string &n) {
    std::vector<uint8_t> v((n.size() + 1) * 2, 0);
    std::memcpy(v.data(), n.data(), n.size() * 2);
    return v;
  }
  Stream &Named(LONG op, const std::u16string &n) { return Payload(op, Name(n)); }
};

void WriteSeeds() {
  fuzz::WriteSeed("data", Stream(1).Data("\x1b" "E page one").Data("raw", SPLOP_DIRECTDATA).bytes);
  fuzz::WriteSeed("capture-replay", Stream(0x100).Rec(SPLOP_STARTCAPTURE, 0).Data("captured").Rec(SPLOP_ENDCAPTURE, 0)
                                        .Rec(SPLOP_REPLAYCAPTURE, -1).Rec(SPLOP_CAPTURESIZE, -1)
                                        .Rec(SPLOP_DISCARDCAPTURE, -2).bytes);
  fuzz::WriteSeed("named-capture", Stream(0x200).Named(SPLOP_SETFILE, u"C:\\PAGEOVER\\new.ov5")
                                       .Rec(SPLOP_STARTCAPTURE, 0).Data("overlay").Rec(SPLOP_ENDCAPTURE, 0)
                                       .Rec(SPLOP_SETFILE, 0).bytes);
  std::vector<uint8_t> plus = Stream::Name(u"C:\\PAGEOVER\\form.ov5");
  fuzz::Append(plus, LONG(16));
  fuzz::WriteSeed("files", Stream(0x300).Named(SPLOP_COPYFILE, u"C:\\PAGEOVER\\form.ov5")
                               .Named(SPLOP_FILESIZE, u"C:\\PAGEOVER\\logo.ov5").Payload(SPLOP_FILESIZEPLUS, plus)
                               .Named(SPLOP_FILESIZEBINARY, u"relative.bin")
                               .Named(SPLOP_COPYFILETOCAPTURE, u"C:\\PAGEOVER\\form.ov5").bytes);
  std::vector<uint8_t> pd = Stream::Name(u"FuzzValue");
  const std::vector<uint8_t> printer = Stream::Name(kPrinter);
  pd.insert(pd.end(), printer.begin(), printer.end());
  for (uint8_t b : {1, 2, 3, 4}) pd.push_back(b);
  fuzz::WriteSeed("printer-data", Stream(0x400).Payload(SPLOP_SETPRINTERDATA, pd).bytes);
  Stream split(0x500);
  split.Rec(SPLOP_DATA, 10);  // a payload that the next buffers carry
  split.bytes.insert(split.bytes.end(), {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'});
  fuzz::WriteSeed("split-payload", split.bytes);
  fuzz::WriteSeed("pass-through", std::vector<uint8_t>{1, 0, 0, 0, 'P', 'C', 'L', ' ', 'o', 'n', 'l', 'y'});
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz::ScratchMachine();
  g_printer = fuzz::InstallPlaceholderPrinter(kPrinter);
  // Files a stream may copy or measure: in the overlay folder and the temporary folder.
  CreateDirectoryW(u"C:\\PAGEOVER", nullptr);
  for (const char16_t *f : {u"C:\\PAGEOVER\\form.ov5", u"C:\\PAGEOVER\\logo.ov5"}) {
    HANDLE h = CreateFileW(f, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD w = 0;
    WriteFile(h, "\x1b&f1Y\x1b&f0X overlay \x1b&f1X", 24, &w, nullptr);
    CloseHandle(h);
  }
  // The stream's own printer data records are written with the job's user's rights; without
  // the right to administer the printer they cannot move its overlay folder out of the
  // scratch machine, so every name stays inside it.
  plattest::DenyPrinterAdminister(kPrinter, u"");
  fuzz::SeedsAndExit(WriteSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::Reader in(data, size);
  uint32_t seed = in.get<uint32_t>() | 1;
  const std::vector<uint8_t> stream = in.rest();
  std::u16string doc = u"fuzz";
  DOC_INFO_1W di{doc.data(), nullptr, nullptr};
  const DWORD jobId = StartDocPrinterW(g_printer, 1, reinterpret_cast<LPBYTE>(&di));
  if (!jobId) return 0;
  HANDLE job = DrvSplStartDoc(g_printer, jobId);
  if (job) {
    const uint32_t limit = (seed & 0x100) ? 16 : (seed & 0x200) ? 300 : 4096;
    size_t at = 0;
    DrvSplStartPage(job);
    while (at < stream.size()) {
      const size_t piece = std::min<size_t>(1 + Next(seed) % limit, stream.size() - at);
      DWORD written = 0;
      DrvSplWritePrinter(job, const_cast<uint8_t *>(stream.data() + at), DWORD(piece), &written);
      at += piece;
      if ((Next(seed) & 0x1F) == 0) {
        DrvSplEndPage(job);
        DrvSplStartPage(job);
      }
    }
    DrvSplEndPage(job);
    if (seed & 0x400) DrvSplAbort(job);
    else DrvSplEndDoc(job);
    DrvSplClose(job);
  }
  if (seed & 0x400) AbortPrinter(g_printer);
  else EndDocPrinter(g_printer);
  plattest::TruncatePortFile(u"C:\\" + kPrinter + u".prn");
  plattest::TakeDebugOutput();  // messages the shim showed
  return 0;
}
