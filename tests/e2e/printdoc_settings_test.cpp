// The sample application's --set: every number and text field of the settings record's
// document part by its name (or a number item by its id), each value checked against its
// field, and a clear error naming the setting otherwise.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cdevmode.h"
#include "e2e_page.h"

namespace {

class PrintdocSettings : public e2etest::PrinterTest {
 protected:
  // The DEVMODE of one --set NAME=VALUE, or the error.
  bool Build(const std::string &name, const std::string &value, std::vector<BYTE> *dm, std::string *error) {
    printdoc::Options o;
    o.values.push_back({name, value});
    return printdoc::BuildDevmode(o, dm, error);
  }
  const CDEVMODE *Rec(const std::vector<BYTE> &dm) { return reinterpret_cast<const CDEVMODE *>(dm.data()); }
};

TEST_F(PrintdocSettings, NumberAndTextFieldsByName) {
  std::vector<BYTE> dm;
  std::string error;
  ASSERT_TRUE(Build("iMultiImage", "4", &dm, &error)) << error;
  EXPECT_EQ(Rec(dm)->iMultiImage, 4);
  ASSERT_TRUE(Build("iPosterType", "-1", &dm, &error)) << error;
  EXPECT_EQ(Rec(dm)->iPosterType, -1);
  ASSERT_TRUE(Build("wRotation", "180", &dm, &error)) << error;
  EXPECT_EQ(Rec(dm)->wRotation, 180);
  ASSERT_TRUE(Build("iCopies", "0x10", &dm, &error)) << error;
  EXPECT_EQ(Rec(dm)->iCopies, 16);
  // the item id of iMacroMode
  ASSERT_TRUE(Build("1029", "2", &dm, &error)) << error;
  EXPECT_EQ(Rec(dm)->iMacroMode, 2);
  // 8-bit text as given, terminated; UTF-16 text from UTF-8
  ASSERT_TRUE(Build("szUserName", "Jane Doe", &dm, &error)) << error;
  EXPECT_STREQ(Rec(dm)->szUserName, "Jane Doe");
  ASSERT_TRUE(Build("szMacro", "ovl-\xc3\xa9.prn", &dm, &error)) << error;
  EXPECT_EQ(std::u16string(Rec(dm)->szMacro), u"ovl-\u00e9.prn");
  // a longest text fills its field up to the terminator
  const std::string pin(sizeof(CDEVMODE::szPinNumber) - 1, '7');
  ASSERT_TRUE(Build("szPinNumber", pin, &dm, &error)) << error;
  EXPECT_EQ(std::string(Rec(dm)->szPinNumber), pin);
}

TEST_F(PrintdocSettings, RefusalsNameTheSetting) {
  struct Case {
    const char *name, *value;
  };
  const Case cases[] = {
      {"iNoSuch", "1"},
      {"iVersion", "1"},          // the header of the part is no setting
      {"ps", "1"},                // nor another part
      {"iCopies", "4294967296"},  // beyond 32 bits
      {"iCopies", "-2147483649"},
      {"iCopies", "two"},
      {"iCopies", ""},
      {"wRotation", "65536"},  // beyond 16 bits
      {"szPinNumber", "123456789012"},
      {"szMacro", "\xff"},  // no UTF-8
      {"99999", "1"},       // no item
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.value);
    std::vector<BYTE> dm;
    std::string error;
    EXPECT_FALSE(Build(c.name, c.value, &dm, &error));
    EXPECT_NE(error.find(std::string("\"") + c.name + "\""), std::string::npos) << error;
  }
}

}  // namespace
