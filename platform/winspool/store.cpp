// The spooler's tables in the machine database and the rows they hold.
#include "winspool/store.h"

#include <sys/stat.h>

#include <cstring>

#include "advapi32/registry_store.h"
#include "core/db.h"
#include "core/paths.h"
#include "core/state.h"
#include "core/text.h"

namespace plat {
namespace spl {

const char16_t kEnvironment[] = u"Windows NT x86";
const char16_t kDriverDirectory[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86";
const char16_t kSpoolDirectory[] = u"C:\\WINDOWS\\system32\\spool\\PRINTERS";
const char16_t kPrintersKey[] = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers";
const char16_t kPrinterDataKey[] = u"PrinterDriverData";

namespace {

const bool kSchema = [] {
  db_register_schema(
      "CREATE TABLE IF NOT EXISTS spl_drivers(uname TEXT PRIMARY KEY, name TEXT NOT NULL, environment TEXT,"
      " version INTEGER, driver_file TEXT, data_file TEXT, config_file TEXT, help_file TEXT,"
      " dependent_files TEXT, monitor TEXT, default_datatype TEXT);"
      "CREATE TABLE IF NOT EXISTS spl_printers(id INTEGER PRIMARY KEY AUTOINCREMENT, uname TEXT UNIQUE NOT NULL,"
      " name TEXT NOT NULL, driver TEXT, port TEXT, share TEXT, comment TEXT, location TEXT, sepfile TEXT,"
      " print_processor TEXT, datatype TEXT, parameters TEXT, attributes INTEGER, priority INTEGER,"
      " default_priority INTEGER, start_time INTEGER, until_time INTEGER, status INTEGER, ds_action INTEGER,"
      " devmode BLOB);"
      "CREATE TABLE IF NOT EXISTS spl_user_devmodes(printer INTEGER NOT NULL, uuser TEXT NOT NULL, devmode BLOB,"
      " PRIMARY KEY(printer, uuser));"
      "CREATE TABLE IF NOT EXISTS spl_admin_denied(uprinter TEXT NOT NULL, uuser TEXT NOT NULL,"
      " PRIMARY KEY(uprinter, uuser));"
      "CREATE TABLE IF NOT EXISTS spl_jobs(id INTEGER PRIMARY KEY AUTOINCREMENT, printer_id INTEGER NOT NULL,"
      " printer TEXT, document TEXT, user TEXT, machine TEXT, datatype TEXT, output_file TEXT, status_text TEXT,"
      " status INTEGER, priority INTEGER, pages INTEGER, size INTEGER, submitted BLOB, done INTEGER, devmode BLOB);"
      // A printer's queue is looked up by printer and state, never by scanning every job.
      "CREATE INDEX IF NOT EXISTS spl_jobs_queue ON spl_jobs(printer_id, done);"
      "CREATE TABLE IF NOT EXISTS spl_calls(seq INTEGER PRIMARY KEY AUTOINCREMENT, call TEXT, printer TEXT,"
      " detail TEXT, result INTEGER);"
      "CREATE TABLE IF NOT EXISTS spl_forms(uname TEXT PRIMARY KEY, name TEXT NOT NULL, cx INTEGER, cy INTEGER,"
      " l INTEGER, t INTEGER, r INTEGER, b INTEGER);");
  return true;
}();

std::string u8(const std::u16string &s) { return to_utf8(s); }
std::u16string w(const std::string &s) { return from_utf8(s); }

void make_posix_dirs(const std::u16string &win) {
  std::string posix;
  if (!to_posix(win, posix, nullptr)) return;
  for (size_t i = 1; i <= posix.size(); ++i)
    if (i == posix.size() || posix[i] == '/') ::mkdir(posix.substr(0, i).c_str(), 0700);
}

std::string join_files(const std::vector<std::u16string> &files) {
  std::string out;
  for (const auto &f : files) {
    if (!out.empty()) out += '\n';
    out += u8(f);
  }
  return out;
}

std::vector<std::u16string> split_files(const std::string &s) {
  std::vector<std::u16string> out;
  size_t start = 0;
  while (start < s.size()) {
    size_t e = s.find('\n', start);
    if (e == std::string::npos) e = s.size();
    if (e > start) out.push_back(w(s.substr(start, e - start)));
    start = e + 1;
  }
  return out;
}

const char kPrinterColumns[] =
    "id, name, driver, port, share, comment, location, sepfile, print_processor, datatype, parameters, attributes,"
    " priority, default_priority, start_time, until_time, status, ds_action, devmode";

void read_printer(Stmt &s, PrinterRow *p) {
  p->id = s.int64(0);
  p->name = w(s.text(1));
  p->driver = w(s.text(2));
  p->port = w(s.text(3));
  p->share = w(s.text(4));
  p->comment = w(s.text(5));
  p->location = w(s.text(6));
  p->sepfile = w(s.text(7));
  p->print_processor = w(s.text(8));
  p->datatype = w(s.text(9));
  p->parameters = w(s.text(10));
  p->attributes = DWORD(s.int64(11));
  p->priority = DWORD(s.int64(12));
  p->default_priority = DWORD(s.int64(13));
  p->start_time = DWORD(s.int64(14));
  p->until_time = DWORD(s.int64(15));
  p->status = DWORD(s.int64(16));
  p->ds_action = DWORD(s.int64(17));
  p->devmode = s.is_null(18) ? std::vector<BYTE>() : s.blob(18);
}

void bind_devmode(Stmt &s, int i, const std::vector<BYTE> &dm) {
  if (dm.empty()) s.bind_null(i);
  else s.bind_blob(i, dm.data(), dm.size());
}

const char kJobColumns[] =
    "id, printer_id, printer, document, user, machine, datatype, output_file, status_text, status, priority, pages,"
    " size, submitted, done, devmode";

void read_job(Stmt &s, JobRow *j) {
  j->id = DWORD(s.int64(0));
  j->printer_id = s.int64(1);
  j->printer = w(s.text(2));
  j->document = w(s.text(3));
  j->user = w(s.text(4));
  j->machine = w(s.text(5));
  j->datatype = w(s.text(6));
  j->output_file = w(s.text(7));
  j->status_text = w(s.text(8));
  j->status = DWORD(s.int64(9));
  j->priority = DWORD(s.int64(10));
  j->pages = DWORD(s.int64(11));
  j->size = DWORD(s.int64(12));
  auto t = s.blob(13);
  if (t.size() == sizeof(SYSTEMTIME)) std::memcpy(&j->submitted, t.data(), sizeof(SYSTEMTIME));
  j->done = s.int64(14) != 0;
  j->devmode = s.is_null(15) ? std::vector<BYTE>() : s.blob(15);
}

bool delete_key_tree(sqlite3 *db, int64_t id) {
  Stmt kids(db, "SELECT id FROM reg_keys WHERE parent = ?1");
  kids.bind(1, id);
  std::vector<int64_t> ids;
  while (kids.step()) ids.push_back(kids.int64(0));
  for (int64_t k : ids)
    if (!delete_key_tree(db, k)) return false;
  return reg::delete_key(db, id);
}

}  // namespace

std::string fold(const std::u16string &s) { return to_utf8(upper(s)); }

std::u16string version_directory(DWORD version) {
  std::u16string dir = std::u16string(kDriverDirectory) + u"\\" + from_utf8(std::to_string(version));
  make_posix_dirs(dir);
  return dir;
}

void make_directories() {
  make_posix_dirs(kDriverDirectory);
  make_posix_dirs(kSpoolDirectory);
}

bool get_driver(sqlite3 *db, const std::u16string &name, DriverRow *out) {
  Stmt s(db,
         "SELECT name, environment, version, driver_file, data_file, config_file, help_file, dependent_files,"
         " monitor, default_datatype FROM spl_drivers WHERE uname = ?1");
  s.bind(1, fold(name));
  if (!s.step()) return false;
  if (out) {
    out->name = w(s.text(0));
    out->environment = w(s.text(1));
    out->version = DWORD(s.int64(2));
    out->driver_file = w(s.text(3));
    out->data_file = w(s.text(4));
    out->config_file = w(s.text(5));
    out->help_file = w(s.text(6));
    out->dependent_files = split_files(s.text(7));
    out->monitor = w(s.text(8));
    out->default_datatype = w(s.text(9));
  }
  return true;
}

bool put_driver(sqlite3 *db, const DriverRow &r) {
  Stmt s(db,
         "INSERT OR REPLACE INTO spl_drivers(uname, name, environment, version, driver_file, data_file, config_file,"
         " help_file, dependent_files, monitor, default_datatype) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
  s.bind(1, fold(r.name)).bind(2, u8(r.name)).bind(3, u8(r.environment)).bind(4, int64_t(r.version));
  s.bind(5, u8(r.driver_file)).bind(6, u8(r.data_file)).bind(7, u8(r.config_file)).bind(8, u8(r.help_file));
  s.bind(9, join_files(r.dependent_files)).bind(10, u8(r.monitor)).bind(11, u8(r.default_datatype));
  return s.run();
}

std::vector<std::u16string> printers_using(sqlite3 *db, const std::u16string &driver) {
  std::vector<std::u16string> out;
  for (const auto &p : all_printers(db))
    if (iequals(p.driver, driver)) out.push_back(p.name);
  return out;
}

bool find_printer(sqlite3 *db, const std::u16string &name, PrinterRow *out) {
  std::string sql = std::string("SELECT ") + kPrinterColumns + " FROM spl_printers WHERE uname = ?1";
  Stmt s(db, sql.c_str());
  s.bind(1, fold(name));
  if (!s.step()) return false;
  if (out) read_printer(s, out);
  return true;
}

bool get_printer(sqlite3 *db, int64_t id, PrinterRow *out) {
  std::string sql = std::string("SELECT ") + kPrinterColumns + " FROM spl_printers WHERE id = ?1";
  Stmt s(db, sql.c_str());
  s.bind(1, id);
  if (!s.step()) return false;
  if (out) read_printer(s, out);
  return true;
}

std::vector<PrinterRow> all_printers(sqlite3 *db) {
  std::vector<PrinterRow> out;
  std::string sql = std::string("SELECT ") + kPrinterColumns + " FROM spl_printers ORDER BY uname";
  Stmt s(db, sql.c_str());
  while (s.step()) {
    PrinterRow p;
    read_printer(s, &p);
    out.push_back(std::move(p));
  }
  return out;
}

bool insert_printer(sqlite3 *db, PrinterRow *r) {
  Stmt s(db, "INSERT INTO spl_printers(uname, name) VALUES(?1, ?2)");
  s.bind(1, fold(r->name)).bind(2, u8(r->name));
  if (!s.run()) return false;
  r->id = db_last_insert_id(db);
  return update_printer(db, *r);
}

bool update_printer(sqlite3 *db, const PrinterRow &r) {
  Stmt s(db,
         "UPDATE spl_printers SET driver = ?2, port = ?3, share = ?4, comment = ?5, location = ?6, sepfile = ?7,"
         " print_processor = ?8, datatype = ?9, parameters = ?10, attributes = ?11, priority = ?12,"
         " default_priority = ?13, start_time = ?14, until_time = ?15, status = ?16, ds_action = ?17, devmode = ?18"
         " WHERE id = ?1");
  s.bind(1, r.id).bind(2, u8(r.driver)).bind(3, u8(r.port)).bind(4, u8(r.share)).bind(5, u8(r.comment));
  s.bind(6, u8(r.location)).bind(7, u8(r.sepfile)).bind(8, u8(r.print_processor)).bind(9, u8(r.datatype));
  s.bind(10, u8(r.parameters)).bind(11, int64_t(r.attributes)).bind(12, int64_t(r.priority));
  s.bind(13, int64_t(r.default_priority)).bind(14, int64_t(r.start_time)).bind(15, int64_t(r.until_time));
  s.bind(16, int64_t(r.status)).bind(17, int64_t(r.ds_action));
  bind_devmode(s, 18, r.devmode);
  return s.run() && sqlite3_changes(db) == 1;
}

bool delete_printer(sqlite3 *db, int64_t id) {
  PrinterRow p;
  if (!get_printer(db, id, &p)) return false;
  Stmt a(db, "DELETE FROM spl_printers WHERE id = ?1");
  Stmt b(db, "DELETE FROM spl_user_devmodes WHERE printer = ?1");
  Stmt c(db, "UPDATE spl_jobs SET done = 1 WHERE printer_id = ?1");
  if (!a.bind(1, id).run() || !b.bind(1, id).run() || !c.bind(1, id).run()) return false;
  if (int64_t key = printer_key(db, p.name, false)) return delete_key_tree(db, key);
  return true;
}

std::vector<BYTE> user_devmode(sqlite3 *db, int64_t printer, const std::u16string &user) {
  Stmt s(db, "SELECT devmode FROM spl_user_devmodes WHERE printer = ?1 AND uuser = ?2");
  s.bind(1, printer).bind(2, fold(user));
  if (!s.step() || s.is_null(0)) return {};
  return s.blob(0);
}

bool set_user_devmode(sqlite3 *db, int64_t printer, const std::u16string &user, const std::vector<BYTE> &dm) {
  Stmt s(db, "INSERT OR REPLACE INTO spl_user_devmodes(printer, uuser, devmode) VALUES(?1, ?2, ?3)");
  s.bind(1, printer).bind(2, fold(user));
  bind_devmode(s, 3, dm);
  return s.run();
}

bool administer_denied(sqlite3 *db, const std::u16string &printer, const std::u16string &user) {
  // An empty name in a refusal stands for every printer or every user.
  Stmt s(db,
         "SELECT 1 FROM spl_admin_denied WHERE (uprinter = ?1 OR uprinter = '') AND (uuser = ?2 OR uuser = '')"
         " LIMIT 1");
  s.bind(1, fold(printer)).bind(2, fold(user));
  return s.step();
}

bool deny_administer(sqlite3 *db, const std::u16string &printer, const std::u16string &user, bool deny) {
  if (!deny) {
    Stmt s(db, "DELETE FROM spl_admin_denied WHERE uprinter = ?1 AND uuser = ?2");
    return s.bind(1, fold(printer)).bind(2, fold(user)).run();
  }
  Stmt s(db, "INSERT OR IGNORE INTO spl_admin_denied(uprinter, uuser) VALUES(?1, ?2)");
  return s.bind(1, fold(printer)).bind(2, fold(user)).run();
}

bool insert_job(sqlite3 *db, JobRow *j) {
  Stmt s(db, "INSERT INTO spl_jobs(printer_id, done) VALUES(?1, 0)");
  if (!s.bind(1, j->printer_id).run()) return false;
  j->id = DWORD(db_last_insert_id(db));
  return update_job(db, *j);
}

bool delete_job(sqlite3 *db, DWORD id) {
  Stmt s(db, "DELETE FROM spl_jobs WHERE id = ?1");
  return s.bind(1, int64_t(id)).run();
}

bool get_job(sqlite3 *db, DWORD id, JobRow *out) {
  std::string sql = std::string("SELECT ") + kJobColumns + " FROM spl_jobs WHERE id = ?1";
  Stmt s(db, sql.c_str());
  s.bind(1, int64_t(id));
  if (!s.step()) return false;
  if (out) read_job(s, out);
  return true;
}

bool update_job(sqlite3 *db, const JobRow &j) {
  Stmt s(db,
         "UPDATE spl_jobs SET printer_id = ?2, printer = ?3, document = ?4, user = ?5, machine = ?6, datatype = ?7,"
         " output_file = ?8, status_text = ?9, status = ?10, priority = ?11, pages = ?12, size = ?13,"
         " submitted = ?14, done = ?15, devmode = ?16 WHERE id = ?1");
  s.bind(1, int64_t(j.id)).bind(2, j.printer_id).bind(3, u8(j.printer)).bind(4, u8(j.document));
  s.bind(5, u8(j.user)).bind(6, u8(j.machine)).bind(7, u8(j.datatype)).bind(8, u8(j.output_file));
  s.bind(9, u8(j.status_text)).bind(10, int64_t(j.status)).bind(11, int64_t(j.priority));
  s.bind(12, int64_t(j.pages)).bind(13, int64_t(j.size)).bind_blob(14, &j.submitted, sizeof(SYSTEMTIME));
  s.bind(15, int64_t(j.done ? 1 : 0));
  bind_devmode(s, 16, j.devmode);
  return s.run() && sqlite3_changes(db) == 1;
}

std::vector<JobRow> queued_jobs(sqlite3 *db, int64_t printer, bool with_printed) {
  std::vector<JobRow> out;
  std::string sql = std::string("SELECT ") + kJobColumns +
                    " FROM spl_jobs WHERE printer_id = ?1 AND (done = 0 OR ?2 = 1) ORDER BY id";
  Stmt s(db, sql.c_str());
  s.bind(1, printer).bind(2, int64_t(with_printed ? 1 : 0));
  while (s.step()) {
    JobRow j;
    read_job(s, &j);
    // A printed job stays listed only where the printer keeps printed jobs.
    bool printed = (j.status & 0x00000080) != 0;  // JOB_STATUS_PRINTED
    if (!j.done || (with_printed && printed && !(j.status & 0x00000100))) out.push_back(std::move(j));
  }
  return out;
}

DWORD count_queued_jobs(sqlite3 *db, int64_t printer) {
  Stmt s(db, "SELECT COUNT(*) FROM spl_jobs WHERE printer_id = ?1 AND done = 0");
  s.bind(1, printer);
  return s.step() ? DWORD(s.int64(0)) : 0;
}

int64_t printer_key(sqlite3 *db, const std::u16string &printer, bool create) {
  if (printer.empty() || printer.find(u'\\') != std::u16string::npos) return 0;
  return reg::walk(db, reg::kMachineRoot, std::u16string(kPrintersKey) + u"\\" + printer, create, nullptr);
}

int64_t data_key(sqlite3 *db, const std::u16string &printer, const std::u16string &key, bool create) {
  int64_t base = printer_key(db, printer, create);
  if (!base) return 0;
  return reg::walk(db, base, key, create, nullptr);
}

std::u16string current_user() {
  WCHAR buf[256];
  DWORD n = 256;
  if (GetUserNameW(buf, &n) && n > 0) return std::u16string(buf, n - 1);
  return u"user";
}

std::u16string computer_name() { return u"\\\\" + from_utf8(machine().computer_name); }

void record_call(const char *call, const std::u16string &printer, const std::u16string &detail, DWORD result) {
  db_transaction(TxKind::Write, [&](sqlite3 *db) {
    Stmt s(db, "INSERT INTO spl_calls(call, printer, detail, result) VALUES(?1, ?2, ?3, ?4)");
    return s.bind(1, std::string(call)).bind(2, u8(printer)).bind(3, u8(detail)).bind(4, int64_t(result)).run();
  });
}

}  // namespace spl
}  // namespace plat
