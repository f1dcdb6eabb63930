// The system's command-line rules: the program token, the tail WinMain receives, the C
// run-time's split into arguments and the join that reads back; and the command line of a
// program started from a shell.
#include <machine_test.h>
#include <unistd.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

using CmdlineTest = plattest::MachineTest;
using Args = std::vector<std::u16string>;

TEST_F(CmdlineTest, ProgramTokenEndsAtQuoteOrBlank) {
  struct {
    const char16_t *line, *token;
  } cases[] = {
      {u"VARKO5Q.EXE -j\"x\"", u"VARKO5Q.EXE"},
      {u"\"C:\\Program Files\\VARKO5Q.EXE\" -d", u"C:\\Program Files\\VARKO5Q.EXE"},
      {u"\"C:\\a b\\p.exe\"-d", u"C:\\a b\\p.exe"},  // the quote ends the token even without a blank
      {u"C:\\Program Files\\p.exe", u"C:\\Program"},
      {u"prog\targ", u"prog"},
      {u"  lead", u"lead"},
      {u"\"unterminated name", u"unterminated name"},
      {u"pro\"g x\" y", u"pro\"g"},  // an unquoted token knows no quotes
      {u"", u""},
  };
  int i = 0;
  for (auto &c : cases) EXPECT_EQ(plattest::ProgramToken(c.line), std::u16string(c.token)) << "case " << i++;
}

TEST_F(CmdlineTest, TailSkipsProgramTokenAndLeadingBlanks) {
  struct {
    const char *line, *tail;
  } cases[] = {
      {"VARKO5Q.EXE -j\"C:\\a b\\j.jnl\" -lVARKO5L.DLL -d", "-j\"C:\\a b\\j.jnl\" -lVARKO5L.DLL -d"},
      {"\"C:\\x y\\p.exe\"   \t  -d  ", "-d  "},
      {"p.exe", ""},
      {"\"p.exe\"", ""},
      {"p.exe\t\targ", "arg"},
  };
  for (auto &c : cases) EXPECT_EQ(plattest::CommandTail(c.line), std::string(c.tail)) << c.line;
}

TEST_F(CmdlineTest, SplitFollowsTheRunTimeRules) {
  struct {
    const char16_t *line;
    Args args;
  } cases[] = {
      {u"p a b", {u"p", u"a", u"b"}},
      {u"p \"a b\" c", {u"p", u"a b", u"c"}},
      {u"p a\"b c\"d", {u"p", u"ab cd"}},             // quotes inside an argument group
      {u"p \\\"a\\\"", {u"p", u"\"a\""}},             // \" is a literal quote
      {u"p a\\\\\"b c\"", {u"p", u"a\\b c"}},          // 2n backslashes + quote: n, and the quote groups
      {u"p a\\\\\\\"b", {u"p", u"a\\\"b"}},           // 2n+1: n and a literal quote
      {u"p a\\b\\\\c", {u"p", u"a\\b\\\\c"}},          // backslashes elsewhere are literal
      {u"p \"a\"\"b\"", {u"p", u"a\"b"}},             // a quote pair inside quotes
      {u"p \"\"", {u"p", u""}},                       // an empty argument
      {u"p\t a \t b\t", {u"p", u"a", u"b"}},
      {u"\"C:\\a b\\p.exe\" x", {u"C:\\a b\\p.exe", u"x"}},
      {u"\"C:\\dir\\\" x", {u"C:\\dir\\", u"x"}},     // no escapes in the program token
      {u"p \"open", {u"p", u"open"}},
  };
  int i = 0;
  for (auto &c : cases) EXPECT_EQ(plattest::SplitCommandLine(c.line), c.args) << "case " << i++;
}

TEST_F(CmdlineTest, JoinReadsBackUnchanged) {
  const Args samples[] = {
      {u"C:\\Program Files\\p.exe", u"a b", u"", u"q\"uote", u"tail\\", u"back\\\\\"slash", u"\t"},
      {u"p", u"plain", u"-j\"C:\\x\\j\""},
  };
  for (auto &a : samples) EXPECT_EQ(plattest::SplitCommandLine(plattest::JoinCommandLine(a)), a);
}

TEST_F(CmdlineTest, ProgramStartedFromAShellGetsALineFromItsArguments) {
  std::u16string line = GetCommandLineW();
  ASSERT_FALSE(line.empty());
  std::string mapped;
  DWORD err = 0;
  ASSERT_TRUE(plattest::MapToPosix(plattest::ProgramToken(line), mapped, &err)) << err;
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(n, 0);
  EXPECT_EQ(mapped, std::string(exe, size_t(n)));
  EXPECT_EQ(GetCommandLineW(), GetCommandLineW());  // the same buffer every time
  std::string a = GetCommandLineA();
  EXPECT_EQ(a.size(), line.size());  // the path is plain ASCII here
}

}  // namespace
