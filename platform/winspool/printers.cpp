// Printers: opening (with the access check), adding and deleting, enumerating, reading and
// changing their settings (PRINTER_INFO levels 1, 2, 4, 5, 7, 8, 9), control commands and the
// handle's defaults.
#include <windows.h>
#include <winddiui.h>
#include <winspool.h>

#include <cstring>

#include "core/db.h"
#include "core/paths.h"
#include "core/text.h"
#include "winspool/driver_calls.h"
#include "winspool/pack.h"
#include "winspool/printer_handle.h"
#include "winspool/store.h"

using namespace plat;
using namespace plat::spl;

namespace {

constexpr DWORD kGenericRead = 0x80000000u, kGenericWrite = 0x40000000u, kGenericExecute = 0x20000000u,
                kGenericAll = 0x10000000u;
constexpr DWORD kWriteDac = 0x00040000u, kWriteOwner = 0x00080000u;

DWORD map_access(DWORD want) {
  if (want & kGenericRead) want |= PRINTER_READ;
  if (want & kGenericWrite) want |= PRINTER_WRITE;
  if (want & kGenericExecute) want |= PRINTER_EXECUTE;
  if (want & kGenericAll) want |= PRINTER_ALL_ACCESS;
  want &= ~(kGenericRead | kGenericWrite | kGenericExecute | kGenericAll);
  return want ? want : DWORD(PRINTER_ACCESS_USE);
}

// A printer name without the local server's "\\NAME\" prefix; false for another server.
bool local_name(const std::u16string &name, std::u16string *out) {
  if (name.size() >= 2 && name[0] == u'\\' && name[1] == u'\\') {
    size_t slash = name.find(u'\\', 2);
    std::u16string server = name.substr(0, slash);
    if (!iequals(server, computer_name())) return false;
    *out = slash == std::u16string::npos ? std::u16string() : name.substr(slash + 1);
    return true;
  }
  *out = name;
  return true;
}

std::u16string str(LPCWSTR s) { return s ? std::u16string(s) : std::u16string(); }

bool valid_port(const std::u16string &port, DWORD *err) {
  if (iequals(port, u"FILE:")) return true;
  std::string posix;
  bool absolute = port.size() >= 3 && port[1] == u':' && (port[2] == u'\\' || port[2] == u'/');
  if (!absolute || !to_posix(port, posix, nullptr)) {
    *err = ERROR_UNKNOWN_PORT;
    return false;
  }
  return true;
}

// What goes into the DEVMODE store: the caller's DEVMODE as the driver converts it.
std::vector<BYTE> store_devmode(const std::u16string &printer, const std::vector<BYTE> &in) {
  std::vector<BYTE> out;
  return driver_convert_devmode(printer, in, &out) ? out : in;
}

struct View {
  PrinterRow row;
  std::vector<BYTE> devmode;  // as the level returns it
  DWORD jobs = 0;
};

size_t record_size(DWORD level) {
  switch (level) {
    case 1: return sizeof(PRINTER_INFO_1W);
    case 2: return sizeof(PRINTER_INFO_2W);
    case 4: return sizeof(PRINTER_INFO_4W);
    case 5: return sizeof(PRINTER_INFO_5W);
    case 7: return sizeof(PRINTER_INFO_7W);
    case 8: return sizeof(PRINTER_INFO_8W);
    case 9: return sizeof(PRINTER_INFO_9W);
    default: return 0;
  }
}

void fill(Packer &pk, size_t at, DWORD level, const View &v) {
  const PrinterRow &p = v.row;
  switch (level) {
    case 1: {
      PRINTER_INFO_1W r{};
      r.Flags = PRINTER_ENUM_ICON8;
      r.pDescription = pk.str(p.name + u"," + p.driver + u"," + p.location);
      r.pName = pk.str(p.name);
      r.pComment = pk.str(p.comment);
      pk.put(at, r);
      break;
    }
    case 2: {
      PRINTER_INFO_2W r{};
      r.pServerName = nullptr;  // a local printer
      r.pPrinterName = pk.str(p.name);
      r.pShareName = pk.str(p.share);
      r.pPortName = pk.str(p.port);
      r.pDriverName = pk.str(p.driver);
      r.pComment = pk.str(p.comment);
      r.pLocation = pk.str(p.location);
      r.pDevMode = pk.devmode(v.devmode);
      r.pSepFile = pk.str(p.sepfile);
      r.pPrintProcessor = pk.str(p.print_processor);
      r.pDatatype = pk.str(p.datatype);
      r.pParameters = pk.str(p.parameters);
      r.pSecurityDescriptor = nullptr;
      r.Attributes = p.attributes;
      r.Priority = p.priority;
      r.DefaultPriority = p.default_priority;
      r.StartTime = p.start_time;
      r.UntilTime = p.until_time;
      r.Status = p.status;
      r.cJobs = v.jobs;
      r.AveragePPM = 0;
      pk.put(at, r);
      break;
    }
    case 4: {
      PRINTER_INFO_4W r{};
      r.pPrinterName = pk.str(p.name);
      r.pServerName = nullptr;
      r.Attributes = p.attributes;
      pk.put(at, r);
      break;
    }
    case 5: {
      PRINTER_INFO_5W r{};
      r.pPrinterName = pk.str(p.name);
      r.pPortName = pk.str(p.port);
      r.Attributes = p.attributes;
      r.DeviceNotSelectedTimeout = 15000;  // the documented defaults, in milliseconds
      r.TransmissionRetryTimeout = 45000;
      pk.put(at, r);
      break;
    }
    case 7: {
      PRINTER_INFO_7W r{};
      r.pszObjectGUID = nullptr;  // no directory service here
      r.dwAction = p.ds_action;
      pk.put(at, r);
      break;
    }
    case 8:
    case 9: {
      PRINTER_INFO_8W r{};
      r.pDevMode = pk.devmode(v.devmode);
      pk.put(at, r);
      break;
    }
    default:
      break;
  }
}

// Reads what `level` shows of a printer; the DEVMODE goes through the driver outside any
// transaction.
bool load_view(int64_t id, DWORD level, View *v) {
  bool found = false;
  db_transaction(TxKind::Read, [&](sqlite3 *db) {
    found = get_printer(db, id, &v->row);
    if (found) v->jobs = count_queued_jobs(db, id);
    if (found && level == 9) v->devmode = user_devmode(db, id, current_user());
    return true;
  });
  if (!found) return false;
  if (level == 2 || level == 8) v->devmode = reader_devmode(v->row.name, v->row.devmode);
  else if (level == 9 && !v->devmode.empty() && !converting(v->row.name)) {
    std::vector<BYTE> out;
    if (driver_convert_devmode(v->row.name, v->devmode, &out)) v->devmode = out;
  }
  return true;
}

void record_set(const PrinterHandle &h, DWORD level, DWORD command, DWORD extra, DWORD result) {
  std::u16string detail = from_utf8("level=" + std::to_string(level) + ";command=" + std::to_string(command));
  if (level == 7) detail += from_utf8(";action=" + std::to_string(extra));
  record_call("SetPrinterW", h.name, detail, result);
}

BOOL fail(DWORD err) {
  SetLastError(err);
  return FALSE;
}

}  // namespace

BOOL WINAPI OpenPrinterW(LPWSTR name, LPHANDLE printer, LPPRINTER_DEFAULTSW defaults) {
  if (!printer) return fail(ERROR_INVALID_PARAMETER);
  *printer = nullptr;
  auto h = std::make_shared<PrinterHandle>();
  DWORD want = map_access(defaults ? defaults->DesiredAccess : 0);
  if (defaults && defaults->pDatatype) {
    if (!iequals(defaults->pDatatype, u"RAW")) return fail(ERROR_INVALID_DATATYPE);
    h->datatype = u"RAW";
  }
  if (defaults && !copy_devmode(defaults->pDevMode, &h->devmode)) return fail(ERROR_INVALID_PARAMETER);
  std::u16string wanted;
  if (name && !local_name(name, &wanted)) return fail(ERROR_INVALID_PRINTER_NAME);
  if (wanted.empty()) {
    // No name (or just the server's): a handle on the local print server.
    h->access = want;
    *printer = handle_insert(h);
    return TRUE;
  }
  std::u16string user = current_user();
  DWORD err = ERROR_SUCCESS;
  db_transaction(TxKind::Read, [&](sqlite3 *db) {
    PrinterRow p;
    if (!find_printer(db, wanted, &p)) {
      err = ERROR_INVALID_PRINTER_NAME;
      return true;
    }
    if ((want & (PRINTER_ACCESS_ADMINISTER | kDelete | kWriteDac | kWriteOwner)) &&
        administer_denied(db, p.name, user)) {
      err = ERROR_ACCESS_DENIED;
      return true;
    }
    h->printer_id = p.id;
    h->name = p.name;
    return true;
  });
  if (err) return fail(err);
  if (!h->printer_id) return fail(ERROR_INVALID_PRINTER_NAME);
  h->access = want;
  *printer = handle_insert(h);
  return TRUE;
}

BOOL WINAPI ClosePrinter(HANDLE printer) {
  auto h = printer_from(printer);
  if (!h) return FALSE;
  {
    std::lock_guard<std::mutex> g(h->lock);
    if (h->job) end_job(*h, false);  // a document still open is finished as EndDocPrinter would
  }
  handle_remove(printer);
  return TRUE;
}

HANDLE WINAPI AddPrinterW(LPWSTR server, DWORD level, LPBYTE info) {
  std::u16string rest;
  if (server && *server && (!local_name(str(server) + u"\\", &rest) || !rest.empty())) {
    SetLastError(ERROR_INVALID_NAME);
    return nullptr;
  }
  if (level != 2) {
    SetLastError(ERROR_INVALID_LEVEL);
    return nullptr;
  }
  auto *pi = reinterpret_cast<PRINTER_INFO_2W *>(info);
  if (!pi || !pi->pPrinterName || !*pi->pPrinterName || !pi->pPortName || !pi->pDriverName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  PrinterRow row;
  row.name = pi->pPrinterName;
  if (row.name.size() > 220 || row.name.find_first_of(u"\\,!") != std::u16string::npos) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return nullptr;
  }
  row.port = pi->pPortName;
  row.driver = pi->pDriverName;
  row.share = str(pi->pShareName);
  row.comment = str(pi->pComment);
  row.location = str(pi->pLocation);
  row.sepfile = str(pi->pSepFile);
  row.print_processor = pi->pPrintProcessor && *pi->pPrintProcessor ? pi->pPrintProcessor : u"WinPrint";
  row.datatype = pi->pDatatype && *pi->pDatatype ? pi->pDatatype : u"RAW";
  row.parameters = str(pi->pParameters);
  row.attributes = pi->Attributes | PRINTER_ATTRIBUTE_LOCAL;
  row.priority = pi->Priority ? pi->Priority : 1;
  row.default_priority = pi->DefaultPriority;
  row.start_time = pi->StartTime;
  row.until_time = pi->UntilTime;
  DWORD err = ERROR_SUCCESS;
  if (!valid_port(row.port, &err)) {
    SetLastError(err);
    return nullptr;
  }
  if (!iequals(row.datatype, u"RAW")) {
    SetLastError(ERROR_INVALID_DATATYPE);
    return nullptr;
  }
  std::vector<BYTE> dm;
  if (!copy_devmode(pi->pDevMode, &dm)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  row.devmode = dm;
  bool ok = db_transaction(TxKind::Write, [&](sqlite3 *db) {
    DriverRow d;
    if (!get_driver(db, row.driver, &d)) {
      err = ERROR_UNKNOWN_PRINTER_DRIVER;
      return false;
    }
    row.driver = d.name;
    if (find_printer(db, row.name, nullptr)) {
      err = ERROR_PRINTER_ALREADY_EXISTS;
      return false;
    }
    if (!insert_printer(db, &row) || !data_key(db, row.name, kPrinterDataKey, true)) {
      err = ERROR_CANTWRITE;
      return false;
    }
    return true;
  });
  if (!ok) {
    SetLastError(err && err != ERROR_CANTWRITE ? err : db_write_error());
    return nullptr;
  }
  // The driver sees the new printer before anyone prints on it: it writes its initial
  // printer data here. The spooler raises the event without a user to ask.
  printer_event(row.name, PRINTER_EVENT_INITIALIZE, PRINTER_EVENT_FLAG_NO_UI, 0);
  if (!dm.empty()) {
    std::vector<BYTE> converted = store_devmode(row.name, dm);
    if (converted != dm) {
      db_transaction(TxKind::Write, [&](sqlite3 *db) {
        PrinterRow cur;
        if (!get_printer(db, row.id, &cur)) return false;
        cur.devmode = converted;
        return update_printer(db, cur);
      });
    }
  }
  auto h = std::make_shared<PrinterHandle>();
  h->printer_id = row.id;
  h->name = row.name;
  h->access = PRINTER_ALL_ACCESS;
  SetLastError(ERROR_SUCCESS);
  return handle_insert(h);
}

BOOL WINAPI DeletePrinter(HANDLE printer) {
  auto h = printer_only(printer);
  if (!h) return FALSE;
  if (!(h->access & (kDelete | PRINTER_ACCESS_ADMINISTER))) return fail(ERROR_ACCESS_DENIED);
  PrinterRow p;
  bool found = false;
  db_transaction(TxKind::Read, [&](sqlite3 *db) {
    found = get_printer(db, h->printer_id, &p);
    return true;
  });
  if (!found) return fail(ERROR_PRINTER_DELETED);
  printer_event(p.name, PRINTER_EVENT_DELETE, PRINTER_EVENT_FLAG_NO_UI, 0);
  bool ok = db_transaction(TxKind::Write, [&](sqlite3 *db) { return delete_printer(db, h->printer_id); });
  if (!ok) return fail(ERROR_PRINTER_DELETED);
  return TRUE;
}

BOOL WINAPI EnumPrintersW(DWORD flags, LPWSTR name, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                          LPDWORD returned) {
  if (!needed || !returned) return fail(ERROR_INVALID_PARAMETER);
  *needed = 0;
  *returned = 0;
  if (level != 1 && level != 2 && level != 4 && level != 5) return fail(ERROR_INVALID_LEVEL);
  if (name && *name) {
    std::u16string rest;
    if (!local_name(str(name) + u"\\", &rest) || !rest.empty()) return fail(ERROR_INVALID_NAME);
  }
  // Local printers answer PRINTER_ENUM_LOCAL, PRINTER_ENUM_NAME (this machine) and DEFAULT;
  // there are no connections to other servers.
  if (!(flags & (PRINTER_ENUM_LOCAL | PRINTER_ENUM_NAME | PRINTER_ENUM_DEFAULT))) return TRUE;
  std::vector<int64_t> ids;
  db_transaction(TxKind::Read, [&](sqlite3 *db) {
    for (const auto &p : all_printers(db)) ids.push_back(p.id);
    return true;
  });
  std::vector<View> views;
  for (int64_t id : ids) {
    View v;
    if (load_view(id, level, &v)) views.push_back(std::move(v));
  }
  if (flags == PRINTER_ENUM_DEFAULT && !views.empty()) views.resize(1);
  size_t rec = record_size(level);
  BOOL ok = pack_into(buffer, size, needed, rec * views.size(), [&](Packer &pk) {
    for (size_t i = 0; i < views.size(); ++i) fill(pk, i * rec, level, views[i]);
  });
  if (ok) *returned = DWORD(views.size());
  return ok;
}

BOOL WINAPI GetPrinterW(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  auto h = printer_only(printer);
  if (!h) return FALSE;
  if (!needed) return fail(ERROR_INVALID_PARAMETER);
  size_t rec = record_size(level);
  if (!rec) return fail(ERROR_INVALID_LEVEL);
  View v;
  if (!load_view(h->printer_id, level, &v)) return fail(ERROR_PRINTER_DELETED);
  return pack_into(buffer, size, needed, rec, [&](Packer &pk) { fill(pk, 0, level, v); });
}

BOOL WINAPI SetPrinterW(HANDLE printer, DWORD level, LPBYTE info, DWORD command) {
  auto h = printer_only(printer);
  if (!h) return FALSE;
  DWORD extra = 0;
  if (level == 7 && info) extra = reinterpret_cast<PRINTER_INFO_7W *>(info)->dwAction;
  auto done = [&](DWORD err) {
    record_set(*h, level, command, extra, err);
    if (err) return fail(err);
    return BOOL(TRUE);
  };
  // A per-user DEVMODE is the user's own; everything else changes the printer for everyone.
  if (level != 9 && !(h->access & PRINTER_ACCESS_ADMINISTER)) return done(ERROR_ACCESS_DENIED);
  if (level != 0 && command != 0) return done(ERROR_INVALID_PARAMETER);
  if (level == 0 && command == 0) return done(ERROR_INVALID_PRINTER_COMMAND);
  if (level != 0 && !record_size(level)) return done(ERROR_INVALID_LEVEL);
  if (level == 1) return done(ERROR_INVALID_LEVEL);
  if (level != 0 && !info) return done(ERROR_INVALID_PARAMETER);

  // The DEVMODE to store is converted by the driver before the transaction.
  std::vector<BYTE> dm;
  bool set_dm = false;
  if (level == 2 || level == 8 || level == 9) {
    const DEVMODEW *given = level == 2 ? reinterpret_cast<PRINTER_INFO_2W *>(info)->pDevMode
                                       : reinterpret_cast<PRINTER_INFO_8W *>(info)->pDevMode;
    if (given) {
      if (!copy_devmode(given, &dm)) return done(ERROR_INVALID_PARAMETER);
      dm = store_devmode(h->name, dm);
      set_dm = true;
    } else if (level != 2) {
      set_dm = true;  // levels 8 and 9 with no DEVMODE clear it
    }
  }
  DWORD err = ERROR_SUCCESS;
  std::vector<std::string> purged;
  db_transaction(TxKind::Write, [&](sqlite3 *db) {
    PrinterRow p;
    if (!get_printer(db, h->printer_id, &p)) {
      err = ERROR_PRINTER_DELETED;
      return false;
    }
    switch (level) {
      case 0:
        if (command == PRINTER_CONTROL_PAUSE) p.status |= PRINTER_STATUS_PAUSED;
        else if (command == PRINTER_CONTROL_RESUME) p.status &= ~DWORD(PRINTER_STATUS_PAUSED);
        else if (command == PRINTER_CONTROL_SET_STATUS) {
          if (!info) {
            err = ERROR_INVALID_PARAMETER;
            return false;
          }
          std::memcpy(&p.status, info, sizeof(DWORD));
        } else if (command == PRINTER_CONTROL_PURGE) {
          for (auto &j : queued_jobs(db, p.id, false)) {
            j.done = true;
            j.status |= JOB_STATUS_DELETED;
            update_job(db, j);
            purged.push_back(std::to_string(j.id));
          }
        } else {
          err = ERROR_INVALID_PRINTER_COMMAND;
          return false;
        }
        break;
      case 2: {
        auto *pi = reinterpret_cast<PRINTER_INFO_2W *>(info);
        if (pi->pPrinterName && !iequals(pi->pPrinterName, p.name)) {
          err = ERROR_INVALID_PRINTER_NAME;  // renaming a printer is not offered
          return false;
        }
        if (pi->pPortName) {
          if (!valid_port(pi->pPortName, &err)) return false;
          p.port = pi->pPortName;
        }
        if (pi->pDriverName) {
          DriverRow d;
          if (!get_driver(db, pi->pDriverName, &d)) {
            err = ERROR_UNKNOWN_PRINTER_DRIVER;
            return false;
          }
          p.driver = d.name;
        }
        if (pi->pDatatype && *pi->pDatatype) {
          if (!iequals(pi->pDatatype, u"RAW")) {
            err = ERROR_INVALID_DATATYPE;
            return false;
          }
          p.datatype = pi->pDatatype;
        }
        if (pi->pShareName) p.share = pi->pShareName;
        if (pi->pComment) p.comment = pi->pComment;
        if (pi->pLocation) p.location = pi->pLocation;
        if (pi->pSepFile) p.sepfile = pi->pSepFile;
        if (pi->pPrintProcessor && *pi->pPrintProcessor) p.print_processor = pi->pPrintProcessor;
        if (pi->pParameters) p.parameters = pi->pParameters;
        p.attributes = pi->Attributes | PRINTER_ATTRIBUTE_LOCAL;
        p.priority = pi->Priority ? pi->Priority : p.priority;
        p.default_priority = pi->DefaultPriority;
        p.start_time = pi->StartTime;
        p.until_time = pi->UntilTime;
        if (set_dm) p.devmode = dm;
        break;
      }
      case 4:
        p.attributes = reinterpret_cast<PRINTER_INFO_4W *>(info)->Attributes | PRINTER_ATTRIBUTE_LOCAL;
        break;
      case 5: {
        auto *pi = reinterpret_cast<PRINTER_INFO_5W *>(info);
        if (pi->pPortName) {
          if (!valid_port(pi->pPortName, &err)) return false;
          p.port = pi->pPortName;
        }
        p.attributes = pi->Attributes | PRINTER_ATTRIBUTE_LOCAL;
        break;
      }
      case 7: {
        DWORD a = reinterpret_cast<PRINTER_INFO_7W *>(info)->dwAction;
        if (a == DSPRINT_PUBLISH || a == DSPRINT_UPDATE || a == DSPRINT_REPUBLISH) p.ds_action = DSPRINT_PUBLISH;
        else if (a == DSPRINT_UNPUBLISH) p.ds_action = DSPRINT_UNPUBLISH;
        else {
          err = ERROR_INVALID_PARAMETER;
          return false;
        }
        break;
      }
      case 8:
        p.devmode = dm;
        break;
      case 9:
        if (!set_user_devmode(db, p.id, current_user(), dm)) {
          err = ERROR_CANTWRITE;
          return false;
        }
        return true;
      default:
        err = ERROR_INVALID_LEVEL;
        return false;
    }
    if (!update_printer(db, p)) {
      err = ERROR_CANTWRITE;
      return false;
    }
    return true;
  });
  return done(err);
}

BOOL WINAPI ResetPrinterW(HANDLE printer, LPPRINTER_DEFAULTSW defaults) {
  auto h = printer_only(printer);
  if (!h) return FALSE;
  if (!defaults) return TRUE;
  std::vector<BYTE> dm;
  if (defaults->pDatatype && !iequals(defaults->pDatatype, u"RAW")) return fail(ERROR_INVALID_DATATYPE);
  if (!copy_devmode(defaults->pDevMode, &dm)) return fail(ERROR_INVALID_PARAMETER);
  std::lock_guard<std::mutex> g(h->lock);
  if (defaults->pDatatype) h->datatype = u"RAW";
  if (defaults->pDevMode) h->devmode = dm;
  return TRUE;
}

DWORD WINAPI WaitForPrinterChange(HANDLE printer, DWORD) {
  // Nothing here notifies changes: the store is read afresh by every call instead.
  if (!printer_from(printer)) return 0;
  SetLastError(ERROR_NOT_SUPPORTED);
  return 0;
}
