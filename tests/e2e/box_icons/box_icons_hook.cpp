// box_icons.dll: a hook that driver.exe sets on every thread of the desktop.
// Loaded into the driven program, it notes on each message box which system
// icon the box shows, as the box's window property "TvBoxIcon" (the MB_ICON*
// style bits, with bit 16 set to say the hook saw the icon), because the
// style a box was asked for cannot be read from another process.
#include <windows.h>

namespace {

UINT_PTR icon_style(HICON icon) {
  const struct {
    LPCWSTR id;
    UINT_PTR style;
  } kIcons[] = {{IDI_HAND, MB_ICONERROR},
                {IDI_QUESTION, MB_ICONQUESTION},
                {IDI_EXCLAMATION, MB_ICONWARNING},
                {IDI_ASTERISK, MB_ICONINFORMATION}};
  // The system icons are shared within a process: the box got these handles.
  for (const auto& known : kIcons)
    if (LoadIconW(nullptr, known.id) == icon) return known.style;
  return 0;
}

bool is_message_box(HWND window) {
  wchar_t name[16] = {};
  return window && GetClassNameW(window, name, 16) && lstrcmpW(name, L"#32770") == 0;
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK box_icon_hook(int code, WPARAM wparam,
                                                                LPARAM lparam) {
  if (code == HC_ACTION) {
    const CWPSTRUCT* sent = reinterpret_cast<const CWPSTRUCT*>(lparam);
    HWND box = GetParent(sent->hwnd);
    if (sent->message == STM_SETICON && is_message_box(box))
      SetPropW(box, L"TvBoxIcon",
               reinterpret_cast<HANDLE>(0x10000 | icon_style(reinterpret_cast<HICON>(sent->wParam))));
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}
