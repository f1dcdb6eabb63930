// The journal player's command line and its clean-up of the journal it was given.
#pragma once

#include <windows.h>

// Option flag bit 7: delete the journal at clean-up.
constexpr DWORD JNL_OPTION_DELETE = 0x80;

struct JNLCOMMANDLINE {
  const char *pszJournal = nullptr;   // inside the edited command line
  const char *pszLanguage = nullptr;
  DWORD dwOptions = 0;
};

// The same over the wide command line, which keeps a journal name of any characters.
struct JNLCOMMANDLINEW {
  const WCHAR *pszJournal = nullptr;
  const WCHAR *pszLanguage = nullptr;
  DWORD dwOptions = 0;
};

// Parses the command line in place: options "-d", "-j<name>" (a quoted name may hold spaces),
// "-l<module>" and "-p", compared without case; TRUE when both -j and -l were seen.
BOOL ProcessJnlCommandLine(char *commandLine, JNLCOMMANDLINE *out);
BOOL ProcessJnlCommandLineW(WCHAR *commandLine, JNLCOMMANDLINEW *out);

// Whether `journal` names a "Q4K" file directly in the user's temporary folder: the only
// files the player deletes.
bool IsOwnJournalName(const char *journal);
bool IsOwnJournalName(const WCHAR *journal);

// The clean-up the player does with the journal it was given: with -d, a journal of the
// temporary folder is deleted.
void CleanUpJournal(const JNLCOMMANDLINE &options);
void CleanUpJournal(const JNLCOMMANDLINEW &options);
