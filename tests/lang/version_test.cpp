// The version block of the language module, read from its bytes (VS_VERSIONINFO: nodes of
// length, value length, type, key, value and children on 32-bit boundaries): the fixed part
// with file type and operating system, the string table of language 0409 / code page 04B0,
// and the translation.
#include <map>

#include "lang_support.h"

namespace langtest {
namespace {

struct VersionNode {
  std::u16string key;
  uint16_t type = 0;         // 1 text, 0 binary
  std::u16string text;       // text value
  Bytes binary;              // binary value
  std::vector<VersionNode> children;
};

// One node starting at `at`; its length bounds its children.
bool parse_node(const Bytes &data, size_t at, size_t limit, VersionNode &n, size_t &end, int depth = 0) {
  if (depth > 8) return false;
  Reader r(data);
  r.seek(at);
  uint16_t length = r.u16(), value_length = r.u16();
  n.type = r.u16();
  n.key = r.sz();
  if (!r.ok() || length < 6 || at + length > limit) return false;
  end = at + length;
  r.align4();
  if (n.type == 1) {
    for (uint16_t i = 0; i < value_length; ++i) n.text.push_back(char16_t(r.u16()));
    while (!n.text.empty() && n.text.back() == 0) n.text.pop_back();
  } else {
    for (uint16_t i = 0; i < value_length; ++i) n.binary.push_back(r.u8());
  }
  if (!r.ok() || r.pos() > end) return false;
  r.align4();
  size_t pos = r.pos();
  while (pos + 6 <= end) {
    VersionNode child;
    size_t child_end = 0;
    if (!parse_node(data, pos, end, child, child_end, depth + 1)) return false;
    n.children.push_back(child);
    pos = (child_end + 3) & ~size_t(3);
  }
  return true;
}

const VersionNode *child(const VersionNode &n, const std::u16string &key) {
  for (const VersionNode &c : n.children) {
    if (c.key.size() != key.size()) continue;
    auto upper = [](char16_t ch) { return ch >= u'a' && ch <= u'z' ? char16_t(ch - 32) : ch; };
    bool same = true;
    for (size_t i = 0; i < key.size(); ++i) same = same && upper(c.key[i]) == upper(key[i]);
    if (same) return &c;
  }
  return nullptr;
}

uint32_t le32(const Bytes &b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

class VersionTest : public LangModuleTest {
 protected:
  void SetUp() override {
    LangModuleTest::SetUp();
    data_ = resource(1, RT_VERSION);
    ASSERT_FALSE(data_.empty());
    size_t end = 0;
    ASSERT_TRUE(parse_node(data_, 0, data_.size(), root_, end));
    EXPECT_EQ(end, data_.size());
  }
  Bytes data_;
  VersionNode root_;
};

TEST_F(VersionTest, FixedPartNamesADriverForWindowsNt) {
  EXPECT_EQ(root_.key, u"VS_VERSION_INFO");
  ASSERT_EQ(root_.binary.size(), 52u);
  const Bytes &f = root_.binary;
  EXPECT_EQ(le32(f, 0), 0xFEEF04BDu);  // signature
  EXPECT_EQ(le32(f, 8), 0x00030006u);  // file version 3.6 . 2.3
  EXPECT_EQ(le32(f, 12), 0x00020003u);
  EXPECT_EQ(le32(f, 16), 0x00030006u);  // product version
  EXPECT_EQ(le32(f, 20), 0x00020003u);
  EXPECT_EQ(le32(f, 32), 0x00040004u);  // VOS_NT_WINDOWS32
  EXPECT_EQ(le32(f, 36), 3u);           // VFT_DRV
}

TEST_F(VersionTest, StringTableHoldsTheModulesNames) {
  const VersionNode *info = child(root_, u"StringFileInfo");
  ASSERT_NE(info, nullptr);
  // The About box asks for the table in lower case; keys compare without case.
  const VersionNode *table = child(*info, u"040904b0");
  ASSERT_NE(table, nullptr);
  const std::map<std::u16string, std::u16string> want = {
      {u"FileDescription", u"Zorva : Language Resource"},
      {u"FileVersion", u"3.6.2.3"},
      {u"ProductVersion", u"3.6.2.3"},
      {u"InternalName", u"VARKO5L.DLL"},
      {u"OriginalFilename", u"VARKO5L.DLL"},
      {u"ProductName", u"ZORVA VT-K820 PCL5e"},
      {u"CompanyName", u"Zorva"},
  };
  EXPECT_EQ(table->children.size(), want.size());
  for (auto &[key, value] : want) {
    const VersionNode *v = child(*table, key);
    ASSERT_NE(v, nullptr) << narrow(key);
    EXPECT_EQ(v->type, 1);
    EXPECT_EQ(v->text, value) << narrow(key);
  }
}

TEST_F(VersionTest, TranslationIsUsEnglishUnicode) {
  const VersionNode *var = child(root_, u"VarFileInfo");
  ASSERT_NE(var, nullptr);
  const VersionNode *tr = child(*var, u"Translation");
  ASSERT_NE(tr, nullptr);
  ASSERT_EQ(tr->binary.size(), 4u);
  EXPECT_EQ(tr->binary, (Bytes{0x09, 0x04, 0xB0, 0x04}));
}

}  // namespace
}  // namespace langtest
