// The page list, the pop-up dialog list and the warning lists of the model (table ids 17 to 20
// and 22 of every model root). The five pages with their flags, help, page callbacks, open
// counters and sequence numbers; the twelve pop-up dialogs in the order the engine tests their
// opening programs: the eight that open from a button, then the four control pools that never
// open. The model warns through the information pictures beside its settings, so the warning
// lists are empty.
#include "ui_help.h"

namespace {

using namespace ui;

template <size_t N>
constexpr LONG CountOf(const Control (&)[N]) {
  return static_cast<LONG>(N);
}

constexpr TAB Page(LONG templateId, LONG flags, LONG callback, SETTINGREF counter,
                   const HELPPAIR *help, LONG count, const Control *controls, LONG icon,
                   LONG sequence) {
  return TAB{templateId, flags, templateId, callback, counter, help, count, controls,
             icon, sequence, {0, 0}};
}
#define UI_PAGE(templateId, flags, callback, counter, help, controls, icon, sequence)      \
  Page(templateId, flags, callback, SREF_SS(counter), help.data(), CountOf(controls), controls, \
       icon, sequence)

constexpr TAB kPages[UI_NUM_PAGES] = {
    UI_PAGE(1000, TABF_DOCUMENT_SHEET, 1000, Main, kMainHelp, kMainControls, 1000, 1),
    UI_PAGE(2000, TABF_DOCUMENT_SHEET, 2000, Paper, kPaperHelp, kPaperControls, 0, 2),
    UI_PAGE(3000, TABF_DOCUMENT_SHEET, 0, Advanced, kAdvancedHelp, kAdvancedControls, 0, 3),
    UI_PAGE(4000, TABF_DOCUMENT_SHEET, 362, MacroOptions, kOverlayHelp, kOverlayControls, 0, 4),
    UI_PAGE(5000, TABF_PRINTER_SHEET, 0, Configuration, kConfigurationHelp,
            kConfigurationControls, 0, 1006),
};

constexpr Dialogs Dialog(UIDEPENDENCY open, LONG templateId, LONG help, LONG callback,
                         SETTINGREF counter, const HELPPAIR *table, LONG count,
                         const Control *controls) {
  return Dialogs{open, TAB{templateId, TABF_POPUP, help, callback, counter, table, count,
                           controls, 0, 0, {0, 0}}};
}
#define UI_DIALOG(open, templateId, help, callback, counter, table, controls)                   \
  Dialog(open, templateId, help, callback, SREF_SS(counter), table.data(), CountOf(controls), \
         controls)
#define UI_CLICKED(button) kClickCounter<SREF_SS(button)>

constexpr Dialogs kDialogs[UI_NUM_DIALOGS] = {
    UI_DIALOG(kSaveButton.data(), 1500, 1500, 1200, UserSettingsDialog, kUserSettingsHelp,
              kUserSettingsControls),
    UI_DIALOG(UI_CLICKED(CustomButton), 2500, 2500, 0, CustomPaperDialog, kCustomPaperHelp,
              kCustomPaperControls),
    UI_DIALOG(UI_CLICKED(SetPaperDetailButton), 3500, 3500, 0, Detail, kTrayStatusHelp,
              kTrayStatusControls),
    UI_DIALOG(UI_CLICKED(DiffButton), 4500, 4500, 0, DifferentPaper, kDifferentPaperHelp,
              kDifferentPaperControls),
    UI_DIALOG(UI_CLICKED(InterleaveButton), 5500, 5500, 0, Interleave, kInterleaveHelp,
              kInterleaveControls),
    UI_DIALOG(UI_CLICKED(FontButton), 6500, 6500, 0, Font, kFontHelp, kFontControls),
    UI_DIALOG(UI_CLICKED(SetTrayStatusButton), 7500, 7500, 5100, SetTrayStatus,
              kSetTrayStatusHelp, kSetTrayStatusControls),
    UI_DIALOG(UI_CLICKED(AboutButton), 8500, 8500, 0, About, kAboutHelp, kAboutControls),
    UI_DIALOG(DepNever, 9500, UI_NONE, 0, CommonJunkDialog, kCommonJunkHelp, kCommonJunkControls),
    UI_DIALOG(DepNever, 10500, UI_NONE, 0, JunkDialog, kJunkHelp, kJunkControls),
    UI_DIALOG(DepNever, 11500, UI_NONE, 0, JFOptions, kJFOptionHelp, kJFOptionControls),
    UI_DIALOG(DepNever, 12500, UI_NONE, 0, DummyDialog, kDummyHelp, kDummyControls),
};
#undef UI_PAGE
#undef UI_DIALOG
#undef UI_CLICKED

}  // namespace

const tabList TabList = {UI_NUM_PAGES, kPages, 0, 0, 0, 0, 0, 0};
const DialogList ModelDialogList = {UI_NUM_DIALOGS, kDialogs, 0, nullptr};
const WarningList ImmediateWarnings = {0, nullptr};
const WarningList PageChangeWarnings = {0, nullptr};
