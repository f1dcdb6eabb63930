// WinHelp: there is no help viewer and no help file. Every call is recorded (window, file,
// command, data; the id pairs of the context-help commands copied up to their 0, 0 end) and
// answers success.
#include <platform_dialogs.h>
#include <windows.h>

#include <mutex>

#include "user32/dialogs.h"

namespace {

struct Help {
  std::mutex mu;
  std::vector<plattest::HelpCall> calls;
};

Help &help() {
  static auto *h = new Help;
  return *h;
}

// The commands whose data is a table of control id and help id pairs.
bool takes_id_pairs(UINT command) { return command == HELP_WM_HELP || command == HELP_CONTEXTMENU; }

}  // namespace

WINUSERAPI BOOL WINAPI WinHelpW(HWND hwnd, LPCWSTR file, UINT command, ULONG_PTR data) {
  plattest::HelpCall c;
  c.hwnd = hwnd;
  c.file = file ? file : u"";
  c.command = command;
  c.data = data;
  if (takes_id_pairs(command) && data) {
    // The table ends at 0, 0; a table without its end is cut at the bound rather than read on.
    const DWORD *p = reinterpret_cast<const DWORD *>(data);
    size_t i = 0;
    for (; i < plattest::kHelpPairsBound; ++i) {
      if (p[2 * i] == 0 && p[2 * i + 1] == 0) break;
      c.pairs.push_back({p[2 * i], p[2 * i + 1]});
    }
    c.cut = i == plattest::kHelpPairsBound;
  }
  Help &h = help();
  std::lock_guard<std::mutex> g(h.mu);
  h.calls.push_back(std::move(c));
  return TRUE;
}

namespace plat::ui {

void reset_help() {
  Help &h = help();
  std::lock_guard<std::mutex> g(h.mu);
  h.calls.clear();
}

}  // namespace plat::ui

namespace plattest {

std::vector<HelpCall> HelpCalls() {
  Help &h = help();
  std::lock_guard<std::mutex> g(h.mu);
  return h.calls;
}

void ClearHelpCalls() {
  Help &h = help();
  std::lock_guard<std::mutex> g(h.mu);
  h.calls.clear();
}

}  // namespace plattest
