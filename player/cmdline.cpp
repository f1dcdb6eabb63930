// The journal player's command line, parsed as the printer interface DLL writes it, and the
// deletion of the journal at clean-up. The name comes from a command line anyone can write, so
// only a "Q4K" file directly in the user's temporary folder is ever deleted.
#include "cmdline.h"

#include <cstring>

namespace {

template <typename C>
bool IsSpace(C c) { return c == ' ' || c == '\t'; }

template <typename C>
C Lower(C c) { return c >= 'A' && c <= 'Z' ? static_cast<C>(c - 'A' + 'a') : c; }

template <typename C>
C *Find(C *p, C c) {
  while (*p && *p != c) ++p;
  return *p ? p : nullptr;
}

template <typename C, typename Out>
BOOL ParseCommandLine(C *p, Out *out) {
  *out = Out{};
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
        C *close = Find(p, C('"'));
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

DWORD TempPath(char *out) { return GetTempPathA(MAX_PATH, out); }
DWORD TempPath(WCHAR *out) { return GetTempPathW(MAX_PATH, out); }

template <typename C>
bool IsOwnName(const C *journal) {
  if (!journal || !*journal) return false;
  C temp[MAX_PATH + 1] = {};
  const DWORD n = TempPath(temp);
  if (n == 0 || n >= MAX_PATH) return false;
  size_t length = 0;
  while (journal[length]) ++length;
  if (length <= n + 3) return false;
  for (DWORD i = 0; i < n; ++i) {
    C a = journal[i] == '/' ? C('\\') : Lower(journal[i]);
    C b = temp[i] == '/' ? C('\\') : Lower(temp[i]);
    if (a != b) return false;
  }
  const C *name = journal + n;
  if (Lower(name[0]) != 'q' || name[1] != '4' || Lower(name[2]) != 'k') return false;
  for (const C *c = name; *c; ++c)
    if (*c == '\\' || *c == '/' || *c == ':' || (*c >= 0 && *c < 0x20)) return false;
  return true;
}

}  // namespace

BOOL ProcessJnlCommandLine(char *p, JNLCOMMANDLINE *out) { return ParseCommandLine(p, out); }
BOOL ProcessJnlCommandLineW(WCHAR *p, JNLCOMMANDLINEW *out) { return ParseCommandLine(p, out); }
bool IsOwnJournalName(const char *journal) { return IsOwnName(journal); }
bool IsOwnJournalName(const WCHAR *journal) { return IsOwnName(journal); }

void CleanUpJournal(const JNLCOMMANDLINEW &options) {
  if ((options.dwOptions & JNL_OPTION_DELETE) && IsOwnJournalName(options.pszJournal))
    DeleteFileW(options.pszJournal);
}

void CleanUpJournal(const JNLCOMMANDLINE &options) {
  if ((options.dwOptions & JNL_OPTION_DELETE) && IsOwnJournalName(options.pszJournal))
    DeleteFileA(options.pszJournal);
}
