// dlgshot: renders the dialog templates of a module as pictures. Each named or numbered
// template (every one with --all) is made with a default dialog procedure (a child template
// inside a plain frame) and written as DIR/<template>.png with its window tree in
// DIR/<template>.txt. A class a template names that nobody has registered is registered here
// as a labelled placeholder frame and listed on the error output.
//
// usage: dlgshot [--module FILE] [--text glyphs|boxes] (--all | TEMPLATE...) --out DIR
#include <platform_ui.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

std::u16string widen(const std::string &s) {
  std::u16string out;
  for (char c : s) out.push_back(char16_t(static_cast<unsigned char>(c)));
  return out;
}

std::string narrow(const std::u16string &s) {
  std::string out;
  for (char16_t c : s) out.push_back(c < 0x80 ? char(c) : '?');
  return out;
}

std::u16string windows_path(const std::string &p) {
  std::u16string w = u"Z:";
  for (char c : std::filesystem::absolute(p).string()) w.push_back(c == '/' ? u'\\' : char16_t(c));
  return w;
}

// The class names a template's controls name (both template forms), read with every offset
// checked against the resource.
struct Reader {
  const BYTE *p;
  size_t n, at = 0;
  bool ok = true;
  WORD word() {
    if (at + 2 > n) {
      ok = false;
      return 0;
    }
    WORD v = WORD(p[at] | (p[at + 1] << 8));
    at += 2;
    return v;
  }
  DWORD dword() {
    DWORD lo = word();
    return lo | (DWORD(word()) << 16);
  }
  void skip(size_t k) { at = at + k <= n ? at + k : (ok = false, n); }
  void align() { at = (at + 3) & ~size_t(3); }
  // A name or ordinal: its text, or "" for nothing or an ordinal.
  std::u16string name_or_ordinal(bool *ordinal = nullptr) {
    WORD first = word();
    if (ordinal) *ordinal = first == 0xFFFF;
    if (first == 0) return u"";
    if (first == 0xFFFF) {
      word();
      return u"";
    }
    std::u16string s(1, char16_t(first));
    for (WORD c; ok && (c = word()) != 0;) s.push_back(char16_t(c));
    return s;
  }
};

struct TemplateInfo {
  DWORD style = 0;
  std::vector<std::u16string> classes;
};

bool read_template(const BYTE *data, size_t size, TemplateInfo *out) {
  Reader r{data, size};
  bool ext = size >= 4 && r.p[2] == 0xFF && r.p[3] == 0xFF;
  WORD count;
  if (ext) {
    r.skip(4 + 4 + 4);
    out->style = r.dword();
    count = r.word();
    r.skip(8);
  } else {
    out->style = r.dword();
    r.skip(4);
    count = r.word();
    r.skip(8);
  }
  r.name_or_ordinal();
  r.name_or_ordinal();
  r.name_or_ordinal();
  if (out->style & DS_SETFONT) {
    r.skip(ext ? 6 : 2);
    r.name_or_ordinal();
  }
  for (WORD i = 0; i < count && r.ok; ++i) {
    r.align();
    r.skip(ext ? 24 : 18);
    bool ordinal = false;
    std::u16string cls = r.name_or_ordinal(&ordinal);
    if (!ordinal && !cls.empty()) out->classes.push_back(cls);
    r.name_or_ordinal();
    r.skip(r.word());
  }
  return r.ok;
}

LRESULT CALLBACK PlaceholderProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT r;
    GetClientRect(h, &r);
    FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    WCHAR cls[64], text[128];
    GetClassNameW(h, cls, 64);
    GetWindowTextW(h, text, 128);
    std::u16string label = std::u16string(cls) + u": " + text;
    SetBkMode(dc, TRANSPARENT);
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    InflateRect(&r, -2, -1);
    DrawTextW(dc, label.c_str(), int(label.size()), &r, DT_LEFT | DT_TOP | DT_NOPREFIX | DT_WORDBREAK);
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProcW(h, m, wp, lp);
}

INT_PTR CALLBACK DefaultProc(HWND, UINT m, WPARAM, LPARAM) { return m == WM_INITDIALOG; }

const char16_t kFrameClass[] = u"DlgShotFrame";

BOOL CALLBACK collect(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) {
  auto *v = reinterpret_cast<std::vector<std::u16string> *>(param);
  if (IS_INTRESOURCE(name)) v->push_back(widen(std::to_string(reinterpret_cast<uintptr_t>(name))));
  else v->push_back(name);
  return TRUE;
}

LPCWSTR resource_name(const std::u16string &s, std::vector<std::u16string> *keep) {
  bool digits = !s.empty();
  for (char16_t c : s) digits = digits && c >= u'0' && c <= u'9';
  if (digits) return MAKEINTRESOURCEW(std::atoi(narrow(s).c_str()));
  keep->push_back(s);
  return keep->back().c_str();
}

int usage() {
  std::fprintf(stderr, "usage: dlgshot [--module FILE] [--text glyphs|boxes] (--all | TEMPLATE...) --out DIR\n");
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  std::string module, out;
  bool all = false;
  std::vector<std::u16string> names;
  platui::SetTextMode(platui::TextMode::Glyphs);
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--module" && i + 1 < argc) module = argv[++i];
    else if (a == "--out" && i + 1 < argc) out = argv[++i];
    else if (a == "--all") all = true;
    else if (a == "--text" && i + 1 < argc) {
      std::string t = argv[++i];
      if (t != "glyphs" && t != "boxes") return usage();
      platui::SetTextMode(t == "boxes" ? platui::TextMode::Boxes : platui::TextMode::Glyphs);
    } else if (!a.empty() && a[0] != '-') names.push_back(widen(a));
    else return usage();
  }
  if (out.empty() || (!all && names.empty())) return usage();
  if (module.empty()) {
    const char *dir = std::getenv("VARKO_DRIVER_DIR");
    module = std::string(dir ? dir : DLGSHOT_DRIVER_DIR) + "/VARKO5L.DLL";
  }
  HMODULE mod = LoadLibraryExW(windows_path(module).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!mod) {
    std::fprintf(stderr, "dlgshot: cannot load %s\n", module.c_str());
    return 1;
  }
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  if (all) EnumResourceNamesW(mod, RT_DIALOG, collect, reinterpret_cast<LONG_PTR>(&names));
  WNDCLASSW fc{};
  fc.lpfnWndProc = DefWindowProcW;
  fc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  fc.lpszClassName = kFrameClass;
  RegisterClassW(&fc);
  std::set<std::u16string> placeholders;
  std::vector<std::u16string> keep;
  int failures = 0;
  for (const std::u16string &name : names) {
    LPCWSTR id = resource_name(name, &keep);
    HRSRC res = FindResourceW(mod, id, RT_DIALOG);
    const BYTE *data = res ? static_cast<const BYTE *>(LockResource(LoadResource(mod, res))) : nullptr;
    TemplateInfo info;
    if (!data || !read_template(data, SizeofResource(mod, res), &info)) {
      std::fprintf(stderr, "dlgshot: template %s cannot be read\n", narrow(name).c_str());
      ++failures;
      continue;
    }
    for (const std::u16string &cls : info.classes) {
      WNDCLASSW probe;
      if (placeholders.count(cls) || GetClassInfoW(nullptr, cls.c_str(), &probe)) continue;
      placeholders.insert(cls);
      WNDCLASSW pc{};
      pc.style = CS_GLOBALCLASS;
      pc.lpfnWndProc = PlaceholderProc;
      pc.lpszClassName = placeholders.find(cls)->c_str();
      RegisterClassW(&pc);
      std::fprintf(stderr, "dlgshot: class %s is shown as a placeholder\n", narrow(cls).c_str());
    }
    HWND frame = nullptr, dlg;
    if (info.style & WS_CHILD) {
      frame = CreateWindowExW(0, kFrameClass, name.c_str(), WS_POPUP | WS_CAPTION, 0, 0, 100, 100, nullptr, nullptr,
                              nullptr, nullptr);
      dlg = CreateDialogParamW(mod, id, frame, DefaultProc, 0);
      if (dlg) {
        RECT r;
        GetWindowRect(dlg, &r);
        RECT wr{0, 0, r.right - r.left, r.bottom - r.top};
        AdjustWindowRectEx(&wr, WS_POPUP | WS_CAPTION, FALSE, 0);
        SetWindowPos(frame, nullptr, 0, 0, wr.right - wr.left, wr.bottom - wr.top, SWP_NOMOVE | SWP_NOZORDER);
        SetWindowPos(dlg, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        ShowWindow(dlg, SW_SHOW);
        ShowWindow(frame, SW_SHOW);
      }
    } else {
      dlg = CreateDialogParamW(mod, id, nullptr, DefaultProc, 0);
      if (dlg) ShowWindow(dlg, SW_SHOW);
    }
    if (!dlg) {
      std::fprintf(stderr, "dlgshot: template %s cannot be made (error %u)\n", narrow(name).c_str(),
                   unsigned(GetLastError()));
      if (frame) DestroyWindow(frame);
      ++failures;
      continue;
    }
    HWND top = frame ? frame : dlg;
    platui::PumpUntilIdle();
    std::string base = out + "/" + narrow(name);
    bool saved = platui::SavePng(platui::CaptureWindow(top, true), base + ".png");
    std::ofstream(base + ".txt") << platui::DumpWindowTree(top);
    if (saved) std::printf("%s.png\n", base.c_str());
    else ++failures;
    DestroyWindow(top);
  }
  FreeLibrary(mod);
  return failures ? 1 : 0;
}
