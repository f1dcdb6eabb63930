// Validation of a record's public DEVMODE fields and the merge of an incoming DEVMODE (an
// application's, a stored one, another driver's) into a settings record.
//
// The incoming DEVMODE is outside input: it is read only within dmSize + dmDriverExtra, a
// public field is taken only when dmFields names it and dmSize holds it, and the merge works on
// a private full-size copy so that the paper mapping and the rules, which read whole records,
// never read past the caller's buffer or write into it.
#include <cstddef>
#include <cstring>

#include "devmode_map.h"
#include "papers.h"
#include "sanitize.h"
#include "valuemaps.h"

namespace {

constexpr LONG kMinScale = 10;
constexpr LONG kMaxScale = 400;
constexpr WORD kEarlierSpecVersion = 0x30A;
constexpr WORD kEarlierSize = 100;
constexpr WORD kEarlierExtraGrowth = 120;  // the earlier layout's private part began at 100
constexpr DWORD kEarlierFields = 0x7F1F;   // the public fields an earlier DEVMODE of 100 bytes holds
constexpr DWORD kPaperBits = DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_FORMNAME;
constexpr DWORD kSizeBits = DM_PAPERLENGTH | DM_PAPERWIDTH;
// A DEVMODE shorter than this does not even hold its dmFields: it names no field.
constexpr size_t kFieldsEnd = offsetof(DEVMODEW, dmFields) + sizeof(DWORD);

#define FIELD_END(f) (offsetof(DEVMODEW, f) + sizeof(DEVMODEW::f))
struct FIELDBIT {
  DWORD bit;
  size_t end;
};
// Each field bit the merge reads and the byte its field ends at.
const FIELDBIT kFieldBits[] = {
    {DM_ORIENTATION, FIELD_END(dmOrientation)},  {DM_PAPERSIZE, FIELD_END(dmPaperSize)},
    {DM_PAPERLENGTH, FIELD_END(dmPaperLength)},  {DM_PAPERWIDTH, FIELD_END(dmPaperWidth)},
    {DM_SCALE, FIELD_END(dmScale)},              {DM_COPIES, FIELD_END(dmCopies)},
    {DM_DEFAULTSOURCE, FIELD_END(dmDefaultSource)}, {DM_PRINTQUALITY, FIELD_END(dmPrintQuality)},
    {DM_COLOR, FIELD_END(dmColor)},              {DM_DUPLEX, FIELD_END(dmDuplex)},
    {DM_YRESOLUTION, FIELD_END(dmYResolution)},  {DM_TTOPTION, FIELD_END(dmTTOption)},
    {DM_COLLATE, FIELD_END(dmCollate)},          {DM_FORMNAME, FIELD_END(dmFormName)},
};
#undef FIELD_END

LONG ReadLong(const BYTE *p, size_t offset) {
  LONG v;
  std::memcpy(&v, p + offset, sizeof(v));
  return v;
}

const VALUEMAP *Map(const MCB *mcb, int id) { return ModelDataTable<VALUEMAP>(mcb->pModelData, id); }

// The field bits of `in` whose fields its dmSize holds.
DWORD FieldsPresent(const DEVMODEW *in) {
  if (in->dmSize < kFieldsEnd) return 0;
  DWORD fields = in->dmFields;
  for (const FIELDBIT &f : kFieldBits)
    if (f.end > in->dmSize) fields &= ~f.bit;
  return fields;
}

enum class Layout { Foreign, Current, Earlier };

Layout PrivateLayout(const MCB *mcb, const DEVMODEW *in) {
  const CDEVMODE *def = mcb->pDefaultDM;
  const size_t total = static_cast<size_t>(in->dmSize) + in->dmDriverExtra;
  if (total < offsetof(CDEVMODE, iDevModeCheck) + sizeof(LONG)) return Layout::Foreign;
  const BYTE *p = reinterpret_cast<const BYTE *>(in);
  if (ReadLong(p, offsetof(CDEVMODE, iDevModeCheck)) != CDM_DEVMODE_CHECK) return Layout::Foreign;
  const bool ownFields = ReadLong(p, offsetof(CDEVMODE, iVersion)) == def->iVersion &&
                         ReadLong(p, offsetof(CDEVMODE, iPrinterIndex)) == def->iPrinterIndex &&
                         ReadLong(p, offsetof(CDEVMODE, iPrivateDevmodeSize)) == def->iPrivateDevmodeSize;
  if (!ownFields || in->dmDriverVersion != def->dm.dmDriverVersion) return Layout::Foreign;
  if (in->dmSpecVersion == def->dm.dmSpecVersion && in->dmSize == def->dm.dmSize &&
      in->dmDriverExtra == def->dm.dmDriverExtra)
    return Layout::Current;
  if (in->dmSpecVersion == kEarlierSpecVersion && in->dmSize == kEarlierSize &&
      in->dmDriverExtra == def->dm.dmDriverExtra + kEarlierExtraGrowth)
    return Layout::Earlier;
  return Layout::Foreign;
}

}  // namespace

BOOL ModelValidateEnvironment(MCB *mcb, CDEVMODE *record) {
  if (!mcb || !record || !mcb->pDefaultDM) return FALSE;
  DEVMODEW &dm = record->dm;
  LONG nf = 0;
  dm.dmOrientation = static_cast<short>(
      MapValue(dm.dmOrientation, MAP_DM_TO_DM, Map(mcb, MDT_MAP_ORIENTATION), ModelGetDefaultOrientation(mcb), &nf));
  dm.dmDefaultSource = static_cast<short>(
      MapBinValue(mcb, record, dm.dmDefaultSource, MAP_DM_TO_DM, ModelGetDefaultSource(mcb), &nf));
  ModelGetPaperSize(mcb, record, record, PAPERMAP_DM_TO_DM, &dm.dmDefaultSource,
                    mcb->pDefaultDM->dm.dmPaperSize, &nf);
  dm.dmCopies = static_cast<short>(MapRange(dm.dmCopies, 1, ModelGetMaxCopies(mcb, record), &nf));
  dm.dmColor = static_cast<short>(
      MapValue(dm.dmColor, MAP_DM_TO_DM, Map(mcb, MDT_MAP_COLOUR), ModelGetDefaultColour(mcb), &nf));
  if (ModelHasDuplex(mcb, record)) {
    dm.dmDuplex = static_cast<short>(
        MapValue(dm.dmDuplex, MAP_DM_TO_DM, Map(mcb, MDT_MAP_DUPLEX), ModelGetDefaultDuplex(mcb), &nf));
    dm.dmFields |= DM_DUPLEX;
  } else {
    dm.dmFields &= ~static_cast<DWORD>(DM_DUPLEX);
  }
  dm.dmTTOption = static_cast<short>(
      MapValue(dm.dmTTOption, MAP_DM_TO_DM, Map(mcb, MDT_MAP_TRUETYPE), ModelGetDefaultTTOption(mcb), &nf));
  dm.dmScale = static_cast<short>(MapRange(dm.dmScale, kMinScale, kMaxScale, &nf));
  PCLMapResolution(mcb, &dm.dmPrintQuality, &record->iResolution, dm.dmPrintQuality, MAP_DM_TO_DM);
  if (ModelHasCollator(mcb, record)) {
    dm.dmCollate = static_cast<short>(
        MapValue(dm.dmCollate, MAP_DM_TO_DM, Map(mcb, MDT_MAP_COLLATE), ModelGetDefaultCollate(mcb), &nf));
    dm.dmFields |= DM_COLLATE;
  } else {
    dm.dmFields &= ~static_cast<DWORD>(DM_COLLATE);
  }
  ModelRunDevmodeDeps(mcb, record, nullptr, MAP_DM_TO_DM);
  return TRUE;
}

BOOL ModelMergeEnvironment(MCB *mcb, CDEVMODE *record, const DEVMODEW *in) {
  if (!mcb || !record || !in || !mcb->pDefaultDM) return FALSE;
  const CDEVMODE *def = mcb->pDefaultDM;
  const DWORD full = mcb->iFullSize;
  const DWORD devmodeSize = mcb->iOffsetPS;
  if (full < sizeof(CDEVMODE) || devmodeSize < CDM_DOCUMENT_END) return FALSE;

  // 1. a record of another DEVMODE version starts again from the defaults
  if (record->dm.dmSpecVersion != def->dm.dmSpecVersion) std::memcpy(record, def, devmodeSize);

  // The source as a whole record: the record's own values behind the bytes the source has.
  HGLOBAL block = GlobalAlloc(GPTR, full);
  if (!block) return FALSE;
  CDEVMODE *src = static_cast<CDEVMODE *>(static_cast<void *>(block));
  std::memcpy(src, record, full);
  const size_t publicBytes = in->dmSize < CDM_PUBLIC_SIZE ? in->dmSize : CDM_PUBLIC_SIZE;
  std::memcpy(src, in, publicBytes);
  DWORD fields = FieldsPresent(in);

  // 2. the private part, only from this driver's own layouts
  const BYTE *inBytes = reinterpret_cast<const BYTE *>(in);
  const Layout layout = PrivateLayout(mcb, in);
  if (layout != Layout::Foreign) {
    const size_t from = layout == Layout::Current ? CDM_PUBLIC_SIZE : kEarlierSize;
    const size_t count = in->dmDriverExtra;
    if (from + count <= devmodeSize) {
      std::memcpy(reinterpret_cast<BYTE *>(record) + from, inBytes + from, count);
      std::memcpy(reinterpret_cast<BYTE *>(src) + from, inBytes + from, count);
      if (layout == Layout::Earlier) fields &= kEarlierFields;
      ModelSanitizeSettings(mcb, record, SANITIZE_DOCUMENT);
      ModelValidateEnvironment(mcb, record);
    }
  }
  src->dm.dmFields = fields;

  // 3. the public fields the source names, each bit kept only for a value the tables accept
  DEVMODEW &dm = record->dm;
  DWORD merged = dm.dmFields;
  LONG nf = 0;
  auto take = [&](DWORD bit) {
    if (!nf) merged |= bit;
  };
  if (fields & DM_ORIENTATION) {
    dm.dmOrientation = static_cast<short>(
        MapValue(src->dm.dmOrientation, MAP_DM_TO_DM, Map(mcb, MDT_MAP_ORIENTATION), dm.dmOrientation, &nf));
    take(DM_ORIENTATION);
  }
  if (fields & DM_DEFAULTSOURCE) {
    dm.dmDefaultSource = static_cast<short>(
        MapBinValue(mcb, record, src->dm.dmDefaultSource, MAP_DM_TO_DM, dm.dmDefaultSource, &nf));
    take(DM_DEFAULTSOURCE);
  }
  if ((fields & (DM_PAPERSIZE | DM_FORMNAME)) || (fields & kSizeBits) == kSizeBits) {
    ModelGetPaperSize(mcb, record, src, PAPERMAP_DM_TO_DM, &dm.dmDefaultSource, dm.dmPaperSize, &nf);
    if (!nf) merged = (merged & ~kPaperBits) | (dm.dmFields & kPaperBits);
  }
  if (fields & DM_COPIES) {
    dm.dmCopies = static_cast<short>(MapRange(src->dm.dmCopies, 1, ModelGetMaxCopies(mcb, record), &nf));
    take(DM_COPIES);
  }
  if (fields & DM_COLOR) {
    dm.dmColor = static_cast<short>(MapValue(src->dm.dmColor, MAP_DM_TO_DM, Map(mcb, MDT_MAP_COLOUR), dm.dmColor, &nf));
    take(DM_COLOR);
  }
  if (ModelHasDuplex(mcb, record)) {
    if (fields & DM_DUPLEX) {
      dm.dmDuplex = static_cast<short>(MapValue(src->dm.dmDuplex, MAP_DM_TO_DM, Map(mcb, MDT_MAP_DUPLEX), dm.dmDuplex, &nf));
      take(DM_DUPLEX);
    }
  } else {
    merged &= ~static_cast<DWORD>(DM_DUPLEX);
  }
  if (fields & DM_TTOPTION) {
    dm.dmTTOption = static_cast<short>(
        MapValue(src->dm.dmTTOption, MAP_DM_TO_DM, Map(mcb, MDT_MAP_TRUETYPE), dm.dmTTOption, &nf));
    take(DM_TTOPTION);
  }
  if (fields & DM_SCALE) {
    dm.dmScale = static_cast<short>(MapRange(src->dm.dmScale, kMinScale, kMaxScale, &nf));
    take(DM_SCALE);
  }
  // The resolution is the driver's own choice: the record keeps its values, the bits are set.
  if (fields & (DM_YRESOLUTION | DM_PRINTQUALITY)) {
    PCLMapResolution(mcb, &dm.dmPrintQuality, &record->iResolution, src->dm.dmPrintQuality, MAP_DM_TO_DM);
    merged |= fields & (DM_YRESOLUTION | DM_PRINTQUALITY);
  }
  if (ModelHasCollator(mcb, record)) {
    if (fields & DM_COLLATE) {
      dm.dmCollate = static_cast<short>(MapValue(src->dm.dmCollate, MAP_DM_TO_DM, Map(mcb, MDT_MAP_COLLATE), dm.dmCollate, &nf));
      take(DM_COLLATE);
    }
  } else {
    merged &= ~static_cast<DWORD>(DM_COLLATE);
  }

  // 4.
  dm.dmFields = merged;
  ModelRunDevmodeDeps(mcb, record, src, MAP_DM_TO_DM);
  ModelSanitizeSettings(mcb, record, SANITIZE_DOCUMENT);
  GlobalFree(block);
  return TRUE;
}
