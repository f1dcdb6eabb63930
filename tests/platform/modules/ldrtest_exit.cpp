// Test program: loads the modules whose Windows paths are its arguments, in order, and ends
// without freeing them, so the loader's exit handling detaches them.
#include <windows.h>

#include <string>

int main(int argc, char **argv) {
  for (int i = 1; i < argc; ++i) {
    std::u16string w;
    for (const char *p = argv[i]; *p; ++p) w += char16_t(static_cast<unsigned char>(*p));
    if (!LoadLibraryW(w.c_str())) return 10 + i;
  }
  return 0;
}
