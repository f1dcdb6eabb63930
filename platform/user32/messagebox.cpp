// Message boxes and beeps.
#include <windows.h>

#include <mutex>
#include <vector>

namespace {

struct Beeps {
  std::mutex mu;
  std::vector<UINT> calls;
};

Beeps &beeps() {
  static auto *b = new Beeps;
  return *b;
}

}  // namespace

// There is no sound: a beep is only recorded.
WINUSERAPI BOOL WINAPI MessageBeep(UINT type) {
  Beeps &b = beeps();
  std::lock_guard<std::mutex> g(b.mu);
  b.calls.push_back(type);
  return TRUE;
}
