/* The floor of a GUI installer under Wine: loads the system libraries that
   tvsetup.exe (and the NSIS peer) load -- user32 and gdi32 bring up Wine's X11
   driver -- and does nothing with them. */
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show) {
  (void)instance, (void)previous, (void)show;
  /* Calls that keep each import; the branch is never taken. */
  if (command_line[0] == '\x01') {
    InitCommonControls();
    IsUserAnAdmin();
    CoUninitialize();
    RegCloseKey(HKEY_CURRENT_USER);
    GetStockObject(NULL_BRUSH);
    GetSysColor(COLOR_BTNFACE);
  }
  return 0;
}
