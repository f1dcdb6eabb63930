// The spooler's store in the machine database: installed drivers, printers (with their stored
// DEVMODE and administrator refusals), jobs, user forms and the record of calls tests look at.
// Printer data is not here: it lives in the registry below the printer's key (printer_key()).
// Every function runs inside a transaction the caller opened with db_transaction.
#pragma once

#include <windows.h>

#include <sqlite3.h>

#include <string>
#include <vector>

namespace plat {
namespace spl {

// Names of the spooler's places.
extern const char16_t kEnvironment[];       // "Windows NT x86"
extern const char16_t kDriverDirectory[];   // C:\WINDOWS\system32\spool\drivers\w32x86
extern const char16_t kSpoolDirectory[];    // C:\WINDOWS\system32\spool\PRINTERS
extern const char16_t kPrintersKey[];       // SYSTEM\CurrentControlSet\Control\Print\Printers
extern const char16_t kPrinterDataKey[];    // "PrinterDriverData"

// The driver directory of a version ("...\w32x86\3"), created on demand.
std::u16string version_directory(DWORD version);
// Makes the driver and spool directories exist.
void make_directories();

struct DriverRow {
  std::u16string name;
  std::u16string environment;
  DWORD version = 3;
  std::u16string driver_file, data_file, config_file, help_file;  // bare file names
  std::vector<std::u16string> dependent_files;                    // bare file names
  std::u16string monitor, default_datatype;
};

struct PrinterRow {
  int64_t id = 0;
  std::u16string name, driver, port, share, comment, location, sepfile, print_processor, datatype, parameters;
  DWORD attributes = 0, priority = 1, default_priority = 0, start_time = 0, until_time = 0, status = 0;
  DWORD ds_action = 0x00000004;  // DSPRINT_UNPUBLISH until SetPrinterW level 7 says otherwise
  std::vector<BYTE> devmode;     // whole stored DEVMODE (dmSize + dmDriverExtra bytes); empty: none
};

struct JobRow {
  DWORD id = 0;
  int64_t printer_id = 0;
  std::u16string printer, document, user, machine, datatype, output_file, status_text;
  DWORD status = 0, priority = 1, pages = 0, size = 0;
  SYSTEMTIME submitted{};
  bool done = false;  // printed, aborted or deleted: no longer in the queue
  std::vector<BYTE> devmode;
};

bool get_driver(sqlite3 *db, const std::u16string &name, DriverRow *out);
bool put_driver(sqlite3 *db, const DriverRow &row);  // insert or replace
std::vector<std::u16string> printers_using(sqlite3 *db, const std::u16string &driver);

bool find_printer(sqlite3 *db, const std::u16string &name, PrinterRow *out);
bool get_printer(sqlite3 *db, int64_t id, PrinterRow *out);
std::vector<PrinterRow> all_printers(sqlite3 *db);
bool insert_printer(sqlite3 *db, PrinterRow *row);  // sets row->id
bool update_printer(sqlite3 *db, const PrinterRow &row);
bool delete_printer(sqlite3 *db, int64_t id);       // with its jobs, registry key and devmodes

// Per-user DEVMODE of a printer (PRINTER_INFO_9W); empty vector: none.
std::vector<BYTE> user_devmode(sqlite3 *db, int64_t printer, const std::u16string &user);
bool set_user_devmode(sqlite3 *db, int64_t printer, const std::u16string &user, const std::vector<BYTE> &dm);

// Administrator refusals (tests stand for users without the right).
bool administer_denied(sqlite3 *db, const std::u16string &printer, const std::u16string &user);
bool deny_administer(sqlite3 *db, const std::u16string &printer, const std::u16string &user, bool deny);

bool insert_job(sqlite3 *db, JobRow *row);  // sets row->id
bool get_job(sqlite3 *db, DWORD id, JobRow *out);
bool update_job(sqlite3 *db, const JobRow &row);
bool delete_job(sqlite3 *db, DWORD id);  // a job that is finished and not kept
std::vector<JobRow> queued_jobs(sqlite3 *db, int64_t printer, bool with_printed);
DWORD count_queued_jobs(sqlite3 *db, int64_t printer);

// The registry key of a printer (below HKLM), created when `create`; 0 when missing.
int64_t printer_key(sqlite3 *db, const std::u16string &printer, bool create);
// The key that holds the printer data of `key` ("PrinterDriverData" or another key below the
// printer's key); 0 when missing and not created.
int64_t data_key(sqlite3 *db, const std::u16string &printer, const std::u16string &key, bool create);

// The user on whose behalf this process calls the spooler.
std::u16string current_user();
std::u16string computer_name();  // "\\NAME"

// Appends to the record of calls (in its own transaction; every process of the machine).
void record_call(const char *call, const std::u16string &printer, const std::u16string &detail, DWORD result);

// Upper-case key under which names compare without case.
std::string fold(const std::u16string &s);

}  // namespace spl
}  // namespace plat
