// The player's command line as the printer interface DLL writes it, and the clean-up that
// deletes only a journal of the temporary folder.
#include <gtest/gtest.h>

#include <string>

#include "cmdline.h"
#include "machine_test.h"

namespace {

TEST(PlayerCommandLine, Options) {
  struct Case {
    const char *line;
    BOOL accepted;
    const char *journal, *language;
    DWORD options;
  } cases[] = {
      {"-j\"C:\\TEMP\\Q4K1.TMP\" -lVARKO5L.DLL -d", TRUE, "C:\\TEMP\\Q4K1.TMP", "VARKO5L.DLL", JNL_OPTION_DELETE},
      {"-J\"C:\\a b\\Q4K1.TMP\" -LVARKO5L.DLL", TRUE, "C:\\a b\\Q4K1.TMP", "VARKO5L.DLL", 0},
      {"-jplain -lL.DLL -p -d", TRUE, "plain", "L.DLL", JNL_OPTION_DELETE},
      {"-j\"unclosed name -lL.DLL", FALSE, "unclosed name -lL.DLL", nullptr, 0},
      {"-j -lL.DLL", TRUE, "", "L.DLL", 0},
      {"-lL.DLL -x -jJ", FALSE, nullptr, "L.DLL", 0},
      {"\t -d -jJ", FALSE, "J", nullptr, JNL_OPTION_DELETE},
      {"", FALSE, nullptr, nullptr, 0},
  };
  for (const Case &c : cases) {
    std::string line = c.line;
    JNLCOMMANDLINE o;
    EXPECT_EQ(ProcessJnlCommandLine(&line[0], &o), c.accepted) << c.line;
    EXPECT_EQ(o.pszJournal ? std::string(o.pszJournal) : std::string("(none)"),
              c.journal ? std::string(c.journal) : std::string("(none)"))
        << c.line;
    EXPECT_EQ(o.pszLanguage ? std::string(o.pszLanguage) : std::string("(none)"),
              c.language ? std::string(c.language) : std::string("(none)"))
        << c.line;
    EXPECT_EQ(o.dwOptions, c.options) << c.line;
  }
}

class PlayerCleanUp : public plattest::MachineTest {};

TEST_F(PlayerCleanUp, DeletesOnlyItsJournal) {
  char temp[MAX_PATH], name[MAX_PATH], other[MAX_PATH];
  ASSERT_GT(GetTempPathA(MAX_PATH, temp), 0u);
  ASSERT_NE(GetTempFileNameA(temp, "Q4K", 0, name), 0u);
  ASSERT_NE(GetTempFileNameA(temp, "ABC", 0, other), 0u);
  EXPECT_TRUE(IsOwnJournalName(name));
  EXPECT_FALSE(IsOwnJournalName(other));
  EXPECT_FALSE(IsOwnJournalName("C:\\WINDOWS\\Q4K1.TMP"));
  EXPECT_FALSE(IsOwnJournalName((std::string(temp) + "sub\\Q4K1.TMP").c_str()));
  JNLCOMMANDLINE keep;
  keep.pszJournal = name;
  CleanUpJournal(keep);  // without -d
  EXPECT_NE(GetFileAttributesA(name), INVALID_FILE_ATTRIBUTES);
  JNLCOMMANDLINE wrong;
  wrong.pszJournal = other;
  wrong.dwOptions = JNL_OPTION_DELETE;
  CleanUpJournal(wrong);
  EXPECT_NE(GetFileAttributesA(other), INVALID_FILE_ATTRIBUTES);
  JNLCOMMANDLINE own;
  own.pszJournal = name;
  own.dwOptions = JNL_OPTION_DELETE;
  CleanUpJournal(own);
  EXPECT_EQ(GetFileAttributesA(name), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
