// The shim's error report, with the window manager loaded: a recorded message box captioned
// "GetLastError" with the information icon and no owner, which answers on its own.
#include <platform_dialogs.h>

#include "spool_fixture.h"

namespace spooltest {
namespace {

using ErrorBoxTest = ShimTest;

TEST_F(ErrorBoxTest, AFailedCaptureShowsARecordedBox) {
  HMODULE user = LoadLibraryW(u"USER32.DLL");
  ASSERT_NE(user, nullptr);
  plattest::ClearMessageBoxCalls();
  Begin();
  ASSERT_FALSE(HasFatalFailure());
  plattest::FailCall("CreateFileW", 0, 1, ERROR_ACCESS_DENIED);
  DWORD written = 0;
  Stream s;
  s.Data("before").Rec(SPLOP_STARTCAPTURE, 0).Data("lost");
  EXPECT_FALSE(Write(s, &written));
  auto calls = plattest::MessageBoxCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].caption, u"GetLastError");
  EXPECT_EQ(calls[0].flags, static_cast<UINT>(MB_ICONINFORMATION));
  EXPECT_EQ(calls[0].owner, nullptr);
  EXPECT_EQ(calls[0].answer, IDOK);
  EXPECT_FALSE(calls[0].text.empty());
  EXPECT_EQ(Finish(), "before");
  plattest::ClearMessageBoxCalls();
  FreeLibrary(user);
}

}  // namespace
}  // namespace spooltest
