// Drawing on a recorded job, through the real stack: the sample document printed 4-up is
// recorded into a journal, and the test-side journal reader finds in it every drawing call the
// sample makes (text with its characters and fonts, lines with their pens, shapes with their
// brushes, the gradient, and the bitmaps with the application's own pixels), each id naming an
// earlier record of its type.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "e2e_page.h"
#include "journal_decode.h"
#include "platform_test.h"
#include "printjob.h"

namespace {

class JournalDrawing : public e2etest::PrinterTest {
 protected:
  void SetUp() override {
    PrinterTest::SetUp();
    plattest::SetCreateProcessHook([this](const plattest::ProcessStart &s, DWORD *) {
      const std::u16string &line = s.command_line;
      const size_t j = line.find(u"-j\"");
      if (j != std::u16string::npos) {
        const size_t end = line.find(u'"', j + 3);
        const std::u16string journal = line.substr(j + 3, end - j - 3);
        std::string posix;
        if (plattest::MapToPosix(journal, posix, nullptr)) {
          const std::string b = e2etest::ReadFile(posix);
          journals_.emplace_back(b.begin(), b.end());
        }
        names_.push_back(journal);
      }
      return true;
    });
  }
  void TearDown() override {
    plattest::SetCreateProcessHook(nullptr);
    for (const std::u16string &n : names_) DeleteFileW(n.c_str());
    PrinterTest::TearDown();
  }

  // Prints with `draw` on a 4-up device context and decodes the journal.
  bool Record(const std::function<void(HDC, int)> &draw, int pages, jnltest::Journal *out,
              std::string *error) {
    printdoc::Options o;
    o.settings = {{"iMultiImage", 2}};
    std::vector<BYTE> dm;
    if (!printdoc::BuildDevmode(o, &dm, error)) return false;
    std::u16string name = printdoc::kDefaultPrinter;
    HDC dc = CreateDCW(nullptr, name.c_str(), nullptr, reinterpret_cast<const DEVMODEW *>(dm.data()));
    if (!dc) return false;
    DOCINFOW doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = u"Drawing";
    bool ok = StartDocW(dc, &doc) > 0;
    for (int p = 0; ok && p < pages; ++p) {
      ok = StartPage(dc) > 0;
      draw(dc, p);
      ok = EndPage(dc) > 0 && ok;
    }
    ok = EndDoc(dc) > 0 && ok;
    dpi_ = GetDeviceCaps(dc, LOGPIXELSX);
    DeleteDC(dc);
    if (!ok || journals_.empty()) {
      *error = "no journal";
      return false;
    }
    return jnltest::ReadJournal(journals_.back(), out, error);
  }

  std::vector<std::vector<BYTE>> journals_;
  std::vector<std::u16string> names_;
  int dpi_ = 0;
};

std::vector<const jnltest::Record *> OnPage(const jnltest::Journal &j, BYTE type, int page) {
  std::vector<const jnltest::Record *> v;
  for (const jnltest::Record *r : j.OfType(type))
    if (r->page == page) v.push_back(r);
  return v;
}

TEST_F(JournalDrawing, SampleDocumentDecodesToWhatItDrew) {
  jnltest::Journal j;
  std::string error;
  ASSERT_TRUE(Record([](HDC dc, int p) { printdoc::DrawSamplePage(dc, p); }, printdoc::SamplePageCount(), &j,
                     &error))
      << error;
  ASSERT_EQ(j.directory.size(), 3u);

  // Page 1: four strings and eight lines.
  const auto texts = OnPage(j, JR_EXTTEXTOUT, 1);
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0]->chars, u"Sample document");
  EXPECT_EQ(texts[1]->chars, u"Text in a serif face at 12 points.");
  EXPECT_EQ(texts[2]->chars, u"Monospaced text at 10 points.");
  EXPECT_EQ(texts[3]->chars, u"Small sans-serif text at 8 points.");
  for (const jnltest::Record *t : texts) {
    ASSERT_EQ(t->advances.size(), t->chars.size());
    EXPECT_EQ(t->advances.back(), 1);
    const jnltest::Record *font = j.At(t->text.dwFont);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->type, JR_CREATEFONT);
    EXPECT_EQ(font->font.bQuality, 2);
    EXPECT_EQ(t->text.dwFore, 0u) << "black text";
  }
  EXPECT_EQ(j.At(texts[0]->text.dwFont)->font.wWeight, FW_BOLD);
  EXPECT_EQ(texts[0]->text.x, dpi_ / 2);
  const auto lines = OnPage(j, JR_STROKEANDFILL, 1);
  ASSERT_EQ(lines.size(), 8u);
  for (size_t i = 0; i < lines.size(); ++i) {
    const jnltest::Record *l = lines[i];
    EXPECT_EQ(l->path.bFlags, 1);
    const jnltest::Record *pen = j.At(l->path.dwPen);
    ASSERT_NE(pen, nullptr) << i;
    EXPECT_EQ(pen->type, JR_CREATEEXTPEN);
    EXPECT_EQ(pen->penBrush, JNL_SOLID_BRUSH) << "a black pen";
    const auto pts = l->points.AllPoints();
    ASSERT_EQ(pts.size(), 2u) << i;
    EXPECT_EQ(pts[0].x, (dpi_ / 2) * 16);
    EXPECT_EQ(pts[1].x, (dpi_ / 2 + 6 * dpi_) * 16);
    EXPECT_EQ(pts[0].y, pts[1].y);
  }
  EXPECT_EQ(OnPage(j, JR_CREATEEXTPEN, 1).size(), 8u) << "one line-attribute record per stroke";

  // Page 2: the shapes with the hatch brush, and the gradient.
  const auto shapes = OnPage(j, JR_STROKEANDFILL, 2);
  ASSERT_GE(shapes.size(), 4u);
  const auto hatches = OnPage(j, JR_CREATEBRUSH, 2);
  ASSERT_GE(hatches.size(), 1u);
  EXPECT_EQ(hatches[0]->brushKind, JBR_HATCH);
  EXPECT_EQ(hatches[0]->hatchStyle, HS_CROSS);
  bool hatched = false;
  for (const jnltest::Record *s : shapes) hatched = hatched || s->path.dwBrush == hatches[0]->offset;
  EXPECT_TRUE(hatched);
  const auto gradients = OnPage(j, JR_GRADIENTFILL, 2);
  ASSERT_EQ(gradients.size(), 1u);
  EXPECT_EQ(gradients[0]->gradient.dwMode, static_cast<DWORD>(GRADIENT_FILL_RECT_H));
  ASSERT_EQ(gradients[0]->vertices.size(), 2u);
  EXPECT_EQ(gradients[0]->meshes, (std::vector<ULONG>{0, 1}));
  EXPECT_EQ(gradients[0]->gradient.bOrigin, 0);

  // Page 3: three stretched bitmaps of 16 x 16 pixels at 1, 8 and 24 bits.
  const auto blts = OnPage(j, JR_STRETCHDIB, 3);
  ASSERT_EQ(blts.size(), 3u);
  const int bits[] = {1, 8, 24};
  for (int i = 0; i < 3; ++i) {
    const jnltest::Record *b = blts[i];
    ASSERT_TRUE(b->hasSource) << i;
    EXPECT_EQ(b->blt.bFlags & 3, JBLT_KIND_STRETCH);
    EXPECT_EQ(b->blt.wRop4, 0xCCCC);
    EXPECT_EQ(b->source.head.wBpp, bits[i]);
    EXPECT_EQ(b->source.head.lWidth, 16);
    EXPECT_EQ(std::abs(b->source.head.lHeight), 16);
    EXPECT_EQ(b->blt.aDest[2], dpi_);
    EXPECT_EQ(b->blt.aSrc[2], 16);
    // The application's pixels through the recorded palette.
    const jnltest::Record *palette = j.At(b->source.head.dwPalette);
    ASSERT_NE(palette, nullptr);
    for (int row = 0; row < 16; ++row) {
      const std::vector<BYTE> &line = b->source.Line(row);
      for (int col = 0; col < 16; ++col) {
        // DIB row 0 is the bottom line of the picture.
        const int dibRow = 15 - row;
        if (bits[i] == 1) {
          const bool set = ((dibRow / 2) + (col / 2)) & 1;
          const int index = (line[col / 8] >> (7 - col % 8)) & 1;
          ASSERT_LT(static_cast<size_t>(index), palette->entries.size());
          const DWORD e = palette->entries[index];
          EXPECT_EQ(e & 0xFF, set ? 0xFFu : 0u) << row << "," << col;
        } else if (bits[i] == 8) {
          const int index = line[col];
          ASSERT_LT(static_cast<size_t>(index), palette->entries.size());
          const int v = (dibRow + col) % 16;
          const BYTE want = static_cast<BYTE>(v * 255 / 15);
          EXPECT_EQ(palette->entries[index] & 0xFF, want) << row << "," << col;
        } else {
          const int v = (dibRow + col) % 16;
          EXPECT_EQ(line[3 * col], static_cast<BYTE>(v * 16));
          EXPECT_EQ(line[3 * col + 1], static_cast<BYTE>(dibRow * 16));
          EXPECT_EQ(line[3 * col + 2], static_cast<BYTE>(col * 16));
        }
      }
    }
  }
  EXPECT_EQ(OnPage(j, JR_EXTTEXTOUT, 3).size(), 1u);
}

}  // namespace
