// The location page (LocationBox): asks for the install directory, runs the
// installation inside the Install command (or inside its own creation in
// quiet mode) and shows the run's progress in its status line.
#include <windows.h>

#include <commctrl.h>

#include "custom/block.h"
#include "platform/win32/places_win.h"
#include "platform/win32/win32_platform.h"
#include "product/release.h"
#include "shell/location_page.h"
#include "shell/location_page_win.h"
#include "window/app_win.h"
#include "window/page_controls_win.h"
#include "window/page_paint_win.h"

namespace tv {

namespace {

// The current location page's controls, which the run reaches; buttons are
// absent in quiet mode.
HWND g_directory = nullptr;
HWND g_cancel = nullptr;
HWND g_install = nullptr;
HWND g_back = nullptr;

// The status-line inputs; written by the run only.
InstallProgress g_progress;

constexpr DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON;

class PageRunView : public RunView {
 public:
  explicit PageRunView(HWND page) : page_(page), line_height_(status_line_height(page)) {}

  std::u16string directory_text() override {
    const LRESULT length = SendMessageW(g_directory, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT got =
        SendMessageW(g_directory, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(got));
    return u16(text);
  }

  void disable_buttons() override {
    for (HWND button : {g_back, g_install, g_cancel})
      if (button != nullptr) EnableWindow(button, FALSE);
  }

  // Only the status line's band is invalidated: the rest of the page and its
  // controls are unchanged and need no repaint. A hidden page (quiet mode
  // runs inside its creation) has nothing to paint, so no call is made at all.
  void repaint() override {
    if (!IsWindowVisible(page_)) return;
    RECT band;
    GetClientRect(page_, &band);
    band.top = status_line_y(band.bottom);
    band.bottom = band.top + line_height_;
    RedrawWindow(page_, &band, nullptr, RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_UPDATENOW);
  }

 private:
  // The height of one line in the font the status line is painted with.
  static int status_line_height(HWND page) {
    HDC dc = GetDC(page);
    SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
    const int height = painted_line_height(dc);
    ReleaseDC(page, dc);
    return height;
  }

  HWND page_;
  int line_height_;
};

void run(HWND page) {
  Win32Files files;
  Win32Registry registry;
  Win32Messages owned(page);
  Win32Messages unowned(nullptr);
  Win32Environment environment;
  Win32Places places;
  Win32Shortcuts shortcuts;
  PageRunView view(page);
  InstallContext context{files,        registry,   owned, unowned, environment, places, shortcuts,
                         view,         app().archive, own_block(), app().all_users_desktop,
                         app().quiet,  app().no_check};
  const RunEnd end = run_end(run_installation(context, g_progress), app().quiet);
  if (!end.quit) return;
  app().exit_code = end.exit_code;
  quit_program();
}

// Creates the page's controls; false in quiet mode, where the run has been
// started instead and the page must never be shown.
bool create_controls(HWND page) {
  const LocationLayout layout =
      location_layout(app().rect.width, app().rect.height, measure_page_units(page));
  InitCommonControls();
  const std::u16string directory(release::kDefaultInstallDirectory);
  g_directory = create_control(page, L"edit", wide(directory), WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL,
                               location_id::kDirectory, layout.directory);
  g_cancel = g_install = g_back = nullptr;
  if (app().quiet) {
    run(page);
    return false;
  }
  SendMessageW(g_directory, EM_LIMITTEXT, kDirectoryFieldLimit, 0);
  g_cancel = create_control(page, L"button", L"Cancel", kButtonStyle, location_id::kCancel,
                            layout.cancel);
  g_install = create_control(page, L"button", L"Install", kButtonStyle, location_id::kInstall,
                             layout.install);
  g_back = create_control(page, L"button", L"< Back", kButtonStyle, location_id::kBack, layout.back);
  return true;
}

void go_back(HWND page) {
  create_page(L"LicenseBox", release::kProductTitle);
  DestroyWindow(page);
}

void paint(HWND page) {
  PAINTSTRUCT paint;
  HDC dc = begin_page_paint(page, &paint);
  draw_sentences(dc, location_sentences(painted_line_height(dc)));
  RECT client;
  GetClientRect(page, &client);
  const std::u16string status = status_line(g_progress);
  TextOutW(dc, 20, status_line_y(client.bottom), wide(status), static_cast<int>(status.size()));
  EndPaint(page, &paint);
}

}  // namespace

LRESULT CALLBACK location_page_procedure(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE:
      // In quiet mode -1 destroys the page once the run is over, unseen.
      return create_controls(page) ? 0 : -1;
    case WM_SIZE:
      InvalidateRect(page, nullptr, TRUE);
      return 0;
    case WM_PAINT:
      paint(page);
      return 0;
    case WM_CLOSE:
      quit_program();
      return 0;
    case WM_COMMAND:
      switch (location_command(HIWORD(wparam), LOWORD(wparam))) {
        case LocationAction::kQuit:
          quit_program();
          break;
        case LocationAction::kInstall:
          run(page);
          break;
        case LocationAction::kBack:
          go_back(page);
          break;
        case LocationAction::kNothing:
          break;
      }
      return 0;
    case WM_DESTROY:
    case WM_CHAR:
      return 0;
  }
  return DefWindowProcW(page, message, wparam, lparam);
}

}  // namespace tv
