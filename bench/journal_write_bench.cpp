// Journal writing through the recorder's 16384-byte buffer into a spooler job: escape records
// of several sizes, reported as records and bytes per second.
#include <benchmark/benchmark.h>
#include <windows.h>
#include <winspool.h>

#include <string>
#include <vector>

#include "platform_test.h"
#include "printjob.h"
#include "recorder.h"

namespace {

struct Job {
  std::string root;
  HANDLE printer = nullptr;
  PDEV pdev{};
  JFSTATE *state = nullptr;

  bool Open() {
    root = plattest::FreshMachine();
    std::string error;
    if (!printdoc::EnsurePrinter(printdoc::kDefaultPrinter, root + "/port.prn", &error)) return false;
    std::u16string name = printdoc::kDefaultPrinter;
    if (!OpenPrinterW(name.data(), &printer, nullptr)) return false;
    std::u16string out = plattest::MapToWindows(root + "/journal.bin"), doc = u"bench";
    DOC_INFO_1W di{};
    di.pDocName = doc.data();
    di.pOutputFile = out.data();
    if (!StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&di))) return false;
    jfHeapSetUp();
    state = static_cast<JFSTATE *>(jfAlloc(sizeof(JFSTATE)));
    pdev.hPrinter = printer;
    pdev.pJFState = state;
    // A page under way after the header: every record goes straight into the buffer.
    state->dwFlags = JFST_HEADER_WRITTEN;
    state->fPageOpen = 1;
    return state != nullptr;
  }
  void Close() {
    if (state) {
      jfFlushJournal(&pdev);
      jfFree(state->pBuffer);
      jfFree(state);
    }
    if (printer) {
      EndDocPrinter(printer);
      ClosePrinter(printer);
    }
    plattest::RemoveMachine(root);
  }
};

void BM_JournalEscapeRecords(benchmark::State &st) {
  Job job;
  if (!job.Open()) {
    st.SkipWithError("no spooler job");
    job.Close();
    return;
  }
  const DWORD n = static_cast<DWORD>(st.range(0));
  std::vector<BYTE> data(n, 0x5A);
  int64_t records = 0;
  for (auto _ : st) {
    // Journal offsets stay below 2^31: a new journal every 256 MB.
    if (job.state->dwOffset > (256u << 20)) job.state->dwOffset = 0;
    jfWriteEscapeRecord(&job.pdev, 15005, data.data(), n);
    ++records;
  }
  if (job.state->dwError) st.SkipWithError("the journal write failed");
  st.SetItemsProcessed(records);
  st.SetBytesProcessed(records * static_cast<int64_t>(1 + JNLESCAPE_HEADER_SIZE + n));
  job.Close();
}
BENCHMARK(BM_JournalEscapeRecords)->Arg(12)->Arg(256)->Arg(4096)->Arg(65536);

}  // namespace
