// The spooler's side of the test-support header: administrator refusals, the call record,
// job bytes, the port-file reset and the count of open printer handles.
#include <platform_test.h>

#include <fstream>
#include <iterator>

#include "core/db.h"
#include "core/handles.h"
#include "core/text.h"
#include "winspool/port_output.h"
#include "winspool/store.h"

namespace plattest {

void DenyPrinterAdminister(const std::u16string &printer, const std::u16string &user, bool deny) {
  plat::db_transaction(plat::TxKind::Write,
                       [&](sqlite3 *db) { return plat::spl::deny_administer(db, printer, user, deny); });
}

std::vector<SpoolerCall> SpoolerCalls(const char *call) {
  std::vector<SpoolerCall> out;
  plat::db_transaction(plat::TxKind::Read, [&](sqlite3 *db) {
    plat::Stmt s(db, "SELECT call, printer, detail, result FROM spl_calls ORDER BY seq");
    while (s.step()) {
      std::string c = s.text(0);
      if (call && c != call) continue;
      out.push_back(SpoolerCall{c, plat::from_utf8(s.text(1)), plat::from_utf8(s.text(2)), DWORD(s.int64(3))});
    }
    return true;
  });
  return out;
}

bool JobBytes(DWORD job, std::vector<BYTE> *bytes) {
  std::ifstream in(plat::spl::spool_file(job), std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool TruncatePortFile(const std::u16string &port) { return plat::spl::truncate_port(port); }

size_t OpenPrinterHandles() { return plat::handle_count(plat::ObjectKind::Printer); }

}  // namespace plattest
