// The engine's strings: replacement texts of the sheet first, then the string tables of the
// fallback and language modules with the redirection between them, in the DI's seven
// 4096-character slots; and the small decimal parsers of parameter strings.
#pragma once

#include "sheet_info.h"

// Resource type of long strings (ids above 65536).
constexpr WORD RT_LONGSTRING = 256;

// Slot 0, 1 or 2: the replacement text for id, an empty text for 0, a long string above
// 65536, else the module's string. A string that exists nowhere gives an empty text. The
// text stays valid until the next call that uses the slot; null only without a DI or memory.
const WCHAR *GetString(DI *, HMODULE module, LONG id, int slot);
// Slot 3 or 4, with the redirection: a fallback string whose text after its last "," (or
// whose whole text) is decimal digits up to its end naming a non-zero number n ends with
// string n of the language module instead of the number.
const WCHAR *GetStringEx(DI *, HMODULE fallback, HMODULE language, LONG id, int slot);
// A new 8192-byte engine heap block with the module's string id; null when it cannot be
// loaded. The caller frees it with dlgheap::_free.
WCHAR *GetString(HMODULE module, LONG id);
// Whether the string-table block that holds id exists.
BOOL FindString(HMODULE module, LONG id);
// The long string (type 256, name = id's low 16 bits) into destination (at most maximum
// characters with the terminator); its length, 0 when absent.
LONG LoadLongString(HMODULE module, LONG id, WCHAR *destination, LONG maximum);
// An unsigned decimal number at *text up to separator (digits accumulate, other characters are
// skipped; with separator 0 the first non-digit ends it); the pointer moves past the
// separator that ends the number.
UINT GetUInt(const WCHAR **text, WCHAR separator);
// The same with an optional leading "-".
INT GetInt(const WCHAR **text, WCHAR separator);
// The DI's string slot (made on first use), or null.
WCHAR *StringSlot(DI *, int slot);
