// Test support of the job-finishing core's tests: a machine with the driver package and its
// default printer, a model control block of device 0 bound to the built PCL core (loaded by
// file name, as the graphics driver does) and to the model's job-finishing description, a
// scripted job-finishing callback, and device contexts enabled through the core's own entry
// with a spooler job behind them, whose journal is read back with the codec.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
#include <winddi.h>
#include <winspool.h>

#include <functional>
#include <string>
#include <vector>

#include "e2e_page.h"
#include "jfdata.h"
#include "journal.h"
#include "mcb.h"
#include "platform_test.h"
#include "printjob.h"
#include "recorder.h"

namespace jftest {

// One call of the job-finishing callback.
struct ModelRequest {
  LONG request;
  LONG size;
};

class JfTest : public e2etest::PrinterTest {
 protected:
  void SetUp() override {
    PrinterTest::SetUp();
    const std::string dir = printdoc::DriverDirectory();
    pcl_ = LoadLibraryW(plattest::MapToWindows(dir + "/VARKO5P.DLL").c_str());
    ASSERT_NE(pcl_, nullptr);
    fonts_ = LoadLibraryW(plattest::MapToWindows(dir + "/VARKO5X.DLL").c_str());
    ASSERT_NE(fonts_, nullptr);
    auto get = reinterpret_cast<PFN_GETFUNCTABLE>(reinterpret_cast<void (*)()>(GetProcAddress(pcl_, "GetFuncTable")));
    ASSERT_NE(get, nullptr);
    pclTable_ = get(pcl_);
    mcb_ = CreateModelControlBlock(0);
    ASSERT_NE(mcb_, nullptr);
    mcb_->hFontRes = fonts_;
    mcb_->pPCLFuncTable = pclTable_;
    mcb_->pJFData = &JfData0;
    mcb_->pfnJobFinishCallBack = &JfTest::Callback;
    current_ = this;
    jfHeapSetUp();
  }
  void TearDown() override {
    for (DHPDEV d : pdevs_) jfDisablePDEV(d);
    if (printer_) {
      EndDocPrinter(printer_);
      ClosePrinter(printer_);
    }
    current_ = nullptr;
    if (mcb_) {
      mcb_->hFontRes = nullptr;
      mcb_->pJFData = nullptr;
      mcb_->pPCLFuncTable = nullptr;
      mcb_->pfnJobFinishCallBack = nullptr;
    }
    if (fonts_) FreeLibrary(fonts_);
    if (pcl_) FreeLibrary(pcl_);
    plattest::ClearFailures();
    PrinterTest::TearDown();
  }

  static LONG Callback(MCB *, void *, CDEVMODE *rec, LONG reserved, LONG request, void *data) {
    JfTest *t = current_;
    if (!t) return 0;
    t->requests_.push_back({request, reserved});
    return t->answer_ ? t->answer_(request, data, reserved, rec) : 0;
  }

  // The driver's DEVMODE with `settings` applied.
  std::vector<BYTE> Devmode(std::vector<std::pair<std::string, long>> settings, int duplex = 0,
                            int copies = 0) {
    printdoc::Options o;
    o.settings = std::move(settings);
    o.duplex = duplex;
    o.copies = copies;
    std::vector<BYTE> dm;
    std::string error;
    EXPECT_TRUE(printdoc::BuildDevmode(o, &dm, &error)) << error;
    return dm;
  }

  // A settings record of the model's layout, merged from `dm` as the PCL core merges it.
  std::vector<BYTE> Record(const std::vector<BYTE> &dm) {
    std::vector<BYTE> rec(mcb_->iFullSize);
    std::memcpy(rec.data(), mcb_->pDefaultDM, rec.size());
    auto *r = reinterpret_cast<CDEVMODE *>(rec.data());
    mcb_->pfnMergeEnvironment(mcb_, r, reinterpret_cast<const DEVMODEW *>(dm.data()));
    if (mcb_->pfnDMtoUICB) mcb_->pfnDMtoUICB(mcb_, r);
    return rec;
  }

  // A spooler job on the default printer writing into `output` (POSIX path).
  HANDLE OpenJob(const std::string &output) {
    std::u16string name = printdoc::kDefaultPrinter;
    EXPECT_TRUE(OpenPrinterW(name.data(), &printer_, nullptr));
    std::u16string out = plattest::MapToWindows(output), doc = u"jf test";
    DOC_INFO_1W di{};
    di.pDocName = doc.data();
    di.pOutputFile = out.data();
    EXPECT_NE(StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&di)), 0u);
    return printer_;
  }

  // Enables a device context through the core's own slot 0 with the DEVMODE `dm`.
  PDEV *Enable(const std::vector<BYTE> &dm, HANDLE printer) {
    std::u16string name = printdoc::kDefaultPrinter;
    gdiinfo_ = GDIINFO{};
    devinfo_ = DEVINFO{};
    DHPDEV d = jfEnablePDEV(mcb_, const_cast<DEVMODEW *>(reinterpret_cast<const DEVMODEW *>(dm.data())), nullptr, 0,
                            nullptr, sizeof(GDIINFO), reinterpret_cast<ULONG *>(&gdiinfo_), sizeof(DEVINFO),
                            &devinfo_, nullptr, name.data(), printer);
    if (d) pdevs_.push_back(d);
    return AsPdev(d);
  }
  void Disable(PDEV *pdev) {
    for (auto it = pdevs_.begin(); it != pdevs_.end(); ++it)
      if (*it == reinterpret_cast<DHPDEV>(pdev)) {
        pdevs_.erase(it);
        break;
      }
    jfDisablePDEV(reinterpret_cast<DHPDEV>(pdev));
  }

  SURFOBJ *Surface(PDEV *pdev) {
    so_ = SURFOBJ{};
    so_.dhpdev = reinterpret_cast<DHPDEV>(pdev);
    return &so_;
  }

  // Sends the journal name escape with a fresh name of the temporary folder; the name.
  std::u16string SetJournalName(PDEV *pdev) {
    WCHAR dir[MAX_PATH], name[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    GetTempFileNameW(dir, u"Q4K", 0, name);
    BYTE buffer[520] = {};
    std::memcpy(buffer, name, std::char_traits<char16_t>::length(name) * 2);
    EXPECT_EQ(jfEscape(Surface(pdev), ESC_SETJOURNALNAME, sizeof(buffer), buffer, 0, nullptr), sizeof(buffer));
    return name;
  }

  // Ends the spooler job and reads what it wrote.
  std::vector<BYTE> FinishJob(const std::string &output) {
    EndDocPrinter(printer_);
    ClosePrinter(printer_);
    printer_ = nullptr;
    std::string bytes = e2etest::ReadFile(output);
    return std::vector<BYTE>(bytes.begin(), bytes.end());
  }

  // The model answers request 10 as the graphics driver's callback does, nothing else.
  void AnswerRotationOnly();

  std::string Output(const char *name) const { return root() + "/" + name; }

  HMODULE pcl_ = nullptr, fonts_ = nullptr;
  const MODULE_FUNCTION_TABLE *pclTable_ = nullptr;
  MCB *mcb_ = nullptr;
  HANDLE printer_ = nullptr;
  std::vector<DHPDEV> pdevs_;
  GDIINFO gdiinfo_{};
  DEVINFO devinfo_{};
  SURFOBJ so_{};
  std::vector<ModelRequest> requests_;
  std::function<LONG(LONG request, void *data, LONG size, CDEVMODE *rec)> answer_;
  static inline JfTest *current_ = nullptr;
};

// The render side's answer to request 10 (the rotation record) for an N-up job of 4 pages.
inline LONG AnswerRotation(void *data) {
  JFROTATIONRECORD r{1, 1, 2, 0, 0, 1, 1, 2, 90, 90, 1};
  std::memcpy(data, &r, sizeof(r));
  return 1;
}

inline void JfTest::AnswerRotationOnly() {
  answer_ = [](LONG request, void *data, LONG, CDEVMODE *) -> LONG {
    return request == 10 ? AnswerRotation(data) : 0;
  };
}

}  // namespace jftest
