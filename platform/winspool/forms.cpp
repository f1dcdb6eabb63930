// Forms: the built-in paper forms of the print server and forms users add. Sizes are in
// thousandths of a millimetre; the imageable area of a form is the whole sheet.
#include <windows.h>
#include <winspool.h>

#include "core/db.h"
#include "core/text.h"
#include "winspool/pack.h"
#include "winspool/printer_handle.h"
#include "winspool/store.h"

using namespace plat;
using namespace plat::spl;

namespace {

struct BuiltinForm {
  const char16_t *name;
  LONG cx, cy;
};

// The common sheet sizes, from their standards (inches converted exactly: 1 in = 25400).
const BuiltinForm kBuiltin[] = {
    {u"Letter", 215900, 279400},        {u"Legal", 215900, 355600},
    {u"Executive", 184150, 266700},     {u"Statement", 139700, 215900},
    {u"Tabloid", 279400, 431800},       {u"Ledger", 431800, 279400},
    {u"A3", 297000, 420000},            {u"A4", 210000, 297000},
    {u"A5", 148000, 210000},            {u"A6", 105000, 148000},
    {u"B4 (JIS)", 257000, 364000},      {u"B5 (JIS)", 182000, 257000},
    {u"Envelope #10", 104775, 241300},  {u"Envelope DL", 110000, 220000},
    {u"Envelope C5", 162000, 229000},   {u"Envelope B5", 176000, 250000},
    {u"Envelope Monarch", 98425, 190500},
};

struct Form {
  DWORD flags;
  std::u16string name;
  SIZEL size;
  RECTL area;
};

std::vector<Form> all_forms() {
  std::vector<Form> out;
  for (const auto &b : kBuiltin) out.push_back(Form{FORM_BUILTIN, b.name, {b.cx, b.cy}, {0, 0, b.cx, b.cy}});
  db_transaction(TxKind::Read, [&](sqlite3 *db) {
    Stmt s(db, "SELECT name, cx, cy, l, t, r, b FROM spl_forms ORDER BY rowid");
    while (s.step())
      out.push_back(Form{FORM_USER, from_utf8(s.text(0)), {LONG(s.int64(1)), LONG(s.int64(2))},
                         {LONG(s.int64(3)), LONG(s.int64(4)), LONG(s.int64(5)), LONG(s.int64(6))}});
    return true;
  });
  return out;
}

bool builtin(const std::u16string &name) {
  for (const auto &b : kBuiltin)
    if (iequals(name, b.name)) return true;
  return false;
}

BOOL fail(DWORD err) {
  SetLastError(err);
  return FALSE;
}

bool valid_form(const FORM_INFO_1W *f) {
  return f->Size.cx > 0 && f->Size.cy > 0 && f->ImageableArea.left >= 0 && f->ImageableArea.top >= 0 &&
         f->ImageableArea.right > f->ImageableArea.left && f->ImageableArea.bottom > f->ImageableArea.top &&
         f->ImageableArea.right <= f->Size.cx && f->ImageableArea.bottom <= f->Size.cy;
}

bool write_form(const FORM_INFO_1W *f, bool insert) {
  return db_transaction(TxKind::Write, [&](sqlite3 *db) {
    Stmt s(db, insert ? "INSERT INTO spl_forms(uname, cx, cy, l, t, r, b, name) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"
                      : "UPDATE spl_forms SET cx = ?2, cy = ?3, l = ?4, t = ?5, r = ?6, b = ?7 WHERE uname = ?1");
    s.bind(1, fold(f->pName)).bind(2, f->Size.cx).bind(3, f->Size.cy);
    s.bind(4, f->ImageableArea.left).bind(5, f->ImageableArea.top).bind(6, f->ImageableArea.right);
    s.bind(7, f->ImageableArea.bottom);
    if (insert) s.bind(8, to_utf8(f->pName));
    return s.run() && sqlite3_changes(db) == 1;
  });
}

void fill(Packer &pk, size_t at, const Form &f) {
  FORM_INFO_1W r{};
  r.Flags = f.flags;
  r.pName = pk.str(f.name);
  r.Size = f.size;
  r.ImageableArea = f.area;
  pk.put(at, r);
}

const Form *find(const std::vector<Form> &forms, const std::u16string &name) {
  for (const auto &f : forms)
    if (iequals(f.name, name)) return &f;
  return nullptr;
}

}  // namespace

BOOL WINAPI AddFormW(HANDLE printer, DWORD level, LPBYTE form) {
  auto h = printer_from(printer);
  if (!h) return FALSE;
  if (level != 1) return fail(ERROR_INVALID_LEVEL);
  auto *f = reinterpret_cast<FORM_INFO_1W *>(form);
  if (!f || !f->pName || !*f->pName || std::char_traits<char16_t>::length(f->pName) >= CCHFORMNAME)
    return fail(ERROR_INVALID_FORM_NAME);
  if (!(h->access & (PRINTER_ACCESS_ADMINISTER | SERVER_ACCESS_ADMINISTER))) return fail(ERROR_ACCESS_DENIED);
  if (!valid_form(f)) return fail(ERROR_INVALID_FORM_SIZE);
  if (find(all_forms(), f->pName)) return fail(ERROR_FILE_EXISTS);
  return write_form(f, true) ? TRUE : fail(ERROR_FILE_EXISTS);
}

BOOL WINAPI DeleteFormW(HANDLE printer, LPWSTR name) {
  auto h = printer_from(printer);
  if (!h) return FALSE;
  if (!name) return fail(ERROR_INVALID_FORM_NAME);
  if (!(h->access & (PRINTER_ACCESS_ADMINISTER | SERVER_ACCESS_ADMINISTER))) return fail(ERROR_ACCESS_DENIED);
  if (builtin(name)) return fail(ERROR_INVALID_PARAMETER);  // built-in forms stay
  bool ok = db_transaction(TxKind::Write, [&](sqlite3 *db) {
    Stmt s(db, "DELETE FROM spl_forms WHERE uname = ?1");
    return s.bind(1, fold(name)).run() && sqlite3_changes(db) == 1;
  });
  return ok ? TRUE : fail(ERROR_INVALID_FORM_NAME);
}

BOOL WINAPI GetFormW(HANDLE printer, LPWSTR name, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  if (!printer_from(printer)) return FALSE;
  if (level != 1) return fail(ERROR_INVALID_LEVEL);
  if (!needed) return fail(ERROR_INVALID_PARAMETER);
  auto forms = all_forms();
  const Form *f = name ? find(forms, name) : nullptr;
  if (!f) return fail(ERROR_INVALID_FORM_NAME);
  return pack_into(buffer, size, needed, sizeof(FORM_INFO_1W), [&](Packer &pk) { fill(pk, 0, *f); });
}

BOOL WINAPI SetFormW(HANDLE printer, LPWSTR name, DWORD level, LPBYTE form) {
  auto h = printer_from(printer);
  if (!h) return FALSE;
  if (level != 1) return fail(ERROR_INVALID_LEVEL);
  auto *f = reinterpret_cast<FORM_INFO_1W *>(form);
  if (!name || !f) return fail(ERROR_INVALID_PARAMETER);
  if (!(h->access & (PRINTER_ACCESS_ADMINISTER | SERVER_ACCESS_ADMINISTER))) return fail(ERROR_ACCESS_DENIED);
  if (builtin(name)) return fail(ERROR_INVALID_PARAMETER);
  if (!valid_form(f)) return fail(ERROR_INVALID_FORM_SIZE);
  FORM_INFO_1W copy = *f;
  copy.pName = name;  // a form keeps its name
  return write_form(&copy, false) ? TRUE : fail(ERROR_INVALID_FORM_NAME);
}

BOOL WINAPI EnumFormsW(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned) {
  if (!printer_from(printer)) return FALSE;
  if (!needed || !returned) return fail(ERROR_INVALID_PARAMETER);
  *needed = 0;
  *returned = 0;
  if (level != 1) return fail(ERROR_INVALID_LEVEL);
  auto forms = all_forms();
  BOOL ok = pack_into(buffer, size, needed, sizeof(FORM_INFO_1W) * forms.size(), [&](Packer &pk) {
    for (size_t i = 0; i < forms.size(); ++i) fill(pk, i * sizeof(FORM_INFO_1W), forms[i]);
  });
  if (ok) *returned = DWORD(forms.size());
  return ok;
}
