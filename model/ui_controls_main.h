// The control records of the Main page (template 1000), in template order: one row per
// record, radio buttons as one record on their first id, spinners without a record of their
// own (the numeric edit before them drives them). Ids, kinds and texts are the language
// module's template; callback ids are the model's control events of the Main page; the
// disable programs are the device's option dependencies and the finishing rules.
#pragma once

#include "ui_build.h"
#include "ui_images.h"
#include "ui_lists.h"

namespace ui {

inline constexpr Control kMainControls[] = {
    Ctl(UICT_BITMAP, 1001).NoHelp().List(kBannerMain),
    Ctl(UICT_TEXT, 1002).NoHelp(),
    Ctl(UICT_EDITNUM, 1003).UI_DOC(iCopies).Def(),
    Ctl(UICT_FRAME, 1005).NoHelp(),
    Ctl(UICT_RADIOBUTTONS, 1006).Cb(1014).UI_DOC(iDuplex).List(kDuplexStyles)
        .Cons(kCons<SREF_DOC(iDuplex), SREF_PS(iDuplexUnit)>).Def(),
    Ctl(UICT_COMBOBOX, 1010).Cb(1015).UI_DOC(iPamphlet).List(kPamphletKinds)
        .Disable(kNotPamphlet.data()).Cons(kCons<SREF_DOC(iPamphlet), SREF_DOC(iDuplex)>).Def(),
    Ctl(UICT_COMBOBOX, 1011).NoHelp().UI_SS(iWatermarkFlag),
    Ctl(UICT_FRAME, 1012).NoHelp(),
    Ctl(UICT_BUTTON, 1013).NoHelp().Cb(1028).UI_DOC(iUserSettingsHook),
    Ctl(UICT_COMBOBOX, 1014).Cb(1029).UI_DOC(iUserSettings).List(kUserSettingSets),
    Ctl(UICT_BUTTON, 1015).Cb(1030).UI_SS(UserSaveButton),
    Ctl(UICT_BUTTON, 1016).Cb(1031).UI_SS(UserDeleteButton),
    Ctl(UICT_FRAME, 1017).NoHelp(),
    Ctl(UICT_COMBOBOX, 1018).Cb(1017).UI_DOC(iMultiImage).List(kNUp).Def(),
    Ctl(UICT_CHECKBOX, 1019).UI_DOC(iBorderType).Disable(kNoNUp.data(), 0)
        .Cons(kCons<SREF_DOC(iBorderType), SREF_DOC(iMultiImage)>).Def(),
    Ctl(UICT_TEXT, 1020).NoHelp(),
    Ctl(UICT_COMBOBOX, 1021).UI_DOC(iBindingEdge).List(kBindingEdges).Def(),
    Ctl(UICT_TEXT, 1022).NoHelp(),
    Ctl(UICT_COMBOBOX, 1023).Cb(1024).UI_DOC(iStaple).List(kStaples).Disable(kNoFinisher.data(), 0)
        .Cons(kCons<SREF_DOC(iStaple), SREF_PS(iFinisherUnit), SREF_PS(fSaddleUnit),
                    SREF_DOC(iDuplex), SREF_DOC(iOrientation), SREF_DOC(iMultiImage),
                    SREF_DOC(iMultiPaperInd), SREF_DOC(iBindingEdge),
                    SREF_SS(iCurrentTrayPaperSize), SREF_SS(iCase1Check)>).Def(),
    Ctl(UICT_CHECKBOX, 1024).Cb(1025).UI_DOC(iPunch).Disable(kPunchDisable.data(), 0)
        .Cons(kCons<SREF_DOC(iPunch), SREF_DOC(fIleaveCheckBox), SREF_PS(iDrawerUnit),
                    SREF_PS(fBypassUnit), SREF_DOC(iDuplex), SREF_DOC(iOrientation),
                    SREF_DOC(iMultiImage), SREF_DOC(iMultiPaperInd), SREF_DOC(iBindingEdge),
                    SREF_SS(iCurrentTrayPaperSize), SREF_SS(iCase1Check), SREF_PS(fPunchUnit),
                    SREF_DOC(iMediaType), SREF_DOC(iDiffFirstPaperType),
                    SREF_DOC(fDiffFirstPaperCheckBox)>).Def(),
    Ctl(UICT_FRAME, 1025).NoHelp(),
    Ctl(UICT_BUTTON, 1026).Cb(1020).UI_SS(AdvancedConfidential),
    Ctl(UICT_CHECKBOX, 1027).UI_DOC(iQueryConfidential).Def(),
    Ctl(UICT_BUTTON, 1028).Cb(1032).UI_SS(MainDefaultsButton),
    Ctl(UICT_BUTTON, 1029).NoHelp().Cb(6010).UI_SS(UpdateCase1),
    Ctl(UICT_PUSHBUTTON, 1030).NoHelp().Cb(6011),
    Ctl(UICT_IMAGECTRL, 1031).UI_SS(Mimic).Groups(kMimicGroups),
    Ctl(UICT_BUTTON, 1032).NoHelp().Cb(6012).UI_SS(fUpdateCheck),
    // warning pairs: the flag in a hidden combo box, the information picture beside the row
    UI_WARNING_PAIR(1033, 1001, iWarning2Sided, 1034, InforImage2Sided),
    UI_WARNING_PAIR(1035, 1002, iWarningPamphlet, 1036, InforImagePamphlet),
    UI_WARNING_PAIR(1037, 1003, iWarningFinishing, 1038, InforImageFinishing),
    UI_WARNING_PAIR(1039, 1005, iWarningStaple, 1040, InforImageStaple),
    UI_WARNING_PAIR(1041, 1004, iWarningNUp, 1042, InforImageNUP),
};

}  // namespace ui
