// Font-download jobs through the whole stack: a job whose settings mark it as a font download
// is framed by the model's soft-font scripts instead of the ordinary page scripts, and a font
// of the font database that came back by escape 15012 is deleted from the printer by its id
// through the delete script (DrvFontManagement 517), while fonts that are not the database's
// are refused.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "e2e_page.h"

namespace {

constexpr int kDeleteFont = 517;

class FontDownloadJob : public e2etest::PrinterTest {
 protected:
  void SetUp() override {
    PrinterTest::SetUp();
    fonts_ = LoadLibraryW(plattest::MapToWindows(printdoc::DriverDirectory() + "/VARKO5X.DLL").c_str());
    ASSERT_NE(fonts_, nullptr);
    HRSRC res = FindResourceW(fonts_, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(264));
    ASSERT_NE(res, nullptr);
    const auto *file = static_cast<const char *>(LockResource(LoadResource(fonts_, res)));
    file_.assign(file, file + SizeofResource(fonts_, res));
    ASSERT_GT(file_.size(), 300u);
    // The soft-font id of the file's first font record (after its 296-byte font header).
    const auto *bytes = reinterpret_cast<const BYTE *>(file_.data());
    const BYTE *rec = bytes + (bytes[12] | bytes[13] << 8) + 296;
    fontId_ = rec[62] | rec[63] << 8;
    options_.output = root() + "/job.prn";
  }
  void TearDown() override {
    if (fonts_) FreeLibrary(fonts_);
    PrinterTest::TearDown();
  }

  // Adds the font list by `escape`, selects its face and answers 517 (cjIn bytes of input).
  int Delete(HDC dc, int escape, int cjIn) {
    ExtEscape(dc, escape, static_cast<int>(file_.size()), file_.data(), 0, nullptr);
    return DeleteFace(dc, u"Line Printer", cjIn);
  }
  // 517 with destination 0 for `face` selected.
  static int DeleteFace(HDC dc, const char16_t *face, int cjIn) {
    LOGFONTW lf{};
    lf.lfHeight = -50;
    for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
    HFONT f = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(dc, f);
    LONG dest = 0;
    const int r = ExtEscape(dc, kDeleteFont, cjIn, reinterpret_cast<LPCSTR>(&dest), 0, nullptr);
    SelectObject(dc, old);
    DeleteObject(f);
    return r;
  }

  static size_t Count(const std::string &s, const std::string &what) {
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
  }

  HMODULE fonts_ = nullptr;
  std::vector<char> file_;
  int fontId_ = 0;
  printdoc::Options options_;
};

TEST_F(FontDownloadJob, IsFramedByTheSoftFontScriptsAndDeletesADatabaseFontById) {
  options_.settings.push_back({"1033", 1});  // fDownloadingFont
  int answer = -2, shortInput = -2;
  const e2etest::PrintedJob job = e2etest::PrintPage(options_, u"Fonts", [&](HDC dc) {
    shortInput = Delete(dc, 15012, 3);
    answer = Delete(dc, 15012, 4);
  });
  ASSERT_TRUE(job.ok) << job.error;
  EXPECT_EQ(shortInput, 0);
  EXPECT_EQ(answer, 1);
  const std::string &s = job.bytes;
  // Job start: the ordinary PJL job header, then the raster end; no page set-up follows.
  ASSERT_EQ(s.rfind("\x1b%-12345X@PJL", 0), 0u);
  const size_t header = s.find("\x1b" "E");
  ASSERT_NE(header, std::string::npos);
  EXPECT_EQ(s.compare(header, 7, "\x1b" "E\x1b*r0F"), 0);
  // The delete selects the font by the record's id (left out when it is 0) and deletes it,
  // once: the short input sent nothing.
  const std::string del = "\x1b*c" + (fontId_ ? std::to_string(fontId_) : std::string()) + "D\x1b*c2F";
  EXPECT_EQ(Count(s, del), 1u) << s;
  // Page end: the job trailer, once and last; no form feed ends the page.
  const size_t eoj = s.find("@PJL EOJ");
  ASSERT_NE(eoj, std::string::npos);
  EXPECT_LT(s.find(del), eoj);
  EXPECT_EQ(Count(s, "@PJL EOJ"), 1u);
  EXPECT_EQ(s.compare(s.size() - 9, 9, "\x1b%-12345X"), 0);
  EXPECT_EQ(s.find('\f'), std::string::npos);
}

TEST_F(FontDownloadJob, OnlyDatabaseFontsAreDeleted) {
  // In an ordinary job the same file sent as an application's soft fonts (15011) is no
  // database font; 517 refuses it, and a resident face as well, and nothing is deleted.
  int fromFile = -2, resident = -2;
  const e2etest::PrintedJob job = e2etest::PrintPage(options_, u"Fonts", [&](HDC dc) {
    fromFile = Delete(dc, 15011, 4);
    resident = DeleteFace(dc, u"Courier", 4);
  });
  ASSERT_TRUE(job.ok) << job.error;
  EXPECT_EQ(fromFile, 0);
  EXPECT_EQ(resident, 0);
  EXPECT_EQ(job.bytes.find("\x1b*c2F"), std::string::npos);
}

TEST_F(FontDownloadJob, TheDatabaseComesInOnlyInTheFontDownloadJobThatAsksForIt) {
  // fDownloadingFont 1 takes the database although device fonts are not used; 2 takes it not,
  // so it has no font to delete either.
  const struct {
    LONG downloading;
    bool added;
  } cases[] = {{1, true}, {2, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.downloading);
    printdoc::Options o = options_;
    o.settings.push_back({"1033", c.downloading});
    int added = -2, deleted = -2;
    const e2etest::PrintedJob job = e2etest::PrintPage(o, u"Fonts", [&](HDC dc) {
      added = ExtEscape(dc, 15012, static_cast<int>(file_.size()), file_.data(), 0, nullptr);
      deleted = DeleteFace(dc, u"Line Printer", 4);
    });
    ASSERT_TRUE(job.ok) << job.error;
    EXPECT_EQ(added >= 1, c.added) << added;
    EXPECT_EQ(deleted, c.added ? 1 : 0);
  }
}

}  // namespace
