// The control records of the Paper page (template 2000), in template order. Paper lists
// follow the paper table; paper sources, types and output trays are offered by the
// option-constraint rules, so the constraint list of each names every setting its entries'
// programs read.
#pragma once

#include "ui_build.h"
#include "ui_images.h"
#include "ui_lists.h"

namespace ui {

// Settings the paper-type, source and output rules read.
#define UI_PAPER_RULE_INPUTS                                                                  \
  SREF_DOC(iMultiPaperInd), SREF_DOC(iMediaType), SREF_DOC(iDiffFirstPaperType),              \
      SREF_DOC(fDiffFirstPaperCheckBox), SREF_DOC(iInterleaveType), SREF_DOC(fIleaveCheckBox), \
      SREF_PS(iFinisherUnit), SREF_PS(fSaddleUnit), SREF_PS(iDuplexUnit), SREF_DOC(iStaple),   \
      SREF_DOC(iPunch), SREF_DOC(iDuplex)

inline constexpr Control kPaperControls[] = {
    Ctl(UICT_BITMAP, 2001).NoHelp().List(kBannerPaper),
    Ctl(UICT_FRAME, 2002).NoHelp(),
    Ctl(UICT_BUTTON, 2003).NoHelp().Cb(2502).UI_SS(SizeTextHook),
    Ctl(UICT_TEXT, 2004).NoHelp(),
    Ctl(UICT_COMBOBOX, 2005).Cb(2013).UI_DOC(iPaperSize).List(kPaperSizes).Def(),
    Ctl(UICT_FRAME, 2006).NoHelp(),
    Ctl(UICT_BUTTON, 2007).UI_SS(CustomButton),
    Ctl(UICT_CHECKBOX, 2008).Cb(2016).UI_DOC(fFitToPageCheckBox).Def(),
    Ctl(UICT_TEXT, 2009).NoHelp(),
    Ctl(UICT_COMBOBOX, 2010).Cb(2018).UI_DOC(iMultiPaperInd).List(kFitToPapers)
        .Disable(kNoFitToPage.data())
        .Cons(kCons<SREF_DOC(iMultiPaperInd), SREF_DOC(fFitToPageCheckBox)>).Def(),
    Ctl(UICT_FRAME, 2011).NoHelp(),
    Ctl(UICT_RADIOBUTTONS, 2012).Cb(2020).UI_DOC(iOrientation).List(kOrientations).Def(),
    Ctl(UICT_FRAME, 2014).NoHelp(),
    Ctl(UICT_TEXT, 2015).NoHelp(),
    Ctl(UICT_BUTTON, 2016).NoHelp().Cb(2501).UI_SS(PaperSourceHook),
    Ctl(UICT_COMBOBOX, 2017).Cb(2023).UI_DOC(iPaperSource).List(kPaperSources)
        .Cons(kCons<SREF_DOC(iPaperSource), SREF_PS(fBypassUnit), SREF_PS(iDrawerUnit),
                    SREF_DOC(iMultiPaperInd), SREF_DOC(fIleaveCheckBox), SREF_PS(fSaddleUnit),
                    SREF_DOC(iStaple), SREF_DOC(iDuplex)>).Def(),
    Ctl(UICT_TEXT, 2018).NoHelp(),
    Ctl(UICT_COMBOBOX, 2019).Cb(2025).UI_DOC(iMediaType).List(kMediaTypes)
        .Cons(kCons<SREF_DOC(iMediaType), SREF_DOC(iMultiPaperInd), SREF_DOC(iPaperSource)>).Def(),
    Ctl(UICT_BUTTON, 2020).UI_SS(SetPaperDetailButton),
    Ctl(UICT_TEXT, 2021).NoHelp(),
    Ctl(UICT_COMBOBOX, 2022).UI_DOC(iPaperOutput).List(kOutputs)
        .Cons(kCons<SREF_DOC(iPaperOutput), UI_PAPER_RULE_INPUTS>).Def(),
    Ctl(UICT_BUTTON, 2023).UI_SS(DiffButton),
    Ctl(UICT_BUTTON, 2024).UI_SS(InterleaveButton),
    Ctl(UICT_BUTTON, 300).Cb(2031).UI_SS(MainDefaultsButton),
    Ctl(UICT_BUTTON, 1029).NoHelp().Cb(6010).UI_SS(UpdateCase1),
    Ctl(UICT_IMAGECTRL, 1031).UI_SS(Mimic).Groups(kMimicGroups),
    // warning pairs
    UI_WARNING_PAIR(2026, 2005, iWarningDiffFirst, 2027, InforImageDiffFirst),
    UI_WARNING_PAIR(2028, 2001, iWarningTransparency, 2029, InforImageTransparency),
    UI_WARNING_PAIR(2030, 2003, iWarningPaperSelection, 2031, InforImagePaperSelection),
    UI_WARNING_PAIR(2032, 2004, iWarningOutput, 2033, InforImageOutput),
    UI_WARNING_PAIR(2034, 2002, iWarningFitToPage, 2035, InforImageFitToPage),
};
#undef UI_PAPER_RULE_INPUTS

}  // namespace ui
