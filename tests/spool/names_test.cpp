// The rule that confines a file name from the stream to its folder, case by case.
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
      {u"\\\\server\\share\\form.mac", true},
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
    EXPECT_EQ(SplConfineName(c.name, out, MAX_PATH), c.accepted);
  }
}

TEST_F(NamesTest, RelativeNamesAreResolvedInTheTemporaryFolder) {
  WCHAR tmp[MAX_PATH], out[MAX_PATH];
  const DWORD n = GetTempPathW(MAX_PATH, tmp);
  ASSERT_GT(n, 0u);
  ASSERT_TRUE(SplConfineName(u"job.cap", out, MAX_PATH));
  std::u16string expected(tmp, n);
  if (expected.back() != u'\\') expected += u'\\';
  EXPECT_EQ(std::u16string(out), expected + u"job.cap");
  // A result that does not fit is refused, never cut.
  EXPECT_FALSE(SplConfineName(u"C:\\overlays\\form.mac", out, 10));
}

}  // namespace
