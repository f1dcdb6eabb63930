// Jobs: a document per StartDocPrinterW (asked of the driver first with DevQueryPrintEx),
// pages, WritePrinter into the spool file, EndDocPrinter writing the job out before it
// returns, AbortPrinter discarding it; AddJobW/ScheduleJob for callers that write the spool
// file themselves; reading and changing queued jobs (JOB_INFO levels 1 and 2).
#include <windows.h>
#include <winspool.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

#include "core/db.h"
#include "core/faults.h"
#include "core/paths.h"
#include "core/text.h"
#include "winspool/driver_calls.h"
#include "winspool/pack.h"
#include "winspool/port_output.h"
#include "winspool/printer_handle.h"
#include "winspool/store.h"

using namespace plat;
using namespace plat::spl;

namespace {

BOOL fail(DWORD err) {
  SetLastError(err);
  return FALSE;
}

std::u16string str(LPCWSTR s) { return s ? std::u16string(s) : std::u16string(); }

bool is_file_port(const std::u16string &port) { return iequals(port, u"FILE:"); }

void update(const std::function<void(JobRow &)> &change, DWORD id) {
  db_transaction(TxKind::Write, [&](sqlite3 *db) {
    JobRow j;
    if (!get_job(db, id, &j)) return false;
    change(j);
    return update_job(db, j);
  });
}

// Makes a queued job for the handle; false with the error set.
bool new_job(PrinterHandle &h, const std::u16string &document, const std::u16string &output,
             const std::u16string &datatype, JobRow *job, PrinterRow *printer) {
  DWORD err = ERROR_SUCCESS;
  std::u16string user = current_user();
  bool ok = db_transaction(TxKind::Write, [&](sqlite3 *db) {
    if (!get_printer(db, h.printer_id, printer)) {
      err = ERROR_PRINTER_DELETED;
      return false;
    }
    job->printer_id = printer->id;
    job->printer = printer->name;
    job->document = document;
    job->user = user;
    job->machine = computer_name();
    job->datatype = datatype;
    job->output_file = output;
    job->status = JOB_STATUS_SPOOLING;
    job->priority = printer->default_priority ? printer->default_priority : 1;
    GetSystemTime(&job->submitted);
    job->devmode = h.devmode;
    if (!insert_job(db, job)) {
      err = ERROR_CANTWRITE;
      return false;
    }
    return true;
  });
  if (!ok) SetLastError(err && err != ERROR_CANTWRITE ? err : db_write_error());
  return ok;
}

bool job_of(int64_t printer, DWORD id, JobRow *out) {
  bool found = false;
  db_transaction(TxKind::Read, [&](sqlite3 *db) {
    PrinterRow p;
    if (!get_printer(db, printer, &p)) return true;
    for (auto &j : queued_jobs(db, printer, (p.attributes & PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS) != 0))
      if (j.id == id) {
        *out = j;
        found = true;
      }
    return true;
  });
  return found;
}

struct JobView {
  JobRow job;
  DWORD position = 0;
  std::u16string driver;
};

void fill_job(Packer &pk, size_t at, DWORD level, const JobView &v) {
  const JobRow &j = v.job;
  if (level == 1) {
    JOB_INFO_1W r{};
    r.JobId = j.id;
    r.pPrinterName = pk.str(j.printer);
    r.pMachineName = pk.str(j.machine);
    r.pUserName = pk.str(j.user);
    r.pDocument = pk.str(j.document);
    r.pDatatype = pk.str(j.datatype);
    r.pStatus = pk.opt(j.status_text);
    r.Status = j.status;
    r.Priority = j.priority;
    r.Position = v.position;
    r.TotalPages = j.pages;
    r.PagesPrinted = (j.status & JOB_STATUS_PRINTED) ? j.pages : 0;
    r.Submitted = j.submitted;
    pk.put(at, r);
    return;
  }
  JOB_INFO_2W r{};
  r.JobId = j.id;
  r.pPrinterName = pk.str(j.printer);
  r.pMachineName = pk.str(j.machine);
  r.pUserName = pk.str(j.user);
  r.pDocument = pk.str(j.document);
  r.pNotifyName = pk.str(j.user);
  r.pDatatype = pk.str(j.datatype);
  r.pPrintProcessor = pk.str(u"WinPrint");
  r.pParameters = pk.str(u"");
  r.pDriverName = pk.str(v.driver);
  r.pDevMode = pk.devmode(j.devmode);
  r.pStatus = pk.opt(j.status_text);
  r.pSecurityDescriptor = nullptr;
  r.Status = j.status;
  r.Priority = j.priority;
  r.Position = v.position;
  r.TotalPages = j.pages;
  r.Size = j.size;
  r.Submitted = j.submitted;
  r.Time = 0;
  r.PagesPrinted = (j.status & JOB_STATUS_PRINTED) ? j.pages : 0;
  pk.put(at, r);
}

std::vector<JobView> views_of(int64_t printer) {
  std::vector<JobView> out;
  db_transaction(TxKind::Read, [&](sqlite3 *db) {
    PrinterRow p;
    if (!get_printer(db, printer, &p)) return true;
    DWORD pos = 0;
    for (auto &j : queued_jobs(db, printer, (p.attributes & PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS) != 0))
      out.push_back(JobView{j, ++pos, p.driver});
    return true;
  });
  return out;
}

// Sends a finished spool file to the job's target and marks the job printed (or failed).
DWORD print_job(DWORD id, const std::string &spool, DWORD pages, DWORD size) {
  JobRow j;
  PrinterRow p;
  bool found = false;
  db_transaction(TxKind::Read, [&](sqlite3 *db) {
    found = get_job(db, id, &j) && get_printer(db, j.printer_id, &p);
    return true;
  });
  if (!found) return ERROR_PRINTER_DELETED;
  if (j.done) return ERROR_PRINT_CANCELLED;  // cancelled or purged while it was spooled
  bool to_port = j.output_file.empty();
  std::u16string target = to_port ? p.port : j.output_file;
  DWORD err = is_file_port(target) ? DWORD(ERROR_INVALID_PARAMETER) : deliver(spool, target, to_port);
  if (!err && !(p.attributes & PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS)) {
    // Delivered and not kept: the job is finished, its spool file and its row go, so the
    // store holds the queue and not every job ever printed.
    ::unlink(spool.c_str());
    db_transaction(TxKind::Write, [&](sqlite3 *db) { return delete_job(db, id); });
    return err;
  }
  update(
      [&](JobRow &r) {
        r.pages = pages;
        r.size = size;
        r.done = true;
        if (err) {
          r.status = JOB_STATUS_ERROR;
          r.status_text = u"Error - Printing";
        } else {
          r.status = JOB_STATUS_PRINTED;
        }
      },
      id);
  return err;
}

}  // namespace

namespace plat {
namespace spl {

BOOL end_job(PrinterHandle &h, bool abort) {
  std::unique_ptr<OpenJob> job = std::move(h.job);
  if (!job) return fail(ERROR_SPL_NO_STARTDOC);
  if (job->fd >= 0) ::close(job->fd);
  if (abort) {
    ::unlink(job->spool_path.c_str());
    update(
        [&](JobRow &r) {
          r.done = true;
          r.status = JOB_STATUS_DELETED;
          r.size = job->size;
        },
        job->id);
    return TRUE;
  }
  DWORD err = print_job(job->id, job->spool_path, job->pages, job->size);
  if (err) return fail(err);
  return TRUE;
}

}  // namespace spl
}  // namespace plat

DWORD WINAPI StartDocPrinterW(HANDLE printer, DWORD level, LPBYTE info) {
  auto h = printer_only(printer);
  if (!h) return 0;
  if (level != 1) return fail(ERROR_INVALID_LEVEL);
  if (!info) return fail(ERROR_INVALID_PARAMETER);
  auto *di = reinterpret_cast<DOC_INFO_1W *>(info);
  std::lock_guard<std::mutex> g(h->lock);
  if (h->job) return fail(ERROR_INVALID_PRINTER_STATE);
  std::u16string datatype = di->pDatatype && *di->pDatatype ? di->pDatatype : h->datatype;
  if (!iequals(datatype, u"RAW")) return fail(ERROR_INVALID_DATATYPE);  // only raw jobs; never EMF
  PrinterRow p;
  bool found = false;
  db_transaction(TxKind::Read, [&](sqlite3 *db) {
    found = get_printer(db, h->printer_id, &p);
    return true;
  });
  if (!found) return fail(ERROR_PRINTER_DELETED);
  // An output name equal to the printer's own port is the printer.
  std::u16string output = str(di->pOutputFile);
  if (iequals(output, p.port)) output.clear();
  if (!output.empty() && !is_file_port(output)) {
    std::string posix;
    DWORD err = ERROR_INVALID_NAME;
    if (!to_posix(output, posix, &err)) return fail(err);
  }
  // "FILE:" asks for a file name; with nobody to ask, the job cannot print.
  if (is_file_port(output) || (output.empty() && is_file_port(p.port))) return fail(ERROR_CANCELLED);

  JobRow job;
  if (!new_job(*h, str(di->pDocName), output, u"RAW", &job, &p)) return 0;
  std::vector<BYTE> dm = h->devmode.empty() ? reader_devmode(p.name, p.devmode) : h->devmode;
  std::u16string message;
  if (!query_print(printer, p.name, dm, &message)) {
    // The driver refused the job: it stays in the queue with the driver's reason.
    update(
        [&](JobRow &r) {
          r.status = JOB_STATUS_ERROR;
          r.status_text = message;
          r.devmode = dm;
        },
        job.id);
    record_call("DevQueryPrintEx", p.name, message, FALSE);
    return fail(ERROR_PRINT_CANCELLED);
  }
  auto open = std::make_unique<OpenJob>();
  open->id = job.id;
  open->output = output;
  open->spool_path = spool_file(job.id);
  open->fd = ::open(open->spool_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (open->fd < 0) {
    update([](JobRow &r) { r.done = true, r.status = JOB_STATUS_ERROR; }, job.id);
    return fail(ERROR_NO_SPOOL_SPACE);
  }
  if (h->devmode.empty() && !dm.empty()) update([&](JobRow &r) { r.devmode = dm; }, job.id);
  h->job = std::move(open);
  SetLastError(ERROR_SUCCESS);
  return job.id;
}

BOOL WINAPI StartPagePrinter(HANDLE printer) {
  auto h = printer_only(printer);
  if (!h) return FALSE;
  std::lock_guard<std::mutex> g(h->lock);
  if (!h->job || h->job->added) return fail(ERROR_SPL_NO_STARTDOC);
  h->job->in_page = true;
  h->job->pages++;
  return TRUE;
}

BOOL WINAPI EndPagePrinter(HANDLE printer) {
  auto h = printer_only(printer);
  if (!h) return FALSE;
  std::lock_guard<std::mutex> g(h->lock);
  if (!h->job || h->job->added) return fail(ERROR_SPL_NO_STARTDOC);
  h->job->in_page = false;
  DWORD pages = h->job->pages, size = h->job->size;
  update(
      [&](JobRow &r) {
        r.pages = pages;
        r.size = size;
      },
      h->job->id);
  return TRUE;
}

BOOL WINAPI WritePrinter(HANDLE printer, LPVOID buffer, DWORD size, LPDWORD written) {
  if (written) *written = 0;
  auto h = printer_only(printer);
  if (!h) return FALSE;
  if (!written || (!buffer && size)) return fail(ERROR_INVALID_PARAMETER);
  std::lock_guard<std::mutex> g(h->lock);
  if (!h->job || h->job->added) return fail(ERROR_SPL_NO_STARTDOC);
  DWORD err = ERROR_SUCCESS;
  if (fault_hit("WritePrinter", &err)) return fail(err ? err : ERROR_WRITE_FAULT);
  const char *p = static_cast<const char *>(buffer);
  DWORD done = 0;
  while (done < size) {
    ssize_t n = disk_write(h->job->fd, p + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      h->job->size += done;
      *written = done;
      return fail(errno == ENOSPC ? ERROR_DISK_FULL : ERROR_WRITE_FAULT);
    }
    done += DWORD(n);
  }
  h->job->size += done;
  *written = done;
  return TRUE;
}

BOOL WINAPI ReadPrinter(HANDLE printer, LPVOID, DWORD, LPDWORD read) {
  if (read) *read = 0;
  if (!printer_only(printer)) return FALSE;
  // Ports are files written one way: there is no printer to answer.
  return fail(ERROR_NOT_SUPPORTED);
}

BOOL WINAPI EndDocPrinter(HANDLE printer) {
  auto h = printer_only(printer);
  if (!h) return FALSE;
  std::lock_guard<std::mutex> g(h->lock);
  if (!h->job || h->job->added) return fail(ERROR_SPL_NO_STARTDOC);
  return end_job(*h, false);
}

BOOL WINAPI AbortPrinter(HANDLE printer) {
  auto h = printer_only(printer);
  if (!h) return FALSE;
  std::lock_guard<std::mutex> g(h->lock);
  if (!h->job) return fail(ERROR_SPL_NO_STARTDOC);
  return end_job(*h, true);
}

BOOL WINAPI AddJobW(HANDLE printer, DWORD level, LPBYTE data, DWORD size, LPDWORD needed) {
  auto h = printer_only(printer);
  if (!h) return FALSE;
  if (level != 1) return fail(ERROR_INVALID_LEVEL);
  if (!needed) return fail(ERROR_INVALID_PARAMETER);
  std::lock_guard<std::mutex> g(h->lock);
  if (h->job) return fail(ERROR_INVALID_PRINTER_STATE);
  PrinterRow p;
  bool found = false;
  db_transaction(TxKind::Read, [&](sqlite3 *db) {
    found = get_printer(db, h->printer_id, &p);
    return true;
  });
  if (!found) return fail(ERROR_PRINTER_DELETED);
  if (is_file_port(p.port)) return fail(ERROR_CANCELLED);
  // The answer's size does not depend on the job id's digits: always five of them.
  std::u16string path_model = std::u16string(kSpoolDirectory) + u"\\00000.SPL";
  Packer measure(nullptr, sizeof(ADDJOB_INFO_1W));
  measure.str(path_model);
  *needed = DWORD(measure.needed());
  if (!data || size < *needed) return fail(ERROR_INSUFFICIENT_BUFFER);
  JobRow job;
  if (!new_job(*h, u"", u"", u"RAW", &job, &p)) return FALSE;
  char digits[16];
  std::snprintf(digits, sizeof(digits), "%05u", unsigned(job.id % 100000));
  std::u16string path = std::u16string(kSpoolDirectory) + u"\\" + from_utf8(digits) + u".SPL";
  auto open = std::make_unique<OpenJob>();
  open->id = job.id;
  open->added = true;
  open->spool_path = spool_file(job.id);
  int fd = ::open(open->spool_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd >= 0) ::close(fd);
  h->job = std::move(open);
  return pack_into(data, size, needed, sizeof(ADDJOB_INFO_1W), [&](Packer &pk) {
    ADDJOB_INFO_1W r{};
    r.Path = pk.str(path);
    r.JobId = job.id;
    pk.put(0, r);
  });
}

BOOL WINAPI ScheduleJob(HANDLE printer, DWORD job) {
  auto h = printer_only(printer);
  if (!h) return FALSE;
  std::lock_guard<std::mutex> g(h->lock);
  if (!h->job || !h->job->added) return fail(ERROR_SPL_NO_ADDJOB);
  if (h->job->id != job) return fail(ERROR_INVALID_PARAMETER);
  std::unique_ptr<OpenJob> open = std::move(h->job);
  struct stat st;
  DWORD size = ::stat(open->spool_path.c_str(), &st) == 0 ? DWORD(st.st_size) : 0;
  DWORD err = print_job(open->id, open->spool_path, 0, size);
  return err ? fail(err) : TRUE;
}

BOOL WINAPI GetJobW(HANDLE printer, DWORD job, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  auto h = printer_only(printer);
  if (!h) return FALSE;
  if (!needed) return fail(ERROR_INVALID_PARAMETER);
  if (level != 1 && level != 2) return fail(ERROR_INVALID_LEVEL);
  JobView v;
  bool found = false;
  for (auto &x : views_of(h->printer_id))
    if (x.job.id == job) {
      v = x;
      found = true;
    }
  if (!found) return fail(ERROR_INVALID_PARAMETER);
  size_t rec = level == 1 ? sizeof(JOB_INFO_1W) : sizeof(JOB_INFO_2W);
  return pack_into(buffer, size, needed, rec, [&](Packer &pk) { fill_job(pk, 0, level, v); });
}

BOOL WINAPI SetJobW(HANDLE printer, DWORD job, DWORD level, LPBYTE info, DWORD command) {
  auto h = printer_only(printer);
  if (!h) return FALSE;
  if (level > 2) return fail(ERROR_INVALID_LEVEL);
  if (level && !info) return fail(ERROR_INVALID_PARAMETER);
  JobRow j;
  if (!job_of(h->printer_id, job, &j)) return fail(ERROR_INVALID_PARAMETER);
  if (command > JOB_CONTROL_DELETE) return fail(ERROR_INVALID_PARAMETER);
  std::u16string doc, status_text;
  bool has_doc = false, has_status = false;
  DWORD priority = 0;
  if (level == 1 || level == 2) {
    // The two levels share these members at different places.
    LPWSTR d = level == 1 ? reinterpret_cast<JOB_INFO_1W *>(info)->pDocument
                          : reinterpret_cast<JOB_INFO_2W *>(info)->pDocument;
    LPWSTR s = level == 1 ? reinterpret_cast<JOB_INFO_1W *>(info)->pStatus
                          : reinterpret_cast<JOB_INFO_2W *>(info)->pStatus;
    priority = level == 1 ? reinterpret_cast<JOB_INFO_1W *>(info)->Priority
                          : reinterpret_cast<JOB_INFO_2W *>(info)->Priority;
    if (d) has_doc = true, doc = d;
    if (s) has_status = true, status_text = s;
  }
  update(
      [&](JobRow &r) {
        if (has_doc) r.document = doc;
        if (has_status) r.status_text = status_text;
        if (priority >= 1 && priority <= 99) r.priority = priority;
        switch (command) {
          case JOB_CONTROL_PAUSE: r.status |= JOB_STATUS_PAUSED; break;
          case JOB_CONTROL_RESUME: r.status &= ~DWORD(JOB_STATUS_PAUSED); break;
          case JOB_CONTROL_CANCEL:
          case JOB_CONTROL_DELETE:
            r.status |= JOB_STATUS_DELETED;
            r.done = true;
            break;
          default: break;
        }
      },
      job);
  return TRUE;
}

BOOL WINAPI EnumJobsW(HANDLE printer, DWORD first, DWORD count, DWORD level, LPBYTE buffer, DWORD size,
                      LPDWORD needed, LPDWORD returned) {
  auto h = printer_only(printer);
  if (!h) return FALSE;
  if (!needed || !returned) return fail(ERROR_INVALID_PARAMETER);
  *needed = 0;
  *returned = 0;
  if (level != 1 && level != 2) return fail(ERROR_INVALID_LEVEL);
  std::vector<JobView> all = views_of(h->printer_id);
  std::vector<JobView> pick;
  for (size_t i = first; i < all.size() && pick.size() < count; ++i) pick.push_back(all[i]);
  size_t rec = level == 1 ? sizeof(JOB_INFO_1W) : sizeof(JOB_INFO_2W);
  BOOL ok = pack_into(buffer, size, needed, rec * pick.size(), [&](Packer &pk) {
    for (size_t i = 0; i < pick.size(); ++i) fill_job(pk, i * rec, level, pick[i]);
  });
  if (ok) *returned = DWORD(pick.size());
  return ok;
}
