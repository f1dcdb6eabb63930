// The system's command-line rules, for the layer's own use: where the program token ends,
// how the rest splits into arguments, how an argument vector is joined back into a line, and
// the command line of the running process.
#pragma once

#include <string>
#include <vector>

namespace plat {

// The program token at the start of `line` (leading blanks skipped): a quoted token ends at
// the next quote, an unquoted one at the first space or tab. `*end` receives the offset just
// past the token (past its closing quote).
std::u16string program_token(const std::u16string &line, size_t *end = nullptr);
std::string program_token(const std::string &line, size_t *end = nullptr);

// The tail a program's WinMain receives: what follows the program token, leading blanks skipped.
std::string command_tail(const std::string &line);

// Splits a whole command line as the C run-time does for argv: the program token by the rule
// above, then arguments separated by blanks, where quotes group, a quote pair inside quotes is
// a literal quote, 2n backslashes before a quote give n backslashes, and 2n+1 give n and a
// literal quote. Backslashes elsewhere are literal.
std::vector<std::u16string> split_command_line(const std::u16string &line);

// Joins arguments into a line that split_command_line() reads back unchanged.
std::u16string join_command_line(const std::vector<std::u16string> &args);

// The running process's command line as its parent passed it (see cmdline.cpp).
const std::u16string &process_command_line();

// Command lines between UTF-16 and the machine's active 8-bit code page.
std::string to_acp(const std::u16string &s);
std::u16string from_acp(const std::string &s);

}  // namespace plat
