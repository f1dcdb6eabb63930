// The job-finishing settings block built from the model's description: the recording decision
// over a table of settings, the 4-up block's bytes, borders, page-change words, the poster's
// simplex, indexes outside the tables, the rotation rules and the action-list interpreter.
#include "jf_fixture.h"

#include "script_records.h"

namespace jftest {
namespace {

using Settings = std::vector<std::pair<std::string, long>>;

// Turns lists of named settings into device modes and checks what the settings builder and its
// helpers make of them against fixed numbers. Devmode produces the device mode, Record the byte
// record, and the fixture's mcb_ carries the model description and callbacks into the call. Tests
// that need another description copy JfData0, point mcb_->pJFData at the local copy and put the
// shared pointer back before the copy dies. The border and rotation validators are called on plain
// structs, without the fixture.
class Settings_ : public JfTest {
 protected:
  // Builds the block for `settings`; the result and the record as changed.
  LONG Build(const Settings &settings, JFSETTINGS *s, int duplex = 0, int copies = 0,
             std::vector<BYTE> *record = nullptr, LONG wantValue = 0) {
    std::vector<BYTE> rec = Record(Devmode(settings, duplex, copies));
    // Starts at -1 so that a written 0 can be told from an untouched variable; callers that expect
    // no write pass -1 as wantValue.
    LONG value = -1;
    const LONG r = jfBuildSettings(mcb_, reinterpret_cast<CDEVMODE *>(rec.data()), s, &value);
    EXPECT_EQ(value, wantValue);
    // The builder works on the record in place, so changes to the device mode can be seen only in
    // this copy.
    if (record) *record = rec;
    return r;
  }
};

// Grid indexes 1 to 4 give 1x2, 2x2, 2x3 and 2x4, while 5 and 100 fall back to 1x1 and still count
// as N-up and are recorded. An index outside the print order or layout option table instead gives
// the default value 1 and no recording.
TEST_F(Settings_, RecordingDecisionOverSettings) {
  struct Case {
    const char *what;
    Settings settings;
    int duplex, copies;
    // The expected return value of jfBuildSettings: 1 when the job goes through the journal, 0
    // when it prints directly.
    LONG recorded;
    WORD layout, columns, rows, flags, printOrder;
  } cases[] = {
      {"defaults", {}, 0, 0, 0, 1, 0, 0, 0, 1},
      {"2-up", {{"iMultiImage", 1}}, 0, 0, 1, 3, 1, 2, 0x4240, 1},
      {"4-up", {{"iMultiImage", 2}}, 0, 0, 1, 3, 2, 2, 0x4240, 1},
      {"6-up", {{"iMultiImage", 3}}, 0, 0, 1, 3, 2, 3, 0x4240, 1},
      {"8-up", {{"iMultiImage", 4}}, 0, 0, 1, 3, 2, 4, 0x4240, 1},
      {"grid end entry", {{"iMultiImage", 5}}, 0, 0, 1, 3, 1, 1, 0x4240, 1},
      {"past the grid", {{"iMultiImage", 100}}, 0, 0, 1, 3, 1, 1, 0x4240, 1},
      {"reverse sides", {{"PrintOrder", 1}}, 0, 0, 1, 1, 0, 0, 0x4000, 3},
      {"print order outside its table", {{"PrintOrder", 9}}, 0, 0, 0, 1, 0, 0, 0, 1},
      {"forced by character substitution", {{"fEnableCharSubst", 1}}, 0, 0, 1, 1, 0, 0, 0x4000, 1},
      {"scale 100 is actual size", {{"iJFOption", 4}}, 0, 0, 0, 1, 0, 0, 0, 1},
      {"scale 150", {{"iJFOption", 4}, {"iScaleFactor", 150}}, 0, 0, 1, 5, 0, 0, 0x4200, 1},
      {"fit to paper", {{"iJFOption", 3}}, 0, 0, 1, 2, 0, 0, 0x4200, 1},
      {"place on paper", {{"iJFOption", 6}}, 0, 0, 1, 7, 0, 0, 0x4000, 1},
      {"layout option outside its table", {{"iJFOption", 99}}, 0, 0, 0, 1, 0, 0, 0, 1},
      {"negative layout option", {{"iJFOption", -1}}, 0, 0, 0, 1, 0, 0, 0, 1},
      {"copies collated by the printer", {{"iMultiImage", 2}, {"iCollate", 1}}, 0, 5, 1, 3, 2, 2, 0x4240, 1},
      {"duplex by the printer", {{"iMultiImage", 2}}, 2, 0, 1, 3, 2, 2, 0x4240, 1},
      {"plain duplex job", {}, 2, 3, 0, 1, 0, 0, 0, 1},
      {"overlay job vetoed", {{"iMultiImage", 2}, {"iMacroMode", 2}}, 0, 0, 0, 3, 2, 2, 0x0240, 1},
      {"overlay job 4 vetoed", {{"iMultiImage", 2}, {"iMacroMode", 4}}, 0, 0, 0, 3, 2, 2, 0x0240, 1},
  };
  for (const Case &c : cases) {
    JFSETTINGS s;
    EXPECT_EQ(Build(c.settings, &s, c.duplex, c.copies), c.recorded) << c.what;
    EXPECT_EQ(s.wLayout, c.layout) << c.what;
    // Unrecorded rows without a grid are checked for layout and print order only. The vetoed
    // overlay rows have two columns and so are compared too: their flags are 0x0240, the 4-up
    // value 0x4240 without the 0x4000 that each recorded row carries.
    if (c.recorded || c.columns) {
      EXPECT_EQ(s.wColumns, c.columns) << c.what;
      EXPECT_EQ(s.wRows, c.rows) << c.what;
      EXPECT_EQ(s.wFlags, c.flags) << c.what;
    }
    EXPECT_EQ(s.wPrintOrder, c.printOrder) << c.what;
  }
}

TEST_F(Settings_, FourUpBlockOfTheDefaultSettings) {
  JFSETTINGS s;
  ASSERT_EQ(Build({{"iMultiImage", 2}}, &s), 1);
  BYTE out[JFSETTINGS_SIZE];
  JnlEncodeSettings(s, out);
  // Starts all zero, so a byte not set below must be zero in the encoded block. Words are stored
  // low byte first: 0x0E, 1 reads as 0x010E, which is 270, and 0x40, 0x42 at the end reads as the
  // flag word 0x4240.
  BYTE want[80] = {};
  want[6] = 0x15;                 // the back-side word of border record 0
  want[28] = 3;                   // rotation kind 3: the model answers at the end
  want[37] = 2;                   // cell rotation
  want[43] = 90;                  // angle for portrait
  want[45] = 0x0E, want[46] = 1;  // 270 for landscape
  want[47] = 1;                   // N-up order
  want[51] = 3, want[53] = 2, want[55] = 2, want[57] = 1, want[59] = 1;
  want[68] = 0x24, want[70] = 100, want[74] = 0x01, want[75] = 0x01;
  want[78] = 0x40, want[79] = 0x42;
  EXPECT_EQ(std::vector<BYTE>(out, out + 80), std::vector<BYTE>(want, want + 80));
  // The model's rotation answer completes the rule.
  JFROTATIONRECORD answer{};
  AnswerRotation(&answer);
  // TRUE completes the rule as at the end of the job. The block held kind 3 with cell rotation 2
  // and angles 90 and 270; after the answer it is kind 1 with cell rotation 1 and 90 for both
  // angles.
  jfMakeRotationRule(&answer, &s.rotation, TRUE);
  const ROTATIONRULE &r = s.rotation;
  // Gathering the fields in one array lets a single comparison cover the whole rule and print both
  // sides when it fails.
  const WORD got[11] = {r.wKind, r.wPortraitSheet, r.wLandscapeSheet, r.bTurnPortrait, r.bTurnLandscape,
                        r.bFromSheet, r.wCellRotation, r.wWantedPortrait, r.wWantedLandscape, r.wAnglePortrait,
                        r.wAngleLandscape};
  const WORD wantRule[11] = {1, 1, 2, 0, 0, 1, 1, 1, 2, 90, 90};
  EXPECT_EQ(std::vector<WORD>(got, got + 11), std::vector<WORD>(wantRule, wantRule + 11));
}

TEST_F(Settings_, BordersFollowTheLayout) {
  JFSETTINGS s;
  // Border index 1 on an N-up layout yields the border word 0x0101 and line style 2, and sets the
  // area flag together with the border flag.
  ASSERT_EQ(Build({{"iMultiImage", 2}, {"iBorderType", 1}}, &s), 1);
  EXPECT_EQ(s.wBorder, 0x0101);
  EXPECT_EQ(s.wLineStyle, 2);
  EXPECT_EQ(s.wFlags & (JFS_BORDERS | JFS_AREA), JFS_BORDERS | JFS_AREA);
  EXPECT_EQ(std::vector<WORD>(s.awArea, s.awArea + 4), (std::vector<WORD>{20, 30, 20, 30}));
  // The same border index under scaling, layout 5, must give no border. As s is reused, this also
  // shows that a build overwrites the 0x0101 left by the one before.
  ASSERT_EQ(Build({{"iJFOption", 4}, {"iScaleFactor", 150}, {"iBorderType", 1}}, &s), 1);
  EXPECT_EQ(s.wBorder, 0);
  EXPECT_EQ(s.wFlags & JFS_BORDERS, 0);
  ASSERT_EQ(Build({{"iMultiImage", 2}, {"iBorderType", 7}}, &s), 1);  // outside the table
  EXPECT_EQ(s.wBorder, 0);
  EXPECT_EQ(s.wFlags & JFS_BORDERS, 0);
  ASSERT_EQ(Build({{"iMultiImage", 2}, {"iBorderType", 1}, {"fScaleBorders", 1}}, &s), 1);
  EXPECT_NE(s.wFlags & JFS_SCALEBORDERS, 0);
}

// The low byte of the border word has to suit the layout: in these rows layout 3 accepts 1 and 3,
// layouts 7 and 8 accept 2, and layouts 5 and 1 refuse 0x0101. The high byte is limited as well,
// as 0x1001 fails on layout 3 although 0x1002 passes on layout 7.
TEST(BorderValidation, TypesAndStylesByLayout) {
  struct Case {
    WORD layout, border, lineStyle;
    BOOL ok;
    // On an accepted border, line styles 0, 7 and 9 are replaced by 2, while 1, 2, 3 and 6 stay as
    // they are.
    WORD lineStyleAfter;
  } cases[] = {
      {3, 0x0000, 2, FALSE, 2}, {3, 0x0101, 2, TRUE, 2}, {3, 0x0201, 9, TRUE, 2},  {3, 0x0103, 0, TRUE, 2},
      {3, 0x0401, 6, TRUE, 6},  {3, 0x0402, 2, FALSE, 2}, {3, 0x1001, 2, FALSE, 2}, {8, 0x0102, 1, TRUE, 1},
      {7, 0x0102, 3, TRUE, 3},  {7, 0x1002, 2, TRUE, 2},  {7, 0x2002, 7, TRUE, 2},  {7, 0x0101, 2, FALSE, 2},
      {7, 0x0402, 2, FALSE, 2}, {5, 0x0101, 2, FALSE, 2}, {1, 0x0101, 2, FALSE, 2},
  };
  for (const Case &c : cases) {
    JFSETTINGS s;
    s.wLayout = c.layout;
    s.wBorder = c.border;
    s.wLineStyle = c.lineStyle;
    EXPECT_EQ(jfValidateBorders(&s), c.ok) << c.layout << " " << c.border;
    EXPECT_EQ(s.wLineStyle, c.lineStyleAfter) << c.layout << " " << c.border;
  }
}

// The remarks beside the rows give the table's word for the index, and want is what remains after
// the booklet rule. Index 3 keeps its 0x801 only in a booklet with layout 1, whereas index 5 loses
// its 0x401 and index 1 its 0x105 inside a booklet. Whatever does not apply becomes 0x101, as does
// the zero entry of index 6.
TEST_F(Settings_, PageChangeWordsInAndOutsideBooklets) {
  struct Case {
    long index;
    WORD booklet, layout, want;
  } cases[] = {
      {3, 0, 3, 0x101}, {3, 1, 1, 0x801}, {3, 1, 4, 0x101},  // 0x801
      {5, 0, 3, 0x401}, {5, 1, 1, 0x101},                    // 0x401
      {1, 0, 3, 0x105}, {1, 1, 1, 0x101},                    // 0x105
      {2, 0, 3, 0x102}, {4, 0, 3, 0x201}, {6, 0, 3, 0x101},  // 0x102, 0x201, 0
      {7, 0, 3, 0x101}, {-3, 0, 3, 0x101},                   // outside the table
  };
  for (const Case &c : cases) {
    std::vector<BYTE> rec = Record(Devmode({{"iPageChange", c.index}}));
    JFSETTINGS s;
    // Booklet and layout are read from the settings block and not from the record, so they have to
    // be in place before the call.
    s.wBooklet = c.booklet;
    s.wLayout = c.layout;
    EXPECT_EQ(jfGetPageChange(mcb_, reinterpret_cast<CDEVMODE *>(rec.data()), &s), c.want) << c.index;
  }
}

TEST_F(Settings_, PosterPrintsSingleSided) {
  JFSETTINGS s;
  std::vector<BYTE> rec;
  // The job asks for duplex 2. The builder answers by changing the record to simplex, not by
  // setting the manual duplex flag, so the changed record is fetched here.
  ASSERT_EQ(Build({{"iJFOption", 5}, {"iScaleFactor", 200}, {"iPosterOverlap", 7}}, &s, 2, 0, &rec), 1);
  EXPECT_EQ(s.wLayout, 6);
  EXPECT_EQ(s.wOverlap, 7);
  EXPECT_EQ(s.wPercent, 200);
  EXPECT_EQ(s.wFlags & JFS_MANUALDUPLEX, 0);
  EXPECT_EQ(reinterpret_cast<CDEVMODE *>(rec.data())->dm.dmDuplex, DMDUP_SIMPLEX);
}

TEST_F(Settings_, DescriptionOfAnotherVersionRecordsNothing) {
  // A local copy lets one header field at a time be made wrong without touching the shared
  // description.
  JFDATA copy = JfData0;
  copy.dwVersion = 2;
  mcb_->pJFData = &copy;
  JFSETTINGS s;
  // Without a description nothing is recorded and the value is left alone.
  EXPECT_EQ(Build({{"iMultiImage", 2}}, &s, 0, 0, nullptr, -1), 0);
  // Restoring the whole copy first leaves the size as the only field that differs in the second
  // call.
  copy = JfData0;
  copy.dwSize = 156;
  EXPECT_EQ(Build({{"iMultiImage", 2}}, &s, 0, 0, nullptr, -1), 0);
  mcb_->pJFData = &JfData0;
}

TEST_F(Settings_, ModelRequestsCarryTheirSizeAndMayVeto) {
  // Returning 1 tells the builder that the request was answered, and dwValue 1 for request 22
  // vetoes the recording. Other requests return 0 and count as unanswered, so the same 4-up
  // settings that record elsewhere give 0 here.
  answer_ = [](LONG request, void *data, LONG, CDEVMODE *) -> LONG {
    if (request != 22) return 0;
    static_cast<JFREQUEST *>(data)->dwValue = 1;
    return 1;
  };
  JFSETTINGS s;
  EXPECT_EQ(Build({{"iMultiImage", 2}}, &s), 0);
  ASSERT_FALSE(requests_.empty());
  // Request 22 comes last, when the rest of the block has been settled.
  EXPECT_EQ(requests_.back().request, 22);
  EXPECT_EQ(requests_.back().size, static_cast<LONG>(sizeof(JFREQUEST)));
}

TEST_F(Settings_, ManualDuplexAndCollationWhenThePrinterCannot) {
  JFDATA copy = JfData0;
  // Clearing the flags and the collation table describes a printer that can neither duplex nor
  // collate, so the driver has to take over both.
  copy.dwFlags = 0;
  copy.pDepPrinterCollates = nullptr;
  mcb_->pJFData = &copy;
  struct Case {
    int duplex, copies;
    long collate;
    WORD flags;
  } cases[] = {{2, 0, 0, 0x02}, {3, 0, 0, 0x02}, {1, 0, 0, 0}, {0, 3, 1, 0x01}, {0, 1, 1, 0}};
  for (const Case &c : cases) {
    JFSETTINGS s;
    std::vector<BYTE> rec = Record(Devmode({}));
    auto *r = reinterpret_cast<CDEVMODE *>(rec.data());
    // Zero in the table means that the field keeps the value Devmode gave it; a duplex field that
    // really is 0 is tried after the loop.
    if (c.duplex) r->dm.dmDuplex = static_cast<short>(c.duplex);
    if (c.copies) r->dm.dmCopies = static_cast<short>(c.copies);
    r->dm.dmCollate = static_cast<short>(c.collate);
    LONG value;
    jfBuildSettings(mcb_, r, &s, &value);
    // The mask limits the check to the two flags under test, whatever else the block carries.
    EXPECT_EQ(s.wFlags & (JFS_MANUALDUPLEX | JFS_COLLATE), c.flags) << c.duplex << " " << c.copies;
  }
  // A duplex value of 0 is no duplex.
  JFSETTINGS s;
  std::vector<BYTE> rec = Record(Devmode({}));
  reinterpret_cast<CDEVMODE *>(rec.data())->dm.dmDuplex = 0;
  LONG value;
  jfBuildSettings(mcb_, reinterpret_cast<CDEVMODE *>(rec.data()), &s, &value);
  EXPECT_EQ(s.wFlags & JFS_MANUALDUPLEX, 0);
  mcb_->pJFData = &JfData0;
}

TEST(RotationRules, RecordsBroughtIntoTheirDomains) {
  ROTATIONRULE r;
  jfDefaultRotationRule(&r);
  EXPECT_EQ(r.wKind, 2);
  EXPECT_EQ(r.wCellRotation, 2);
  EXPECT_EQ(r.wAnglePortrait, 90);
  EXPECT_EQ(r.wAngleLandscape, 270);
  // Apart from the kind, no value here is within its domain, so the other expected words are
  // fallbacks. The two 45s become 270 and 90, which is the reverse of the default rule's 90 and
  // 270.
  JFROTATIONRECORD bad{1, 7, 9, 5, 5, 9, 9, 9, 45, 45, 9};
  jfMakeRotationRule(&bad, &r, FALSE);
  const WORD got[11] = {r.wKind, r.wPortraitSheet, r.wLandscapeSheet, r.bTurnPortrait, r.bTurnLandscape,
                        r.bFromSheet, r.wCellRotation, r.wWantedPortrait, r.wWantedLandscape, r.wAnglePortrait,
                        r.wAngleLandscape};
  const WORD want[11] = {1, 1, 2, 0, 0, 1, 2, 1, 2, 270, 90};
  EXPECT_EQ(std::vector<WORD>(got, got + 11), std::vector<WORD>(want, want + 11));
  JFROTATIONRECORD other{9, 2, 1, 1, 1, 2, 2, 1, 270, 270, 0};
  jfMakeRotationRule(&other, &r, FALSE);
  EXPECT_EQ(r.wKind, 2);  // an unknown kind is kind 1 with the kind word 2
  EXPECT_EQ(r.wPortraitSheet, 2);
  EXPECT_EQ(r.bFromSheet, 0);
  // Kind 3 puts the decision off until the job ends. With FALSE only the kind changes, so the
  // portrait sheet is still the 2 from the record before.
  JFROTATIONRECORD three{3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  jfMakeRotationRule(&three, &r, FALSE);
  EXPECT_EQ(r.wKind, 3);
  EXPECT_EQ(r.wPortraitSheet, 2);  // left as it was
  // With TRUE there is no later moment to wait for, so kind 3 becomes kind 2 and the other fields
  // are taken over: the portrait sheet turns from 2 to 0.
  jfMakeRotationRule(&three, &r, TRUE);
  EXPECT_EQ(r.wKind, 2);
  EXPECT_EQ(r.wPortraitSheet, 0);
}

TEST_F(Settings_, BookletPaperRule) {
  // Each entry maps a paper and orientation to another pair, here 1 and 1 to 8 and 2. The end mark
  // stops the search although the table's count is 3, so the entry for paper 9 is not found.
  const JFBOOKLETENTRY entries[] = {{1, 1, 8, 2}, {JFBOOKLET_END, 0, 0, 0}, {9, 1, 8, 1}};
  const JFBOOKLETTABLE table{3, entries};
  JFDATA copy = JfData0;
  copy.pBookletMap = &table;
  mcb_->pJFData = &copy;
  WORD paper = 0, orientation = 0;
  EXPECT_EQ(jfMapBookletPaper(mcb_, nullptr, FALSE, 1, &paper, 1, &orientation), 1);
  EXPECT_EQ(paper, 8);
  EXPECT_EQ(orientation, 2);
  // The first call left orientation 2, the very value expected from the turned paper below, so it
  // has to be cleared for that check to mean anything.
  paper = orientation = 0;
  EXPECT_EQ(jfMapBookletPaper(mcb_, nullptr, FALSE, 9, &paper, 1, &orientation), 0);  // after the end mark
  EXPECT_EQ(jfMapBookletPaper(mcb_, nullptr, TRUE, 9, &paper, 1, &orientation), 1);   // turned
  EXPECT_EQ(paper, 9);
  EXPECT_EQ(orientation, 2);
  // Turning applies to orientation 1; with 3 there is neither a map entry nor a turned form, and
  // the result is 0.
  EXPECT_EQ(jfMapBookletPaper(mcb_, nullptr, TRUE, 9, &paper, 3, &orientation), 0);
  mcb_->pJFData = &JfData0;
  // Letter portrait with this model's empty map turns landscape.
  EXPECT_EQ(jfMapBookletPaper(mcb_, nullptr, TRUE, DMPAPER_LETTER, &paper, 1, &orientation), 1);
  EXPECT_EQ(orientation, 2);
}

int g_writes = 0;
// Adds the number taken from the action, so the total tells which actions ran.
LONG CountWrites(MCB *, void *, CDEVMODE *, LONG a, LONG, LONG) {
  g_writes += a;
  return 0;
}

TEST_F(Settings_, ActionListsBranchAndStayBounded) {
  // The operands come before the operator: 1 equals 1 holds and 1 equals 2 does not. No setting of
  // the record takes part.
  static const DEPENDENCY kTrue[] = {1, 1, DEP_EQ, DEP_END};
  static const DEPENDENCY kFalse[] = {1, 2, DEP_EQ, DEP_END};
  // The weights 1, 10 and 100 keep the sums distinct, so one total identifies the branches taken.
  static const ACTWRITECB one{0, 1, 0}, ten{0, 10, 0}, hundred{0, 100, 0};
  // ACT_RETURN leaves the branch and goes on after the ACT_IF that entered it; without that the
  // outer list would not reach its own write.
  static const ACTION thenBranch[] = {{ACT_WRITE_CALLBACK, &one}, {ACT_RETURN, nullptr}};
  static const ACTION elseBranch[] = {{ACT_WRITE_CALLBACK, &ten}, {ACT_RETURN, nullptr}};
  static const ACTDEP ifTrue{kTrue, thenBranch, elseBranch}, ifFalse{kFalse, thenBranch, elseBranch};
  // The condition holds but its branch is null. That ends the whole list, so neither the else
  // branch nor the write after it runs and the total stays 0.
  static const ACTDEP missing{kTrue, nullptr, elseBranch};
  // The true condition adds 1, the false one 10, the unknown action 99 is skipped and the write
  // adds 100, which makes 111. The write behind ACT_END would make it 211.
  static const ACTION list[] = {{ACT_IF, &ifTrue}, {ACT_IF, &ifFalse}, {99, nullptr},
                                {ACT_WRITE_CALLBACK, &hundred}, {ACT_END, nullptr}, {ACT_WRITE_CALLBACK, &hundred}};
  static const ACTION stops[] = {{ACT_IF, &missing}, {ACT_WRITE_CALLBACK, &hundred}, {ACT_END, nullptr}};
  mcb_->pfnWriteCallBack = CountWrites;
  std::vector<BYTE> rec = Record(Devmode({}));
  PDEV pdev{};
  pdev.head.pMCB = mcb_;
  g_writes = 0;
  jfRunActionList(&pdev, list, reinterpret_cast<CDEVMODE *>(rec.data()));
  EXPECT_EQ(g_writes, 111);
  g_writes = 0;
  jfRunActionList(&pdev, stops, reinterpret_cast<CDEVMODE *>(rec.data()));
  EXPECT_EQ(g_writes, 0);
  // Conditionals nested deeper than the stack end the list.
  std::vector<ACTION> deep(JF_ACTION_STACK + 2);
  std::vector<ACTDEP> deps(JF_ACTION_STACK + 2);
  for (size_t i = 0; i + 1 < deep.size(); ++i) {
    // The true branch of each conditional is the next entry, so every step goes one level deeper
    // and none returns.
    deps[i] = {kTrue, &deep[i + 1], nullptr};
    deep[i] = {ACT_IF, &deps[i]};
  }
  // Sits at the innermost level and would add 1 if the interpreter got that far.
  deep.back() = {ACT_WRITE_CALLBACK, &one};
  g_writes = 0;
  jfRunActionList(&pdev, deep.data(), reinterpret_cast<CDEVMODE *>(rec.data()));
  EXPECT_EQ(g_writes, 0);
  mcb_->pfnWriteCallBack = nullptr;
}

}  // namespace
}  // namespace jftest
