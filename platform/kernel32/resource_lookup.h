// Lookup of one resource of a module, shared by the resource functions and the string-table
// reader (and open to later readers: menus, bitmaps, icons).
#pragma once

#include <windef.h>

#include <memory>

namespace plat {

struct Module;

struct FoundResource {
  HMODULE module = nullptr;
  uint32_t entry = 0;
  const BYTE *data = nullptr;
  DWORD size = 0;
};

// Finds a resource by type and name (MAKEINTRESOURCE ids, "#123" or strings compared without
// case). `language` 0 takes the default choice. False with *error set to the documented code.
bool resource_find(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language, FoundResource &out,
                   DWORD *error);
// The module behind `module` (NULL: the program) when it has a resource container.
bool module_container(HMODULE module, std::shared_ptr<Module> &m, DWORD *error);

}  // namespace plat
