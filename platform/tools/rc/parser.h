// The statement parser of resource scripts; see the top of parser.cpp for the language.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "lexer.h"
#include "model.h"

namespace rc {

// Compiles one script (and what it includes) into resources; throws Error on bad input.
std::vector<Resource> compile_script(const std::string &path, const std::vector<std::string> &include_dirs,
                                     const std::map<std::string, std::string> &defines);

}  // namespace rc
