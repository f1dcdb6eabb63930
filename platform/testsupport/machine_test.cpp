// Helpers of the test fixture.
#include "machine_test.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace plattest {

std::string DriverDir() {
  const char *d = std::getenv("VARKO_DRIVER_DIR");
  return d && *d ? d : std::string();
}

namespace {

BOOL CALLBACK collect(HWND hwnd, LPARAM lp) {
  reinterpret_cast<std::vector<HWND> *>(lp)->push_back(hwnd);
  return TRUE;
}

}  // namespace

void UiTest::SetUp() {
  MachineTest::SetUp();
  platui::ResetUi();
  platui::SetClockMode(platui::ClockMode::Manual);
  platui::SetTextMode(platui::TextMode::Boxes);
  platui::SetStrictIdle(true);
  platui::SetIdleFailureHandler([](const std::string &diagnostic) { ADD_FAILURE() << diagnostic; });
}

void UiTest::TearDown() {
  std::vector<HWND> left;
  EnumThreadWindows(GetCurrentThreadId(), collect, reinterpret_cast<LPARAM>(&left));
  for (HWND h : left)
    if (IsWindow(h)) DestroyWindow(h);
  platui::ResetUi();
  MachineTest::TearDown();
}

::testing::AssertionResult ComparePng(const platui::Picture &actual, const std::string &golden_path,
                                      const std::string &out_dir) {
  const char *update = std::getenv("VARKO_UPDATE_GOLDENS");
  if (update && std::string(update) == "1") {
    std::filesystem::create_directories(std::filesystem::path(golden_path).parent_path());
    if (!platui::SavePng(actual, golden_path)) return ::testing::AssertionFailure() << "cannot write " << golden_path;
    return ::testing::AssertionSuccess();
  }
  platui::Picture golden;
  bool have = platui::LoadPng(golden_path, &golden);
  if (have && golden == actual) return ::testing::AssertionSuccess();
  std::string stem = std::filesystem::path(golden_path).stem().string();
  std::filesystem::create_directories(out_dir);
  std::string actual_path = out_dir + "/" + stem + ".actual.png";
  std::string diff_path = out_dir + "/" + stem + ".diff.png";
  platui::SavePng(actual, actual_path);
  size_t differing = 0;
  if (have && golden.width == actual.width && golden.height == actual.height) {
    platui::Picture diff = actual;
    for (size_t i = 0; i < diff.pixels.size(); ++i) {
      bool same = golden.pixels[i] == actual.pixels[i];
      differing += same ? 0 : 1;
      diff.pixels[i] = same ? (actual.pixels[i] >> 2 & 0x3F3F3F) : 0xFF0000;
    }
    platui::SavePng(diff, diff_path);
  }
  auto f = ::testing::AssertionFailure();
  if (!have) return f << "no golden " << golden_path << "; actual picture: " << actual_path;
  if (golden.width != actual.width || golden.height != actual.height)
    return f << "size " << actual.width << "x" << actual.height << " differs from the golden's " << golden.width
             << "x" << golden.height << " (" << golden_path << "); actual: " << actual_path;
  return f << differing << " pixels differ from " << golden_path << "; actual: " << actual_path
           << ", difference: " << diff_path;
}

}  // namespace plattest
