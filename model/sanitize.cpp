// The sanitising step after a merge: header, table indexes, texts, the overlay path and the
// former pointer slots of a settings record.
#include "sanitize.h"

#include <cstddef>
#include <cstring>

#include "userpaper.h"

namespace {

// A setting that indexes a command table of the job scripts (or a list of the model): values
// 0 .. count - 1 select an entry. The counts are the sizes of those tables.
struct INDEXRULE {
  size_t offset;
  LONG count;
};
const INDEXRULE kIndexRules[] = {
    {offsetof(CDEVMODE, iPaperOutput), 14},        // output trays
    {offsetof(CDEVMODE, iMediaType), 13},          // paper types 0 to 12
    {offsetof(CDEVMODE, iDiffFirstPaperType), 13},
    {offsetof(CDEVMODE, iInterleaveType), 13},
    {offsetof(CDEVMODE, iBindingEdge), 3},
    {offsetof(CDEVMODE, iRetentionList), 4},
    {offsetof(CDEVMODE, iJobEndNotify), 3},
    {offsetof(CDEVMODE, iInterRadioList), 2},
    {offsetof(CDEVMODE, fDiffFirstDuplex), 2},
    {offsetof(CDEVMODE, iETech), 2},
    {offsetof(CDEVMODE, iPunch), 2},
    {offsetof(CDEVMODE, iEconomode), 2},
    {offsetof(CDEVMODE, fRotate180), 2},
    {offsetof(CDEVMODE, iMarginShift), 4},
    {offsetof(CDEVMODE, fEdge2Edge), 2},
    {offsetof(CDEVMODE, iGraphicsQuality), 3},
    {offsetof(CDEVMODE, iStaple), 3},
    {offsetof(CDEVMODE, iPamphlet), 2},
};

// A setting whose values are the setting column of a value map.
struct MAPRULE {
  size_t offset;
  int mapId;
};
const MAPRULE kMapRules[] = {
    {offsetof(CDEVMODE, iOrientation), MDT_MAP_ORIENTATION},
    {offsetof(CDEVMODE, iColour), MDT_MAP_COLOUR},
    {offsetof(CDEVMODE, iDuplex), MDT_MAP_DUPLEX},
    {offsetof(CDEVMODE, iTTOption), MDT_MAP_TRUETYPE},
    {offsetof(CDEVMODE, iCollate), MDT_MAP_COLLATE},
    {offsetof(CDEVMODE, iDitherType), MDT_MAP_DITHERTYPE},
    {offsetof(CDEVMODE, iICMMethod), MDT_MAP_ICMMETHOD},
    {offsetof(CDEVMODE, iICMIntent), MDT_MAP_ICMINTENT},
};

// 8-bit texts that the job header sends inside a quoted PJL value.
const size_t kPjlTexts[][2] = {
    {offsetof(CDEVMODE, szPinNumber), sizeof(CDEVMODE::szPinNumber)},
    {offsetof(CDEVMODE, szAccountNumber), sizeof(CDEVMODE::szAccountNumber)},
    {offsetof(CDEVMODE, szUserName), sizeof(CDEVMODE::szUserName)},
    {offsetof(CDEVMODE, szJobName), sizeof(CDEVMODE::szJobName)},
    {offsetof(CDEVMODE, szIPAddress), sizeof(CDEVMODE::szIPAddress)},
    {offsetof(CDEVMODE, szDriverName), sizeof(CDEVMODE::szDriverName)},
    {offsetof(CDEVMODE, szPCName), sizeof(CDEVMODE::szPCName)},
};

constexpr char kSpoolTimePrefix[] = "@PJL SET SPOOLTIME=\"";
constexpr LONG kOverlayModes[] = {0, 1, 2, 3, 4, 255};
constexpr LONG kMaxMacroId = 32767;

LONG &Word(CDEVMODE *r, size_t offset) {
  return *reinterpret_cast<LONG *>(reinterpret_cast<BYTE *>(r) + offset);
}
LONG Word(const CDEVMODE *r, size_t offset) {
  LONG v;
  std::memcpy(&v, reinterpret_cast<const BYTE *>(r) + offset, sizeof(v));
  return v;
}

bool InSettingColumn(const VALUEMAP *map, LONG v) {
  if (!map) return false;
  for (int i = 0; i < 1024 && map[i].settingValue != VALUEMAP_END; ++i)
    if (map[i].settingValue == v) return true;
  return false;
}

template <size_t N>
void TerminateWide(WCHAR (&text)[N]) {
  size_t i = 0;
  while (i < N - 1 && text[i]) ++i;
  for (; i < N; ++i) text[i] = 0;
}
template <size_t N>
void TerminateNarrow(CHAR (&text)[N]) {
  size_t i = 0;
  while (i < N - 1 && text[i]) ++i;
  for (; i < N; ++i) text[i] = 0;
}

bool PjlSafe(CHAR c) {
  const unsigned char b = static_cast<unsigned char>(c);
  return b >= 0x20 && b != 0x7F && c != '"';
}

// The spool-time line is a whole PJL command of the driver's own making: kept only in that
// form, with its quoted value cleaned, or emptied.
void SanitizeSpoolTime(CHAR (&text)[sizeof(CDEVMODE::szStartTime)]) {
  constexpr size_t kSize = sizeof(CDEVMODE::szStartTime);
  constexpr size_t kPrefix = sizeof(kSpoolTimePrefix) - 1;
  TerminateNarrow(text);
  if (!text[0]) return;
  if (std::strncmp(text, kSpoolTimePrefix, kPrefix) != 0) {
    std::memset(text, 0, kSize);
    return;
  }
  CHAR value[kSize] = {};
  size_t n = 0;
  for (size_t i = kPrefix; i < kSize && text[i] && text[i] != '"'; ++i)
    if (PjlSafe(text[i])) value[n++] = text[i];
  // prefix, value, closing quote, CR, LF, terminator
  if (n > kSize - kPrefix - 4) n = kSize - kPrefix - 4;
  std::memset(text, 0, kSize);
  std::memcpy(text, kSpoolTimePrefix, kPrefix);
  std::memcpy(text + kPrefix, value, n);
  std::memcpy(text + kPrefix + n, "\"\r\n", 3);
}

WCHAR FoldAscii(WCHAR c) { return c >= u'a' && c <= u'z' ? static_cast<WCHAR>(c - u'a' + u'A') : c; }

size_t Length(const WCHAR *s, size_t size) {
  size_t n = 0;
  while (n < size && s[n]) ++n;
  return n;
}

}  // namespace

void SanitizePjlText(CHAR *text, size_t size) {
  if (!text || size == 0) return;
  size_t out = 0;
  for (size_t i = 0; i < size - 1 && text[i]; ++i)
    if (PjlSafe(text[i])) text[out++] = text[i];
  for (; out < size; ++out) text[out] = 0;
}

bool PathInsideFolder(const WCHAR *path, size_t pathSize, const WCHAR *folder, size_t folderSize) {
  if (!path || !folder) return false;
  size_t fl = Length(folder, folderSize);
  while (fl > 0 && folder[fl - 1] == u'\\') --fl;
  const size_t pl = Length(path, pathSize);
  if (fl == 0 || pl >= pathSize || pl <= fl + 1) return false;
  for (size_t i = 0; i < fl; ++i)
    if (FoldAscii(path[i]) != FoldAscii(folder[i])) return false;
  if (path[fl] != u'\\') return false;
  // The rest: components separated by "\", none empty, "." or "..", no "/" or ":".
  size_t start = fl + 1;
  for (size_t i = start; i <= pl; ++i) {
    const WCHAR c = i < pl ? path[i] : u'\\';
    if (c == u'/' || c == u':' || c < 0x20) return false;
    if (c != u'\\') continue;
    const size_t len = i - start;
    if (len == 0) return false;
    if (len == 1 && path[start] == u'.') return false;
    if (len == 2 && path[start] == u'.' && path[start + 1] == u'.') return false;
    start = i + 1;
  }
  return true;
}

BOOL ModelSanitizeSettings(MCB *mcb, CDEVMODE *record, DWORD parts) {
  if (!mcb || !record || !mcb->pDefaultDM) return FALSE;
  const CDEVMODE *def = mcb->pDefaultDM;
  const MODELDATA *root = mcb->pModelData;
  CDEVMODE *r = record;
  CDEVMODE_PS *ps = CdmPrinterSticky(r, mcb->iOffsetPS);
  const CDEVMODE_PS *defPs = CdmPrinterSticky(def, mcb->iOffsetPS);
  CDEVMODE_SS *ss = CdmRunTime(r, mcb->iOffsetSS);

  // 1. the header is the printer's, whatever came in
  std::memcpy(r->dm.dmDeviceName, def->dm.dmDeviceName, sizeof(r->dm.dmDeviceName));
  r->dm.dmSpecVersion = def->dm.dmSpecVersion;
  r->dm.dmDriverVersion = def->dm.dmDriverVersion;
  r->dm.dmSize = def->dm.dmSize;
  r->dm.dmDriverExtra = def->dm.dmDriverExtra;
  r->iVersion = def->iVersion;
  std::memcpy(r->szDeviceName, def->szDeviceName, sizeof(r->szDeviceName));
  r->iPrinterIndex = def->iPrinterIndex;
  r->iPublicDevmodeSize = def->iPublicDevmodeSize;
  r->iPrivateDevmodeSize = def->iPrivateDevmodeSize;
  r->iCompleteDevmodeSize = def->iCompleteDevmodeSize;
  r->iNumberOfAddOns = def->iNumberOfAddOns;
  r->iOffsetPS = def->iOffsetPS;
  r->iOffsetSS = def->iOffsetSS;
  r->iDevModeCheck = def->iDevModeCheck;

  if (parts & SANITIZE_PRINTER_STICKY) TerminateWide(ps->szDefaultDir);

  if (parts & SANITIZE_DOCUMENT) {
    // 2. the model control block is found again from the printer index, never from here
    std::memset(r->lpmcb, 0, sizeof(r->lpmcb));
    r->wRotationPad = 0;
    std::memset(r->UICBPadding, 0, sizeof(r->UICBPadding));

    // 3. values that select a table entry
    for (const INDEXRULE &rule : kIndexRules) {
      LONG &v = Word(r, rule.offset);
      if (v < 0 || v >= rule.count) v = Word(def, rule.offset);
    }
    for (const MAPRULE &rule : kMapRules) {
      LONG &v = Word(r, rule.offset);
      if (!InSettingColumn(ModelDataTable<VALUEMAP>(root, rule.mapId), v))
        v = Word(def, rule.offset);
    }
    const LONG bins = ModelDataValue(root, MDT_NUM_BINS);
    if (r->iPaperSource < 0 || r->iPaperSource >= bins) r->iPaperSource = def->iPaperSource;
    const LONG resolutions = ModelDataValue(root, MDT_NUM_RESOLUTIONS);
    if (r->iResolution < 0 || r->iResolution >= resolutions) r->iResolution = def->iResolution;
    const LONG papers = ModelDataValue(root, MDT_NUM_PAPERS) + UPMGetPaperCount(mcb, r);
    if (r->iPaperSize < 0 || r->iPaperSize >= papers) r->iPaperSize = def->iPaperSize;
    if (r->iMultiPaperInd < 0 || r->iMultiPaperInd >= papers) r->iMultiPaperInd = def->iMultiPaperInd;
    bool modeKnown = false;
    for (LONG m : kOverlayModes) modeKnown = modeKnown || r->iMacroMode == m;
    if (!modeKnown) r->iMacroMode = 0;
    // A PCL macro id is 0 to 32767; any other number would go into the stream as it stands.
    if (r->iMacroID < 0 || r->iMacroID > kMaxMacroId) r->iMacroID = def->iMacroID;

    // 4. texts end inside their fields
    TerminateWide(r->dm.dmFormName);
    TerminateWide(r->szPortName);
    TerminateWide(r->szMacro);
    TerminateWide(r->szFileName);
    TerminateWide(r->szSettingName);
    for (const auto &t : kPjlTexts)
      SanitizePjlText(reinterpret_cast<CHAR *>(r) + t[0], t[1]);
    SanitizeSpoolTime(r->szStartTime);

    // 5. the overlay file stays inside the overlay folder of the printer
    WCHAR folder[260];
    std::memcpy(folder, ps->szDefaultDir, sizeof(folder));
    folder[259] = 0;
    if (!folder[0]) std::memcpy(folder, defPs->szDefaultDir, sizeof(folder));
    folder[259] = 0;
    if (r->szMacro[0] && !PathInsideFolder(r->szMacro, 260, folder, 260)) {
      std::memset(r->szMacro, 0, sizeof(r->szMacro));
      r->iMacroID = 0;
      // Capturing into or downloading from a refused file does not happen.
      if (r->iMacroMode == 1 || r->iMacroMode == 3) r->iMacroMode = 0;
    }
  }

  if (parts & SANITIZE_RUN_TIME) {
    // Window handles, procedures and the overlay list of another process mean nothing here.
    ss->lpMacroData = 0;
    const size_t first = offsetof(CDEVMODE_SS, hUserSettings);
    const size_t last = offsetof(CDEVMODE_SS, lpfnMimic) + sizeof(ss->lpfnMimic);
    std::memset(reinterpret_cast<BYTE *>(ss) + first, 0, last - first);
    TerminateNarrow(ss->szFontName);
  }
  return TRUE;
}
