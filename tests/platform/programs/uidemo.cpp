// A tiny window program, as a new user would write one to see the headless window manager at
// work: a captioned window with two children and a timer; after three ticks it paints text
// and shapes, writes its picture (real glyphs) to the PNG file named on its command line and
// ends. Its exit code is 0 when the picture was written.
#include <platform_ui.h>
#include <windows.h>

#include <string>

namespace {

int g_ticks = 0;
std::string g_output;
bool g_saved = false;

LRESULT CALLBACK MainProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  switch (m) {
    case WM_CREATE:
      SetTimer(h, 1, 100, nullptr);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      HBRUSH green = CreateSolidBrush(RGB(0, 140, 60));
      RECT box{10, 10, 90, 50};
      FillRect(dc, &box, green);
      DeleteObject(green);
      Ellipse(dc, 100, 10, 160, 50);
      SetBkMode(dc, TRANSPARENT);
      TextOutW(dc, 10, 60, u"Hello from a headless window", 28);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_TIMER:
      if (++g_ticks == 3) {
        KillTimer(h, 1);
        g_saved = platui::SavePng(platui::CaptureWindow(h, true), g_output);
        DestroyWindow(h);
      }
      return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(h, m, wp, lp);
  }
}

LRESULT CALLBACK ChildProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT r;
    GetClientRect(h, &r);
    DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_MIDDLE);
    WCHAR text[32];
    int n = GetWindowTextW(h, text, 32);
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, text, n, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProcW(h, m, wp, lp);
}

}  // namespace

extern "C" int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR cmdline, int) {
  g_output = cmdline ? cmdline : "";
  if (g_output.empty()) g_output = "uidemo.png";
  WNDCLASSW wc{};
  wc.lpfnWndProc = MainProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = u"UiDemoMain";
  RegisterClassW(&wc);
  wc.lpfnWndProc = ChildProc;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = u"UiDemoPanel";
  RegisterClassW(&wc);
  HWND main = CreateWindowExW(0, u"UiDemoMain", u"Headless demo", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT, 0,
                              320, 200, nullptr, nullptr, instance, nullptr);
  if (!main) return 2;
  CreateWindowExW(0, u"UiDemoPanel", u"OK", WS_CHILD | WS_VISIBLE, 10, 90, 80, 26, main,
                  reinterpret_cast<HMENU>(1), instance, nullptr);
  CreateWindowExW(0, u"UiDemoPanel", u"Cancel", WS_CHILD | WS_VISIBLE, 100, 90, 80, 26, main,
                  reinterpret_cast<HMENU>(2), instance, nullptr);
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  return g_saved ? 0 : 1;
}
