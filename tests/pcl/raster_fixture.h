// Test support of the raster tests: the PCL core's writes collected in one string (g_out), and a
// fixture with a PDEV of the model's defaults enabled that writes there.
#pragma once

#include <string>

#include "channel.h"
#include "pcl_fixture.h"

namespace rastertest {

// Everything written since the test last cleared it.
inline std::string g_out;

// The write hook: appends each write; a flush writes nothing.
inline LONG Capture(void *, LONG language, const void *data, DWORD size) {
  if (language == LANG_FLUSH) return 1;
  if (size) g_out.append(static_cast<const char *>(data), size);
  return size ? static_cast<LONG>(size) : 1;
}

class RasterTest : public pcltest::PclTest {
 protected:
  void SetUp() override {
    PclTest::SetUp();
    pdev_ = Enable();
    ASSERT_NE(pdev_, nullptr);
    pdev_->pfnWriteDev = Capture;
    g_out.clear();
  }
  void TearDown() override {
    if (pdev_) Disable(pdev_);
    PclTest::TearDown();
  }
  PDEV *pdev_ = nullptr;
};

}  // namespace rastertest
