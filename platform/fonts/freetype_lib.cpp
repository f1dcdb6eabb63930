// The process's FreeType library, made on first use and kept until exit (faces of mapped
// files may outlive any one user).
#include "fonts/freetype_lib.h"

namespace plat::fonts {

std::recursive_mutex &ft_mutex() {
  static auto *m = new std::recursive_mutex;
  return *m;
}

FT_Library ft_library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) return static_cast<FT_Library>(nullptr);
    return l;
  }();
  return lib;
}

}  // namespace plat::fonts
