// The loader's table of modules, as other parts of the layer see it.
#pragma once

#include <platform_module.h>
#include <windef.h>

#include <string>

namespace plat {

// Enters the running program itself as a module (the handle WinMain receives and that
// GetModuleHandleW(NULL) answers). `posix_path` is the executable's file.
HMODULE module_register_program(const std::string &posix_path, const PLATFORM_MODULE *desc);

}  // namespace plat
