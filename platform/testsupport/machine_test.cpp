// Helpers of the test fixture.
#include "machine_test.h"

#include <cstdlib>

namespace plattest {

std::string DriverDir() {
  const char *d = std::getenv("VARKO_DRIVER_DIR");
  return d && *d ? d : std::string();
}

}  // namespace plattest
