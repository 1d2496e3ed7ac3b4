#include "demo.h"

#include <windows.h>

#include <initializer_list>

namespace tv::driver {
namespace {

constexpr int kCheck = 101, kEdit = 102, kList = 103, kAsk = 104, kDisabled = 105, kLabel = 106;
constexpr int kClosedCode = 7;

void add_control(HWND parent, const wchar_t* window_class, const wchar_t* text, DWORD style,
                 int id, int y) {
  CreateWindowExW(0, window_class, text, WS_CHILD | WS_VISIBLE | style, 10, y, 200, 24, parent,
                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                  nullptr);
}

void create_controls(HWND window) {
  add_control(window, L"Button", L"Tick", BS_AUTOCHECKBOX, kCheck, 5);
  add_control(window, L"Edit", L"start", WS_BORDER | ES_AUTOHSCROLL, kEdit, 30);
  add_control(window, L"ListBox", L"", WS_BORDER, kList, 55);
  add_control(window, L"Button", L"Ask", BS_PUSHBUTTON, kAsk, 85);
  add_control(window, L"Button", L"Never", BS_PUSHBUTTON | WS_DISABLED, kDisabled, 110);
  add_control(window, L"Static", L"first", 0, kLabel, 135);
  add_control(window, L"Static", L"second", 0, kLabel, 155);
  for (const wchar_t* item : {L"one", L"two", L"three"})
    SendDlgItemMessageW(window, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
}

LRESULT CALLBACK demo_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE:
      create_controls(window);
      return 0;
    case WM_COMMAND:
      if (LOWORD(wparam) == kAsk && HIWORD(wparam) == BN_CLICKED) {
        const int answer =
            MessageBoxW(window, L"Go on?\nSecond line", L"Demo question", MB_YESNO | MB_ICONQUESTION);
        SetDlgItemTextW(window, kEdit, answer == IDYES ? L"yes" : L"no");
      }
      return 0;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(kClosedCode);
      return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

int run_demo() {
  WNDCLASSW demo = {};
  demo.lpfnWndProc = demo_procedure;
  demo.hInstance = GetModuleHandleW(nullptr);
  demo.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  demo.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  demo.lpszClassName = L"DriverDemo";
  if (!RegisterClassW(&demo)) return 1;
  HWND window = CreateWindowExW(0, L"DriverDemo", L"Driver demo",
                                WS_VISIBLE | WS_DLGFRAME | WS_SYSMENU, 10, 10, 300, 200, nullptr,
                                nullptr, demo.hInstance, nullptr);
  if (!window) return 1;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

}  // namespace tv::driver
