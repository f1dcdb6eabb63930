// DrvDeviceCapabilities: the DC_ answers of applications and the spooler, computed from the
// model tables over the printer's full settings record (defaults, printer-sticky data, stored
// DEVMODE, the caller's DEVMODE merged). List answers fill fixed-width slots, or give only the
// number of entries when there is no output buffer; the caller sizes its buffer by that number.
#include "devcaps.h"

#include <cstring>

#include "environment.h"
#include "evaluator.h"
#include "exports.h"
#include "papers.h"
#include "pcldata.h"
#include "userpaper.h"
#include "valuemaps.h"

namespace {

// Writes the answers of one list query; every Put* is a no-op without an output buffer, so the
// same walk gives the count.
class Answer {
 public:
  explicit Answer(void *output) : out_(static_cast<BYTE *>(output)) {}
  DWORD count() const { return count_; }
  bool writing() const { return out_ != nullptr; }

  void PutWord(WORD value) { Put(&value, sizeof(value)); }
  void PutPair(LONG a, LONG b) {
    const LONG pair[2] = {a, b};
    Put(pair, sizeof(pair));
  }
  void PutLong(LONG value) { Put(&value, sizeof(value)); }
  // A zero-filled slot of `units` UTF-16 units, the text cut to leave a terminator.
  void PutText(const WCHAR *text, size_t units) {
    if (out_) {
      WCHAR *slot = reinterpret_cast<WCHAR *>(out_ + offset_);
      std::memset(slot, 0, units * sizeof(WCHAR));
      for (size_t i = 0; text && i + 1 < units && text[i]; ++i) slot[i] = text[i];
    }
    offset_ += units * sizeof(WCHAR);
    ++count_;
  }
  void PutAnsi(const CHAR *text, size_t units) {
    WCHAR wide[DC_PAPERNAME_UNITS] = {};
    for (size_t i = 0; text && i + 1 < units && i + 1 < DC_PAPERNAME_UNITS && text[i]; ++i)
      wide[i] = static_cast<BYTE>(text[i]);
    PutText(wide, units);
  }

 private:
  void Put(const void *value, size_t size) {
    if (out_) std::memcpy(out_ + offset_, value, size);
    offset_ += size;
    ++count_;
  }
  BYTE *out_;
  size_t offset_ = 0;
  DWORD count_ = 0;
};

struct Context {
  MCB *mcb;
  CDEVMODE *record;
  const MODELDATA *root;
};

bool Holds(const Context &c, const DEPENDENCY *program, LONG argument = 0) {
  return EvaluateDependencies(c.mcb, program, c.record, nullptr, argument) != 0;
}

bool HasField(const Context &c, DWORD bit) { return (c.record->dm.dmFields & bit) != 0; }

const DMPAPER *Papers(const Context &c, LONG *count) {
  *count = c.root->iNumPapers;
  return c.root->pPapers;
}

bool PaperValid(const Context &c, const DMPAPER &paper) { return Holds(c, paper.pValid); }
bool IsCustomPaper(const DMPAPER &paper) { return paper.pPortrait && paper.pPortrait->iWidth < 0; }

// Paper metrics to tenths of a millimetre with the model's units per inch.
LONG MetricToTenths(const Context &c, LONG v) {
  const DWORD units = c.root->iPaperUnits > 0 ? static_cast<DWORD>(c.root->iPaperUnits) : 300;
  return static_cast<LONG>((static_cast<DWORD>(v) * 254 + units / 2) / units);
}
// Custom-size limits to tenths of a millimetre.
LONG ExtentToTenths(const Context &c, LONG v) {
  const DWORD units = c.root->iPaperUnits > 0 ? static_cast<DWORD>(c.root->iPaperUnits) : 300;
  return static_cast<LONG>((static_cast<DWORD>(v) * 25400 / units + 50) / 100);
}

LONG UserPaperCount(const Context &c) {
  const LONG n = UPMGetPaperCount(c.mcb, c.record);
  return n > 0 ? n : 0;
}

DWORD QueryPapers(const Context &c, WORD capability, void *output) {
  if (!HasField(c, DM_PAPERSIZE)) return DC_NOT_SUPPORTED;
  Answer a(output);
  LONG n = 0;
  const DMPAPER *papers = Papers(c, &n);
  const bool landscape = c.record->dm.dmOrientation == DMORIENT_LANDSCAPE;
  for (LONG i = 0; papers && i < n; ++i) {
    const DMPAPER &p = papers[i];
    if (!PaperValid(c, p)) continue;
    if (capability == DC_PAPERS) {
      a.PutWord(static_cast<WORD>(p.dmPaperSize));
    } else if (capability == DC_PAPERSIZE) {
      if (IsCustomPaper(p)) {
        const LONG w = c.record->dm.dmPaperWidth, l = c.record->dm.dmPaperLength;
        if (landscape) a.PutPair(l, w);
        else a.PutPair(w, l);
      } else if (p.pPortrait) {
        // the landscape metrics read as length and width give the portrait pair again
        a.PutPair(MetricToTenths(c, p.pPortrait->iWidth), MetricToTenths(c, p.pPortrait->iLength));
      } else {
        a.PutPair(0, 0);
      }
    } else {
      WCHAR name[DC_PAPERNAME_UNITS] = {};
      ModelGetPaperName(c.mcb, i, name);
      a.PutText(name, DC_PAPERNAME_UNITS);
    }
  }
  // the printer's user-defined papers follow the model's
  const LONG users = UserPaperCount(c);
  for (LONG u = 0; u < users; ++u) {
    UPM_PAPER up;
    std::memset(&up, 0, sizeof(up));
    if (capability == DC_PAPERNAMES) {
      WCHAR name[DC_PAPERNAME_UNITS] = {};
      UPMGetPaperName(c.mcb, c.record, u, name, static_cast<LONG>(DC_PAPERNAME_UNITS));
      a.PutText(name, DC_PAPERNAME_UNITS);
      continue;
    }
    if (a.writing()) UPMGetPaperMetrics(c.mcb, c.record, u, &up);
    if (capability == DC_PAPERS)
      a.PutWord(static_cast<WORD>(up.dwPaperNumber));
    else
      a.PutPair(PaperUnitsToTenthsMm(up.portrait.iWidth), PaperUnitsToTenthsMm(up.portrait.iLength));
  }
  return a.count();
}

DWORD QueryBins(const Context &c, WORD capability, void *output) {
  if (!HasField(c, DM_DEFAULTSOURCE)) return DC_NOT_SUPPORTED;
  Answer a(output);
  for (LONG i = 0; c.root->pBins && i < c.root->iNumBins; ++i) {
    const BINENTRY &bin = c.root->pBins[i];
    if (!Holds(c, bin.pAvailable)) continue;
    if (capability == DC_BINS) {
      a.PutWord(static_cast<WORD>(bin.dmBin));
    } else {
      WCHAR name[DC_BINNAME_UNITS] = {};
      if (c.mcb->hLanguage && a.writing())
        LoadStringW(c.mcb->hLanguage, static_cast<UINT>(bin.iNameId), name, static_cast<int>(DC_BINNAME_UNITS));
      a.PutText(name, DC_BINNAME_UNITS);
    }
  }
  return a.count();
}

DWORD QueryResolutions(const Context &c, void *output) {
  if (!HasField(c, DM_PRINTQUALITY) && !HasField(c, DM_YRESOLUTION)) return DC_NOT_SUPPORTED;
  Answer a(output);
  for (LONG i = 0; c.root->pResolutions && i < c.root->iNumResolutions; ++i) {
    const RESENTRY &r = c.root->pResolutions[i];
    if (Holds(c, r.pAvailable)) a.PutPair(r.iXdpi, r.iYdpi);
  }
  return a.count() ? a.count() : DC_NOT_SUPPORTED;
}

DWORD QueryFiles(const Context &c, void *output) {
  Answer a(output);
  const MODULES *modules = ModelDataTable<MODULES>(c.root, MDT_MODULES);
  const LONG n = ModelDataValue(c.root, MDT_NUM_MODULES);
  for (LONG i = 0; modules && i < n; ++i)
    if (ModuleHasFile(modules[i])) a.PutText(modules[i].pszFileName, DC_FILENAME_UNITS);
  return a.count();
}

DWORD QueryDataTypes(const Context &c, void *output) {
  Answer a(output);
  for (LONG i = 0; c.root->pDataTypes && i < c.root->iNumDataTypes; ++i)
    a.PutAnsi(c.root->pDataTypes[i], DC_DATATYPE_UNITS);
  return static_cast<DWORD>(c.root->iNumDataTypes);
}

DWORD QueryPersonalities(const Context &c, void *output) {
  Answer a(output);
  for (LONG i = 0; c.root->pPersonalities && i < c.root->iNumPersonalities; ++i) {
    const PERSONALITY &p = c.root->pPersonalities[i];
    if (p.iValue1 == 1) a.PutText(p.szName, DC_PERSONALITY_UNITS);
  }
  return a.count() ? a.count() : DC_NOT_SUPPORTED;
}

DWORD QueryMediaReady(const Context &c, void *output) {
  if (c.root->iMediaReady != 1) return DC_NOT_SUPPORTED;
  Answer a(output);
  LONG n = 0;
  const DMPAPER *papers = Papers(c, &n);
  for (LONG i = 0; papers && i < n; ++i) {
    const DMPAPER &p = papers[i];
    if (p.pAvailable && EvaluateDependencies(c.mcb, p.pAvailable, c.record, nullptr, 0) != 1) continue;
    WCHAR name[DC_PAPERNAME_UNITS] = {};
    if (a.writing()) ModelGetPaperName(c.mcb, i, name);
    a.PutText(name, DC_PAPERNAME_UNITS);
  }
  return a.count();
}

DWORD QueryNup(const Context &c, void *output) {
  Answer a(output);
  for (LONG i = 0; c.root->pNup && i < c.root->iNumNup; ++i)
    if (Holds(c, c.root->pNup[i].pDependency)) a.PutLong(c.root->pNup[i].iValue);
  return a.count() ? a.count() : DC_NOT_SUPPORTED;
}

// Kilobytes of printer memory by the printer class and iPrinterMemory.
DWORD QueryPrinterMemory(const Context &c) {
  const LONG memory = CdmPrinterSticky(c.record, c.mcb->iOffsetPS)->iPrinterMemory;
  const PCLDATA *pcl = ModelDataTable<PCLDATA>(c.root, MDT_PCL_DATA);
  const LONG cls = c.mcb->iPrinterClass;
  auto counted = [&](const PCLMAP *map) -> DWORD {
    if (!map) return static_cast<DWORD>(memory) * 1024;
    return memory >= 0 && memory < map[0] ? static_cast<DWORD>(map[1 + memory]) * 1024 : 0;
  };
  if (cls >= 1 && cls <= 3) return counted(pcl ? pcl->pMemoryMap : nullptr);
  if (cls == 6) return counted(pcl ? pcl->pGraphicsModeMap : nullptr);
  if (cls == 4) {
    // this class's values are in bytes; the table's count still bounds the index
    const PCLMAP *map = pcl ? pcl->pMemoryMap : nullptr;
    if (!map) return static_cast<DWORD>(memory) / 1024;
    return memory >= 0 && memory < map[0] ? static_cast<DWORD>(map[1 + memory]) / 1024 : 0;
  }
  return 0;
}

DWORD QueryPrintRate(const Context &c, WORD capability) {
  const PRINTRATE *rate = c.root->pPrintRate;
  if (!rate || rate->iValue1 != 1) return DC_NOT_SUPPORTED;
  if (capability == DC_PRINTRATE) return static_cast<DWORD>(rate->iPagesPerMinute2);
  if (capability == DC_PRINTRATEUNIT) return static_cast<DWORD>(rate->iValue4);
  return static_cast<DWORD>(rate->iPagesPerMinute);
}

DWORD Respond(const Context &c, WORD capability, void *output) {
  const DEVMODEW &dm = c.record->dm;
  switch (capability) {
    case DC_FIELDS: return dm.dmFields;
    case DC_PAPERS:
    case DC_PAPERSIZE:
    case DC_PAPERNAMES: return QueryPapers(c, capability, output);
    case DC_MINEXTENT:
    case DC_MAXEXTENT: {
      const LONG *size = capability == DC_MINEXTENT ? c.root->aCustomMin : c.root->aCustomMax;
      const DWORD w = static_cast<DWORD>(ExtentToTenths(c, size[0])) & 0xFFFF;
      const DWORD l = static_cast<DWORD>(ExtentToTenths(c, size[1])) & 0xFFFF;
      return (l << 16) | w;
    }
    case DC_BINS:
    case DC_BINNAMES: return QueryBins(c, capability, output);
    case DC_DUPLEX: return HasField(c, DM_DUPLEX) ? static_cast<DWORD>(ModelHasDuplex(c.mcb, c.record)) : 0;
    case DC_SIZE: return dm.dmSize;
    case DC_EXTRA: return dm.dmDriverExtra;
    case DC_VERSION: return dm.dmSpecVersion;
    case DC_DRIVER: return dm.dmDriverVersion;
    case DC_ENUMRESOLUTIONS: return QueryResolutions(c, output);
    case DC_FILEDEPENDENCIES: return QueryFiles(c, output);
    case DC_TRUETYPE: return HasField(c, DM_TTOPTION) ? c.root->wTrueTypeCaps : DC_NOT_SUPPORTED;
    case DC_ORIENTATION: return c.root->wOrientationCaps;
    case DC_COPIES:
      return HasField(c, DM_COPIES) ? static_cast<DWORD>(ModelGetMaxCopies(c.mcb, c.record)) : DC_NOT_SUPPORTED;
    case DC_BINADJUST: return static_cast<DWORD>(c.root->iBinAdjust);
    case DC_EMF_COMPLIANT: return static_cast<DWORD>(c.root->iEMFCompliant);
    case DC_DATATYPE_PRODUCED: return QueryDataTypes(c, output);
    case DC_COLLATE:
      return HasField(c, DM_COLLATE) ? static_cast<DWORD>(ModelHasCollator(c.mcb, c.record)) : DC_NOT_SUPPORTED;
    case DC_PERSONALITY: return QueryPersonalities(c, output);
    case DC_PRINTRATE:
    case DC_PRINTRATEUNIT:
    case DC_PRINTRATEPPM: return QueryPrintRate(c, capability);
    case DC_PRINTERMEM: return QueryPrinterMemory(c);
    case DC_MEDIAREADY: return QueryMediaReady(c, output);
    case DC_STAPLE: {
      if (!c.root->pStapleCaps) return DC_NOT_SUPPORTED;
      const LONG v = EvaluateDependencies(c.mcb, c.root->pStapleCaps, c.record, nullptr, 0);
      return v == 1 ? 1 : v == 2 ? 0 : DC_NOT_SUPPORTED;
    }
    case DC_COLORDEVICE: {
      if (!HasField(c, DM_COLOR)) return DC_NOT_SUPPORTED;
      const LONG v = c.root->iColourDevice;
      return v == 1 ? 0 : v == 2 ? 1 : DC_NOT_SUPPORTED;
    }
    case DC_NUP: return QueryNup(c, output);
    default: return DC_NOT_SUPPORTED;  // DC_MANUFACTURER, DC_MODEL, media types and the rest
  }
}

}  // namespace

VARKO5U_EXPORT DWORD WINAPI DrvDeviceCapabilities(HANDLE printer, LPWSTR deviceName, WORD capability,
                                                  void *output, PDEVMODEW devmode) {
  const KeepLastError keep;
  if (!deviceName) return DC_NOT_SUPPORTED;
  MCB *mcb = UiGetModelControlBlock(deviceName, devmode, printer);
  if (!mcb) {
    keep.Restore();
    return DC_NOT_SUPPORTED;
  }
  CDEVMODE *record = UiAllocRecord(mcb);
  if (!record) return DC_NOT_SUPPORTED;
  DWORD result = DC_NOT_SUPPORTED;
  if (MdlGetFullDeviceMode(mcb, printer, record, deviceName, devmode)) {
    const Context c = {mcb, record, mcb->pModelData};
    result = Respond(c, capability, output);
  }
  UiFreeRecord(record);
  keep.Restore();
  return result;
}
