// The drawing recorders through their hooks on a recording device context, read back with the
// test-side journal reader: font records for plain, rotated, skewed and anisotropic fonts with
// simulations, embedding of TrueType faces (once per journal, not for resident faces),
// device-font substitutions, clip records, device-surface sources, gradients, and the fault
// paths (a failed write in the middle of a bitmap, a path or a font file).
#include "jf_fixture.h"

#include "drawing.h"
#include "journal_decode.h"
#include "platform_test_ddi.h"

namespace jftest {
namespace {

// Opens a spooler job, enables a device context on it and starts a page, so that a test can call
// the recording hooks directly and then compare the journal decoded from the job's output with
// what it passed in. Start comes first, the hooks under test next and End last, because the output
// is read only once the job is closed. out_, journal_ and file_ carry one document from Start to
// End, so a test finishes one before it starts another. A device context stays enabled after End
// until the test disables it or the fixture's TearDown does.
class Drawing : public JfTest {
 protected:
  // Returns null, with the failure already reported, when the device context cannot be enabled;
  // the caller has to stop then, as the other helpers use the pointer.
  PDEV *Start(const char *name) {
    out_ = Output(name);
    HANDLE printer = OpenJob(out_);
    PDEV *pdev = Enable(Devmode({{"iMultiImage", 2}}), printer);
    EXPECT_NE(pdev, nullptr);
    if (!pdev) return nullptr;
    // The hooks' surface: the recorder's own, as the engine hands it.
    pdev->rcPage.cxPrintable = 4000;
    // With the width above this makes a printable area of 4000 by 6000, the rectangle that the
    // clip test passes as the whole surface.
    pdev->rcPage.cyPrintable = 6000;
    // The name has to be set before jfStartDoc; it is kept so that the temporary file can be
    // deleted at the end.
    journal_ = SetJournalName(pdev);
    EXPECT_TRUE(jfStartDoc(Surface(pdev), nullptr, 0));
    EXPECT_TRUE(jfStartPage(Surface(pdev)));
    return pdev;
  }
  // Ends the page and the document; the journal decoded (false when there is none).
  bool End(PDEV *pdev, jnltest::Journal *j, std::string *error) {
    // The page's result is not looked at here; a document that goes wrong shows in the result of
    // jfEndDoc or in the decoding.
    jfSendPage(Surface(pdev));
    const BOOL ok = jfEndDoc(Surface(pdev), 0);
    // The job is closed and the temporary file removed before the result is tested, so a failed
    // document leaves neither behind for the next one.
    file_ = FinishJob(out_);
    DeleteFileW(journal_.c_str());
    if (!ok) {
      *error = "the document failed";
      return false;
    }
    return jnltest::ReadJournal(file_, j, error);
  }

  // An IFIMETRICS of a TrueType face `family` with 2048 units to the em.
  static std::vector<BYTE> Ifi(const char16_t *family, USHORT weight, USHORT selection = FM_SEL_REGULAR) {
    // The terminator is counted, so the copy of 2 * chars bytes below ends the name as well.
    const size_t chars = std::char_traits<char16_t>::length(family) + 1;
    std::vector<BYTE> b(sizeof(IFIMETRICS) + 2 * chars);
    auto *ifi = reinterpret_cast<IFIMETRICS *>(b.data());
    ifi->cjThis = static_cast<ULONG>(b.size());
    ifi->dpwszFamilyName = sizeof(IFIMETRICS);
    ifi->dpwszFaceName = sizeof(IFIMETRICS);
    ifi->usWinWeight = weight;
    ifi->fsSelection = selection;
    ifi->fwdUnitsPerEm = 2048;
    ifi->fwdAveCharWidth = 1000;
    ifi->jWinCharSet = ANSI_CHARSET;
    ifi->jWinPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    ifi->flInfo = FM_INFO_TECH_TRUETYPE | FM_INFO_RIGHT_HANDED;
    std::memcpy(b.data() + sizeof(IFIMETRICS), family, 2 * chars);
    return b;
  }

  // A document whose one page records the font of `spec`; its font records.
  std::vector<const jnltest::Record *> OneFont(const char *name, const plattest::TestFontSpec &spec,
                                               jnltest::Journal *j) {
    PDEV *pdev = Start(name);
    EXPECT_NE(pdev, nullptr);
    if (!pdev) return {};
    FONTOBJ *pfo = plattest::CreateTestFont(spec);
    DWORD id = 0;
    // Zero is success here, as jfWriteFontRecord returns an error code and not a BOOL.
    EXPECT_EQ(jfWriteFontRecord(pdev, pfo, POINTL{0, 0}, &id), 0u);
    std::string error;
    EXPECT_TRUE(End(pdev, j, &error)) << error;
    plattest::DeleteTestFont(pfo);
    return j->OfType(JR_CREATEFONT);
  }

  // POSIX path of the job's output, which FinishJob reads back.
  std::string out_;
  // Windows name of the temporary journal file; End deletes it, or the test itself where it does
  // not call End.
  std::u16string journal_;
  // The whole output of the last finished job.
  std::vector<BYTE> file_;
};

// Each expected size is the font's metrics taken through its transform. With k = 0.01 the em of
// 2048 gives 20.48, so a height of 20, and the average width of 1000 gives a baseline of (10, 0).
// For 30 degrees the em's image (10, 18) has the length 20.59, so 21, and the baseline (8.66, -5)
// is rounded to (9, -5).
TEST_F(Drawing, FontRecordsByTransform) {
  const float k = 0.01f, c = 0.8660254f, s = 0.5f;
  struct Case {
    const char *what;
    FD_XFORM xform;
    FLONG type;
    USHORT weight, selection;
    // The width is 0 as long as both axes scale alike. In the anisotropic case the horizontal
    // scale of 0.02 makes it 1000 * 0.02 = 20 while the height stays at 20.
    LONG height, width;
    LONG baseline[2];
    // 1 when the record carries the matrix itself. Height, width and baseline are then left in
    // font units (2048, 1000 and 1000), since the matrix does the scaling.
    BYTE transform;
    // Simulated bold raises the weight by 300: 400 becomes 700 and 700 becomes 1000.
    WORD wantWeight;
    // Simulated italic is added to the face's own selection bits, while simulated bold shows in
    // the weight alone and leaves them as they were.
    BYTE wantStyle;
  } cases[] = {
      {"unrotated", {k, 0, 0, k}, FO_TYPE_TRUETYPE, 400, FM_SEL_REGULAR, 20, 0, {10, 0}, 0, 400, FM_SEL_REGULAR},
      // The em's image is taken at whole pixels, (10, 18), before its length.
      {"rotated 30 degrees", {c * k, -s * k, s * k, c * k}, FO_TYPE_TRUETYPE, 400, FM_SEL_REGULAR, 21, 0, {9, -5}, 0,
       400, FM_SEL_REGULAR},
      // The turned-back transform is compared within 0.01: a skew of 0.03 is not a scaling.
      {"skewed", {10 * k, 0, 3 * k, 10 * k}, FO_TYPE_TRUETYPE, 400, FM_SEL_REGULAR, 2048, 1000, {1000, 0}, 1, 400,
       FM_SEL_REGULAR},
      {"anisotropic", {2 * k, 0, 0, k}, FO_TYPE_TRUETYPE, 400, FM_SEL_REGULAR, 20, 20, {20, 0}, 0, 400,
       FM_SEL_REGULAR},
      {"bold on 700", {k, 0, 0, k}, FO_TYPE_TRUETYPE | FO_SIM_BOLD, 700, FM_SEL_BOLD, 20, 0, {10, 0}, 0, 1000,
       FM_SEL_BOLD},
      {"bold on 400", {k, 0, 0, k}, FO_TYPE_TRUETYPE | FO_SIM_BOLD, 400, FM_SEL_REGULAR, 20, 0, {10, 0}, 0, 700,
       FM_SEL_REGULAR},
      {"italic", {k, 0, 0, k}, FO_TYPE_TRUETYPE | FO_SIM_ITALIC, 400, FM_SEL_REGULAR, 20, 0, {10, 0}, 0, 400,
       FM_SEL_REGULAR | FM_SEL_ITALIC},
  };
  for (const Case &cs : cases) {
    PDEV *pdev = Start("fonts.prn");
    ASSERT_NE(pdev, nullptr);
    plattest::TestFontSpec spec;
    spec.iUniq = 7;
    spec.flFontType = cs.type;
    spec.ifi = Ifi(u"Test Sans", cs.weight, cs.selection);
    spec.xform = cs.xform;
    FONTOBJ *pfo = plattest::CreateTestFont(spec);
    ASSERT_NE(pfo, nullptr);
    DWORD id = 0, again = 0;
    ASSERT_EQ(jfWriteFontRecord(pdev, pfo, POINTL{100, 0}, &id), 0u) << cs.what;
    // The second call with the same font has to find the first record: the id is equal, and the
    // journal below holds a single font record.
    ASSERT_EQ(jfWriteFontRecord(pdev, pfo, POINTL{100, 0}, &again), 0u) << cs.what;
    EXPECT_EQ(again, id) << "one record per realisation";
    jnltest::Journal j;
    std::string error;
    ASSERT_TRUE(End(pdev, &j, &error)) << cs.what << ": " << error;
    plattest::DeleteTestFont(pfo);
    // Releases this case's device context before the next case enables its own; TearDown would
    // otherwise hold all of them until the end.
    Disable(pdev);
    const auto fonts = j.OfType(JR_CREATEFONT);
    ASSERT_EQ(fonts.size(), 1u) << cs.what;
    const JNLFONT &f = fonts[0]->font;
    EXPECT_EQ(f.lHeight, cs.height) << cs.what;
    EXPECT_EQ(f.lWidth, cs.width) << cs.what;
    EXPECT_EQ(f.aBaseline[0], cs.baseline[0]) << cs.what;
    EXPECT_EQ(f.aBaseline[1], cs.baseline[1]) << cs.what;
    EXPECT_EQ(f.bTransform, cs.transform) << cs.what;
    EXPECT_EQ(f.wWeight, cs.wantWeight) << cs.what;
    EXPECT_EQ(f.bStyle, cs.wantStyle) << cs.what;
    // The direction is the point handed to jfWriteFontRecord, (100, 0), and not something derived
    // from the font.
    EXPECT_EQ(f.aDirection[0], 100) << cs.what;
    EXPECT_EQ(f.bOutPrecision, 4) << cs.what;
    EXPECT_EQ(f.bClipPrecision, 0x10) << cs.what;
    EXPECT_EQ(f.bQuality, 2) << cs.what;
    EXPECT_EQ(fonts[0]->faceName, u"Test Sans") << cs.what;
    // Only a record with a transform carries the floats; index 2 is the skew term, 0.03 in the one
    // case that has it.
    if (cs.transform) {
      EXPECT_FLOAT_EQ(fonts[0]->floats[2], 3 * k) << cs.what;
    }
  }
}

// The family name has 60 characters, so it has to be cut, and the record has to stay readable
// after the cut.
TEST_F(Drawing, FaceNamesStopAt31Characters) {
  plattest::TestFontSpec spec;
  spec.flFontType = FO_TYPE_TRUETYPE;
  spec.ifi = Ifi(u"A face name that runs on for well over thirty-one characters", 400);
  spec.xform = FD_XFORM{0.01f, 0, 0, 0.01f};
  jnltest::Journal j;
  const auto fonts = OneFont("longname.prn", spec, &j);
  ASSERT_EQ(fonts.size(), 1u);
  EXPECT_EQ(fonts[0]->faceName.size(), 31u);
}

// The baseline is normally the average width taken through the transform. A width of 0 would give
// the vector (0, 0), which has no direction, so (1, 0) is recorded in its place.
TEST_F(Drawing, AFontWithoutAverageWidthTakesTheUnitBaseline) {
  plattest::TestFontSpec spec;
  spec.flFontType = FO_TYPE_TRUETYPE;
  spec.ifi = Ifi(u"Thin", 400);
  // Changed in the block before the font is created from it.
  reinterpret_cast<IFIMETRICS *>(spec.ifi.data())->fwdAveCharWidth = 0;
  spec.xform = FD_XFORM{0.01f, 0, 0, 0.01f};
  jnltest::Journal j;
  const auto fonts = OneFont("zerowidth.prn", spec, &j);
  ASSERT_EQ(fonts.size(), 1u);
  EXPECT_EQ(fonts[0]->font.aBaseline[0], 1);
  EXPECT_EQ(fonts[0]->font.aBaseline[1], 0);
}

// The same two fonts are recorded twice, first with the face unknown to the printer and then with
// it announced as resident; only the first document may contain the font file.
TEST_F(Drawing, TrueTypeFacesAreEmbeddedOncePerJournalUnlessResident) {
  const std::vector<BYTE> file(3000, 0x42);
  for (bool resident : {false, true}) {
    PDEV *pdev = Start(resident ? "resident.prn" : "embedded.prn");
    ASSERT_NE(pdev, nullptr);
    if (resident) {
      RESIDENTFONT r{};
      // 18 bytes are the nine characters without a terminator; the zeroed structure supplies it.
      std::memcpy(r.szFace, u"Test Sans", 18);
      // Weight, character set and pitch repeat what Ifi gives the test font, so that the announced
      // face and the recorded one agree.
      r.wWeight = 400;
      r.bCharSet = ANSI_CHARSET;
      r.bPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
      // Sent before the first font record, as the decision to embed is made while a font is
      // recorded.
      ASSERT_EQ(jfEscape(Surface(pdev), ESC_RESIDENTFONTS, sizeof r, &r, 0, nullptr), 1u);
    }
    plattest::TestFontSpec spec;
    spec.flFontType = FO_TYPE_TRUETYPE;
    spec.ifi = Ifi(u"Test Sans", 400);
    spec.xform = FD_XFORM{0.01f, 0, 0, 0.01f};
    spec.trueTypeFile = file.data();
    spec.cjTrueTypeFile = static_cast<ULONG>(file.size());
    // Two realisations of the face at two sizes: two font records, one face.
    spec.iUniq = 1;
    FONTOBJ *a = plattest::CreateTestFont(spec);
    // A new iUniq makes this a realisation of its own; with the first one's number it could be
    // taken for the font already recorded.
    spec.iUniq = 2;
    spec.xform = FD_XFORM{0.02f, 0, 0, 0.02f};
    FONTOBJ *b = plattest::CreateTestFont(spec);
    DWORD ia = 0, ib = 0;
    ASSERT_EQ(jfWriteFontRecord(pdev, a, POINTL{0, 0}, &ia), 0u);
    ASSERT_EQ(jfWriteFontRecord(pdev, b, POINTL{0, 0}, &ib), 0u);
    jnltest::Journal j;
    std::string error;
    ASSERT_TRUE(End(pdev, &j, &error)) << error;
    plattest::DeleteTestFont(a);
    plattest::DeleteTestFont(b);
    const auto faces = j.OfType(JR_EMBEDDEDFONT);
    const auto fonts = j.OfType(JR_CREATEFONT);
    ASSERT_EQ(fonts.size(), 2u);
    if (resident) {
      EXPECT_TRUE(faces.empty());
      // 0 stands for no embedded face, as no record of a face is there to point to.
      EXPECT_EQ(fonts[0]->font.dwTrueType, 0u);
    } else {
      ASSERT_EQ(faces.size(), 1u);
      EXPECT_EQ(faces[0]->fontFile, file);
      // The font record refers to its face by the face record's offset in the journal. Both sizes
      // have to hold the same offset, which is how one copy of the file serves them.
      EXPECT_EQ(fonts[0]->font.dwTrueType, faces[0]->offset);
      EXPECT_EQ(fonts[1]->font.dwTrueType, faces[0]->offset);
    }
    Disable(pdev);
  }
}

// No answer_ is set, so the fixture's callback returns 0 to each request. The first device font
// sends request 11 and is refused, request 12 does not follow, and the second font sends neither.
TEST_F(Drawing, DeviceFontsAskTheModelForSubstitutionsOnce) {
  PDEV *pdev = Start("device.prn");
  ASSERT_NE(pdev, nullptr);
  plattest::TestFontSpec spec;
  spec.flFontType = FO_TYPE_DEVICE;
  spec.ifi = Ifi(u"Courier", 400);
  spec.xform = FD_XFORM{1, 0, 0, 1};
  spec.iUniq = 1;
  FONTOBJ *a = plattest::CreateTestFont(spec);
  spec.iUniq = 2;
  FONTOBJ *b = plattest::CreateTestFont(spec);
  // Drops the requests made while the document was started, so that only those of the two font
  // records are counted.
  requests_.clear();
  DWORD id = 0;
  ASSERT_EQ(jfWriteFontRecord(pdev, a, POINTL{0, 0}, &id), 0u);
  ASSERT_EQ(jfWriteFontRecord(pdev, b, POINTL{0, 0}, &id), 0u);
  int asked = 0;
  for (const ModelRequest &r : requests_) asked += r.request == 11 || r.request == 12;
  EXPECT_EQ(asked, 1) << "the model that does not answer request 11 is not asked again";
  jnltest::Journal j;
  std::string error;
  ASSERT_TRUE(End(pdev, &j, &error)) << error;
  plattest::DeleteTestFont(a);
  plattest::DeleteTestFont(b);
  const auto fonts = j.OfType(JR_CREATEFONT);
  ASSERT_EQ(fonts.size(), 2u);
  for (const jnltest::Record *f : fonts) {
    EXPECT_EQ(f->font.bDevice, 1);
    EXPECT_EQ(f->font.cSubstitutions, 0);
    EXPECT_EQ(f->font.dwTrueType, 0u) << "device fonts are never embedded";
  }
}

// The model is asked in two steps: request 11 for the number of substitutions, request 12 for the
// substitutions themselves. The recorded number is the one written back by the second answer, 2,
// and not the 300 announced by the first.
TEST_F(Drawing, DeviceFontSubstitutionsFromTheModel) {
  // Set before OneFont enables the device context, so it also sees requests that are not about
  // fonts; those get 0.
  answer_ = [](LONG request, void *data, LONG, CDEVMODE *) -> LONG {
    if (request == 11) {
      *static_cast<DWORD *>(data) = 300;  // more than a record holds: 255
      return 1;
    }
    if (request == 12) {
      BYTE *q = static_cast<BYTE *>(data);
      // The announced 300 does not fit a byte and reaches the model limited to 255.
      EXPECT_EQ(q[76], 255);
      q[77] = 2;
      // The substitutions are 16-bit values with the low byte first, so these bytes read back as
      // 0x41 and 0x42.
      q[78] = 0x41, q[79] = 0;
      q[80] = 0x42, q[81] = 0;
      return 1;
    }
    return 0;
  };
  plattest::TestFontSpec spec;
  spec.flFontType = FO_TYPE_DEVICE;
  spec.ifi = Ifi(u"Courier", 400);
  jnltest::Journal j;
  const auto fonts = OneFont("subst.prn", spec, &j);
  ASSERT_EQ(fonts.size(), 1u);
  EXPECT_EQ(fonts[0]->substitutions, (std::vector<WORD>{0x41, 0x42}));
}

// Id 0 means no clip. It is returned both for a null clip and for one that covers the whole
// printable area, and neither writes a record.
TEST_F(Drawing, ClipsByKindAndTheWholeSurfaceNeedsNone) {
  PDEV *pdev = Start("clips.prn");
  ASSERT_NE(pdev, nullptr);
  const RECTL whole{0, 0, 4000, 6000}, one{10, 20, 300, 400};
  const RECTL two[] = {{0, 0, 100, 100}, {200, 0, 300, 100}};
  CLIPOBJ *cWhole = plattest::CreateRegionClip(&whole, 1);
  CLIPOBJ *cOne = plattest::CreateRegionClip(&one, 1);
  CLIPOBJ *cTwo = plattest::CreateRegionClip(two, 2);
  // Starts at 1 so that the 0 expected below has to come from the call.
  DWORD id = 1;
  ASSERT_EQ(jfGetClipId(pdev, cWhole, &id), 0u);
  EXPECT_EQ(id, 0u);
  ASSERT_EQ(jfGetClipId(pdev, nullptr, &id), 0u);
  EXPECT_EQ(id, 0u);
  DWORD a = 0, b = 0, c = 0;
  ASSERT_EQ(jfGetClipId(pdev, cOne, &a), 0u);
  ASSERT_EQ(jfGetClipId(pdev, cTwo, &b), 0u);
  ASSERT_EQ(jfGetClipId(pdev, cTwo, &c), 0u);
  EXPECT_EQ(b, c) << "the same clip is written once";
  jnltest::Journal j;
  std::string error;
  ASSERT_TRUE(End(pdev, &j, &error)) << error;
  const auto clips = j.OfType(JR_CLIP);
  // Five calls leave two records: two needed none, and one repeated the clip before it.
  ASSERT_EQ(clips.size(), 2u);
  EXPECT_EQ(clips[0]->clipKind, JCLIP_RECT);
  EXPECT_EQ(clips[0]->rects[0].right, 300);
  EXPECT_EQ(clips[1]->clipKind, JCLIP_RECTS);
  ASSERT_EQ(clips[1]->rects.size(), 2u);
  EXPECT_EQ(clips[1]->rects[1].left, 200);
  EngDeleteClip(cWhole);
  EngDeleteClip(cOne);
  EngDeleteClip(cTwo);
}

// A bitmap surface of the engine, locked; unlocked and deleted by the caller.
SURFOBJ *Bits(ULONG format, LONG cx, LONG cy, BYTE fill, bool noisy = false) {
  HBITMAP hbm = EngCreateBitmap(SIZEL{cx, cy}, 0, format, BMF_TOPDOWN, nullptr);
  SURFOBJ *so = EngLockSurface(reinterpret_cast<HSURF>(hbm));
  if (!so) return nullptr;
  BYTE *p = static_cast<BYTE *>(so->pvBits);
  // Must not be 0, as the shifts and exclusive-ors below would then yield nothing but zeros.
  uint32_t x = 99;
  for (ULONG i = 0; i < so->cjBits; ++i) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    p[i] = noisy ? static_cast<BYTE>(x) : fill;
  }
  return so;
}
void Free(SURFOBJ *so) {
  // The handle is read first because the SURFOBJ may not be touched after the unlock; the surface
  // can be deleted only once it is unlocked.
  HSURF h = so->hsurf;
  EngUnlockSurface(so);
  EngDeleteSurface(h);
}

// The 20 by 4 destination starting at source point (13, 2) needs columns 13 to 32. One-bit pixels
// can be cut only at whole bytes, so the record starts at column 8: the source rectangle begins at
// 13 - 8 = 5 and the bitmap is 33 - 8 = 25 wide.
TEST_F(Drawing, BitBltRecordsTheCoveredColumnsOfItsSource) {
  PDEV *pdev = Start("blt.prn");
  ASSERT_NE(pdev, nullptr);
  SURFOBJ *src = Bits(BMF_1BPP, 64, 8, 0xA5);
  ULONG table[2] = {0x000000, 0xFFFFFF};
  XLATEOBJ xlo{};
  xlo.flXlate = XO_TABLE;
  xlo.iSrcType = PAL_INDEXED;
  xlo.iDstType = PAL_RGB;
  xlo.cEntries = 2;
  xlo.pulXlate = table;
  RECTL dst{100, 100, 120, 104};
  POINTL from{13, 2};
  ASSERT_TRUE(jfBitBlt(Surface(pdev), src, nullptr, nullptr, &xlo, &dst, &from, nullptr, nullptr, nullptr, 0xCCCC));
  jnltest::Journal j;
  std::string error;
  ASSERT_TRUE(End(pdev, &j, &error)) << error;
  Free(src);
  const auto blts = j.OfType(JR_STRETCHDIB);
  ASSERT_EQ(blts.size(), 1u);
  const jnltest::Record &b = *blts[0];
  EXPECT_EQ(b.blt.bFlags, JBLT_KIND_BITBLT | JBLT_SOURCE);
  // Columns 8 to 32 (the left rounded down to a byte), rows 2 to 6.
  EXPECT_EQ(b.blt.aSrc[0], 5);
  // Rows need no rounding, so the recorded bitmap starts exactly at row 2 of the source.
  EXPECT_EQ(b.blt.aSrc[1], 0);
  EXPECT_EQ(b.blt.aSrc[2], 20);
  EXPECT_EQ(b.source.head.lWidth, 25);
  // Negative for rows stored from the top down, as in a Windows DIB header.
  EXPECT_EQ(b.source.head.lHeight, -4);
  ASSERT_EQ(b.source.rows.size(), 4u);
  EXPECT_EQ(b.source.rows[0][0], 0xA5);
  // The colour table is a record of its own, found through the offset in the bitmap's header.
  const jnltest::Record *palette = j.At(b.source.head.dwPalette);
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(palette->entries, (std::vector<DWORD>{0, 0xFFFFFF}));
}

TEST_F(Drawing, RunLengthSourcesArePassedUnchanged) {
  for (ULONG format : {ULONG(BMF_8RLE), ULONG(BMF_4RLE)}) {
    PDEV *pdev = Start("rle.prn");
    ASSERT_NE(pdev, nullptr);
    // Two rows of a 6-pixel bitmap as encoded runs, then the end of the bitmap.
    BYTE bits[] = {0x06, 0x11, 0x00, 0x00, 0x03, 0x22, 0x03, 0x33, 0x00, 0x01};
    SURFOBJ src{};
    src.iType = STYPE_BITMAP;
    src.iBitmapFormat = format;
    src.sizlBitmap = SIZEL{6, 2};
    src.pvBits = src.pvScan0 = bits;
    // The encoded length; it cannot be worked out from the 6 by 2 size, as it can for an
    // uncompressed bitmap.
    src.cjBits = sizeof bits;
    RECTL dst{10, 10, 16, 12};
    RECTL from{0, 0, 6, 2};
    ASSERT_TRUE(jfStretchBlt(Surface(pdev), &src, nullptr, nullptr, nullptr, nullptr, nullptr, &dst, &from, nullptr,
                             COLORONCOLOR));
    jnltest::Journal j;
    std::string error;
    ASSERT_TRUE(End(pdev, &j, &error)) << error;
    const auto blts = j.OfType(JR_STRETCHDIB);
    ASSERT_EQ(blts.size(), 1u);
    const jnltest::Bitmap &b = blts[0]->source;
    // 1 and 2 are the Windows values BI_RLE8 and BI_RLE4.
    EXPECT_EQ(b.head.wCompression, format == BMF_8RLE ? 1 : 2);
    EXPECT_EQ(b.head.wBpp, format == BMF_8RLE ? 8 : 4);
    EXPECT_EQ(b.rle, std::vector<BYTE>(bits, bits + sizeof bits));
    // The bits from 5 upward hold the stretch mode, above the kind and source flags.
    EXPECT_EQ(blts[0]->blt.bFlags >> 5, COLORONCOLOR);
    Disable(pdev);
  }
}

// A device surface has no bits to read, so the copy succeeds by whitening the destination and
// leaves the journal as it was.
TEST_F(Drawing, ACopyFromADeviceSurfaceRecordsNothing) {
  PDEV *pdev = Start("device-src.prn");
  ASSERT_NE(pdev, nullptr);
  SURFOBJ device{};
  device.iType = STYPE_DEVICE;
  device.iBitmapFormat = BMF_24BPP;
  device.sizlBitmap = SIZEL{100, 100};
  // Filled with 0, so that the 0xFF checked below can only have been written by the call.
  SURFOBJ *dst = Bits(BMF_24BPP, 50, 50, 0x00);
  // The device surface above has a null dhpdev, so the destination is the one that leads to the
  // PDEV.
  dst->dhpdev = reinterpret_cast<DHPDEV>(pdev);
  RECTL r{0, 0, 10, 10};
  POINTL from{0, 0};
  EXPECT_TRUE(jfCopyBits(dst, &device, nullptr, nullptr, &r, &from));
  EXPECT_EQ(static_cast<BYTE *>(dst->pvScan0)[0], 0xFF) << "the destination is white";
  jnltest::Journal j;
  std::string error;
  ASSERT_TRUE(End(pdev, &j, &error)) << error;
  Free(dst);
  EXPECT_TRUE(j.OfType(JR_STRETCHDIB).empty());
}

// The two calls differ only in their origin. (0, 0) is recorded as a cleared flag, (3, 4) as a set
// flag with the point.
TEST_F(Drawing, GradientOriginOnlyWhenNotZero) {
  PDEV *pdev = Start("gradient.prn");
  ASSERT_NE(pdev, nullptr);
  TRIVERTEX v[3] = {{0, 0, 0xFF00, 0, 0, 0}, {100, 0, 0, 0xFF00, 0, 0}, {0, 100, 0, 0, 0xFF00, 0}};
  GRADIENT_TRIANGLE t{0, 1, 2};
  RECTL ext{0, 0, 100, 100};
  POINTL zero{0, 0}, some{3, 4};
  ASSERT_TRUE(jfGradientFill(Surface(pdev), nullptr, nullptr, v, 3, &t, 1, &ext, &zero, GRADIENT_FILL_TRIANGLE));
  ASSERT_TRUE(jfGradientFill(Surface(pdev), nullptr, nullptr, v, 3, &t, 1, &ext, &some, GRADIENT_FILL_TRIANGLE));
  jnltest::Journal j;
  std::string error;
  ASSERT_TRUE(End(pdev, &j, &error)) << error;
  const auto g = j.OfType(JR_GRADIENTFILL);
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[0]->gradient.bOrigin, 0);
  EXPECT_EQ(g[1]->gradient.bOrigin, 1);
  EXPECT_EQ(g[1]->origin.x, 3);
  EXPECT_EQ(g[1]->origin.y, 4);
  ASSERT_EQ(g[0]->vertices.size(), 3u);
  EXPECT_EQ(g[0]->vertices[1].Green, 0xFF00) << "colours unchanged";
  EXPECT_EQ(g[0]->meshes, (std::vector<ULONG>{0, 1, 2}));
}

// 0x0B0B is R2_NOP for foreground and background. The path is still recorded with its mix, but its
// pen is 0 and no pen record is written.
TEST_F(Drawing, StrokeWithMixNopRecordsNoPen) {
  PDEV *pdev = Start("nop.prn");
  ASSERT_NE(pdev, nullptr);
  POINTFIX pts[2] = {{0, 0}, {160, 0}};
  PATHDATA pd{PD_BEGINSUBPATH | PD_ENDSUBPATH, 2, pts};
  PATHOBJ *ppo = plattest::CreateBatchPath(&pd, 1);
  BRUSHOBJ bo{};
  bo.iSolidColor = 0;
  LINEATTRS la{};
  // With `fl` left at 0 the line is cosmetic and its width is the integer member; a geometric line
  // uses the float member `e`.
  la.elWidth.l = 1;
  ASSERT_TRUE(jfStrokePath(Surface(pdev), ppo, nullptr, nullptr, &bo, nullptr, &la, 0x0B0B));
  jnltest::Journal j;
  std::string error;
  ASSERT_TRUE(End(pdev, &j, &error)) << error;
  EngDeletePath(ppo);
  EXPECT_TRUE(j.OfType(JR_CREATEEXTPEN).empty());
  const auto paths = j.OfType(JR_STROKEANDFILL);
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(paths[0]->path.dwPen, 0u);
  EXPECT_EQ(paths[0]->path.wMix, 0x0B0B);
}

// The failure has to come before any byte of the record is written. The offset and the error are
// therefore compared right after the call, and a second fill shows that the document can continue.
TEST_F(Drawing, ABrushThatCannotBeRealisedFailsItsRecordOnly) {
  PDEV *pdev = Start("norealise.prn");
  ASSERT_NE(pdev, nullptr);
  POINTFIX pts[3] = {{0, 0}, {160, 0}, {160, 160}};
  PATHDATA pd{PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE, 3, pts};
  PATHOBJ *ppo = plattest::CreateBatchPath(&pd, 1);
  BRUSHOBJ pattern{};  // a pattern brush the engine has no realisation for
  // 0xFFFFFFFF marks a brush that is not a solid colour, so the recorder has to ask for a
  // realisation.
  pattern.iSolidColor = 0xFFFFFFFF;
  const DWORD before = JfState(pdev)->dwOffset;
  EXPECT_FALSE(jfFillPath(Surface(pdev), ppo, nullptr, &pattern, nullptr, 0x0D0D, FP_ALTERNATEMODE));
  EXPECT_EQ(JfState(pdev)->dwOffset, before);
  EXPECT_EQ(JfState(pdev)->dwError, 0u) << "the journal goes on";
  BRUSHOBJ solid{};
  EXPECT_TRUE(jfFillPath(Surface(pdev), ppo, nullptr, &solid, nullptr, 0x0D0D, FP_ALTERNATEMODE));
  jnltest::Journal j;
  std::string error;
  ASSERT_TRUE(End(pdev, &j, &error)) << error;
  EngDeletePath(ppo);
  const auto paths = j.OfType(JR_STROKEANDFILL);
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(paths[0]->path.wFillMode, 1);
  // A solid brush is named by this constant in place of the offset of a brush record.
  EXPECT_EQ(paths[0]->path.dwBrush, JNL_SOLID_BRUSH);
}

// Under a shear the width of a geometric line depends on its direction, so a single pen width
// cannot describe it. FALSE without an error leaves the drawing to the engine, and the journal has
// to be untouched by then.
TEST_F(Drawing, AGeometricStrokeUnderAShearIsLeftToTheEngine) {
  PDEV *pdev = Start("shear.prn");
  ASSERT_NE(pdev, nullptr);
  POINTFIX pts[2] = {{0, 0}, {160, 0}};
  PATHDATA pd{PD_BEGINSUBPATH | PD_ENDSUBPATH, 2, pts};
  PATHOBJ *ppo = plattest::CreateBatchPath(&pd, 1);
  XFORMOBJ *shear = plattest::CreateXform(1, 0, 0.5f, 1);
  BRUSHOBJ bo{};
  LINEATTRS la{};
  la.fl = LA_GEOMETRIC;
  la.elWidth.e = 10;
  const DWORD before = JfState(pdev)->dwOffset;
  EXPECT_FALSE(jfStrokePath(Surface(pdev), ppo, nullptr, shear, &bo, nullptr, &la, 0x0D0D));
  EXPECT_EQ(JfState(pdev)->dwOffset, before) << "nothing recorded";
  EXPECT_EQ(JfState(pdev)->dwError, 0u);
  jnltest::Journal j;
  std::string error;
  ASSERT_TRUE(End(pdev, &j, &error)) << error;
  EngDeletePath(ppo);
  plattest::DeleteXform(shear);
}

// A record cut off in its data cannot be taken back, so the error has to stick and the document
// has to end without a trailer. The three sources are large for that reason: 480,000 bytes of
// bitmap, 20,000 path points and a font file of 100,000 bytes.
TEST_F(Drawing, AFailedWriteInTheMiddleEndsTheRecordAndTheJournal) {
  enum Kind { kBitmap, kPath, kFontFile };
  for (Kind kind : {kBitmap, kPath, kFontFile}) {
    PDEV *pdev = Start("fault.prn");
    ASSERT_NE(pdev, nullptr);
    // Noise, as a uniform bitmap could shrink to so little that no write would fall inside its
    // data.
    SURFOBJ *src = Bits(BMF_24BPP, 400, 400, 0, true);
    std::vector<POINTFIX> pts(20000);
    for (size_t i = 0; i < pts.size(); ++i) pts[i] = POINTFIX{static_cast<FIX>(i * 37 % 5000), static_cast<FIX>(i)};
    PATHDATA pd{PD_BEGINSUBPATH, static_cast<ULONG>(pts.size()), pts.data()};
    PATHOBJ *ppo = plattest::CreateBatchPath(&pd, 1);
    const std::vector<BYTE> file(100000, 0x33);
    plattest::TestFontSpec spec;
    spec.flFontType = FO_TYPE_TRUETYPE;
    spec.ifi = Ifi(u"Fault Sans", 400);
    spec.trueTypeFile = file.data();
    spec.cjTrueTypeFile = static_cast<ULONG>(file.size());
    FONTOBJ *pfo = plattest::CreateTestFont(spec);
    // The record's first bytes are written; a write inside its data fails.
    plattest::FailCall("WritePrinter", 1, -1, ERROR_DISK_FULL);
    BOOL ok = TRUE;
    BRUSHOBJ bo{};
    bo.iSolidColor = 0;
    if (kind == kBitmap) {
      RECTL dst{0, 0, 400, 400};
      POINTL from{0, 0};
      ok = jfBitBlt(Surface(pdev), src, nullptr, nullptr, nullptr, &dst, &from, nullptr, nullptr, nullptr, 0xCCCC);
    } else if (kind == kPath) {
      ok = jfFillPath(Surface(pdev), ppo, nullptr, &bo, nullptr, 0x0D0D, FP_WINDINGMODE);
    } else {
      DWORD id = 0;
      // Turns the error code into a BOOL, as the two drawing hooks return one.
      ok = jfWriteFontRecord(pdev, pfo, POINTL{0, 0}, &id) == 0;
    }
    EXPECT_FALSE(ok) << kind;
    EXPECT_EQ(JfState(pdev)->dwError, static_cast<DWORD>(ERROR_DISK_FULL)) << kind;
    // Cleared before jfEndDoc, so that its failure comes from the error kept in the state and not
    // from another failed write.
    plattest::ClearFailures();
    EXPECT_FALSE(jfEndDoc(Surface(pdev), 0)) << kind;
    // The closing steps of End done by hand, because End would try to decode a journal that is not
    // complete.
    file_ = FinishJob(out_);
    DeleteFileW(journal_.c_str());
    JNLREADER r;
    EXPECT_NE(JnlOpen(file_.data(), file_.size(), &r), JNL_OK) << "no trailer: " << kind;
    Free(src);
    EngDeletePath(ppo);
    plattest::DeleteTestFont(pfo);
    Disable(pdev);
  }
}

}  // namespace
}  // namespace jftest
