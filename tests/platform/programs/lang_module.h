// The language module for the demonstration programs: loaded from the driver directory that
// VARKO_DRIVER_DIR names (the current folder without it); nullptr, with a message, when absent.
#pragma once

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

inline HMODULE LoadLanguageModule(const char *program) {
  const char *driver = std::getenv("VARKO_DRIVER_DIR");
  std::string dir = driver ? driver : ".";
  std::u16string path;
  for (char c : dir + "/VARKO5L.DLL") path.push_back(static_cast<char16_t>(c == '/' ? '\\' : c));
  HMODULE lang = LoadLibraryW((u"Z:" + path).c_str());
  if (!lang) std::fprintf(stderr, "%s: the language module is not in %s\n", program, dir.c_str());
  return lang;
}
