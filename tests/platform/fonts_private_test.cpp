// A face added with AddFontResourceExW(FR_PRIVATE) is mapped by name in the process that
// added it and in no other: a second program started on the same machine does not find it.
#include <gtest/gtest.h>
#include <machine_test.h>
#include <platform_test.h>
#include <sys/wait.h>
#include <unistd.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char kLiberation[] = "/usr/share/fonts/truetype/liberation";
const char kDejaVuSerif[] = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";

class PrivateFontTest : public plattest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    setenv("VARKO_FONT_DIRS", kLiberation, 1);
  }
  void TearDown() override {
    unsetenv("VARKO_FONT_DIRS");
    MachineTest::TearDown();
  }
  // Exit code of the probe program mapping `face` in a process of its own (-1: did not run).
  int ProbeInOtherProcess(const char *face) {
    std::string probe = std::string(VARKO_TEST_BIN_DIR) + "/fonts/fontprobe";
    std::string machine = root();
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
      setenv("VARKO_ROOT", machine.c_str(), 1);
      execl(probe.c_str(), probe.c_str(), face, static_cast<char *>(nullptr));
      _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }
  std::u16string MapHere(const char16_t *face) {
    HDC dc = CreateCompatibleDC(nullptr);
    LOGFONTW lf{};
    lf.lfHeight = -20;
    lf.lfCharSet = DEFAULT_CHARSET;
    for (size_t i = 0; face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
    HFONT f = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(dc, f);
    WCHAR got[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, got);
    SelectObject(dc, old);
    DeleteObject(f);
    DeleteDC(dc);
    return got;
  }
};

TEST_F(PrivateFontTest, SeenByNameOnlyInTheAddingProcess) {
  // The probe finds installed faces, and without the addition nobody has DejaVu Serif.
  ASSERT_EQ(ProbeInOtherProcess("Liberation Sans"), 0);
  ASSERT_NE(MapHere(u"DejaVu Serif"), u"DejaVu Serif");

  std::u16string path = plattest::MapToWindows(kDejaVuSerif);
  ASSERT_EQ(AddFontResourceExW(path.c_str(), FR_PRIVATE, nullptr), 1) << GetLastError();
  EXPECT_EQ(MapHere(u"DejaVu Serif"), u"DejaVu Serif");
  EXPECT_EQ(ProbeInOtherProcess("DejaVu Serif"), 1);  // mapped to another face there
  EXPECT_EQ(ProbeInOtherProcess("Liberation Sans"), 0);

  ASSERT_TRUE(RemoveFontResourceExW(path.c_str(), FR_PRIVATE, nullptr));
  EXPECT_NE(MapHere(u"DejaVu Serif"), u"DejaVu Serif");
}

// One DC keeps its selected font while faces come and go and other fonts are selected: what
// its font maps to follows each change, though the DC keeps its last mapping between them.
TEST_F(PrivateFontTest, SameDcFollowsFaceSetAndSelection) {
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  auto font = [](const char16_t *face) {
    LOGFONTW lf{};
    lf.lfHeight = -20;
    lf.lfCharSet = DEFAULT_CHARSET;
    for (size_t i = 0; face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
    return CreateFontIndirectW(&lf);
  };
  auto face_of = [&]() {
    WCHAR got[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, got);
    return std::u16string(got);
  };
  auto widths = [&]() {  // through each character's glyph
    std::vector<INT> w('z' - 'A' + 1);
    EXPECT_TRUE(GetCharWidth32W(dc, 'A', 'z', w.data()));
    return w;
  };
  HFONT serif = font(u"DejaVu Serif"), mono = font(u"Liberation Mono");
  HGDIOBJ old = SelectObject(dc, serif);
  const std::u16string before = face_of();
  ASSERT_NE(before, u"DejaVu Serif");
  const std::vector<INT> before_widths = widths();

  std::u16string path = plattest::MapToWindows(kDejaVuSerif);
  ASSERT_EQ(AddFontResourceExW(path.c_str(), FR_PRIVATE, nullptr), 1) << GetLastError();
  EXPECT_EQ(face_of(), u"DejaVu Serif");
  const std::vector<INT> added_widths = widths();
  EXPECT_NE(added_widths, before_widths);  // the faces' letters differ in width

  SelectObject(dc, mono);
  EXPECT_EQ(face_of(), u"Liberation Mono");
  SelectObject(dc, serif);
  EXPECT_EQ(face_of(), u"DejaVu Serif");
  EXPECT_EQ(widths(), added_widths);

  ASSERT_TRUE(RemoveFontResourceExW(path.c_str(), FR_PRIVATE, nullptr));
  EXPECT_EQ(face_of(), before);
  EXPECT_EQ(widths(), before_widths);

  SelectObject(dc, old);
  DeleteObject(serif);
  DeleteObject(mono);
  DeleteDC(dc);
}

}  // namespace
