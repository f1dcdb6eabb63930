// The rule that confines a file name from the stream to its folder (the overlay folder for a
// rooted name, the temporary folder for a relative one), case by case.
#include <gtest/gtest.h>
#include <machine_test.h>

#include <string>

#include "shim.h"

namespace {

using NamesTest = plattest::MachineTest;

TEST_F(NamesTest, NamesStayInTheirFolder) {
  struct Case {
    const char16_t *name;
    bool accepted;
  };
  const Case cases[] = {
      {u"C:\\overlays\\form.mac", true},
      {u"c:/overlays/form.mac", true},
      {u"C:\\OVERLAYS\\sub\\form.mac", true},
      // rooted names outside the overlay folder: system files, other folders and drives, shares
      {u"C:\\WINDOWS\\win.ini", false},
      {u"C:\\overlaysx\\form.mac", false},
      {u"C:\\overlays", false},
      {u"D:\\overlays\\form.mac", false},
      {u"Z:\\etc\\passwd", false},
      {u"\\\\server\\share\\form.mac", false},
      {u"form.mac", true},
      {u"sub\\form.mac", true},
      {u"C:\\overlays\\..\\form.mac", false},
      {u"C:\\overlays\\..", false},
      {u"..", false},
      {u".\\form.mac", false},
      {u"sub/../../form.mac", false},
      {u"\\form.mac", false},
      {u"C:form.mac", false},
      {u"\\\\?\\C:\\form.mac", false},
      {u"\\\\.\\PhysicalDrive0", false},
      {u"C:\\overlays\\form.mac:alt", false},
      {u"C:\\overlays\\f?rm.mac", false},
      {u"C:\\overlays\\form\x0001.mac", false},
      {u"C:\\overlays\\", false},
      {u"", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
    WCHAR out[MAX_PATH];
    EXPECT_EQ(SplConfineName(c.name, u"C:\\overlays", out, MAX_PATH), c.accepted);
  }
}

TEST_F(NamesTest, RelativeNamesAreResolvedInTheTemporaryFolder) {
  WCHAR tmp[MAX_PATH], out[MAX_PATH];
  const DWORD n = GetTempPathW(MAX_PATH, tmp);
  ASSERT_GT(n, 0u);
  ASSERT_TRUE(SplConfineName(u"job.cap", u"C:\\overlays", out, MAX_PATH));
  std::u16string expected(tmp, n);
  if (expected.back() != u'\\') expected += u'\\';
  EXPECT_EQ(std::u16string(out), expected + u"job.cap");
  // A result that does not fit is refused, never cut.
  EXPECT_FALSE(SplConfineName(u"C:\\overlays\\form.mac", u"C:\\overlays", out, 10));
  // Without an overlay folder no rooted name is accepted; a share folder takes its own files.
  EXPECT_FALSE(SplConfineName(u"C:\\overlays\\form.mac", u"", out, MAX_PATH));
  EXPECT_TRUE(SplConfineName(u"\\\\server\\share\\form.mac", u"\\\\server\\share\\", out, MAX_PATH));
}

}  // namespace
