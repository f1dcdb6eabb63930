// The render side's model callbacks as case tables: print order, booklet facts, rotation,
// font substitution over a test table attached in place of the device's empty one, and the
// requests the render side does not answer.
#include <gtest/gtest.h>

#include <vector>

#include "render_fixture.h"

namespace {

using namespace render;

template <typename T>
T Get(const std::vector<BYTE> &b, size_t offset) {
  T v{};
  std::memcpy(&v, b.data() + offset, sizeof(v));
  return v;
}

struct Fixture {
  rendertest::TestPdev p;
  LONG Ask(LONG request, std::vector<BYTE> &data, const SUBSTDEVICE *subst = nullptr) {
    static const SUBSTDEVICE none = {nullptr, 0};
    return JobFinishQueryWith(subst ? *subst : none, &p.mcb, &p.record(), request, data.data(),
                              data.size());
  }
};

TEST(Callbacks, PrintOrderWritesTwoTwice) {
  Fixture f;
  std::vector<BYTE> d(12, 0xEE);
  EXPECT_EQ(f.Ask(JFQ_PRINTORDER, d), 1);
  EXPECT_EQ(Get<DWORD>(d, 0), 0xEEEEEEEEu);
  EXPECT_EQ(Get<LONG>(d, 4), 2);
  EXPECT_EQ(Get<LONG>(d, 8), 2);
  std::vector<BYTE> small(11, 0xEE);
  EXPECT_EQ(f.Ask(JFQ_PRINTORDER, small), 0);
}

TEST(Callbacks, BookletTable) {
  const struct {
    LONG signature;
    WORD pages;
  } cases[] = {{0, 4}, {1, 8}, {2, 12}, {3, 16}, {4, 0}, {7, 8}, {-1, 8}};
  for (const auto &c : cases) {
    Fixture f;
    f.p.record().iSignature = c.signature;
    f.p.record().iGutter = 0x12345;  // kept as 16 bits
    f.p.record().iCreep = 7;
    f.p.record().iFillSignature = 1;
    std::vector<BYTE> d(12, 0xEE);
    ASSERT_EQ(f.Ask(JFQ_BOOKLET, d), 1) << c.signature;
    EXPECT_EQ(Get<WORD>(d, 0), 0x2345);
    EXPECT_EQ(Get<WORD>(d, 2), 7);
    EXPECT_EQ(Get<WORD>(d, 4), c.pages) << c.signature;
    EXPECT_EQ(Get<LONG>(d, 8), 1);
  }
}

TEST(Callbacks, RotationRecord) {
  const struct {
    LONG rule, multi;
    LONG answer;
    WORD first, second;
  } cases[] = {{0, 1, 1, 2, 1}, {0, 3, 1, 2, 1}, {0, 4, 1, 2, 1}, {0, 0, 1, 1, 2},
               {0, 2, 1, 1, 2}, {0, 5, 1, 1, 2}, {1, 1, 0, 0, 0}, {2, 0, 0, 0, 0}};
  for (const auto &c : cases) {
    Fixture f;
    f.p.record().iRotationRule = c.rule;
    f.p.record().iMultiImage = c.multi;
    std::vector<BYTE> d(32, 0xEE);
    ASSERT_EQ(f.Ask(JFQ_ROTATION, d), c.answer) << c.rule << "/" << c.multi;
    if (!c.answer) {
      for (BYTE b : d) EXPECT_EQ(b, 0xEE);
      continue;
    }
    EXPECT_EQ(Get<LONG>(d, 0), 1);
    EXPECT_EQ(Get<WORD>(d, 4), c.first);
    EXPECT_EQ(Get<WORD>(d, 6), c.second);
    EXPECT_EQ(Get<LONG>(d, 8), 0);
    EXPECT_EQ(Get<LONG>(d, 12), 0);
    EXPECT_EQ(Get<LONG>(d, 16), 1);
    EXPECT_EQ(Get<WORD>(d, 20), 1);
    EXPECT_EQ(Get<WORD>(d, 22), 2);
    EXPECT_EQ(Get<WORD>(d, 24), 90);
    EXPECT_EQ(Get<WORD>(d, 26), 90);
    EXPECT_EQ(Get<LONG>(d, 28), 1);
  }
  Fixture f;
  std::vector<BYTE> small(31, 0);
  EXPECT_EQ(f.Ask(JFQ_ROTATION, small), 0);
}

TEST(Callbacks, UnansweredRequests) {
  Fixture f;
  f.p.record().PrintOrder = 2;
  for (LONG request : {0, 1, 2, 4, 5, 6, 9, 14, 21, 22, 23, -1}) {
    std::vector<BYTE> d(256, 0);
    EXPECT_EQ(f.Ask(request, d), 0) << request;
  }
  // through the MCB's callback, as the job-finishing core asks
  std::vector<BYTE> d(256, 0);
  const LONG size = static_cast<LONG>(d.size());
  EXPECT_EQ(ModelJobFinishCallBack(&f.p.mcb, nullptr, &f.p.record(), size, 6, d.data()), 0);
  EXPECT_EQ(ModelJobFinishCallBack(&f.p.mcb, nullptr, &f.p.record(), size, JFQ_PRINTORDER, d.data()), 1);
  // Without the record's size nothing is answered.
  EXPECT_EQ(ModelJobFinishCallBack(&f.p.mcb, nullptr, &f.p.record(), 0, JFQ_PRINTORDER, d.data()), 0);
}

// Each request through the MCB's callback with a record one byte smaller than it needs answers
// 0 and leaves every byte alone.
TEST(Callbacks, RecordsOneByteTooSmall) {
  const struct {
    LONG request;
    LONG needed;
  } cases[] = {{JFQ_PRINTORDER, 12}, {JFQ_BOOKLET, 12}, {JFQ_PHYSORDER, 8}, {JFQ_ROTATION, 32}};
  for (const auto &c : cases) {
    Fixture f;
    f.p.record().PrintOrder = 2;
    std::vector<BYTE> d(64, 0xEE);
    EXPECT_EQ(ModelJobFinishCallBack(&f.p.mcb, nullptr, &f.p.record(), c.needed - 1, c.request, d.data()), 0)
        << c.request;
    for (BYTE b : d) EXPECT_EQ(b, 0xEE) << c.request;
    std::fill(d.begin(), d.end(), 0);
    EXPECT_EQ(ModelJobFinishCallBack(&f.p.mcb, nullptr, &f.p.record(), c.needed, c.request, d.data()), 1)
        << c.request;
  }
  // A page list larger than the record given is not written.
  Fixture f;
  f.p.record().PrintOrder = 2;
  std::vector<BYTE> d(64, 0xEE);
  const DWORD pages = 5, asked = 3;
  std::memcpy(d.data(), &pages, 4);
  std::memcpy(d.data() + 4, &asked, 4);
  EXPECT_EQ(ModelJobFinishCallBack(&f.p.mcb, nullptr, &f.p.record(), 8 + 3 * 4 - 1, JFQ_PHYSORDER, d.data()), 0);
  for (size_t i = 8; i < d.size(); ++i) EXPECT_EQ(d[i], 0xEE);
}

// A substitution table for the tests: Arial regular (character set 0) substitutes three
// characters in two records; "Any" matches every weight and slant.
const SUBSTFONT kArial = {u"Arial", 400, 0, 0, 0x22, 0};
const SUBSTFONT kAny = {u"Any", -1, -1, 0, 0x22, 0};
const SUBSTFONT kSymbol = {u"Symbol", -1, -1, 2, 0x12, 1};
const WCHAR kCodesA[] = {0x2264, 0x2265};
const WCHAR kSubstA[] = {0xF0A3, 0xF0B3};
const WCHAR kCodesB[] = {0x221E};
const WCHAR kSubstB[] = {0xF0A5};
const SUBSTRECORD kRecords[] = {{kCodesA, 2, &kSymbol, kSubstA, 0}, {kCodesB, 1, &kSymbol, kSubstB, 0}};
const SUBSTENTRY kEntries[] = {{&kArial, 2, kRecords}, {&kAny, 1, &kRecords[1]}};
const SUBSTDEVICE kTestSubst = {kEntries, 2};

std::vector<BYTE> Query(const char16_t *face, LONG weight, LONG italic, LONG charset, BYTE n,
                        size_t entries) {
  std::vector<BYTE> q(77 + 82 * entries, 0);
  std::memcpy(q.data(), face, std::char_traits<char16_t>::length(face) * 2);
  std::memcpy(q.data() + 64, &weight, 4);
  std::memcpy(q.data() + 68, &italic, 4);
  std::memcpy(q.data() + 72, &charset, 4);
  q[76] = n;
  return q;
}

TEST(Callbacks, SubstitutionMatch) {
  const struct {
    const char16_t *face;
    LONG weight, italic, charset;
    int want;
  } cases[] = {
      {u"Arial", 400, 0, 0, 0},  {u"arial", 400, 0, 0, -1}, {u"Arial", 700, 0, 0, -1},
      {u"Arial", 400, 1, 0, -1}, {u"Arial", 400, 0, 238, -1}, {u"Any", 900, 1, 0, 1},
      {u"Any", 100, 0, 2, -1},   {u"Arial Black", 400, 0, 0, -1}, {u"", 400, 0, 0, -1},
  };
  for (const auto &c : cases) {
    const std::vector<BYTE> q = Query(c.face, c.weight, c.italic, c.charset, 0, 0);
    EXPECT_EQ(MatchSubstLogFont(kTestSubst, q.data()), c.want);
  }
  const std::vector<BYTE> q = Query(u"Arial", 400, 0, 0, 0, 0);
  EXPECT_EQ(MatchSubstLogFont(ModelDrvFontSubstData[0], q.data()), -1);
}

TEST(Callbacks, SubstitutionRequests) {
  Fixture f;
  // request 11: the largest code count of one entry, only with substitution switched on
  std::vector<BYTE> d(4, 0);
  EXPECT_EQ(f.Ask(JFQ_MAXSUBSTCHARS, d, &kTestSubst), 0);
  f.p.record().fEnableCharSubst = 1;
  EXPECT_EQ(f.Ask(JFQ_MAXSUBSTCHARS, d, &kTestSubst), 1);
  EXPECT_EQ(Get<LONG>(d, 0), 3);
  EXPECT_EQ(f.Ask(JFQ_MAXSUBSTCHARS, d), 0);  // no entries

  // request 12: capacity at 76, count at 77, codes from 78
  std::vector<BYTE> c = Query(u"Arial", 400, 0, 0, 3, 0);
  c.resize(78 + 6, 0);
  ASSERT_EQ(f.Ask(JFQ_SUBSTCHARS, c, &kTestSubst), 1);
  EXPECT_EQ(c[77], 3);
  EXPECT_EQ(Get<WCHAR>(c, 78), 0x2264);
  EXPECT_EQ(Get<WCHAR>(c, 80), 0x2265);
  EXPECT_EQ(Get<WCHAR>(c, 82), 0x221E);
  c[76] = 2;  // more codes than room
  EXPECT_EQ(f.Ask(JFQ_SUBSTCHARS, c, &kTestSubst), 0);
  c[76] = 3;
  c.resize(78 + 4);  // the capacity byte claims more than the buffer has
  EXPECT_EQ(f.Ask(JFQ_SUBSTCHARS, c, &kTestSubst), 0);

  // request 13: one 82-byte entry per code
  std::vector<BYTE> e = Query(u"Arial", 400, 0, 0, 3, 3);
  ASSERT_EQ(f.Ask(JFQ_FONTCODEDATA, e, &kTestSubst), 1);
  const WCHAR codes[3] = {0x2264, 0x2265, 0x221E}, subst[3] = {0xF0A3, 0xF0B3, 0xF0A5};
  for (size_t i = 0; i < 3; ++i) {
    const size_t at = 77 + 82 * i;
    EXPECT_EQ(Get<WCHAR>(e, at), codes[i]);
    EXPECT_EQ(Get<WCHAR>(e, at + 2), subst[i]);
    EXPECT_EQ(std::memcmp(e.data() + at + 4, u"Symbol", 12), 0);
    EXPECT_EQ(Get<LONG>(e, at + 68), -1);
    EXPECT_EQ(Get<LONG>(e, at + 72), -1);
    EXPECT_EQ(Get<LONG>(e, at + 76), 2);
    EXPECT_EQ(e[at + 80], 0x12);
    EXPECT_EQ(e[at + 81], 1);
  }
  // fewer entries produced than asked: 0; a count past the buffer: 0, nothing written
  std::vector<BYTE> more = Query(u"Arial", 400, 0, 0, 4, 4);
  EXPECT_EQ(f.Ask(JFQ_FONTCODEDATA, more, &kTestSubst), 0);
  std::vector<BYTE> past = Query(u"Arial", 400, 0, 0, 200, 1);
  const std::vector<BYTE> before = past;
  EXPECT_EQ(f.Ask(JFQ_FONTCODEDATA, past, &kTestSubst), 0);
  EXPECT_EQ(past, before);
  // the model's own tables answer 0 for every font
  std::vector<BYTE> none = Query(u"Arial", 400, 0, 0, 1, 1);
  EXPECT_EQ(JobFinishQuery(&f.p.mcb, nullptr, &f.p.record(), JFQ_FONTCODEDATA, none.data(),
                           none.size()),
            0);
}

TEST(Callbacks, TheUnusedSubstitutionTable) {
  // Arial, Garamond and Courier in four styles, none referred to by a device
  EXPECT_EQ(cFontSubstData0, 12u);
  for (const SUBSTDEVICE &d : ModelDrvFontSubstData) EXPECT_EQ(d.cEntries, 0u);
  const SUBSTDEVICE table0 = {FontSubstData0, cFontSubstData0};
  const std::vector<BYTE> q = Query(u"Garamond", 700, 1, 0, 0, 0);
  EXPECT_EQ(MatchSubstLogFont(table0, q.data()), 7);
}

TEST(Callbacks, WriteAndBitmapCallbacksDoNothing) {
  EXPECT_EQ(ModelWriteCallBack(nullptr, nullptr, nullptr, 4, 5, 6), 0);
  EXPECT_EQ(ModelOutputBitmap(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12), 0);
}

}  // namespace
