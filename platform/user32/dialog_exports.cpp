// The dialog manager's, message boxes' and help's exports of "USER32.DLL", added to the
// window manager's table, so that code finding them by name (the spooler shim's MessageBoxW)
// reaches the same functions as code that calls them.
#include <windows.h>

#include "kernel32/builtin_modules.h"

namespace {

// The string and the address come from the same token, so an entry can't pair a name with another
// function: MessageBoxW gives {"MessageBoxW", its address}. The step through void (*)() is the
// generic function type that compilers accept without a cast warning, whatever the signature.
#define USER32_EXPORT(name) {#name, reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&name))}

// A new export needs one line here and a declaration from windows.h, or the table doesn't compile.
// The array has static storage, so its entries stay valid for the whole run.
const plat::BuiltinExport kDialogExports[] = {
    USER32_EXPORT(AppendMenuW),
    USER32_EXPORT(CheckMenuItem),
    USER32_EXPORT(CreateMenu),
    USER32_EXPORT(CreatePopupMenu),
    USER32_EXPORT(DeleteMenu),
    USER32_EXPORT(DestroyMenu),
    USER32_EXPORT(DrawMenuBar),
    USER32_EXPORT(EnableMenuItem),
    USER32_EXPORT(GetMenu),
    USER32_EXPORT(GetMenuItemCount),
    USER32_EXPORT(GetMenuItemID),
    USER32_EXPORT(GetMenuState),
    USER32_EXPORT(GetMenuStringW),
    USER32_EXPORT(GetSubMenu),
    USER32_EXPORT(GetSystemMenu),
    USER32_EXPORT(InsertMenuW),
    USER32_EXPORT(IsMenu),
    USER32_EXPORT(LoadMenuIndirectW),
    USER32_EXPORT(LoadMenuW),
    USER32_EXPORT(RemoveMenu),
    USER32_EXPORT(SetMenu),
    USER32_EXPORT(CheckDlgButton),
    USER32_EXPORT(CheckRadioButton),
    USER32_EXPORT(CopyIcon),
    USER32_EXPORT(CreateIconIndirect),
    USER32_EXPORT(DestroyCursor),
    USER32_EXPORT(DestroyIcon),
    USER32_EXPORT(DrawIcon),
    USER32_EXPORT(DrawIconEx),
    USER32_EXPORT(GetIconInfo),
    USER32_EXPORT(LoadBitmapW),
    USER32_EXPORT(LoadImageW),
    USER32_EXPORT(CreateDialogIndirectParamW),
    USER32_EXPORT(CreateDialogParamW),
    USER32_EXPORT(DefDlgProcW),
    USER32_EXPORT(DialogBoxIndirectParamW),
    USER32_EXPORT(DialogBoxParamW),
    USER32_EXPORT(EndDialog),
    USER32_EXPORT(GetDlgItemInt),
    USER32_EXPORT(GetDlgItemTextW),
    USER32_EXPORT(GetNextDlgGroupItem),
    USER32_EXPORT(GetNextDlgTabItem),
    USER32_EXPORT(IsDialogMessageW),
    USER32_EXPORT(IsDlgButtonChecked),
    USER32_EXPORT(MapDialogRect),
    USER32_EXPORT(MessageBeep),
    USER32_EXPORT(MessageBoxExW),
    USER32_EXPORT(MessageBoxW),
    USER32_EXPORT(SendDlgItemMessageW),
    USER32_EXPORT(SetDlgItemInt),
    USER32_EXPORT(SetDlgItemTextW),
    USER32_EXPORT(WinHelpW),
};

// The constructor runs during static initialization, whose order between source files isn't fixed,
// so another file's static initializer can't count on finding these names yet.
struct Registration {
  // No count is passed and the table has no end marker, so hand over the array itself; a plain
  // pointer would lose its length.
  Registration() { plat::register_builtin_module("USER32.DLL", kDialogExports); }
} g_registration;

}  // namespace
