// The built-in module "COMDLG32.DLL": the open and save dialogs as modal dialogs of the layer
// (name edit 1152, type combo 1136 from the filter's pairs, the folder's matching files in list
// 1120, OK, Cancel, and Help with OFN_SHOWHELP), answering from a test's script, else from
// VARKO_FILE_DIALOG, else cancelling. OK runs the documented checks (default extension, path
// and file must exist, overwrite prompt, read-only refusal) with message boxes that keep the
// dialog open, then fills the caller's record within its sizes.
#include <commdlg.h>
#include <platform_dialogs.h>
#include <windows.h>

#include <cstdlib>
#include <mutex>

#include "core/faults.h"
#include "core/text.h"
#include "kernel32/builtin_modules.h"
#include "user32/dialogs.h"
#include "user32/wm.h"

using namespace plat;
using namespace plat::ui;

namespace {

constexpr int kName = edt1, kType = cmb1, kList = lst1, kNameLabel = stc3, kTypeLabel = stc2, kHelp = pshHelp;

thread_local DWORD t_error = 0;

struct Dialogs {
  std::mutex mu;
  std::function<plattest::FileDialogStep(const OPENFILENAMEW &, int)> script;
  std::vector<plattest::FileDialogCall> calls;
};

Dialogs &dialogs() {
  static auto *d = new Dialogs;
  return *d;
}

struct Run {
  OPENFILENAMEW *ofn = nullptr;
  bool save = false;
  plattest::FileDialogCall call;
  DWORD index = 1;  // the selected filter, 1-based
  int attempt = 0;
  std::u16string chosen;  // the full path OK accepted
  HWND dlg = nullptr;
};

std::vector<std::pair<std::u16string, std::u16string>> filter_pairs(LPCWSTR f) {
  std::vector<std::pair<std::u16string, std::u16string>> out;
  if (!f) return out;
  // Pairs of terminated strings, ended by an empty string; a lone description ends it too.
  for (size_t guard = 0; *f && guard < 256; ++guard) {
    std::u16string desc = f;
    f += desc.size() + 1;
    if (!*f) break;
    std::u16string pat = f;
    f += pat.size() + 1;
    out.push_back({desc, pat});
  }
  return out;
}

std::u16string current_folder(const OPENFILENAMEW &ofn) {
  if (ofn.lpstrInitialDir && *ofn.lpstrInitialDir) return ofn.lpstrInitialDir;
  WCHAR buf[MAX_PATH];
  DWORD n = GetCurrentDirectoryW(MAX_PATH, buf);
  return n && n < MAX_PATH ? std::u16string(buf, n) : std::u16string(u"C:\\");
}

std::u16string join(const std::u16string &folder, const std::u16string &name) {
  if (name.size() >= 2 && name[1] == u':') return name;
  if (!name.empty() && name[0] == u'\\') return name;
  if (folder.empty() || folder.back() == u'\\') return folder + name;
  return folder + u"\\" + name;
}

size_t file_part(const std::u16string &path) {
  size_t s = path.find_last_of(u"\\/");
  return s == std::u16string::npos ? 0 : s + 1;
}

std::vector<std::u16string> list_files(const std::u16string &folder, const std::u16string &patterns) {
  std::vector<std::u16string> out;
  size_t start = 0;
  while (start <= patterns.size()) {
    size_t end = patterns.find(u';', start);
    if (end == std::u16string::npos) end = patterns.size();
    std::u16string pat = patterns.substr(start, end - start);
    start = end + 1;
    if (pat.empty()) continue;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(join(folder, pat).c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) continue;
    do {
      if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) out.push_back(fd.cFileName);
    } while (FindNextFileW(h, &fd) && out.size() < 4096);
    FindClose(h);
  }
  return out;
}

std::u16string caption_of(const Run &r) {
  if (r.ofn->lpstrTitle && *r.ofn->lpstrTitle) return r.ofn->lpstrTitle;
  return r.save ? u"Save As" : u"Open";
}

void fill_list(Run &r) {
  HWND list = GetDlgItem(r.dlg, kList);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  const auto &f = r.call.filter;
  std::u16string patterns = r.index >= 1 && r.index <= f.size() ? f[r.index - 1].second : u"*.*";
  std::vector<std::u16string> files = list_files(r.call.folder, patterns);
  for (auto &n : files) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(n.c_str()));
  if (r.call.listed.empty()) r.call.listed = files;
}

int ask(const Run &r, const std::u16string &text, UINT type) {
  return MessageBoxW(r.dlg, text.c_str(), caption_of(r).c_str(), type);
}

// The checks of OK. False keeps the dialog open.
bool accept(Run &r, std::u16string name) {
  if (name.empty()) return false;
  const OPENFILENAMEW &o = *r.ofn;
  std::u16string path = join(r.call.folder, name);
  size_t fp = file_part(path);
  bool has_ext = path.find(u'.', fp) != std::u16string::npos;
  if (!has_ext && o.lpstrDefExt && *o.lpstrDefExt) path += u"." + std::u16string(o.lpstrDefExt).substr(0, 3);
  std::u16string folder = fp ? path.substr(0, fp) : r.call.folder;
  DWORD fa = GetFileAttributesW(folder.c_str());
  bool folder_ok = fa != INVALID_FILE_ATTRIBUTES && (fa & FILE_ATTRIBUTE_DIRECTORY);
  DWORD a = GetFileAttributesW(path.c_str());
  bool exists = a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
  if ((o.Flags & OFN_PATHMUSTEXIST) && !folder_ok) {
    ask(r, path + u"\nThe path does not exist.\nCheck the path, and then try again.", MB_OK | MB_ICONWARNING);
    return false;
  }
  if ((o.Flags & OFN_FILEMUSTEXIST) && !exists) {
    ask(r, path + u"\nFile not found.\nCheck the file name and try again.", MB_OK | MB_ICONWARNING);
    return false;
  }
  if (exists && (o.Flags & OFN_NOREADONLYRETURN) && (a & FILE_ATTRIBUTE_READONLY)) {
    ask(r, path + u"\nThis file is set to read-only.\nTry again with a different file name.", MB_OK | MB_ICONWARNING);
    return false;
  }
  if (r.save && exists && (o.Flags & OFN_OVERWRITEPROMPT)) {
    if (ask(r, path + u" already exists.\nDo you want to replace it?", MB_YESNO | MB_ICONWARNING) != IDYES) return false;
  }
  r.chosen = path;
  return true;
}

void arm_answer(Run &r);

INT_PTR call_hook(Run &r, HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  if (!(r.ofn->Flags & OFN_ENABLEHOOK) || !r.ofn->lpfnHook) return 0;
  return static_cast<INT_PTR>(r.ofn->lpfnHook(dlg, msg, wp, lp));
}

void select_type(Run &r, DWORD index) {
  if (index < 1 || index > r.call.filter.size() || index == r.index) return;
  r.index = index;
  HWND combo = GetDlgItem(r.dlg, kType);
  SendMessageW(combo, CB_SETCURSEL, index - 1, 0);
  fill_list(r);
  SendMessageW(r.dlg, WM_COMMAND, MAKEWPARAM(kType, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

INT_PTR CALLBACK FileDlgProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  Run *r = reinterpret_cast<Run *>(GetWindowLongPtrW(dlg, DWLP_USER));
  if (msg == WM_INITDIALOG) {
    r = reinterpret_cast<Run *>(lp);
    SetWindowLongPtrW(dlg, DWLP_USER, lp);
    r->dlg = dlg;
    HWND combo = GetDlgItem(dlg, kType);
    for (auto &p : r->call.filter) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p.first.c_str()));
    SendMessageW(combo, CB_SETCURSEL, r->index - 1, 0);
    fill_list(*r);
    if (r->ofn->lpstrFile && r->ofn->lpstrFile[0]) SetDlgItemTextW(dlg, kName, r->ofn->lpstrFile);
    arm_answer(*r);
    // The hook sees the record itself.
    call_hook(*r, dlg, WM_INITDIALOG, wp, reinterpret_cast<LPARAM>(r->ofn));
    return TRUE;
  }
  if (!r) return FALSE;
  if (msg != WM_INITDIALOG && call_hook(*r, dlg, msg, wp, lp)) return TRUE;
  if (msg == WM_COMMAND) {
    switch (LOWORD(wp)) {
      case IDOK: {
        WCHAR buf[1024];
        GetDlgItemTextW(dlg, kName, buf, 1024);
        if (accept(*r, buf)) {
          EndDialog(dlg, IDOK);
        } else {
          ++r->attempt;
          arm_answer(*r);
        }
        return TRUE;
      }
      case IDCANCEL: EndDialog(dlg, IDCANCEL); return TRUE;
      case kType:
        // The user's choice of type lists the files of that type.
        if (HIWORD(wp) == CBN_SELCHANGE) {
          LRESULT sel = SendMessageW(GetDlgItem(dlg, kType), CB_GETCURSEL, 0, 0);
          if (sel >= 0 && static_cast<DWORD>(sel) + 1 != r->index) {
            r->index = static_cast<DWORD>(sel) + 1;
            fill_list(*r);
          }
        }
        return TRUE;
      case kHelp: {
        if (HWND owner = r->ofn->hwndOwner) {
          UINT help = RegisterWindowMessageW(HELPMSGSTRINGW);
          SendMessageW(owner, help, reinterpret_cast<WPARAM>(dlg), reinterpret_cast<LPARAM>(r->ofn));
        }
        ++r->attempt;
        arm_answer(*r);
        return TRUE;
      }
      default: break;
    }
  }
  return FALSE;
}

// The dialog answers itself when its loop goes idle: the script's step, else the environment's
// path (once), else Cancel.
void arm_answer(Run &r) {
  auto info = dialog_info(r.dlg);
  if (!info) return;
  Run *rp = &r;
  info->own_idle = [rp]() {
    std::function<plattest::FileDialogStep(const OPENFILENAMEW &, int)> script;
    {
      Dialogs &d = dialogs();
      std::lock_guard<std::mutex> g(d.mu);
      script = d.script;
    }
    plattest::FileDialogStep step;
    if (script) {
      step = script(*rp->ofn, rp->attempt);
    } else if (const char *env = std::getenv("VARKO_FILE_DIALOG"); env && rp->attempt == 0 &&
                                                                   !iequals_utf8(env, "cancel") && *env) {
      step.action = plattest::FileDialogStep::Ok;
      step.name = from_utf8(env);
    }
    HWND dlg = rp->dlg;
    // The type is chosen and the name typed as a person would, through the real controls.
    if (step.type && step.type != rp->index &&
        !platui::ChooseComboItem(GetDlgItem(dlg, kType), static_cast<int>(step.type) - 1))
      select_type(*rp, step.type);
    if (!IsWindow(dlg)) return;
    switch (step.action) {
      case plattest::FileDialogStep::Ok:
        if (!platui::TypeInto(GetDlgItem(dlg, kName), step.name)) SetDlgItemTextW(dlg, kName, step.name.c_str());
        platui::PressButton(dlg, IDOK);
        break;
      case plattest::FileDialogStep::Help:
        if (!platui::PressButton(dlg, kHelp)) {
          ++rp->attempt;
          arm_answer(*rp);
        }
        break;
      case plattest::FileDialogStep::Cancel: platui::PressButton(dlg, IDCANCEL); break;
    }
  };
}

DialogTemplate file_template(const Run &r) {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CONTEXTHELP;
  t.cx = 280;
  t.cy = 164;
  t.caption = caption_of(r);
  t.has_font = true;
  t.point_size = 8;
  t.face = u"MS Shell Dlg";
  auto item = [&](WORD cls, int id, DWORD style, short x, short y, short cx, short cy, const char16_t *text) {
    TemplateItem it;
    it.cls.present = it.cls.is_ordinal = true;
    it.cls.ordinal = cls;
    it.id = static_cast<DWORD>(id);
    it.style = WS_CHILD | WS_VISIBLE | style;
    it.x = x;
    it.y = y;
    it.cx = cx;
    it.cy = cy;
    it.text.present = true;
    it.text.text = text;
    t.items.push_back(it);
  };
  item(0x82, kNameLabel, 0, 7, 6, 90, 9, u"File &name:");
  item(0x81, kName, WS_BORDER | WS_TABSTOP | 0x80 /* ES_AUTOHSCROLL */, 7, 17, 190, 12, u"");
  item(0x83, kList, WS_BORDER | WS_VSCROLL | WS_TABSTOP | 0x1 /* LBS_NOTIFY */, 7, 34, 190, 92, u"");
  item(0x82, kTypeLabel, 0, 7, 130, 90, 9, r.save ? u"Save as &type:" : u"Files of &type:");
  item(0x85, kType, WS_BORDER | WS_VSCROLL | WS_TABSTOP | 0x3 /* CBS_DROPDOWNLIST */, 7, 141, 190, 100, u"");
  item(0x80, IDOK, WS_TABSTOP | WS_GROUP | 0x1 /* BS_DEFPUSHBUTTON */, 208, 17, 65, 14, r.save ? u"&Save" : u"&Open");
  item(0x80, IDCANCEL, WS_TABSTOP, 208, 35, 65, 14, u"Cancel");
  if (r.ofn->Flags & OFN_SHOWHELP) item(0x80, kHelp, WS_TABSTOP, 208, 53, 65, 14, u"&Help");
  return t;
}

void record(const plattest::FileDialogCall &c) {
  Dialogs &d = dialogs();
  std::lock_guard<std::mutex> g(d.mu);
  d.calls.push_back(c);
}

BOOL run_file_dialog(LPOPENFILENAMEW ofn, bool save) {
  t_error = 0;
  DWORD err = 0;
  if (fault_hit(save ? "GetSaveFileNameW" : "GetOpenFileNameW", &err)) {
    t_error = err;
    return FALSE;
  }
  if (!ofn) {
    t_error = CDERR_INITIALIZATION;
    return FALSE;
  }
  if (ofn->lStructSize != sizeof(OPENFILENAMEW) && ofn->lStructSize != OPENFILENAME_SIZE_VERSION_400W) {
    t_error = CDERR_STRUCTSIZE;
    return FALSE;
  }
  if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
    t_error = CDERR_INITIALIZATION;
    return FALSE;
  }
  Run r;
  r.ofn = ofn;
  r.save = save;
  r.call.save = save;
  r.call.flags = ofn->Flags;
  r.call.filter = filter_pairs(ofn->lpstrFilter);
  r.index = ofn->nFilterIndex >= 1 && ofn->nFilterIndex <= r.call.filter.size() ? ofn->nFilterIndex : 1;
  r.call.filter_index = ofn->nFilterIndex;
  r.call.folder = current_folder(*ofn);
  r.call.title = caption_of(r);
  r.call.default_ext = ofn->lpstrDefExt ? ofn->lpstrDefExt : u"";

  HWND owner = modal_owner(ofn->hwndOwner);
  HWND dlg = create_dialog(nullptr, file_template(r), owner, FileDlgProc, reinterpret_cast<LPARAM>(&r), true, 0,
                           u"");
  if (!dlg) {
    t_error = CDERR_DIALOGFAILURE;
    r.call.error = t_error;
    record(r.call);
    return FALSE;
  }
  INT_PTR result = run_modal_dialog(dlg, owner);
  if (result != IDOK) {
    record(r.call);
    return FALSE;  // cancelled: the caller's buffer is untouched and the error 0
  }
  const std::u16string &path = r.chosen;
  if (path.size() + 1 > ofn->nMaxFile) {
    // The buffer's first word says how much is needed.
    ofn->lpstrFile[0] = static_cast<WCHAR>(std::min<size_t>(path.size() + 1, 0xFFFF));
    t_error = FNERR_BUFFERTOOSMALL;
    r.call.error = t_error;
    record(r.call);
    return FALSE;
  }
  copy_truncated(path, ofn->lpstrFile, ofn->nMaxFile);
  size_t fp = file_part(path);
  size_t dot = path.find_last_of(u'.');
  ofn->nFileOffset = static_cast<WORD>(fp);
  if (dot == std::u16string::npos || dot < fp)
    ofn->nFileExtension = static_cast<WORD>(path.size());
  else
    ofn->nFileExtension = dot + 1 == path.size() ? 0 : static_cast<WORD>(dot + 1);
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle) copy_truncated(path.substr(fp), ofn->lpstrFileTitle, ofn->nMaxFileTitle);
  if (!r.call.filter.empty()) ofn->nFilterIndex = r.index;
  r.call.ok = true;
  r.call.result = path;
  record(r.call);
  return TRUE;
}

}  // namespace

WINBASEAPI BOOL WINAPI GetOpenFileNameW(LPOPENFILENAMEW ofn) { return run_file_dialog(ofn, false); }
WINBASEAPI BOOL WINAPI GetSaveFileNameW(LPOPENFILENAMEW ofn) { return run_file_dialog(ofn, true); }
WINBASEAPI DWORD WINAPI CommDlgExtendedError(void) { return t_error; }

namespace plattest {

void ScriptFileDialog(std::function<FileDialogStep(const tagOFNW &, int)> script) {
  Dialogs &d = dialogs();
  std::lock_guard<std::mutex> g(d.mu);
  d.script = std::move(script);
}

std::vector<FileDialogCall> FileDialogCalls() {
  Dialogs &d = dialogs();
  std::lock_guard<std::mutex> g(d.mu);
  return d.calls;
}

void ClearFileDialogCalls() {
  Dialogs &d = dialogs();
  std::lock_guard<std::mutex> g(d.mu);
  d.calls.clear();
}

}  // namespace plattest

namespace plat::ui {

void reset_file_dialogs() {
  Dialogs &d = dialogs();
  std::lock_guard<std::mutex> g(d.mu);
  d.script = nullptr;
  d.calls.clear();
}

}  // namespace plat::ui

namespace {

#define COMDLG32_EXPORT(name) {#name, reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&name))}

const plat::BuiltinExport kComdlg32Exports[] = {
    COMDLG32_EXPORT(CommDlgExtendedError),
    COMDLG32_EXPORT(GetOpenFileNameW),
    COMDLG32_EXPORT(GetSaveFileNameW),
};

struct Registration {
  Registration() { plat::register_builtin_module("COMDLG32.DLL", kComdlg32Exports); }
} g_registration;

}  // namespace
