// Loading the dialog engine when the process has no registered message left: the attach fails,
// so the load fails, and nothing stays reserved. A program of its own, since registered
// messages last as long as the process.
#include <gtest/gtest.h>
#include <machine_test.h>
#include <platform_test.h>

#include <cstring>
#include <string>

namespace {

std::u16string DriverFile(const char *file) {
  return plattest::MapToWindows(std::string(VARKO_DRIVER_DIR) + "/" + file);
}

class EngineModule : public plattest::MachineTest {};

}  // namespace

// The registered messages exhausted: the load fails and leaves nothing reserved.
TEST_F(EngineModule, AFailedMessageRegistrationFailsTheLoad) {
  const int before = plattest::LiveReservations();
  WCHAR name[32];
  for (int i = 0; i < 0x4001; ++i) {
    std::u16string n = u"engine_test_" + std::u16string(1, u'a');
    std::string digits = std::to_string(i);
    for (char ch : digits) n.push_back(static_cast<char16_t>(ch));
    std::memcpy(name, n.c_str(), (n.size() + 1) * sizeof(WCHAR));
    if (!RegisterWindowMessageW(name)) break;
  }
  EXPECT_EQ(LoadLibraryW(DriverFile("VARKO5C.DLL").c_str()), nullptr);
  EXPECT_EQ(plattest::LiveReservations(), before);
}

