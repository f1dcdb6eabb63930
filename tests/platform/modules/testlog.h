// Shared by the loader's test modules: appends one line to the file named by LDRTEST_LOG, so
// a test can see the order of constructors, entry calls and destructors.
#pragma once

#include <cstdio>
#include <cstdlib>

// Built with hidden visibility, a module exports only what its export list names and what is
// marked for export in its source.
#define LDRTEST_EXPORT extern "C" __attribute__((visibility("default")))

inline void test_log(const char *line) {
  const char *path = std::getenv("LDRTEST_LOG");
  if (!path || !*path) return;
  if (FILE *f = std::fopen(path, "a")) {
    std::fprintf(f, "%s\n", line);
    std::fclose(f);
  }
}

// A static object whose construction and destruction are logged.
struct LoggedGlobal {
  const char *ctor, *dtor;
  int value;
  LoggedGlobal(const char *c, const char *d) : ctor(c), dtor(d), value(100) { test_log(ctor); }
  ~LoggedGlobal() { test_log(dtor); }
};
