// Test support of the spooler shim's tests: record streams built byte by byte, a printer on a
// port file installed through the spooler's own API, a spooler job on it, and the shim module
// loaded from one of the test folders (with the stand-in printer interface DLL, one without
// SPLWritePrinter, or none), its exports bound by name as the PCL output module binds them.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>
#include <machine_test.h>
#include <platform_test.h>
#include <sys/stat.h>
#include <windows.h>
#include <winspool.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../model/printer_setup.h"
#include "splfunc.h"
#include "splrecord.h"

namespace spooltest {

// A record stream, written as the PCL output module writes it.
struct Stream {
  std::vector<BYTE> bytes;

  Stream &Rec(LONG op, LONG value) {
    BYTE h[SPLRECORD_HEADER_SIZE];
    SplPutRecord(h, op, value);
    bytes.insert(bytes.end(), h, h + sizeof h);
    return *this;
  }
  Stream &Payload(LONG op, const std::vector<BYTE> &payload) {
    Rec(op, static_cast<LONG>(payload.size()));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return *this;
  }
  Stream &Data(const std::string &s, LONG op = SPLOP_DATA) {
    return Payload(op, std::vector<BYTE>(s.begin(), s.end()));
  }
  Stream &Direct(const std::string &s) { return Data(s, SPLOP_DIRECTDATA); }
  static std::vector<BYTE> Name(const std::u16string &name) {
    std::vector<BYTE> v((name.size() + 1) * 2, 0);
    memcpy(v.data(), name.data(), name.size() * 2);
    return v;
  }
  Stream &Named(LONG op, const std::u16string &name) { return Payload(op, Name(name)); }
  Stream &SizePlus(const std::u16string &name, LONG number) {
    std::vector<BYTE> v = Name(name);
    BYTE n[4];
    memcpy(n, &number, 4);
    v.insert(v.end(), n, n + 4);
    return Payload(SPLOP_FILESIZEPLUS, v);
  }
  Stream &PrinterData(const std::u16string &value, const std::u16string &printer, const std::vector<BYTE> &data) {
    std::vector<BYTE> v = Name(value), p = Name(printer);
    v.insert(v.end(), p.begin(), p.end());
    v.insert(v.end(), data.begin(), data.end());
    return Payload(SPLOP_SETPRINTERDATA, v);
  }
  Stream &Raw(const std::vector<BYTE> &raw) {
    bytes.insert(bytes.end(), raw.begin(), raw.end());
    return *this;
  }
};

typedef HANDLE(WINAPI *PFN_START)(HANDLE, DWORD);
typedef BOOL(WINAPI *PFN_WRITE)(HANDLE, LPVOID, DWORD, LPDWORD);
typedef BOOL(WINAPI *PFN_JOB)(HANDLE);
typedef void(WINAPI *PFN_CLOSE)(HANDLE);
typedef const LONG *(WINAPI *PFN_COUNTS)();

template <class F>
F Bind(HMODULE m, const char *name) {
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(m, name)));
}

inline std::u16string WinPath(const std::string &posix) { return plattest::MapToWindows(posix); }

inline std::vector<BYTE> ReadAll(const std::u16string &path) {
  std::vector<BYTE> out;
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return out;
  BYTE chunk[4096];
  DWORD got = 0;
  while (ReadFile(f, chunk, sizeof chunk, &got, nullptr) && got) out.insert(out.end(), chunk, chunk + got);
  CloseHandle(f);
  return out;
}

inline bool WriteAll(const std::u16string &path, const std::string &bytes) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok = WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(f);
  return ok && written == bytes.size();
}

inline bool Exists(const std::u16string &path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

inline std::string Text(const std::vector<BYTE> &v) { return std::string(v.begin(), v.end()); }

class ShimTest : public plattest::MachineTest {
 protected:
  static constexpr const char16_t *kPrinter = u"Shim Printer";
  static constexpr const char16_t *kOther = u"Other Printer";

  void SetUp() override {
    MachineTest::SetUp();
    // Temporary captures go to a folder of this machine, so a test can see them come and go.
    tmp_ = root() + "/tmp";
    mkdir(tmp_.c_str(), 0700);
    const char *old = getenv("TMPDIR");
    oldTmp_ = old ? old : "";
    hadTmp_ = old != nullptr;
    setenv("TMPDIR", tmp_.c_str(), 1);
    ASSERT_TRUE(modeltest::InstallPrinter(kPrinter, u"Shim Test Driver"));
    CreateDirectoryW(u"C:\\PAGEOVER", nullptr);
  }
  void TearDown() override {
    if (shim_) FreeLibrary(shim_);
    shim_ = nullptr;
    if (standIn_) FreeLibrary(standIn_);
    standIn_ = nullptr;
    if (printer_) ClosePrinter(printer_);
    printer_ = nullptr;
    if (hadTmp_) setenv("TMPDIR", oldTmp_.c_str(), 1);
    else unsetenv("TMPDIR");
    MachineTest::TearDown();
  }

  // Loads the shim from one of the test folders: "full", "nowrite" or "none".
  void LoadShim(const char *folder = "full") {
    folder_ = std::string(SPOOL_TEST_DIR) + "/" + folder;
    shim_ = LoadLibraryW(WinPath(folder_ + "/VARKO5S.DLL").c_str());
    ASSERT_NE(shim_, nullptr) << GetLastError();
    start_ = Bind<PFN_START>(shim_, "DrvSplStartDoc");
    write_ = Bind<PFN_WRITE>(shim_, "DrvSplWritePrinter");
    endDoc_ = Bind<PFN_JOB>(shim_, "DrvSplEndDoc");
    abort_ = Bind<PFN_JOB>(shim_, "DrvSplAbort");
    startPage_ = Bind<PFN_JOB>(shim_, "DrvSplStartPage");
    endPage_ = Bind<PFN_JOB>(shim_, "DrvSplEndPage");
    close_ = Bind<PFN_CLOSE>(shim_, "DrvSplClose");
    ASSERT_TRUE(start_ && write_ && endDoc_ && abort_ && startPage_ && endPage_ && close_);
  }

  // The stand-in's call counts (the test holds its own reference until it ends).
  const LONG *StandInCounts() {
    if (!standIn_) standIn_ = LoadLibraryW(WinPath(folder_ + "/VARKO5U.DLL").c_str());
    if (!standIn_) return nullptr;
    auto counts = Bind<PFN_COUNTS>(standIn_, "StandInCounts");
    return counts ? counts() : nullptr;
  }

  // A spooler job on the printer, opened as an ordinary user opens it.
  void StartSpoolerJob(const char16_t *printer = kPrinter) {
    std::u16string name = printer;
    ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, nullptr));
    std::u16string doc = u"shim test";
    DOC_INFO_1W di{doc.data(), nullptr, nullptr};
    jobId_ = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&di));
    ASSERT_NE(jobId_, 0u);
  }

  // Shim loaded, spooler job started, shim job started.
  void Begin(const char *folder = "full") {
    LoadShim(folder);
    if (HasFatalFailure()) return;
    StartSpoolerJob();
    if (HasFatalFailure()) return;
    job_ = start_(printer_, jobId_);
    ASSERT_NE(job_, nullptr);
  }

  BOOL Write(const Stream &s, DWORD *written = nullptr) { return Write(s.bytes, written); }
  BOOL Write(const std::vector<BYTE> &b, DWORD *written = nullptr) {
    DWORD w = 0xDEAD;
    const BOOL ok = write_(job_, const_cast<BYTE *>(b.data()), static_cast<DWORD>(b.size()), &w);
    if (written) *written = w;
    return ok;
  }

  // Ends the shim job and the spooler job; the bytes of the printer's port file.
  std::string Finish(bool aborted = false) {
    if (job_) {
      if (aborted) abort_(job_);
      else endDoc_(job_);
      close_(job_);
      job_ = nullptr;
    }
    EndDocPrinter(printer_);
    ClosePrinter(printer_);
    printer_ = nullptr;
    return Text(ReadAll(std::u16string(u"C:\\") + kPrinter + u".prn"));
  }

  // Files in this machine's temporary folder whose names begin with the capture prefix.
  int TempCaptures() const {
    int n = 0;
    if (DIR *d = opendir(tmp_.c_str())) {
      while (dirent *e = readdir(d))
        if (strncasecmp(e->d_name, "Q4K", 3) == 0) ++n;
      closedir(d);
    }
    return n;
  }

  // One whole job on the loaded shim: its stream in the given buffers, then the port's bytes
  // (the port file is emptied first). `ok` receives the AND of the write results.
  std::string RunJob(const std::vector<std::vector<BYTE>> &buffers, bool *ok = nullptr) {
    plattest::TruncatePortFile(std::u16string(u"C:\\") + kPrinter + u".prn");
    StartSpoolerJob();
    job_ = start_(printer_, jobId_);
    EXPECT_NE(job_, nullptr);
    bool all = true;
    for (const auto &b : buffers) all = Write(b) && all;
    if (ok) *ok = all;
    return Finish();
  }
  std::string RunJob(const Stream &s, bool *ok = nullptr) {
    return RunJob(std::vector<std::vector<BYTE>>(1, s.bytes), ok);
  }

  HMODULE shim_ = nullptr, standIn_ = nullptr;
  std::string folder_, tmp_, oldTmp_;
  bool hadTmp_ = false;
  PFN_START start_ = nullptr;
  PFN_WRITE write_ = nullptr;
  PFN_JOB endDoc_ = nullptr, abort_ = nullptr, startPage_ = nullptr, endPage_ = nullptr;
  PFN_CLOSE close_ = nullptr;
  HANDLE printer_ = nullptr;
  DWORD jobId_ = 0;
  HANDLE job_ = nullptr;
};

}  // namespace spooltest
