// The driver's own settings that printdoc's --set reaches by field name (the integer fields
// of the settings record's document part) or by item id (any item the model answers).
#include <cstdlib>
#include <cstring>

#include "cdevmode.h"
#include "itemids.h"
#include "printjob.h"

namespace printdoc {
namespace {

struct Named {
  const char *name;
  DWORD offset;
  DWORD width;
};
#define FIELD(f) {#f, static_cast<DWORD>(offsetof(CDEVMODE, f)), static_cast<DWORD>(sizeof(CDEVMODE::f))}
const Named kFields[] = {
    FIELD(iOrientation), FIELD(iPaperSize), FIELD(iCopies), FIELD(iPaperSource), FIELD(iDuplex),
    FIELD(iMediaType), FIELD(iResolution), FIELD(fEdge2Edge), FIELD(iMultiPaperInd), FIELD(iMacroID),
    FIELD(iMacroMode), FIELD(iGraphicsQuality), FIELD(iGraphicsMode), FIELD(iETech), FIELD(iEconomode),
    FIELD(iJFOption), FIELD(iBindingEdge), FIELD(iRetentionList), FIELD(iJobEndNotify), FIELD(iStaple),
    FIELD(iPunch), FIELD(fFitToPageCheckBox), FIELD(iMarginShift), FIELD(fDiffFirstPaperCheckBox),
    FIELD(fDiffFirstDuplex), FIELD(iDiffFirstPaperType), FIELD(fIleaveCheckBox), FIELD(iInterRadioList),
    FIELD(iInterleaveType), FIELD(iPaperOutput), FIELD(fRotate180), FIELD(iCPshift), FIELD(iPageLayout), FIELD(iPosterType),
    FIELD(iScale), FIELD(iCollate),
    // Job finishing.
    FIELD(iMultiImage), FIELD(iBorderType), FIELD(PrintOrder), FIELD(iScaleFactor), FIELD(iScalePosition),
    FIELD(iPageChange), FIELD(iPosterOverlap), FIELD(iRotationRule), FIELD(iSizeUnits), FIELD(fInstructionPage),
    FIELD(fEnableCharSubst), FIELD(fRightToLeft), FIELD(fScaleBorders), FIELD(iFaceUpTray),
    FIELD(iOutputDestination),
};

}  // namespace

bool FindSetting(const std::string &name, DWORD *offset, DWORD *width) {
  for (const Named &n : kFields)
    if (name == n.name) {
      *offset = n.offset;
      *width = n.width;
      return true;
    }
  char *end = nullptr;
  const unsigned long id = std::strtoul(name.c_str(), &end, 10);
  if (name.empty() || !end || *end) return false;
  const SETTINGREF ref = ModelGetOffsetUICB(static_cast<DWORD>(id));
  if (SettingRefSection(ref) != SREF_SECTION_DOC) return false;  // only the DEVMODE's own part
  *offset = SettingRefPartOffset(ref);
  *width = 4;
  return true;
}

}  // namespace printdoc
