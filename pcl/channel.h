// The output channel of a device context: every byte the PCL core sends names its output
// language, and the channel sends the transition from the current language, begins the page
// when none has begun, and appends the bytes to the output buffer (record_stream.h), or to the
// deferred buffer while a raster page is being banded. Also here: the PCL core's own small
// formatter, escape templates, the UTF-16 to 8-bit conversion and the exported pdlWriteDev.
#pragma once

#include <windows.h>

#include <type_traits>

#include "pdev.h"

// Output languages (the low byte selects the transition).
enum : LONG {
  LANG_NONE = 0,       // no transition; afterwards the channel knows no current language
  LANG_PJL = 1,
  LANG_PCL = 2,
  LANG_HPGL2 = 3,
  LANG_LABEL = 4,      // HP-GL/2 label mode, inside "LB" up to ETX
  LANG_FLUSH = 7,      // pdlWriteDev only: flush the output buffer
  LANG_PCL_AT_PEN = 10 // PCL entered from HP-GL/2 with the cursor moved to the pen
};

// A remembered colour above this value is no colour: the next colour is sent again.
constexpr DWORD CHANNEL_COLOUR_UNSET = 0xFFFFFFFF;
constexpr DWORD CHANNEL_PATTERN_UNSET = 0xFFFFFFFF;
enum : int { REMEMBERED_COLOUR = 0, REMEMBERED_PATTERN = 1, REMEMBERED_ROP = 2, REMEMBERED_VALUE = 3 };

// dwFlags bits of the sequencing that the channel reads.
constexpr DWORD PDEV_FLAG_JOBSTARTED = 0x1000;
constexpr DWORD PDEV_FLAG_PAGESCRIPT = 0x2000;
constexpr DWORD PDEV_FLAG_BEGINNING = 0x4000;
constexpr DWORD PDEV_FLAG_PAGEBEGUN = 0x8000;
constexpr DWORD PDEV_FLAG_DEFERRING = 0x200000;
constexpr DWORD PDEV_FLAG_RASTERPAGE = 0x200;

// The exported output entry (kept in pfnWriteDev): language 7 flushes, any other writes in
// that language. Answers the count written, 0 after a failure.
extern "C" LONG pdlWriteDev(void *pdev, LONG language, const void *data, DWORD size);

// Every writer of the PCL core goes through the device context's write hook, so a hook that
// discards the output (a job being recorded) really discards it.
LONG pdlOutput(PDEV *pdev, LONG language, const void *data, DWORD size);
LONG pdlOutputString(PDEV *pdev, LONG language, const char *text);
// Flushes the output buffer through the write hook.
LONG pdlOutputFlush(PDEV *pdev);

// The channel itself (what pdlWriteDev does).
LONG pdlWriteInLanguage(PDEV *pdev, LONG language, const void *data, DWORD size);
void pdlSwitchLanguage(PDEV *pdev, LONG language);
// Appends bytes with no transition; 1 for an empty write, 0 after a failure.
LONG pdlWriteRaw(PDEV *pdev, const void *data, DWORD size);
// The transition bytes from one language to another (empty when none is sent), and whether
// the remembered colour is forgotten by it.
struct LANGTRANSITION {
  const char *bytes;
  DWORD size;
  bool forgetsColour;
};
LANGTRANSITION pdlLanguageTransition(LONG from, LONG to);

// Formatter: %d %l signed, %u unsigned, %x %X upper-case hex of at least two digits, %c low
// byte, %s 8-bit text (the word is a pointer), %b true/false, %f 24.8 fixed point; any other
// character after % stands for itself and takes no argument; a trailing % gives nothing.
// Numbers take the low 32 bits of their word. Writes at most size - 1 bytes and a NUL;
// returns the length written. Missing arguments read as 0.
DWORD pdlVFormat(char *buffer, DWORD size, const char *format, const LONG_PTR *args, int count);

template <class T>
inline LONG_PTR FormatWord(T value) {
  if constexpr (std::is_pointer_v<T>) return reinterpret_cast<LONG_PTR>(value);
  else return static_cast<LONG_PTR>(value);
}
template <class... A>
DWORD pdlFormat(char *buffer, DWORD size, const char *format, A... args) {
  const LONG_PTR words[sizeof...(A) + 1] = {FormatWord(args)..., 0};
  return pdlVFormat(buffer, size, format, words, static_cast<int>(sizeof...(A)));
}

// Formats into 512 bytes (longer output is cut at 511) and writes it in `language`; a null
// format writes nothing and returns 0.
constexpr DWORD FORMAT_BUFFER_SIZE = 512;
LONG pdlWriteFormatWords(PDEV *pdev, LONG language, const char *format, const LONG_PTR *args, int count);
template <class... A>
LONG pdlWriteFormat(PDEV *pdev, LONG language, const char *format, A... args) {
  const LONG_PTR words[sizeof...(A) + 1] = {FormatWord(args)..., 0};
  return pdlWriteFormatWords(pdev, language, format, words, static_cast<int>(sizeof...(A)));
}

// ESC, the template's first two characters, the value in decimal (left out for 0), the third
// character, written as PCL.
LONG pdlWriteEscape(PDEV *pdev, const char *templ, LONG value);

// UTF-16 text in the system's 8-bit code page into `size` bytes (size >= 1), always
// terminated; returns the bytes before the terminator.
DWORD pdlWideToAnsi(char *buffer, const WCHAR *text, DWORD size);

// Deferral while a raster page is banded.
LONG pdlLeaveDeferral(PDEV *pdev);
LONG pdlEnterDeferral(PDEV *pdev);
LONG pdlFlushDeferred(PDEV *pdev);
// Starts deferring at the beginning of a raster page.
void pdlStartDeferral(PDEV *pdev);
// Forgets the remembered colour of the current set (and of both sets with `both`).
void pdlForgetColour(PDEV *pdev, bool both);
