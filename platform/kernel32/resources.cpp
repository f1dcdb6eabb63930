// Resource functions: FindResourceW/ExW, LoadResource, LockResource, SizeofResource,
// FreeResource, EnumResourceNamesW and EnumResourceTypesW, over the container of any module
// (loaded, loaded as a data file, the program or a built-in one).
#include <windows.h>

#include <vector>

#include "kernel32/module_internal.h"
#include "kernel32/resource_lookup.h"
#include "kernel32/rsrc_container.h"

namespace plat {
namespace {

// What an HRSRC stands for: one entry of one module's container. Made once per entry and
// dropped when the module is unloaded, so repeated lookups issue no new handles.
struct ResourceRef : Object {
  ObjectKind kind() const override { return ObjectKind::Other; }
  bool on_close() override { return false; }
  HMODULE module = nullptr;
  const BYTE *data = nullptr;
  DWORD size = 0;
};

std::shared_ptr<ResourceRef> ref_get(HRSRC h) {
  auto o = handle_get(h);
  return o && o->kind() == ObjectKind::Other ? std::dynamic_pointer_cast<ResourceRef>(o) : nullptr;
}

}  // namespace

bool module_container(HMODULE module, std::shared_ptr<Module> &m, DWORD *error) {
  m = module_get(module);
  if (!m) {
    *error = ERROR_INVALID_HANDLE;
    return false;
  }
  if (!m->rsrc) {
    *error = ERROR_RESOURCE_DATA_NOT_FOUND;
    return false;
  }
  return true;
}

bool resource_find(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language, FoundResource &out,
                   DWORD *error) {
  if (!type || !name) {
    *error = ERROR_INVALID_PARAMETER;
    return false;
  }
  RsrcKey tk, nk;
  if (!rsrc_key_from_arg(type, tk)) {
    *error = ERROR_RESOURCE_TYPE_NOT_FOUND;
    return false;
  }
  if (!rsrc_key_from_arg(name, nk)) {
    *error = ERROR_RESOURCE_NAME_NOT_FOUND;
    return false;
  }
  std::lock_guard<std::recursive_mutex> g(loader_lock());
  std::shared_ptr<Module> m;
  if (!module_container(module, m, error)) return false;
  RsrcContainer c(m->rsrc, m->rsrc_limit);
  if (!c.valid()) {
    *error = ERROR_RESOURCE_DATA_NOT_FOUND;
    return false;
  }
  uint32_t index = 0;
  if (!rsrc_find(c, tk, nk, language, index, error)) return false;
  RsrcEntry e;
  c.entry(index, e);
  out.module = m->handle;
  out.entry = index;
  out.data = c.data_of(e);
  out.size = e.data_size;
  return true;
}

}  // namespace plat

using plat::RsrcContainer;
using plat::RsrcEntry;
using plat::RsrcKey;

HRSRC WINAPI FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language) {
  plat::FoundResource f;
  DWORD err = 0;
  if (!plat::resource_find(module, type, name, language, f, &err)) {
    SetLastError(err);
    return nullptr;
  }
  std::lock_guard<std::recursive_mutex> g(plat::loader_lock());
  auto m = plat::module_get(f.module);
  auto it = m->rsrc_handles.find(f.entry);
  if (it != m->rsrc_handles.end()) return static_cast<HRSRC>(it->second);
  auto ref = std::make_shared<plat::ResourceRef>();
  ref->module = f.module;
  ref->data = f.data;
  ref->size = f.size;
  HANDLE h = plat::handle_insert(ref);
  m->rsrc_handles[f.entry] = h;
  return static_cast<HRSRC>(h);
}

HRSRC WINAPI FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
  return FindResourceExW(module, type, name, 0);
}

HGLOBAL WINAPI LoadResource(HMODULE module, HRSRC resource) {
  auto ref = plat::ref_get(resource);
  if (!ref) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // As on the real system the loaded resource is the address of its bytes inside the module;
  // it stays valid while the module is loaded.
  return const_cast<BYTE *>(ref->data);
}

LPVOID WINAPI LockResource(HGLOBAL data) { return data; }

DWORD WINAPI SizeofResource(HMODULE module, HRSRC resource) {
  auto ref = plat::ref_get(resource);
  if (!ref) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return ref->size;
}

BOOL WINAPI FreeResource(HGLOBAL data) { return FALSE; }  // obsolete: nothing to free

namespace {


std::vector<RsrcKey> list_keys(HMODULE module, const RsrcKey *type, DWORD *error) {
  std::vector<RsrcKey> keys;
  std::lock_guard<std::recursive_mutex> g(plat::loader_lock());
  std::shared_ptr<plat::Module> m;
  if (!plat::module_container(module, m, error)) return keys;
  RsrcContainer c(m->rsrc, m->rsrc_limit);
  if (!c.valid()) {
    *error = ERROR_RESOURCE_DATA_NOT_FOUND;
    return keys;
  }
  for (uint32_t i = 0; i < c.count(); ++i) {
    RsrcEntry e;
    if (!c.entry(i, e)) continue;
    RsrcKey k;
    if (type) {
      if (!plat::rsrc_key_equal(c.type_of(e), *type)) continue;
      k = c.name_of(e);
    } else {
      k = c.type_of(e);
    }
    bool dup = false;
    for (auto &x : keys) dup = dup || plat::rsrc_key_equal(x, k);
    if (!dup) keys.push_back(k);
  }
  if (keys.empty()) *error = ERROR_RESOURCE_TYPE_NOT_FOUND;
  return keys;
}

// Calls back outside the loader lock, with a name that lives through the call.
template <class F>
BOOL enumerate(const std::vector<RsrcKey> &keys, F call) {
  for (auto &k : keys) {
    std::u16string s = k.name;
    LPWSTR arg = k.is_id ? MAKEINTRESOURCEW(k.id) : &s[0];
    if (!call(arg)) {
      SetLastError(ERROR_RESOURCE_ENUM_USER_STOP);
      return FALSE;
    }
  }
  return TRUE;
}

}  // namespace

BOOL WINAPI EnumResourceNamesW(HMODULE module, LPCWSTR type, ENUMRESNAMEPROCW callback,
                               LONG_PTR param) {
  RsrcKey tk;
  if (!callback || !type) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!plat::rsrc_key_from_arg(type, tk)) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
  }
  DWORD err = 0;
  auto keys = list_keys(module, &tk, &err);
  if (keys.empty()) {
    SetLastError(err);
    return FALSE;
  }
  HMODULE h = module ? module : plat::module_program()->handle;
  try {
    return enumerate(keys, [&](LPWSTR name) { return callback(h, type, name, param); });
  } catch (...) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
}

BOOL WINAPI EnumResourceTypesW(HMODULE module, ENUMRESTYPEPROCW callback, LONG_PTR param) {
  if (!callback) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD err = 0;
  auto keys = list_keys(module, nullptr, &err);
  if (keys.empty()) {
    SetLastError(err);
    return FALSE;
  }
  HMODULE h = module ? module : plat::module_program()->handle;
  try {
    return enumerate(keys, [&](LPWSTR type) { return callback(h, type, param); });
  } catch (...) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
}
