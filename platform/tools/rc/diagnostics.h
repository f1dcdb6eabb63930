// Where a token came from, and the one error type of the resource compiler: reported as
// "file:line: error: message" and the run fails.
#pragma once

#include <stdexcept>
#include <string>

namespace rc {

struct Location {
  std::string file;
  int line = 0;
};

class Error : public std::runtime_error {
 public:
  Error(const Location &loc, const std::string &msg)
      : std::runtime_error(loc.file + ":" + std::to_string(loc.line) + ": error: " + msg) {}
};

}  // namespace rc
