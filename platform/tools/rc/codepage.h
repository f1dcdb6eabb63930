// Script text to UTF-16: narrow script text is code page 1252 unless the script says
// "#pragma code_page(65001)" (UTF-8).
#pragma once

#include <string>

namespace rc {

bool code_page_supported(unsigned cp);
std::u16string decode(const std::string &bytes, unsigned cp);

}  // namespace rc
