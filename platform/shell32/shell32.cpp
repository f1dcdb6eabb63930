// The built-in module "SHELL32.DLL": ShellExecuteW never starts a program. A call goes to the
// test's shell hook, which may answer or simulate; with no hook it answers SE_ERR_NOASSOC and
// writes what was asked to the debug output. Every call is recorded.
#include <platform_dialogs.h>
#include <shellapi.h>
#include <windows.h>

#include <mutex>

#include "core/faults.h"
#include "core/text.h"
#include "kernel32/builtin_modules.h"
#include "user32/dialogs.h"

namespace {

struct Shell {
  std::mutex mu;
  std::function<INT_PTR(const plattest::ShellExecuteCall &)> hook;
  std::vector<plattest::ShellExecuteCall> calls;
};

Shell &shell() {
  static auto *s = new Shell;
  return *s;
}

std::u16string text(LPCWSTR s) { return s ? s : u""; }

}  // namespace

WINBASEAPI HINSTANCE WINAPI ShellExecuteW(HWND hwnd, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters,
                                          LPCWSTR directory, INT show) {
  plattest::ShellExecuteCall c;
  c.hwnd = hwnd;
  c.operation = text(operation);
  c.file = text(file);
  c.parameters = text(parameters);
  c.directory = text(directory);
  c.show = show;
  std::function<INT_PTR(const plattest::ShellExecuteCall &)> hook;
  {
    Shell &s = shell();
    std::lock_guard<std::mutex> g(s.mu);
    hook = s.hook;
  }
  INT_PTR answer;
  if (!file) {
    answer = SE_ERR_FNF;
  } else if (hook) {
    answer = hook(c);
  } else {
    answer = SE_ERR_NOASSOC;
    std::string line = "ShellExecuteW: nothing is started for \"" + plat::to_utf8(c.file) + "\"\n";
    plat::debug_append(line.c_str());
  }
  c.answer = answer;
  {
    Shell &s = shell();
    std::lock_guard<std::mutex> g(s.mu);
    s.calls.push_back(c);
  }
  return reinterpret_cast<HINSTANCE>(answer);
}

namespace plat::ui {

void reset_shell() {
  Shell &s = shell();
  std::lock_guard<std::mutex> g(s.mu);
  s.hook = nullptr;
  s.calls.clear();
}

}  // namespace plat::ui

namespace plattest {

void SetShellExecuteHook(std::function<INT_PTR(const ShellExecuteCall &)> hook) {
  Shell &s = shell();
  std::lock_guard<std::mutex> g(s.mu);
  s.hook = std::move(hook);
}

std::vector<ShellExecuteCall> ShellExecuteCalls() {
  Shell &s = shell();
  std::lock_guard<std::mutex> g(s.mu);
  return s.calls;
}

void ClearShellExecuteCalls() {
  Shell &s = shell();
  std::lock_guard<std::mutex> g(s.mu);
  s.calls.clear();
}

}  // namespace plattest

namespace {

#define SHELL32_EXPORT(name) {#name, reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&name))}

const plat::BuiltinExport kShell32Exports[] = {
    SHELL32_EXPORT(ShellExecuteW),
};

struct Registration {
  Registration() { plat::register_builtin_module("SHELL32.DLL", kShell32Exports); }
} g_registration;

}  // namespace
