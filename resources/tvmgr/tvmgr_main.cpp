// The sample Lexor client: a tiny window that shows the settings it finds in
// its release's version key, so that an installation can be checked by eye.
#include <windows.h>

#include <string>

namespace {

constexpr wchar_t kVersionKey[] = L"Software\\Tavrine\\Corvelle\\2.0\\20180316";

std::wstring read_setting(HKEY key, const wchar_t* name) {
  DWORD type = 0;
  BYTE data[1024] = {};
  // Leaves room for one wide zero after the data; with the zeroed array, a REG_SZ stored without a
  // terminator still ends inside data.
  DWORD size = sizeof(data) - sizeof(wchar_t);
  // Fails for an absent value and for one larger than the 1022 bytes offered, both shown as "(not
  // set)".
  if (RegQueryValueExW(key, name, nullptr, &type, data, &size) != ERROR_SUCCESS)
    return L"(not set)";
  // A REG_DWORD whose size is not 4 falls through to "(unexpected type)".
  if (type == REG_DWORD && size == 4) {
    DWORD value = 0;
    memcpy(&value, data, 4);
    return std::to_wstring(value);
  }
  if (type == REG_SZ) return std::wstring(reinterpret_cast<const wchar_t*>(data));
  return L"(unexpected type)";
}

std::wstring describe_settings() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kVersionKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return L"The release key HKLM\\Software\\Tavrine\\Corvelle\\2.0\\20180316 is missing.";
  std::wstring text = L"Lexor client (sample) - release 2018 03 16 B\r\n\r\n";
  text += L"ServerDefault: " + read_setting(key, L"ServerDefault") + L"\r\n";
  text += L"ServerLock: " + read_setting(key, L"ServerLock") + L"\r\n";
  text += L"DocPath: " + read_setting(key, L"DocPath") + L"\r\n";
  // The key is closed only on this path; a key that failed to open needs no close.
  RegCloseKey(key);
  return text;
}

LRESULT CALLBACK client_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_DESTROY) {
    // WM_QUIT ends the loop in wWinMain, whose return is then 0.
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  WNDCLASSW type = {};
  type.lpfnWndProc = client_procedure;
  type.hInstance = instance;
  type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // A system colour index plus 1 is the form RegisterClassW accepts in place of a real brush.
  type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  type.lpszClassName = L"LexorClient";
  RegisterClassW(&type);
  HWND window = CreateWindowExW(0, L"LexorClient", L"Lexor Client", WS_OVERLAPPEDWINDOW, 100, 100,
                                460, 220, nullptr, nullptr, instance, nullptr);
  // The text is read once, at creation; settings changed later show only after a restart.
  HWND text = CreateWindowExW(0, L"static", describe_settings().c_str(), WS_CHILD | WS_VISIBLE,
                              12, 12, 420, 150, window, nullptr, instance, nullptr);
  SendMessageW(text, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
  ShowWindow(window, show);
  UpdateWindow(window);
  MSG message;
  // Greater than 0, so both WM_QUIT (0) and a GetMessageW error (-1) end the loop.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
