// The escapes of a recording device context: the support query, the escapes it records (in
// the header's escape block before the header exists, as record 40 after it), the settings
// record, the job strings and the instruction pages. Escape buffers come from applications:
// every input is checked against its size and a null pointer before a byte is read, every
// output against its size before one is written.
#include <cstring>

#include "recorder.h"
#include "sanitize.h"

namespace {

constexpr ULONG kNotHandled = static_cast<ULONG>(-1);

ULONG Refuse() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return kNotHandled;
}

bool ReadU32(ULONG cjIn, const void *pvIn, DWORD *value) {
  if (!pvIn || cjIn < 4) return false;
  std::memcpy(value, pvIn, 4);
  return true;
}

int StringSlot(ULONG escape) {
  switch (escape) {
    case ESC_GETJOURNALNAME:
    case ESC_SETJOURNALNAME:
      return JFSTR_JOURNAL;
    case ESC_GETOUTPUTNAME:
    case ESC_SETOUTPUTNAME:
      return JFSTR_OUTPUT;
    case ESC_GETDOCNAME:
    case ESC_SETDOCNAME:
      return JFSTR_DOCUMENT;
    case ESC_GETPRINTERNAME:
    case ESC_SETPRINTERNAME:
      return JFSTR_PRINTER;
    default:
      return -1;
  }
}

// A journal name must be one plain file of the user's temporary folder: it flows into a file
// the spooler writes, a delete and a command line.
bool JournalNameAcceptable(const BYTE *data, DWORD n) {
  if (n < 2 || n % 2 != 0) return false;
  const WCHAR *w = reinterpret_cast<const WCHAR *>(data);
  DWORD units = 0;
  while (units < n / 2 && w[units]) ++units;
  if (units == 0 || units >= MAX_PATH) return false;
  for (DWORD i = 0; i < units; ++i)
    if (w[i] < 0x20 || w[i] == u'"' || w[i] == 0x7F) return false;
  WCHAR temp[MAX_PATH + 1] = {};
  const DWORD t = GetTempPathW(MAX_PATH, temp);
  if (t == 0 || t >= MAX_PATH) return false;
  if (temp[t - 1] != u'\\' && temp[t - 1] != u'/') return false;
  if (units <= t) return false;
  for (DWORD i = 0; i < t; ++i) {
    WCHAR a = w[i], b = temp[i];
    if (a == u'/') a = u'\\';
    if (b == u'/') b = u'\\';
    if (a >= u'a' && a <= u'z') a = static_cast<WCHAR>(a - 32);
    if (b >= u'a' && b <= u'z') b = static_cast<WCHAR>(b - 32);
    if (a != b) return false;
  }
  // Nothing below the folder: no further separator, and not a relative step.
  for (DWORD i = t; i < units; ++i)
    if (w[i] == u'\\' || w[i] == u'/' || w[i] == u':') return false;
  const WCHAR *name = w + t;
  const DWORD nameUnits = units - t;
  if ((nameUnits == 1 && name[0] == u'.') || (nameUnits == 2 && name[0] == u'.' && name[1] == u'.')) return false;
  return true;
}

// Replaces the job's settings record as a merged DEVMODE would: sanitised, with the device
// context's own printer handle and counters kept.
void SetSettings(PDEV *pdev, JFSTATE *s, ULONG cjIn, const void *pvIn) {
  CDEVMODE *rec = pdev->head.pSettings;
  MCB *mcb = pdev->head.pMCB;
  auto *ss = reinterpret_cast<CDEVMODE_SS *>(reinterpret_cast<BYTE *>(rec) + mcb->iOffsetSS);
  const LONG printer = ss->hPrinter;
  const DWORD n = cjIn < pdev->cbSettings ? cjIn : pdev->cbSettings;
  std::memcpy(rec, pvIn, n);
  ModelSanitizeSettings(mcb, rec, SANITIZE_ALL);
  ss->hPrinter = printer;
  ss->iJobFinishType = pdev->head.iJobMode;
  jfSetUICBValue(pdev, ITEM_iInstructionPageNumber, s->iInstructionPage);
  jfSetUICBValue(pdev, ITEM_iJobPageNumber, s->iJobPage);
  jfSetUICBValue(pdev, ITEM_iPhysicalPageNumber, s->iPhysicalPage);
}

ULONG PclEscape(PDEV *pdev, SURFOBJ *pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut) {
  auto escape = ModuleSlot<PFN_DrvEscape>(PclTableOf(pdev->head.pMCB), SLOT_ESCAPE);
  return escape ? escape(pso, iEsc, cjIn, pvIn, cjOut, pvOut) : 0;
}

}  // namespace

DWORD jfWriteEscapeRecord(PDEV *pdev, WORD escape, const void *data, DWORD n) {
  JFSTATE *s = JfState(pdev);
  if (!s || s->dwError) return s ? s->dwError : ERROR_INVALID_PARAMETER;
  BYTE header[JNLESCAPE_HEADER_SIZE];
  JnlEncodeEscapeHeader(escape, n, header);
  if (!(s->dwFlags & JFST_HEADER_WRITTEN)) {
    if (!jfDeferEscape(s, header, data)) return jfSetError(s, ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  const LONG r = jfWriteOpcode(pdev, JR_ESCAPE);
  if (r) return static_cast<DWORD>(r);
  DWORD e = jfWriteJournal(pdev, header, sizeof(header));
  if (!e) e = jfWriteJournal(pdev, data, n);
  return e;
}

BOOL jfDeferEscape(JFSTATE *s, const BYTE header[JNLESCAPE_HEADER_SIZE], const void *data) {
  const DWORD n = static_cast<DWORD>(header[2]) | (static_cast<DWORD>(header[3]) << 8) |
                  (static_cast<DWORD>(header[4]) << 16) | (static_cast<DWORD>(header[5]) << 24);
  if (n > JF_MAX_OFFSET - JNLESCAPE_HEADER_SIZE - s->cbEscapes) return FALSE;
  auto *node = static_cast<JFDEFERRED *>(jfAlloc(sizeof(JFDEFERRED)));
  if (!node) return FALSE;
  if (n) {
    node->pData = static_cast<BYTE *>(jfAlloc(n));
    if (!node->pData) {
      jfFree(node);
      return FALSE;
    }
    std::memcpy(node->pData, data, n);
  }
  std::memcpy(node->abHeader, header, JNLESCAPE_HEADER_SIZE);
  node->cbData = n;
  if (s->pLastDeferred) s->pLastDeferred->pNext = node;
  else s->pDeferred = node;
  s->pLastDeferred = node;
  s->cbEscapes += static_cast<DWORD>(JNLESCAPE_HEADER_SIZE) + n;
  return TRUE;
}

DWORD jfWriteDeferredEscapes(PDEV *pdev, JFSTATE *s) {
  DWORD r = 0;
  for (JFDEFERRED *d = s->pDeferred; d && !r; d = d->pNext) {
    r = jfWriteJournal(pdev, d->abHeader, JNLESCAPE_HEADER_SIZE);
    if (!r) r = jfWriteJournal(pdev, d->pData, d->cbData);
  }
  return r;
}

void jfFreeDeferredEscapes(JFSTATE *s) {
  for (JFDEFERRED *d = s->pDeferred; d;) {
    JFDEFERRED *next = d->pNext;
    jfFree(d->pData);
    jfFree(d);
    d = next;
  }
  s->pDeferred = s->pLastDeferred = nullptr;
  s->cbEscapes = 0;
}

LONG jfSetJobString(PDEV *pdev, ULONG escape, ULONG n, const void *data) {
  JFSTATE *s = JfState(pdev);
  const int slot = StringSlot(escape);
  if (!s || slot < 0 || (n && !data)) return 0;
  // The header keeps each length in 16 bits.
  if (n > JF_MAX_JOB_STRING) return 0;
  const BYTE *bytes = static_cast<const BYTE *>(data);
  DWORD keep = n;
  if (slot == JFSTR_JOURNAL) {
    // Accepted once per job and before the header; the name of a plain file of the user's
    // temporary folder only.
    if (s->fJournalNameSet || (s->dwFlags & JFST_HEADER_WRITTEN)) return 0;
    if (!JournalNameAcceptable(bytes, n)) return 0;
    // Kept without the terminator and the padding behind it.
    keep = 0;
    while (keep + 1 < n && (bytes[keep] || bytes[keep + 1])) keep += 2;
  }
  BYTE *copy = nullptr;
  if (keep) {
    copy = static_cast<BYTE *>(jfAlloc(keep));
    if (!copy) return 0;
    std::memcpy(copy, bytes, keep);
  }
  JFSTRING &str = s->strings[slot];
  jfFree(str.pData);
  str.pData = copy;
  str.cb = keep;
  if (slot == JFSTR_JOURNAL) s->fJournalNameSet = 1;
  return static_cast<LONG>(n);
}

LONG jfGetJobString(PDEV *pdev, ULONG escape, ULONG size, void *buffer) {
  JFSTATE *s = JfState(pdev);
  const int slot = StringSlot(escape);
  if (!s || slot < 0) return 0;
  const JFSTRING &str = s->strings[slot];
  if (!buffer || size == 0 || !str.pData) return static_cast<LONG>(str.cb);
  const DWORD n = size < str.cb ? size : str.cb;
  std::memcpy(buffer, str.pData, n);
  return static_cast<LONG>(n);
}

void jfFreeJobStrings(JFSTATE *s) {
  for (JFSTRING &str : s->strings) {
    jfFree(str.pData);
    str = JFSTRING{};
  }
}

BOOL jfEscapeAllowed(PDEV *pdev, SURFOBJ *pso, MCB *mcb, ULONG escape) {
  JFSTATE *s = JfState(pdev);
  DWORD number = escape;
  const ULONG a = PclEscape(pdev, pso, JF_QUERYESCSUPPORT, sizeof(number), &number, 0, nullptr);
  if (!s || s->fEscapeRefused) return a ? TRUE : FALSE;
  if (a == 0) return FALSE;
  if (JFHASHENTRY *e = jfFindObject(s, escape, nullptr, JFOBJ_ESCAPE)) return e->lValue ? TRUE : FALSE;
  struct {
    DWORD dwEscape;
    DWORD dwAnswer;
  } q{escape, a};
  if (jfAskModel(mcb, pdev, pdev->head.pSettings, 2, &q, sizeof(q)) == 0) {
    s->fEscapeRefused = 1;
    return a ? TRUE : FALSE;
  }
  jfAddObject(s, escape, q.dwAnswer, nullptr, JFOBJ_ESCAPE);
  return q.dwAnswer ? TRUE : FALSE;
}

ULONG jfQueryEscSupport(SURFOBJ *pso, ULONG, ULONG cjIn, PVOID pvIn, ULONG, PVOID) {
  PDEV *pdev = JfPdevOf(pso);
  DWORD asked;
  if (!pdev || !ReadU32(cjIn, pvIn, &asked)) return 0;
  switch (asked) {
    case JF_PASSTHROUGH:
    case JF_GETTECHNOLOGY:
    case JF_EPSPRINTING:
    case JF_POSTSCRIPT_DATA:
    case JF_POSTSCRIPT_IGNORE:
    case JF_DOWNLOADFACE:
    case JF_BEGIN_PATH:
    case JF_CLIP_TO_PATH:
    case JF_END_PATH:
    case JF_DOWNLOADHEADER:
    case JF_POSTSCRIPT_PASSTHROUGH:
    case JF_SPCLPASSTHROUGH2:
    case ESC_EPSPRINTING_PASSED_ON:
      return jfEscapeAllowed(pdev, pso, pdev->head.pMCB, asked) ? 1 : 0;
    default:
      break;
  }
  if (asked == ESC_RESIDENTFONTS || (asked >= ESC_GETJOURNALNAME && asked <= ESC_SETPRINTERNAME))
    return JfState(pdev) ? 1 : 0;
  return 0;
}

extern "C" ULONG APIENTRY jfEscape(SURFOBJ *pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut) {
  PDEV *pdev = JfPdevOf(pso);
  JFSTATE *s = JfState(pdev);
  if (!s) return Refuse();
  MCB *mcb = pdev->head.pMCB;
  const BYTE *in = static_cast<const BYTE *>(pvIn);
  switch (iEsc) {
    case JF_QUERYESCSUPPORT:
      return jfQueryEscSupport(pso, iEsc, cjIn, pvIn, cjOut, pvOut);
    case JF_PASSTHROUGH:
    case JF_POSTSCRIPT_DATA:
    case JF_POSTSCRIPT_PASSTHROUGH: {
      if (!jfEscapeAllowed(pdev, pso, mcb, iEsc)) return 0;
      if (!in || cjIn < 2) return Refuse();
      const WORD c = static_cast<WORD>(in[0] | (in[1] << 8));
      if (cjIn < static_cast<ULONG>(c) + 2) return Refuse();
      if (!(s->dwFlags & JFST_HEADER_WRITTEN) && !jfEnsureDocHead(pdev, TRUE)) return Refuse();
      if (jfWriteEscapeRecord(pdev, static_cast<WORD>(iEsc), in, static_cast<DWORD>(c) + 2)) return Refuse();
      return c;
    }
    case JF_GETTECHNOLOGY:
      if (!jfEscapeAllowed(pdev, pso, mcb, iEsc)) return 0;
      return PclEscape(pdev, pso, iEsc, cjIn, pvIn, cjOut, pvOut);
    case JF_EPSPRINTING:
    case JF_POSTSCRIPT_IGNORE:
    case ESC_EPSPRINTING_PASSED_ON:
    case JF_CLIP_TO_PATH:
      if (!jfEscapeAllowed(pdev, pso, mcb, iEsc)) return 0;
      if (!in || cjIn < 2) return Refuse();
      jfWriteEscapeRecord(pdev, static_cast<WORD>(iEsc), in, 2);
      return 1;
    case JF_BEGIN_PATH:
    case JF_END_PATH:
      if (!jfEscapeAllowed(pdev, pso, mcb, iEsc)) return 0;
      jfWriteEscapeRecord(pdev, static_cast<WORD>(iEsc), nullptr, 0);
      return 1;
    case JF_DOWNLOADHEADER:
      if (!jfEscapeAllowed(pdev, pso, mcb, iEsc)) return 0;
      jfWriteEscapeRecord(pdev, static_cast<WORD>(iEsc), nullptr, 0);
      return PclEscape(pdev, pso, iEsc, cjIn, pvIn, cjOut, pvOut);
    case JF_SPCLPASSTHROUGH2: {
      if (!jfEscapeAllowed(pdev, pso, mcb, iEsc)) return 0;
      if (!in || cjIn < 6) return Refuse();
      const DWORD n = static_cast<DWORD>(in[4] | (in[5] << 8)) + 6;
      // The declared length must lie inside what the caller passed.
      if (cjIn < n) return Refuse();
      jfWriteEscapeRecord(pdev, static_cast<WORD>(iEsc), in, n);
      return n;
    }
    case ESC_GETSETTINGS: {
      if (!pvOut) return Refuse();
      const DWORD n = cjOut < pdev->cbSettings ? cjOut : pdev->cbSettings;
      std::memcpy(pvOut, pdev->head.pSettings, n);
      return 1;
    }
    case ESC_SETSETTINGS:
      if (!in) return Refuse();
      SetSettings(pdev, s, cjIn, in);
      return 1;
    case ESC_GETSETTINGSSIZE:
      return mcb ? mcb->iFullSize : pdev->cbSettings;
    case ESC_CANCELJOB:
      pdev->head.fCancelled = 1;
      s->dwFlags |= JFST_CANCELLED;
      return 1;
    case ESC_GETPAGENUMBER:
      return static_cast<ULONG>(s->iPhysicalPage);
    case ESC_OUTLINEMODE:
      if (!in || cjIn < 12) return Refuse();
      jfWriteEscapeRecord(pdev, static_cast<WORD>(iEsc), in, 12);
      return 1;
    case ESC_RESIDENTFONTS: {
      // Kept for the text recorder: whole 70-byte entries only.
      constexpr DWORD kEntry = sizeof(RESIDENTFONT);
      if (!in || cjIn < kEntry) return Refuse();
      const DWORD count = cjIn / kEntry;
      BYTE *copy = static_cast<BYTE *>(jfAlloc(static_cast<size_t>(count) * kEntry));
      if (!copy) return 0;
      std::memcpy(copy, in, static_cast<size_t>(count) * kEntry);
      jfFree(s->pResidentFonts);
      s->pResidentFonts = copy;
      s->cResidentFonts = count;
      return 1;
    }
    case ESC_GETJOURNALNAME:
    case ESC_GETOUTPUTNAME:
    case ESC_GETDOCNAME:
    case ESC_GETPRINTERNAME:
      return static_cast<ULONG>(jfGetJobString(pdev, iEsc, cjOut, pvOut));
    case ESC_SETJOURNALNAME:
    case ESC_SETOUTPUTNAME:
    case ESC_SETDOCNAME:
    case ESC_SETPRINTERNAME:
      return static_cast<ULONG>(jfSetJobString(pdev, iEsc, pvIn ? cjIn : 0, pvIn));
    case ESC_BEGININSTRUCTIONPAGE:
      jfStartPage(pso);
      s->cPagesAtInstruction = s->cPagesClosed;
      return 0;
    case ESC_ENDINSTRUCTIONPAGE: {
      jfSendPage(pso);
      DWORD n;
      if (ReadU32(cjIn, pvIn, &n)) {
        // No more instruction pages than were closed since 15230.
        const LONG closed = s->cPagesAtInstruction >= 0 ? s->cPagesClosed - s->cPagesAtInstruction : 0;
        if (n <= static_cast<DWORD>(closed) && n <= 0xFF) {
          s->settings.bInstructionPages = static_cast<BYTE>(n);
          s->iJobPage -= static_cast<LONG>(n);
          s->iInstructionPage = static_cast<LONG>(n);
          jfSetUICBValue(pdev, ITEM_iInstructionPageNumber, s->iInstructionPage);
          jfSetUICBValue(pdev, ITEM_iJobPageNumber, s->iJobPage);
          jfSetUICBValue(pdev, ITEM_iPhysicalPageNumber, s->iPhysicalPage);
        }
      }
      s->cPagesAtInstruction = -1;
      return 0;
    }
    default:
      return kNotHandled;
  }
}
