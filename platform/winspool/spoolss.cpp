// The "spoolss.dll" pseudo-module: RevertToPrinterSelf and ImpersonatePrinterClient, which a
// printer driver uses to act with the spooler's own identity and back. On POSIX there is one
// identity, so nothing changes; the token is a real handle, and both calls are recorded so
// tests can see a driver used them.
#include <windows.h>

#include "core/handles.h"
#include "kernel32/builtin_modules.h"
#include "winspool/store.h"

namespace plat {
namespace spl {
namespace {

// The caller's identity, handed out by RevertToPrinterSelf and taken back by
// ImpersonatePrinterClient.
class ClientToken : public Object {
 public:
  ObjectKind kind() const override { return ObjectKind::Other; }
};

HANDLE WINAPI RevertToPrinterSelf() {
  HANDLE token = handle_insert(std::make_shared<ClientToken>());
  record_call("RevertToPrinterSelf", u"", u"", ERROR_SUCCESS);
  return token;
}

BOOL WINAPI ImpersonatePrinterClient(HANDLE token) {
  auto t = std::dynamic_pointer_cast<ClientToken>(handle_get(token));
  if (!t) {
    record_call("ImpersonatePrinterClient", u"", u"", ERROR_INVALID_HANDLE);
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  handle_remove(token);  // the token is consumed, as the caller closes it no more
  record_call("ImpersonatePrinterClient", u"", u"", ERROR_SUCCESS);
  return TRUE;
}

#define SPOOLSS_EXPORT(f) {#f, reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&f))}
const BuiltinExport kSpoolss[] = {
    SPOOLSS_EXPORT(RevertToPrinterSelf),
    SPOOLSS_EXPORT(ImpersonatePrinterClient),
};
#undef SPOOLSS_EXPORT

const bool kRegistered = [] {
  register_builtin_module("spoolss.dll", kSpoolss);
  return true;
}();

}  // namespace
}  // namespace spl
}  // namespace plat
