// Test support of the graphics driver's user-paper store tests: stored papers of a known
// shape, and a fixture with a printer of the model on a fresh machine, a job's settings record
// carrying its handle, and the printer data written the way the printer interface DLL stores it.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "../model/printer_setup.h"
#include "cdevmode.h"
#include "papers.h"
#include "render_fixture.h"
#include "upm_render.h"

namespace upmtest {

using render::UPMhandler;

inline UPM_PAPER Paper(const char16_t *name, LONG w, LONG l) {
  UPM_PAPER p{};
  std::memcpy(p.szName, name, std::char_traits<char16_t>::length(name) * 2);
  p.portrait = {w, l, w - 100, l - 100, 50, 50};
  p.landscape = {l, w, l - 100, w - 100, 60, 60};
  p.dwPaperNumber = 12345;  // the store numbers the papers itself
  p.dwEquivalent = 1;
  p.bEnvelope = 1;
  p.bUnits = 2;
  return p;
}

inline std::vector<BYTE> Bytes(const std::vector<UPM_PAPER> &papers, size_t extra = 0) {
  std::vector<BYTE> b(papers.size() * sizeof(UPM_PAPER) + extra, 0xA5);
  if (!papers.empty()) std::memcpy(b.data(), papers.data(), papers.size() * sizeof(UPM_PAPER));
  return b;
}

inline LONG AsRecordHandle(HANDLE h) { return static_cast<LONG>(reinterpret_cast<LONG_PTR>(h)); }

class RenderUserPapers : public plattest::MachineTest {
 protected:
  void SetUp() override {
    plattest::MachineTest::SetUp();
    UPMhandler::Free();
    ::UPMhandler::SetConfigurationOverride(nullptr);
    ASSERT_TRUE(modeltest::InstallPrinter(u"Office", u"ZORVA VT-K820 PCL5e"));
    printer_ = modeltest::OpenForAdmin(u"Office");
    ASSERT_NE(printer_, nullptr);
    mcb_ = ::CreateModelControlBlock(0);
    ASSERT_NE(mcb_, nullptr);
    record_.assign(reinterpret_cast<BYTE *>(mcb_->pDefaultDM),
                   reinterpret_cast<BYTE *>(mcb_->pDefaultDM) + mcb_->iFullSize);
    SetHandle(printer_);
    // this model's table numbers papers up to 258 (8K, 16K): user papers start behind them
    const DMPAPER *papers = ModelDataTable<DMPAPER>(mcb_->pModelData, MDT_PAPERS);
    LONG last = 256;
    for (LONG i = 0; i < ModelDataValue(mcb_->pModelData, MDT_NUM_PAPERS); ++i)
      if (papers[i].dmPaperSize > last) last = papers[i].dmPaperSize;
    base_ = static_cast<SHORT>(last + 1);
    ASSERT_EQ(base_, 259);
  }
  void TearDown() override {
    UPMhandler::Free();
    ::UPMhandler::SetConfigurationOverride(nullptr);
    GlobalFree(static_cast<HGLOBAL>(static_cast<void *>(mcb_)));
    ClosePrinter(printer_);
    plattest::MachineTest::TearDown();
  }
  void SetHandle(HANDLE h) { CdmRunTime(record_.data(), mcb_->iOffsetSS)->hPrinter = AsRecordHandle(h); }
  void StoreValue(DWORD type, const std::vector<BYTE> &bytes) {
    std::u16string key = u"UserDefinedPaperMetrics";
    ASSERT_EQ(SetPrinterDataW(printer_, key.data(), type, const_cast<BYTE *>(bytes.data()),
                              static_cast<DWORD>(bytes.size())),
              0u);
  }
  void Store(const std::vector<UPM_PAPER> &papers, size_t extra = 0) {
    StoreValue(REG_BINARY, Bytes(papers, extra));
  }
  void DeleteValue() {
    std::u16string key = u"UserDefinedPaperMetrics";
    ASSERT_EQ(DeletePrinterDataW(printer_, key.data()), 0u);
  }
  // The printer data as it is now: type and bytes (type 0 when there is none).
  std::pair<DWORD, std::vector<BYTE>> StoredValue() {
    std::u16string key = u"UserDefinedPaperMetrics";
    DWORD type = 0, needed = 0;
    if (GetPrinterDataW(printer_, key.data(), &type, nullptr, 0, &needed) != ERROR_MORE_DATA) return {0, {}};
    std::vector<BYTE> b(needed);
    GetPrinterDataW(printer_, key.data(), &type, b.data(), needed, &needed);
    return {type, b};
  }
  CDEVMODE *rec() { return reinterpret_cast<CDEVMODE *>(record_.data()); }
  const render::UPMRECORD *Record() { return UPMhandler::Record(0); }
  // The generic callback's metrics for the record's dmPaperSize.
  LONG AskMetrics(SHORT paperNumber, PAPERMETRICS *out) {
    rec()->dm.dmPaperSize = paperNumber;
    MODELGENERICREQUEST req{rec(), reinterpret_cast<LONG_PTR>(out), nullptr};
    return render::ModelGenericCallBack(mcb_, 0, GENERIC_USERPAPERMETRICS, &req);
  }
  HANDLE printer_ = nullptr;
  MCB *mcb_ = nullptr;
  std::vector<BYTE> record_;
  SHORT base_ = 0;
};

}  // namespace upmtest
