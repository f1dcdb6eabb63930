// The FreeType library instance of the process and the lock that serialises every FreeType
// call (one library, faces shared between realisations and threads).
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <mutex>

namespace plat::fonts {

std::recursive_mutex &ft_mutex();
// The library, made on first use; nullptr when FreeType cannot start. Call with ft_mutex held.
FT_Library ft_library();

}  // namespace plat::fonts
