// The output channel: language transitions, the single write path of a device context, the
// write hook and the deferral of output while a raster page is banded (see channel.h).
#include "channel.h"

#include <cstring>

#include "k32/codepage.h"
#include "lifecycle.h"
#include "pool.h"
#include "record_stream.h"
#include "sequencing.h"

namespace {

constexpr char kEnterPcl[] = "@PJL ENTER LANGUAGE=PCL\n";
constexpr char kEnterHpgl[] = "@PJL ENTER LANGUAGE=PCL\n\x1b%0B";
constexpr char kEnterLabel[] = "@PJL ENTER LANGUAGE=PCL\n\x1b%0BLB";
constexpr char kUel[] = "\x1b%-12345X";
constexpr char kPclToHpgl[] = "\x1b%0B";
constexpr char kPclToLabel[] = "\x1b%0BLB";
constexpr char kHpglToPjl[] = "\x1b%0A\x1b%-12345X";
constexpr char kHpglToPcl[] = "\x1b%0A";
constexpr char kHpglToPclAtPen[] = "\x1b%1A";
constexpr char kHpglToLabel[] = "LB";
constexpr char kLabelToPjl[] = "\x03\x1b%0A\x1b%-12345X";
constexpr char kLabelToPcl[] = "\x03\x1b%0A";
constexpr char kLabelToHpgl[] = "\x03";

template <size_t N>
LANGTRANSITION T(const char (&s)[N], bool forgets = false) {
  return {s, static_cast<DWORD>(N - 1), forgets};
}

bool IsPcl(LONG low) { return low == LANG_PCL || low == LANG_PCL_AT_PEN; }

void SwapRemembered(PDEV *pdev, int saveInto, int loadFrom) {
  DWORD(&cur)[4] = pdev->chan.adwRemembered;
  memcpy(pdev->defer.adwState[saveInto], cur, sizeof cur);
  memcpy(cur, pdev->defer.adwState[loadFrom], sizeof cur);
}

// Sets of remembered state in the deferral block: [0] the direct stream's, [1] the deferred
// stream's (the one not in use is kept there while the other is current).
constexpr int kDirectSet = 0;
constexpr int kDeferredSet = 1;
// Languages of the deferral block: [0] the language in force when the deferred stream was
// last empty, [1] the deferred stream's own language.
constexpr int kDeferStart = 0;
constexpr int kDeferOwn = 1;

}  // namespace

LANGTRANSITION pdlLanguageTransition(LONG from, LONG to) {
  from &= 0xFF;
  to &= 0xFF;
  if (from == to) return {"", 0, false};
  switch (from) {
    case LANG_PJL:
      if (IsPcl(to)) return T(kEnterPcl);
      if (to == LANG_HPGL2) return T(kEnterHpgl);
      if (to == LANG_LABEL) return T(kEnterLabel);
      break;
    case LANG_PCL:
    case LANG_PCL_AT_PEN:
      if (to == LANG_PJL) return T(kUel);
      if (to == LANG_HPGL2) return T(kPclToHpgl, true);
      if (to == LANG_LABEL) return T(kPclToLabel);
      break;
    case LANG_HPGL2:
      if (to == LANG_PJL) return T(kHpglToPjl);
      if (to == LANG_PCL_AT_PEN) return T(kHpglToPclAtPen, true);
      if (to == LANG_PCL) return T(kHpglToPcl, true);
      if (to == LANG_LABEL) return T(kHpglToLabel);
      break;
    case LANG_LABEL:
      if (to == LANG_PJL) return T(kLabelToPjl);
      if (IsPcl(to)) return T(kLabelToPcl, true);
      if (to == LANG_HPGL2) return T(kLabelToHpgl);
      break;
    default:
      break;
  }
  return {"", 0, false};
}

void pdlForgetColour(PDEV *pdev, bool both) {
  pdev->chan.adwRemembered[REMEMBERED_COLOUR] = CHANNEL_COLOUR_UNSET;
  if (both) {
    pdev->defer.adwState[kDirectSet][REMEMBERED_COLOUR] = CHANNEL_COLOUR_UNSET;
    pdev->defer.adwState[kDeferredSet][REMEMBERED_COLOUR] = CHANNEL_COLOUR_UNSET;
  }
}

void pdlSwitchLanguage(PDEV *pdev, LONG language) {
  if (!(pdev->dwFlags & PDEV_FLAG_PAGEBEGUN)) pdlBeginPageOutput(pdev);
  if ((pdev->dwFlags & PDEV_FLAG_DEFERRING) && pdev->defer.cbLength == 0)
    pdev->defer.aiLanguage[kDeferStart] = pdev->iLanguage;
  if ((language & 0xFF) == (pdev->iLanguage & 0xFF)) {
    pdev->iLanguage = language;
    return;
  }
  const LANGTRANSITION t = pdlLanguageTransition(pdev->iLanguage, language);
  if (t.size) pdlWriteRaw(pdev, t.bytes, t.size);
  if (t.forgetsColour) pdlForgetColour(pdev, false);
  pdev->iLanguage = language;
}

LONG pdlWriteRaw(PDEV *pdev, const void *data, DWORD size) {
  if (pdev->dwFlags & PDEV_FLAG_WRITEFAILED) return 0;
  if (size == 0) return 1;
  if (!data) return 0;
  if (!(pdev->dwFlags & PDEV_FLAG_BEGINNING) && !(pdev->dwFlags & PDEV_FLAG_PAGEBEGUN)) {
    pdlBeginPageOutput(pdev);
    if (pdev->dwFlags & PDEV_FLAG_WRITEFAILED) return 0;
  }
  bool ok;
  if (pdev->output.iDataKind != SPLOP_DIRECTDATA && (pdev->dwFlags & PDEV_FLAG_DEFERRING)) {
    PDEVDEFER &d = pdev->defer;
    ok = true;
    if (static_cast<unsigned long long>(d.cbLength) + size > d.cbCapacity || !d.pBuffer) {
      unsigned long long capacity = d.pBuffer ? d.cbCapacity : 0;
      while (capacity < static_cast<unsigned long long>(d.cbLength) + size) capacity += 1024;
      BYTE *grown = capacity <= 0x7FFFFFFF ? static_cast<BYTE *>(pdlPoolAlloc(pdev->pPool, capacity)) : nullptr;
      if (!grown) {
        ok = false;
      } else {
        if (d.pBuffer && d.cbLength) memcpy(grown, d.pBuffer, d.cbLength);
        if (d.pBuffer) pdlPoolFree(pdev->pPool, d.pBuffer);
        d.pBuffer = grown;
        d.cbCapacity = static_cast<DWORD>(capacity);
      }
    }
    if (ok) {
      memcpy(d.pBuffer + d.cbLength, data, size);
      d.cbLength += size;
    }
  } else {
    ok = pdlBufferData(pdev, data, size) != 0;
  }
  if (!ok) {
    pdev->dwFlags |= PDEV_FLAG_WRITEFAILED;
    return 0;
  }
  return static_cast<LONG>(size);
}

LONG pdlWriteInLanguage(PDEV *pdev, LONG language, const void *data, DWORD size) {
  if (pdev->dwFlags & PDEV_FLAG_WRITEFAILED) return 0;
  pdlSwitchLanguage(pdev, language);
  return pdlWriteRaw(pdev, data, size);
}

extern "C" LONG pdlWriteDev(void *p, LONG language, const void *data, DWORD size) {
  if (!pdlValidatePDEV(p)) return 0;
  PDEV *pdev = static_cast<PDEV *>(p);
  if (language == LANG_FLUSH) return pdlFlushOutput(pdev);
  return pdlWriteInLanguage(pdev, language, data, size);
}

LONG pdlOutput(PDEV *pdev, LONG language, const void *data, DWORD size) {
  PFN_WRITEDEV hook = pdev->pfnWriteDev ? pdev->pfnWriteDev : pdlWriteDev;
  return hook(pdev, language, data, size);
}

LONG pdlOutputString(PDEV *pdev, LONG language, const char *text) {
  return pdlOutput(pdev, language, text ? text : "", text ? static_cast<DWORD>(strlen(text)) : 0);
}

LONG pdlOutputFlush(PDEV *pdev) { return pdlOutput(pdev, LANG_FLUSH, nullptr, 0); }

LONG pdlWriteFormatWords(PDEV *pdev, LONG language, const char *format, const LONG_PTR *args, int count) {
  if (!format) return 0;
  char buffer[FORMAT_BUFFER_SIZE];
  const DWORD n = pdlVFormat(buffer, sizeof buffer, format, args, count);
  return pdlOutput(pdev, language, buffer, n);
}

LONG pdlWriteEscape(PDEV *pdev, const char *templ, LONG value) {
  if (!templ || !templ[0] || !templ[1] || !templ[2]) return 0;
  char buffer[32];
  DWORD n = value == 0 ? pdlFormat(buffer, sizeof buffer, "\x1b%c%c%c", templ[0], templ[1], templ[2])
                       : pdlFormat(buffer, sizeof buffer, "\x1b%c%c%d%c", templ[0], templ[1], value, templ[2]);
  return pdlOutput(pdev, LANG_PCL, buffer, n);
}

DWORD pdlWideToAnsi(char *buffer, const WCHAR *text, DWORD size) {
  if (!buffer || size == 0) return 0;
  buffer[0] = 0;
  if (!text || !text[0]) return 0;
  int n = WideCharToMultiByte(CP_ACP, 0, text, -1, buffer, static_cast<int>(size), nullptr, nullptr);
  if (n <= 0) {
    // Too long for the buffer: convert what fits, one character at a time.
    DWORD used = 0;
    for (const WCHAR *c = text; *c; ++c) {
      char one[8];
      int k = WideCharToMultiByte(CP_ACP, 0, c, 1, one, sizeof one, nullptr, nullptr);
      if (k <= 0 || used + static_cast<DWORD>(k) > size - 1) break;
      memcpy(buffer + used, one, static_cast<size_t>(k));
      used += static_cast<DWORD>(k);
    }
    buffer[used] = 0;
    return used;
  }
  buffer[size - 1] = 0;
  return static_cast<DWORD>(strlen(buffer));
}

void pdlStartDeferral(PDEV *pdev) {
  pdev->dwFlags |= PDEV_FLAG_DEFERRING | PDEV_FLAG_RASTERPAGE;
  pdev->iBandLanguage = pdev->iLanguage;
  pdev->defer.aiLanguage[kDeferStart] = pdev->iLanguage;
  pdev->defer.aiLanguage[kDeferOwn] = pdev->iLanguage;
  memcpy(pdev->defer.adwState[kDirectSet], pdev->chan.adwRemembered, sizeof pdev->chan.adwRemembered);
}

LONG pdlLeaveDeferral(PDEV *pdev) {
  if (!(pdev->dwFlags & PDEV_FLAG_DEFERRING)) return 0;
  pdev->dwFlags &= ~PDEV_FLAG_DEFERRING;
  pdev->defer.aiLanguage[kDeferOwn] = pdev->iLanguage;
  pdev->iLanguage = pdev->iBandLanguage;
  SwapRemembered(pdev, kDeferredSet, kDirectSet);
  return 1;
}

LONG pdlEnterDeferral(PDEV *pdev) {
  if (pdev->dwFlags & PDEV_FLAG_DEFERRING) return 0;
  pdev->dwFlags |= PDEV_FLAG_DEFERRING;
  pdev->iBandLanguage = pdev->iLanguage;
  pdev->iLanguage = pdev->defer.aiLanguage[kDeferOwn];
  SwapRemembered(pdev, kDirectSet, kDeferredSet);
  return 1;
}

LONG pdlFlushDeferred(PDEV *pdev) {
  const bool wasDeferring = (pdev->dwFlags & PDEV_FLAG_DEFERRING) != 0;
  if (wasDeferring) pdlLeaveDeferral(pdev);
  PDEVDEFER &d = pdev->defer;
  LONG result = 1;
  if (d.pBuffer && d.cbLength) {
    const DWORD n = d.cbLength;
    d.cbLength = 0;
    // The bytes still sit in the buffer: nothing else writes to it while it is flushed,
    // since deferral is off.
    pdlSwitchLanguage(pdev, d.aiLanguage[kDeferStart]);
    result = pdlWriteRaw(pdev, d.pBuffer, n);
    pdev->iLanguage = d.aiLanguage[kDeferOwn];
    pdlForgetColour(pdev, true);
    // Deferral is off: the current set is the direct stream's.
    pdev->chan.adwRemembered[REMEMBERED_PATTERN] = CHANNEL_PATTERN_UNSET;
  }
  return result;
}
