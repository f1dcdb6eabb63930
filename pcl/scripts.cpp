// The interpreter of the model's command scripts (see scripts.h): literal commands, commands
// chosen by a setting, settings as numbers and texts, escape templates, the picture frame,
// conditionals, calls, loops, refresh flags, add-on and write callbacks and record-stream
// operations for the spooler shim.
#include "scripts.h"

#include <cstring>

#include "channel.h"
#include "fontres.h"
#include "model_access.h"
#include "record_stream.h"
#include "sanitize.h"
#include "sequencing.h"

namespace {

constexpr int kReturnStack = 50;

struct Interp {
  PDEV *pdev;
  CDEVMODE *settings;
  PAGEGEOMETRY page;
  const ACTION *stack[kReturnStack];
  int depth = 0;
};

const COMMAND *CommandOf(const void *p) { return static_cast<const COMMAND *>(p); }

void WriteCommand(PDEV *pdev, const COMMAND *c) {
  if (!c) return;
  const DWORD n = c->pText && c->cbText > 0 ? static_cast<DWORD>(c->cbText) : 0;
  pdlOutput(pdev, c->iLanguage, c->pText, n);
}

LONG ReadLong(PDEV *pdev, LONG area, LONG position, CDEVMODE *settings) {
  BYTE *p = pdlResolveVariable(pdev, area, position, settings, 4);
  if (!p) return 0;
  LONG v;
  memcpy(&v, p, 4);
  return v;
}

void SendText(Interp &in, const ACTCMD *a) {
  const COMMAND *c = CommandOf(a->pCommand);
  DWORD limit = 0;
  const BYTE *text = pdlResolveVariable(in.pdev, a->iArea, a->iOffset, in.settings, 1, &limit);
  const LONG language = c ? c->iLanguage : LANG_PJL;
  if (!text) {
    pdlOutput(in.pdev, language, nullptr, 0);
    return;
  }
  DWORD size = static_cast<DWORD>(a->iRef & ACT_TEXT_SIZE_MASK);
  if (size == 0 || size > limit) size = limit;
  if (size > 1024) size = 1024;
  char out[1025];
  DWORD n;
  if (a->iRef & ACT_TEXT_PJL_LINE) {
    n = pdlCheckSpoolTimeLine(text, size);
    memcpy(out, text, n);
  } else {
    n = pdlFilterQuotedText(text, size, out);
  }
  pdlOutput(in.pdev, language, out, n);
}

void SendNumber(Interp &in, const ACTCMD *a) {
  const COMMAND *c = CommandOf(a->pCommand);
  char buffer[16];
  const DWORD n = pdlFormat(buffer, sizeof buffer, "%d", ReadLong(in.pdev, a->iArea, a->iOffset, in.settings));
  pdlOutput(in.pdev, c ? c->iLanguage : LANG_PCL, buffer, n);
}

void SendIndexed(Interp &in, const ACTCMD *a) {
  const auto *table = static_cast<const COMMANDTABLE *>(a->pCommand);
  if (!table || !table->pEntries) return;
  const LONG index = ReadLong(in.pdev, a->iArea, a->iOffset, in.settings);
  // A value outside the table (from a foreign DEVMODE or a replaced record) sends nothing.
  if (index < 0 || index >= table->cEntries) return;
  WriteCommand(in.pdev, &table->pEntries[index]);
}

void SendEscape(Interp &in, const ACTCMD *a) {
  const COMMAND *c = CommandOf(a->pCommand);
  if (!c || !c->pText || c->cbText < 3) return;
  const char templ[4] = {static_cast<char>(c->pText[0]), static_cast<char>(c->pText[1]),
                         static_cast<char>(c->pText[2]), 0};
  pdlWriteEscape(in.pdev, templ, ReadLong(in.pdev, a->iArea, a->iOffset, in.settings));
}

// The picture frame in decipoints with one decimal.
void SendPictureFrame(Interp &in) {
  PDEV *pdev = in.pdev;
  pdlOutputString(pdev, LANG_PCL, "\x1b*pxY");
  const long long xr = pdev->ulXRes ? pdev->ulXRes : 600, yr = pdev->ulYRes ? pdev->ulYRes : 600;
  const long long ax = (36000 / xr) * (static_cast<long long>(in.page.cxPrintable) + 1);
  const long long ay = (36000 / yr) * (static_cast<long long>(in.page.cyPrintable) + 1);
  pdlWriteFormat(pdev, LANG_PCL, "\x1b*c%d.%dx%d.%dyT", static_cast<LONG>(ax / 50), static_cast<LONG>(ax / 5 % 10),
                 static_cast<LONG>(ay / 50), static_cast<LONG>(ay / 5 % 10));
}

void AddOnCall(Interp &in, const ACTADDON *a) {
  MCB *mcb = in.pdev->head.pMCB;
  if (!a || !mcb) return;
  ADDONENTRY *entries = McbAddOns(mcb);
  for (LONG i = 0; i < mcb->iNumAddOns; ++i) {
    const ADDONTABLE *table = entries[i].pTable;
    if (!table || table->iModuleId != a->iAddOnId) continue;
    const DWORD size = in.pdev->cbSettings;
    if (table->pfnScript && entries[i].dwDocumentOffset <= size && entries[i].dwPrinterStickyOffset <= size) {
      BYTE *rec = reinterpret_cast<BYTE *>(in.settings);
      table->pfnScript(mcb, in.pdev, rec, a->a, a->iAddOnId, a->b, in.pdev->cPages,
                       rec + entries[i].dwDocumentOffset, rec + entries[i].dwPrinterStickyOffset);
    }
    return;
  }
}

// The UTF-16 name at a script variable, bounded by its field; units before the terminator,
// or -1 when the variable is outside the record or unterminated.
LONG FileName(Interp &in, const ACTSPOOL *s, const WCHAR **name) {
  DWORD limit = 0;
  BYTE *p = pdlResolveVariable(in.pdev, s->iArea, s->iOffset, in.settings, 2, &limit);
  if (!p) return -1;
  DWORD units = limit / 2;
  if (s->cchMax > 0 && static_cast<DWORD>(s->cchMax) < units) units = static_cast<DWORD>(s->cchMax);
  const WCHAR *w = reinterpret_cast<const WCHAR *>(p);
  for (DWORD i = 0; i < units; ++i) {
    WCHAR c;
    memcpy(&c, p + 2 * i, 2);
    if (c == 0) {
      *name = w;
      return static_cast<LONG>(i);
    }
  }
  return -1;
}

// A file name from a settings value stays in the folder it belongs to: a relative name (the
// shim resolves it in the temporary folder of its captures) without empty, "." or ".." parts
// or a colon, or an absolute name inside the printer's overlay folder. Any other name (another
// folder, drive or share, a device, a walk out with "..") would let a setting reach files
// outside that folder; such a record is not sent.
bool NameConfined(const Interp &in, const WCHAR *name, LONG units) {
  if (units <= 0) return false;
  const bool rooted = name[0] == u'\\' || name[0] == u'/' || (units >= 2 && name[1] == u':');
  if (rooted) {
    const CDEVMODE_PS *ps = CdmPrinterSticky(in.settings, in.pdev->head.pMCB->iOffsetPS);
    return PathInsideFolder(name, static_cast<size_t>(units) + 1, ps->szDefaultDir,
                            sizeof(ps->szDefaultDir) / sizeof(WCHAR));
  }
  LONG partStart = 0;
  for (LONG i = 0; i <= units; ++i) {
    const WCHAR c = i < units ? name[i] : u'\\';
    if (c == u':' || c < 0x20) return false;
    if (c != u'\\' && c != u'/') continue;
    const LONG len = i - partStart;
    if (len == 0 || (len == 1 && name[partStart] == u'.') ||
        (len == 2 && name[partStart] == u'.' && name[partStart + 1] == u'.'))
      return false;
    partStart = i + 1;
  }
  return true;
}

void Interpret(Interp &in, const ACTIONLIST *script);

void SpoolRecord(Interp &in, const ACTSPOOL *s) {
  if (!s) return;
  PDEV *pdev = in.pdev;
  const WCHAR *name = nullptr;
  switch (s->iKind) {
    case SPOOLKIND_SETFILE:
    case SPOOLKIND_FILESIZE:
    case SPOOLKIND_COPYFILE:
    case SPOOLKIND_FILESIZEPLUS: {
      if (s->iKind == SPOOLKIND_COPYFILE) {
        if (s->pSub) pdlInterpretScript(pdev, s->pSub, in.settings, in.page);
        pdlSwitchLanguage(pdev, LANG_PCL);
      }
      if (s->iOffset < 0) {
        pdlWriteRecord(pdev, s->iKind, s->iOffset, nullptr);
        return;
      }
      const LONG units = FileName(in, s, &name);
      if (units < 0 || !NameConfined(in, name, units)) return;
      if (s->iKind == SPOOLKIND_FILESIZEPLUS) {
        // the name, its terminator and the number: 2 x units + 6 bytes
        BYTE payload[2 * 1024 + 8];
        if (units > 1024) return;
        memcpy(payload, name, 2 * static_cast<size_t>(units) + 2);
        const LONG number = s->iParameter;
        memcpy(payload + 2 * units + 2, &number, 4);
        pdlWriteRecord(pdev, s->iKind, 2 * units + 6, payload);
      } else {
        pdlWriteRecord(pdev, s->iKind, 2 * units + 2, name);
      }
      return;
    }
    case SPOOLKIND_STARTCAPTURE:
      pdlPushCaptureState(pdev, in.settings);
      pdlApplyResetLevel(pdev, pdev->aiResetLevel[RESET_START_CAPTURE]);
      pdlSwitchLanguage(pdev, LANG_PCL);
      pdev->chan.fCapturing = 1;
      pdlWriteRecord(pdev, SPLOP_STARTCAPTURE, 0, nullptr);
      return;
    case SPOOLKIND_ENDCAPTURE:
      pdlApplyResetLevel(pdev, pdev->aiResetLevel[RESET_END_CAPTURE]);
      pdlSwitchLanguage(pdev, LANG_PCL);
      pdev->chan.fCapturing = 0;
      pdlWriteRecord(pdev, SPLOP_ENDCAPTURE, 0, nullptr);
      return;
    case SPOOLKIND_DISCARDCAPTURE:
      pdlDropCaptureState(pdev, s->iParameter);
      pdlWriteRecord(pdev, SPLOP_DISCARDCAPTURE, s->iParameter, nullptr);
      return;
    case SPOOLKIND_REPLAYCAPTURE: {
      CDEVMODE *captured = pdlGetCaptureState(pdev, s->iParameter);
      if (captured) {
        PAGEGEOMETRY page = pdlPageGeometryOf(pdev, captured);
        pdlApplyResetLevel(pdev, pdev->aiResetLevel[RESET_REPLAY]);
        if (s->pSub) pdlInterpretScript(pdev, s->pSub, captured, page);
        if (pdev->fRefreshAtReplay) memcpy(PdevLastSent(pdev), captured, pdev->cbSettings);
        pdlSwitchLanguage(pdev, LANG_PCL);
      }
      pdlWriteRecord(pdev, SPLOP_REPLAYCAPTURE, s->iParameter, nullptr);
      return;
    }
    case SPOOLKIND_CAPTURESIZE:
      pdlWriteRecord(pdev, SPLOP_CAPTURESIZE, s->iParameter, nullptr);
      return;
    case SPOOLKIND_RESETLEVEL:
      pdlApplyResetLevel(pdev, s->iParameter);
      return;
    case SPOOLKIND_ENDCAPTURELEVEL:
      pdlSetResetLevel(pdev, RESET_END_CAPTURE, s->iParameter);
      return;
    case SPOOLKIND_STARTCAPTURELEVEL:
      pdlSetResetLevel(pdev, RESET_START_CAPTURE, s->iParameter);
      return;
    case SPOOLKIND_REPLAYLEVEL:
      pdlSetResetLevel(pdev, RESET_REPLAY, s->iParameter);
      return;
    case SPOOLKIND_DIRECTLEVEL:
      pdlSetDirectLevel(pdev, s->iParameter);
      return;
    default:
      return;
  }
}

void Loop(Interp &in, const ACTLOOP *l) {
  if (!l || l->iStep == 0) return;
  BYTE *var = pdlResolveVariable(in.pdev, l->iArea, l->iOffset, in.settings, 4);
  if (!var) return;
  LONG saved;
  memcpy(&saved, var, 4);
  const LONG start = pdlEvaluateCondition(in.pdev, l->pStart, in.settings);
  const LONG end = pdlEvaluateCondition(in.pdev, l->pEnd, in.settings);
  // 64-bit arithmetic: an end near the limit of 32 bits still ends the loop.
  for (long long v = start; l->iStep > 0 ? v <= end : v >= end; v += l->iStep) {
    const LONG value = static_cast<LONG>(v);
    memcpy(var, &value, 4);
    if (l->pBody) pdlInterpretScript(in.pdev, l->pBody, in.settings, in.page);
  }
  memcpy(var, &saved, 4);
}

void Flag(Interp &in, LONG_PTR k) {
  PDEV *pdev = in.pdev;
  switch (k) {
    case ACTFLAG_REFRESH_PAGE_ON: pdev->fRefreshAtPage = 1; break;
    case ACTFLAG_REFRESH_PAGE_OFF: pdev->fRefreshAtPage = 0; break;
    case ACTFLAG_REFRESH_JOBEND_ON: pdev->fRefreshAtJobEnd = 1; break;
    case ACTFLAG_REFRESH_JOBEND_OFF: pdev->fRefreshAtJobEnd = 0; break;
    case ACTFLAG_REFRESH_REPLAY_ON: pdev->fRefreshAtReplay = 1; break;
    case ACTFLAG_REFRESH_REPLAY_OFF: pdev->fRefreshAtReplay = 0; break;
    case ACTFLAG_COPY_NOW: memcpy(PdevLastSent(pdev), in.settings, pdev->cbSettings); break;
    case ACTFLAG_ALL_OFF:
      pdev->fRefreshAtPage = 0;
      pdev->fRefreshAtJobEnd = 0;
      pdev->fRefreshAtReplay = 0;
      break;
    default: break;
  }
}

void Interpret(Interp &in, const ACTIONLIST *script) {
  const ACTION *node = script;
  // Nodes visited: a bound against lists that call themselves without end.
  for (long steps = 0; node && steps < 1000000; ++steps) {
    switch (node->iOpcode) {
      case ACT_RETURN:
        if (in.depth == 0) return;
        node = in.stack[--in.depth] + 1;
        continue;
      case ACT_END:
        return;
      case ACT_IF:
      case ACT_CALL: {
        if (in.depth >= kReturnStack) return;  // a 51st saved position ends the interpretation
        const ACTIONLIST *next;
        if (node->iOpcode == ACT_CALL) {
          next = static_cast<const ACTIONLIST *>(node->pArg);
        } else {
          const auto *d = static_cast<const ACTDEP *>(node->pArg);
          if (!d) break;
          next = pdlEvaluateCondition(in.pdev, d->pDependency, in.settings) ? d->pTrue : d->pFalse;
        }
        if (!next) break;
        in.stack[in.depth++] = node;
        node = next;
        continue;
      }
      case ACT_ADDON:
        AddOnCall(in, static_cast<const ACTADDON *>(node->pArg));
        break;
      case ACT_SEND:
        WriteCommand(in.pdev, CommandOf(node->pArg));
        break;
      case ACT_SEND_INDEXED:
        if (node->pArg) SendIndexed(in, static_cast<const ACTCMD *>(node->pArg));
        break;
      case ACT_SEND_NUMBER:
        if (node->pArg) SendNumber(in, static_cast<const ACTCMD *>(node->pArg));
        break;
      case ACT_SEND_TEXT:
        if (node->pArg) SendText(in, static_cast<const ACTCMD *>(node->pArg));
        break;
      case ACT_SEND_ESCAPE:
        if (node->pArg) SendEscape(in, static_cast<const ACTCMD *>(node->pArg));
        break;
      case ACT_PICTURE_FRAME:
        SendPictureFrame(in);
        break;
      case ACT_WRITE_CALLBACK: {
        const auto *w = static_cast<const ACTWRITECB *>(node->pArg);
        MCB *mcb = in.pdev->head.pMCB;
        if (w && mcb && mcb->pfnWriteCallBack) mcb->pfnWriteCallBack(mcb, in.pdev, in.settings, w->a, w->b, in.pdev->cPages);
        break;
      }
      case ACT_SPOOL_RECORD:
        SpoolRecord(in, static_cast<const ACTSPOOL *>(node->pArg));
        break;
      case ACT_LOOP:
        Loop(in, static_cast<const ACTLOOP *>(node->pArg));
        break;
      case ACT_FLAG:
        Flag(in, reinterpret_cast<LONG_PTR>(node->pArg));
        break;
      default:
        break;  // 3, 11, 13 to 16 and unknown codes do nothing
    }
    ++node;
  }
}

}  // namespace

const ACTIONLIST *pdlGetScript(const MCB *mcb, LONG kind) {
  const MODELDATA *md = mcb ? mcb->pModelData : nullptr;
  if (!md) return nullptr;
  switch (kind) {
    case SCRIPT_JOBSTART: return ModelDataTable<ACTIONLIST>(md, MDT_SCRIPT_STARTDOC);
    case SCRIPT_JOBEND: return ModelDataTable<ACTIONLIST>(md, MDT_SCRIPT_ENDDOC);
    case SCRIPT_PAGESTART: return ModelDataTable<ACTIONLIST>(md, MDT_SCRIPT_STARTPAGE);
    case SCRIPT_PAGEEND: return ModelDataTable<ACTIONLIST>(md, MDT_SCRIPT_ENDPAGE);
    case SCRIPT_ABORT: return ModelDataTable<ACTIONLIST>(md, MDT_SCRIPT_ABORTDOC);
    default: return nullptr;
  }
}

void pdlInterpretScript(PDEV *pdev, const ACTIONLIST *script, CDEVMODE *settings, const PAGEGEOMETRY &page) {
  if (!pdev || !script || !settings) return;
  Interp in;
  in.pdev = pdev;
  in.settings = settings;
  in.page = page;
  Interpret(in, script);
}

void pdlRunScript(PDEV *pdev, const ACTIONLIST *script) {
  pdlInterpretScript(pdev, script, PdevSettings(pdev), pdev->rcPage);
}

BYTE *pdlResolveVariable(PDEV *pdev, LONG area, LONG position, CDEVMODE *settings, DWORD width, DWORD *limit) {
  if (limit) *limit = 0;
  if (position < 0) return nullptr;
  if (area == ACT_AREA_PDEV) {
    // Fields of the device context by name: its layout is the PCL core's own.
    if (position == ACT_PDEV_DOCNAME && width <= sizeof pdev->szDocName) {
      if (limit) *limit = sizeof pdev->szDocName;
      return reinterpret_cast<BYTE *>(pdev->szDocName);
    }
    return nullptr;
  }
  if (!settings) return nullptr;
  const MCB *mcb = pdev->head.pMCB;
  unsigned long long offset = static_cast<unsigned long long>(position);
  if (area == ACT_AREA_PRINTER_STICKY) offset += mcb ? mcb->iOffsetPS : CDM_DOCUMENT_END;
  else if (area == ACT_AREA_RUN_TIME) offset += mcb ? mcb->iOffsetSS : CDM_DOCUMENT_END + CDM_PRINTER_STICKY_SIZE;
  else if (area != ACT_AREA_RECORD) return nullptr;  // no raw addresses from the tables
  const DWORD size = pdev->cbSettings;
  if (offset + width > size) return nullptr;
  if (limit) *limit = static_cast<DWORD>(size - offset);
  return reinterpret_cast<BYTE *>(settings) + offset;
}

DWORD pdlFilterQuotedText(const BYTE *text, DWORD size, char *out) {
  DWORD n = 0;
  for (DWORD i = 0; i < size && text[i]; ++i) {
    const BYTE c = text[i];
    if (c < 0x20 || c == 0x7F || c == '"') continue;
    out[n++] = static_cast<char>(c);
  }
  out[n] = 0;
  return n;
}

DWORD pdlCheckSpoolTimeLine(const BYTE *text, DWORD size) {
  static const char kPrefix[] = "@PJL SET SPOOLTIME=\"";
  const DWORD p = sizeof kPrefix - 1;
  if (size < p + 3 || memcmp(text, kPrefix, p) != 0) return 0;
  DWORD i = p;
  while (i < size && text[i] >= 0x20 && text[i] < 0x7F && text[i] != '"') ++i;
  if (i + 3 > size || text[i] != '"' || text[i + 1] != '\r' || text[i + 2] != '\n') return 0;
  if (i + 3 < size && text[i + 3] != 0) return 0;
  return i + 3;
}

const ACTIONLIST *pdlGetSoftFontScript(const MCB *mcb, LONG index) {
  const PCLFONTINFO *info = pdlGetFontInfo(mcb);
  const PCLSOFTFONTDATA *data = info ? info->pSoftFont : nullptr;
  if (!data || index < 0 || index >= SOFTFONT_SCRIPT_COUNT) return nullptr;
  return data->apScripts[index];
}
