// The document calls on a printer DC: StartDocW, StartPage, EndPage (with the band loop of a
// banding surface), EndDoc, AbortDoc and SetAbortProc, each with its document events, spooler
// job calls and driver calls in the order the system makes them.
#include <windows.h>
#include <winspool.h>

#include <cstddef>

#include "gdi32/printer_dc.h"

using namespace plat;
using namespace plat::gdi;

namespace {

// A band loop that never ends is the driver's fault; the page fails instead of hanging.
constexpr int kMaxBands = 1 << 20;

void keep_error(DWORD fallback) {
  if (GetLastError() == 0) SetLastError(fallback);
}

// The caller's DOCINFOW as far as its cbSize reaches.
DOCINFOW copy_docinfo(const DOCINFOW *info) {
  DOCINFOW c{};
  c.cbSize = sizeof(DOCINFOW);
  size_t n = info->cbSize > 0 && static_cast<size_t>(info->cbSize) < sizeof(DOCINFOW)
                 ? static_cast<size_t>(info->cbSize)
                 : sizeof(DOCINFOW);
  if (n >= offsetof(DOCINFOW, lpszDocName) + sizeof(LPCWSTR)) c.lpszDocName = info->lpszDocName;
  if (n >= offsetof(DOCINFOW, lpszOutput) + sizeof(LPCWSTR)) c.lpszOutput = info->lpszOutput;
  if (n >= offsetof(DOCINFOW, lpszDatatype) + sizeof(LPCWSTR)) c.lpszDatatype = info->lpszDatatype;
  if (n >= offsetof(DOCINFOW, fwType) + sizeof(DWORD)) c.fwType = info->fwType;
  return c;
}

int start_doc(PrinterDc &dc, const DOCINFOW *info) {
  if (dc.is_ic || dc.doc_started) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  // The DLL sees GDI's copy through a pointer it may redirect; what it hands over must
  // stay valid until the document ends, so only the strings are copied here.
  DOCINFOW copy = copy_docinfo(info);
  DOCINFOW *pdi = &copy;
  SetLastError(0);
  if (raise_document_event(dc, dc.handle, DOCUMENTEVENT_STARTDOC, sizeof pdi, &pdi, 0, nullptr) ==
      DOCUMENTEVENT_FAILURE) {
    SetLastError(ERROR_PRINT_CANCELLED);
    return SP_ERROR;
  }
  if (!pdi) pdi = &copy;
  std::u16string doc_name = pdi->lpszDocName ? pdi->lpszDocName : u"";
  std::u16string output = pdi->lpszOutput ? pdi->lpszOutput : u"";
  std::u16string datatype = u"RAW";

  DOC_INFO_1W job{};
  job.pDocName = doc_name.data();
  job.pOutputFile = output.empty() ? nullptr : output.data();
  job.pDatatype = datatype.data();
  SetLastError(0);
  DWORD job_id = StartDocPrinterW(dc.printer, 1, reinterpret_cast<LPBYTE>(&job));
  if (job_id == 0) {
    keep_error(ERROR_PRINT_CANCELLED);
    return SP_ERROR;
  }
  dc.doc_name = doc_name;
  dc.job_id = job_id;
  dc.page_number = 0;
  dc.in_page = false;
  dc.doc_started = true;
  if (auto start = driver_fn<PFN_DrvStartDoc>(dc, INDEX_DrvStartDoc)) {
    SURFOBJ *so = printer_dc_surface(dc);
    SetLastError(0);
    if (!so || !start(so, dc.doc_name.data(), job_id)) {
      DWORD err = GetLastError();
      abort_document(dc);
      SetLastError(err ? err : ERROR_PRINT_CANCELLED);
      return SP_ERROR;
    }
  }
  if (raise_document_event(dc, dc.handle, DOCUMENTEVENT_STARTDOCPOST, 0, nullptr, 0, nullptr) ==
      DOCUMENTEVENT_FAILURE) {
    abort_document(dc);
    SetLastError(ERROR_PRINT_CANCELLED);
    return SP_ERROR;
  }
  return static_cast<int>(job_id);
}

int start_page(PrinterDc &dc) {
  if (!dc.doc_started || dc.in_page) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  // Drawing and escapes the DLL issues inside this event reach the driver before its
  // start of the page.
  if (raise_document_event(dc, dc.handle, DOCUMENTEVENT_STARTPAGE, 0, nullptr, 0, nullptr) ==
      DOCUMENTEVENT_FAILURE) {
    SetLastError(ERROR_PRINT_CANCELLED);
    return SP_ERROR;
  }
  SetLastError(0);
  if (!StartPagePrinter(dc.printer)) {
    keep_error(ERROR_PRINT_CANCELLED);
    return SP_ERROR;
  }
  dc.in_page = true;
  ++dc.page_number;
  // A banding surface begins its page at DrvStartBanding instead.
  if (!printer_dc_banding(dc)) {
    if (auto start = driver_fn<PFN_DrvStartPage>(dc, INDEX_DrvStartPage)) {
      SURFOBJ *so = printer_dc_surface(dc);
      SetLastError(0);
      if (!so || !start(so)) {
        keep_error(ERROR_PRINT_CANCELLED);
        return SP_ERROR;
      }
    }
  }
  return 1;
}

// Sends the page to the driver: DrvSendPage, or the band loop of a banding surface.
bool send_page(PrinterDc &dc) {
  SURFOBJ *so = printer_dc_surface(dc);
  if (!so) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  SetLastError(0);
  if (!printer_dc_banding(dc)) {
    auto send = driver_fn<PFN_DrvSendPage>(dc, INDEX_DrvSendPage);
    return !send || send(so);
  }
  auto start = driver_fn<PFN_DrvStartBanding>(dc, INDEX_DrvStartBanding);
  auto next = driver_fn<PFN_DrvNextBand>(dc, INDEX_DrvNextBand);
  if (!start || !next) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return false;
  }
  POINTL origin{0, 0};
  if (!start(so, &origin)) return false;
  for (int band = 0; band < kMaxBands; ++band) {
    if (origin.x == -1 && origin.y == -1) return true;
    replay_page_into_band(dc, origin);
    if (!next(so, &origin)) return false;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return false;
}

int end_page(PrinterDc &dc) {
  if (!dc.doc_started || !dc.in_page) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  if (raise_document_event(dc, dc.handle, DOCUMENTEVENT_ENDPAGE, 0, nullptr, 0, nullptr) ==
      DOCUMENTEVENT_FAILURE) {
    dc.in_page = false;
    SetLastError(ERROR_PRINT_CANCELLED);
    return SP_ERROR;
  }
  bool sent = send_page(dc);
  DWORD err = GetLastError();
  dc.in_page = false;
  if (!sent) {
    SetLastError(err ? err : ERROR_PRINT_CANCELLED);
    return SP_ERROR;
  }
  SetLastError(0);
  if (!EndPagePrinter(dc.printer)) {
    keep_error(ERROR_PRINT_CANCELLED);
    return SP_ERROR;
  }
  // The application's abort procedure is asked once per page whether the job goes on.
  if (ABORTPROC proc = dc.abort_proc) {
    if (!proc(dc.handle, 0)) {
      abort_document(dc);
      SetLastError(ERROR_PRINT_CANCELLED);
      return SP_APPABORT;
    }
  }
  return 1;
}

int end_doc(PrinterDc &dc) {
  if (!dc.doc_started) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  bool ok = true;
  DWORD err = 0;
  if (dc.in_page && end_page(dc) <= 0) {
    ok = false;
    err = GetLastError();
    if (!dc.doc_started) {  // the abort procedure ended the job
      SetLastError(err);
      return SP_ERROR;
    }
  }
  raise_document_event(dc, dc.handle, DOCUMENTEVENT_ENDDOC, 0, nullptr, 0, nullptr);
  if (auto end = driver_fn<PFN_DrvEndDoc>(dc, INDEX_DrvEndDoc)) {
    SURFOBJ *so = printer_dc_surface(dc);
    SetLastError(0);
    if (!so || !end(so, 0)) {
      if (ok) err = GetLastError();
      ok = false;
    }
  }
  // The spooler has finished the output when this returns, before ENDDOCPOST.
  SetLastError(0);
  if (!EndDocPrinter(dc.printer)) {
    if (ok) err = GetLastError();
    ok = false;
  }
  dc.doc_started = false;
  dc.job_id = 0;
  raise_document_event(dc, dc.handle, DOCUMENTEVENT_ENDDOCPOST, 0, nullptr, 0, nullptr);
  if (!ok) {
    SetLastError(err ? err : ERROR_PRINT_CANCELLED);
    return SP_ERROR;
  }
  return 1;
}

template <class F>
int with_dc(HDC hdc, F f) {
  auto dc = printer_dc_get(hdc);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return SP_ERROR;
  }
  std::lock_guard<std::recursive_mutex> g(dc->mu);
  if (dc->deleted) {
    SetLastError(ERROR_INVALID_HANDLE);
    return SP_ERROR;
  }
  try {
    return f(*dc);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return SP_ERROR;
  }
}

}  // namespace

WINGDIAPI int WINAPI StartDocW(HDC dc, const DOCINFOW *info) {
  return with_dc(dc, [&](PrinterDc &d) { return start_doc(d, info); });
}

WINGDIAPI int WINAPI StartPage(HDC dc) {
  return with_dc(dc, [&](PrinterDc &d) { return start_page(d); });
}

WINGDIAPI int WINAPI EndPage(HDC dc) {
  return with_dc(dc, [&](PrinterDc &d) { return end_page(d); });
}

WINGDIAPI int WINAPI EndDoc(HDC dc) {
  return with_dc(dc, [&](PrinterDc &d) { return end_doc(d); });
}

WINGDIAPI int WINAPI AbortDoc(HDC dc) {
  return with_dc(dc, [&](PrinterDc &d) {
    if (!d.doc_started) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return SP_ERROR;
    }
    abort_document(d);
    return 1;
  });
}

WINGDIAPI int WINAPI SetAbortProc(HDC dc, ABORTPROC proc) {
  return with_dc(dc, [&](PrinterDc &d) {
    d.abort_proc = proc;
    return 1;
  });
}
