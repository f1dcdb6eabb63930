// How a module of the package describes itself to the layer's loader: the entry point it
// wants called with attach and detach, its ordinal table and its compiled resources. The
// descriptor is generated from the module's export list; modules never write it by hand.
#pragma once

#include <windef.h>

#define PLATFORM_MODULE_MAGIC 0x444F4D56u  // "VMOD"
#define PLATFORM_MODULE_SYMBOL "PlatformModuleDescriptor"
// Section of a module file that holds its resource container, so that a module loaded as a
// data file can be read without running any of its code.
#define PLATFORM_RESOURCE_SECTION ".varko_rsrc"

typedef BOOL(WINAPI *PLATFORM_ENTRY)(HINSTANCE instance, DWORD reason, LPVOID reserved);

struct PLATFORM_ORDINAL {
  WORD ordinal;
  const char *name;
};

struct PLATFORM_MODULE {
  DWORD magic;
  DWORD version;  // 1
  PLATFORM_ENTRY entry;  // NULL when the module declares none
  const PLATFORM_ORDINAL *ordinals;
  DWORD ordinal_count;
  const BYTE *resources;  // resource container (its header gives its size); NULL if none
};
