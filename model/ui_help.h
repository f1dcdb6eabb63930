// The help tables of the pages and dialogs: the pairs {control id, help context id} that the
// help calls take, first the page's own template id with the page's help id, then every
// control that has help, ended by {0, 0}. They are derived from the control records at compile
// time, so a control's help id is written once, in its record; each visible control's help
// context is its own control id, hidden ones and the dialogs that never open have none (-1).
#pragma once

#include <array>

#include "ui_controls_advanced.h"
#include "ui_controls_config.h"
#include "ui_controls_main.h"
#include "ui_controls_overlays.h"
#include "ui_controls_paper.h"
#include "ui_controls_pools.h"
#include "ui_controls_popups.h"

namespace ui {

template <size_t N>
constexpr std::array<HELPPAIR, N + 2> HelpTableOf(LONG templateId, LONG helpId,
                                                 const Control (&controls)[N]) {
  std::array<HELPPAIR, N + 2> table{};
  size_t k = 0;
  table[k++] = {static_cast<DWORD>(templateId), static_cast<DWORD>(helpId)};
  for (size_t i = 0; i < N; ++i)
    if (controls[i].iHelpId != UI_NONE)
      table[k++] = {static_cast<DWORD>(controls[i].iControlId),
                    static_cast<DWORD>(controls[i].iHelpId)};
  return table;  // the rest stays {0, 0}: the end
}

inline constexpr auto kMainHelp = HelpTableOf(1000, 1000, kMainControls);
inline constexpr auto kPaperHelp = HelpTableOf(2000, 2000, kPaperControls);
inline constexpr auto kAdvancedHelp = HelpTableOf(3000, 3000, kAdvancedControls);
inline constexpr auto kOverlayHelp = HelpTableOf(4000, 4000, kOverlayControls);
inline constexpr auto kConfigurationHelp = HelpTableOf(5000, 5000, kConfigurationControls);
inline constexpr auto kUserSettingsHelp = HelpTableOf(1500, 1500, kUserSettingsControls);
inline constexpr auto kCustomPaperHelp = HelpTableOf(2500, 2500, kCustomPaperControls);
inline constexpr auto kTrayStatusHelp = HelpTableOf(3500, 3500, kTrayStatusControls);
inline constexpr auto kDifferentPaperHelp = HelpTableOf(4500, 4500, kDifferentPaperControls);
inline constexpr auto kInterleaveHelp = HelpTableOf(5500, 5500, kInterleaveControls);
inline constexpr auto kFontHelp = HelpTableOf(6500, 6500, kFontControls);
inline constexpr auto kSetTrayStatusHelp = HelpTableOf(7500, 7500, kSetTrayStatusControls);
inline constexpr auto kAboutHelp = HelpTableOf(8500, 8500, kAboutControls);
inline constexpr auto kCommonJunkHelp = HelpTableOf(9500, UI_NONE, kCommonJunkControls);
inline constexpr auto kJunkHelp = HelpTableOf(10500, UI_NONE, kJunkControls);
inline constexpr auto kJFOptionHelp = HelpTableOf(11500, UI_NONE, kJFOptionControls);
inline constexpr auto kDummyHelp = HelpTableOf(12500, UI_NONE, kDummyControls);

}  // namespace ui
