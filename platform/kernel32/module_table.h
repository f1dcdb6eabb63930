// The loader's table of modules, as other parts of the layer see it.
#pragma once

#include <platform_module.h>
#include <windef.h>

#include <string>

namespace plat {

// Enters the running program itself as a module (the handle WinMain receives and that
// GetModuleHandleW(NULL) answers). `posix_path` is the executable's file. Exported, because
// the program entry that calls it is linked into each program, outside this library.
__attribute__((visibility("default"))) HMODULE module_register_program(const std::string &posix_path, const PLATFORM_MODULE *desc);

}  // namespace plat
