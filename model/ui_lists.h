// The entries of the list controls, radio-button groups and pictures of the pages and dialogs:
// for each entry the string id of its text in the language module (or a bitmap id), then the
// program that offers it. The index of an entry is the setting's value, so each list follows
// the value order of its setting. Availability follows the option-constraint rules of the
// model (constraint_programs.h) and the paper table: the paper lists take each paper's
// mapping program, so a paper the device cannot map (8K, 16K) is never offered; the trays'
// paper reports are not used, since a printer whose trays report nothing would offer no paper.
#pragma once

#include "ui_programs.h"

namespace ui {

using namespace rules;

// ---- Main ------------------------------------------------------------------------------------
inline constexpr Setting kDuplexStyles[] = {  // iDuplex, radio buttons 1006 to 1009
    {7009, nullptr}, {7010, kDuplexUnit.data()}, {7011, kDuplexUnit.data()},
    {7012, kDuplexUnit.data()}};
inline constexpr Setting kPamphletKinds[] = {{7013, nullptr}, {7014, nullptr}};
inline constexpr Setting kUserSettingSets[] = {{7035, nullptr}};  // the rest added by its callback
inline constexpr Setting kNUp[] = {
    {7016, nullptr}, {7017, nullptr}, {7018, nullptr}, {7019, nullptr}, {7020, nullptr}};
inline constexpr Setting kBindingEdges[] = {{7026, nullptr}, {7027, nullptr}, {7028, nullptr}};
inline constexpr Setting kStaples[] = {
    {7030, nullptr}, {7031, kStaple1On.data()}, {7032, kStaple2On.data()}};

// ---- Paper -----------------------------------------------------------------------------------
// In the order of the paper table (tables_papers.cpp), with its mapping programs.
inline constexpr Setting kPaperSizes[] = {
    {7069, nullptr}, {7070, nullptr}, {7072, nullptr}, {7074, nullptr}, {7075, nullptr},
    {7077, nullptr}, {7078, nullptr}, {7080, nullptr}, {7081, nullptr}, {7084, nullptr},
    {7086, nullptr}, {7087, DepUseChinesePaper}, {7088, DepUseChinesePaper}, {7090, nullptr},
    {7091, nullptr}, {7092, nullptr}, {7093, nullptr}, {7094, nullptr}, {7095, nullptr},
    {7096, nullptr}};
// "Print <paper> on": the paper the page is fitted to, same order and programs.
inline constexpr Setting kFitToPapers[] = {
    {7102, nullptr}, {7103, nullptr}, {7104, nullptr}, {7105, nullptr}, {7106, nullptr},
    {7107, nullptr}, {7108, nullptr}, {7109, nullptr}, {7110, nullptr}, {7111, nullptr},
    {7112, nullptr}, {7113, DepUseChinesePaper}, {7114, DepUseChinesePaper}, {7115, nullptr},
    {7116, nullptr}, {7117, nullptr}, {7118, nullptr}, {7119, nullptr}, {7120, nullptr},
    {7121, nullptr}};
inline constexpr Setting kOrientations[] = {{7123, nullptr}, {7124, nullptr}};
// iPaperSource: Auto Select, Bypass, Bypass Manual, Tray 1 to 4, LCT.
inline constexpr Setting kPaperSources[] = {
    {7127, nullptr},         {7128, kBypass.data()}, {7129, DepNever},
    {7130, kTray1.data()},   {7131, kTray2.data()},  {7132, kTray34.data()},
    {7133, kTray34.data()},  {7134, kTrayLCT.data()}};
// iMediaType: Auto Select, nine plain kinds, envelope, post card, and "Ignore" for a fixed tray.
inline constexpr Setting kMediaTypes[] = {
    {7136, nullptr},           {7137, kTypePlain.data()}, {7138, kTypePlain.data()},
    {7139, kTypePlain.data()}, {7140, kTypePlain.data()}, {7141, kTypePlain.data()},
    {7142, kTypePlain.data()}, {7143, kTypePlain.data()}, {7144, kTypePlain.data()},
    {7145, kTypePlain.data()}, {7146, kTypeEnvelope.data()}, {7147, kTypeJPost.data()},
    {7150, kTypeIgnore.data()}};
// The paper type of the first page and of the inserts: the same kinds, without "Ignore".
inline constexpr Setting kSheetTypes[] = {
    {7136, nullptr}, {7137, nullptr}, {7138, nullptr}, {7139, nullptr}, {7140, nullptr},
    {7141, nullptr}, {7142, nullptr}, {7143, nullptr}, {7144, nullptr}, {7145, nullptr},
    {7146, nullptr}, {7147, nullptr}, {7150, DepNever}};
// iPaperOutput: the output trays with the output rules.
inline constexpr Setting kOutputs[] = {
    {7156, kCenterTray.data()},      {7157, kLeftTray.data()},
    {7158, kFinisherTopTray.data()}, {7159, kOffsetBTray.data()},
    {7160, kOffsetSTray.data()},     {7161, kMailBinTop.data()},
    {7162, kMailBin1234567.data()},  {7163, kMailBin1234567.data()},
    {7164, kMailBin1234567.data()},  {7165, kMailBin1234567.data()},
    {7166, kMailBin1234567.data()},  {7167, kMailBin1234567.data()},
    {7168, kMailBin1234567.data()}};

// ---- Advanced --------------------------------------------------------------------------------
inline constexpr Setting kResolutions[] = {{7177, nullptr}, {7178, nullptr}};
inline constexpr Setting kGraphicsModes[] = {{7180, nullptr}, {7182, nullptr}};
inline constexpr Setting kMarginShifts[] = {
    {7192, nullptr}, {7193, nullptr}, {7194, nullptr}, {7195, nullptr}};

// ---- Configuration -----------------------------------------------------------------------------
inline constexpr Setting kDrawerUnits[] = {
    {7225, nullptr}, {7227, nullptr}, {7226, nullptr}, {7228, nullptr}};
inline constexpr Setting kFinisherUnits[] = {{7231, nullptr}, {7232, nullptr}, {7233, nullptr}};
inline constexpr Setting kPunchUnits[] = {
    {7238, nullptr}, {7239, nullptr}, {7240, nullptr}, {7241, nullptr}, {7242, nullptr}};
inline constexpr Setting kPrinterMemory[] = {
    {7246, nullptr}, {7247, nullptr}, {7248, nullptr}, {7249, nullptr},
    {7250, nullptr}, {7251, nullptr}, {7252, nullptr}, {7253, nullptr}};

// ---- pop-up dialogs ------------------------------------------------------------------------------
inline constexpr Setting kPaperUnits[] = {{7325, nullptr}, {7326, nullptr}};
inline constexpr Setting kInsertKinds[] = {{7283, nullptr}, {7284, nullptr}};
inline constexpr Setting kFontSources[] = {{7259, nullptr}, {7258, nullptr}};  // fUseDeviceFonts
inline constexpr Setting kTrueTypeModes[] = {
    {7261, nullptr}, {7262, nullptr}, {7263, kNotVector.data()}};
// iSetStatusPaperSource: the trays that report a paper (0 bypass ... 6 LCT).
inline constexpr Setting kStatusTrays[] = {
    {7128, DepBypassTray}, {7129, DepNever}, {7130, nullptr},
    {7131, DepTray2},      {7132, Dep3TrayDesk}, {7133, Dep3TrayDesk}, {7134, DepLCT}};
// iSetStatusPaperSize: "Not Setting", then the tray-status papers by code + 1.
inline constexpr Setting kStatusPapers[] = {
    {7065, nullptr}, {7069, nullptr}, {7070, nullptr}, {7071, nullptr}, {7073, nullptr},
    {7074, nullptr}, {7075, nullptr}, {7076, nullptr}, {7077, nullptr}, {7078, nullptr},
    {7079, nullptr}, {7080, nullptr}, {7082, nullptr}, {7085, nullptr}, {7086, nullptr},
    {7087, nullptr}, {7088, nullptr}, {7089, nullptr}, {7090, nullptr}, {7091, nullptr},
    {7092, nullptr}, {7093, nullptr}, {7094, nullptr}, {7095, nullptr}};

}  // namespace ui
