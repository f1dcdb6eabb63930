// The journal player's command line, parsed as the printer interface DLL writes it, and the
// deletion of the journal at clean-up. The name comes from a command line anyone can write, so
// only a "Q4K" file directly in the user's temporary folder is ever deleted.
#include "cmdline.h"

#include <cstring>

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

BOOL ProcessJnlCommandLine(char *p, JNLCOMMANDLINE *out) {
  *out = JNLCOMMANDLINE{};
  bool journal = false, language = false;
  while (p && *p) {
    while (IsSpace(*p)) ++p;
    if (*p != '-' || !p[1]) break;
    const char option = Lower(p[1]);
    p += 2;
    if (option == 'd') {
      out->dwOptions |= JNL_OPTION_DELETE;
    } else if (option == 'j') {
      if (*p == '"') {
        ++p;
        out->pszJournal = p;
        char *close = std::strchr(p, '"');
        if (!close) {
          journal = true;
          break;  // the name runs to the end of the line
        }
        *close = 0;
        p = close + 1;
      } else {
        out->pszJournal = p;
      }
      journal = true;
    } else if (option == 'l') {
      out->pszLanguage = p;
      language = true;
    } else if (option != 'p') {
      break;
    }
    // On to the next space, which ends the option.
    while (*p && *p != ' ') ++p;
    if (*p) *p++ = 0;
  }
  return journal && language ? TRUE : FALSE;
}

bool IsOwnJournalName(const char *journal) {
  if (!journal || !*journal) return false;
  char temp[MAX_PATH + 1] = {};
  const DWORD n = GetTempPathA(MAX_PATH, temp);
  if (n == 0 || n >= MAX_PATH) return false;
  const size_t length = std::strlen(journal);
  if (length <= n + 3) return false;
  for (DWORD i = 0; i < n; ++i) {
    char a = journal[i] == '/' ? '\\' : Lower(journal[i]);
    char b = temp[i] == '/' ? '\\' : Lower(temp[i]);
    if (a != b) return false;
  }
  const char *name = journal + n;
  if (Lower(name[0]) != 'q' || name[1] != '4' || Lower(name[2]) != 'k') return false;
  for (const char *c = name; *c; ++c)
    if (*c == '\\' || *c == '/' || *c == ':' || static_cast<unsigned char>(*c) < 0x20) return false;
  return true;
}

void CleanUpJournal(const JNLCOMMANDLINE &options) {
  if ((options.dwOptions & JNL_OPTION_DELETE) && IsOwnJournalName(options.pszJournal))
    DeleteFileA(options.pszJournal);
}
