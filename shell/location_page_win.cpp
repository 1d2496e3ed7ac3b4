// The location page (LocationBox): asks for the install directory, runs the
// installation inside the Install command (or inside its own creation in
// quiet mode) and shows the run's progress in its status line.
#include <windows.h>

#include <commctrl.h>

#include "custom/block.h"
#include "platform/win32/places_win.h"
#include "platform/win32/win32_platform.h"
#include "product/release.h"
#include "shell/licence_page_win.h"
#include "shell/location_page.h"
#include "shell/location_page_win.h"
#include "window/app_win.h"
#include "window/page_controls_win.h"
#include "window/page_paint_win.h"
#include "window/page_window_win.h"

namespace tv {

namespace {

// One location page's state: the controls the run reaches (the buttons are
// absent in quiet mode) and the status line's inputs, written by the run only.
struct LocationPage {
  HWND directory = nullptr;
  HWND cancel = nullptr;
  HWND install = nullptr;
  HWND back = nullptr;
  InstallProgress progress;
};

constexpr DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON;

class PageRunView : public RunView {
 public:
  PageRunView(LocationPage& state, HWND page)
      : state_(state), page_(page), line_height_(status_line_height(page)) {}

  std::u16string directory_text() override {
    const LRESULT length = SendMessageW(state_.directory, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT got = SendMessageW(state_.directory, WM_GETTEXT, text.size(),
                                     reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(got));
    return u16(text);
  }

  void disable_buttons() override {
    for (HWND button : {state_.back, state_.install, state_.cancel})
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

  LocationPage& state_;
  HWND page_;
  int line_height_;
};

void run(LocationPage& state, HWND page) {
  Win32Files files;
  Win32Registry registry;
  Win32Messages owned(page);
  Win32Messages unowned(nullptr);
  Win32Environment environment;
  Win32Places places;
  Win32Shortcuts shortcuts;
  PageRunView view(state, page);
  InstallContext context{files,        registry,   owned, unowned, environment, places, shortcuts,
                         view,         app().archive, own_block(), app().all_users_desktop,
                         app().quiet,  app().no_check};
  const RunEnd end = run_end(run_installation(context, state.progress), app().quiet);
  if (!end.quit) return;
  app().exit_code = end.exit_code;
  quit_program();
}

// Creates the page's controls; false in quiet mode, where the run has been
// started instead and the page must never be shown.
bool create_controls(LocationPage& state, HWND page) {
  const LocationLayout layout =
      location_layout(app().rect.width, app().rect.height, measure_page_units(page));
  InitCommonControls();
  const std::u16string directory(release::kDefaultInstallDirectory);
  state.directory = create_control(page, L"edit", wide(directory),
                                   WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, location_id::kDirectory,
                                   layout.directory);
  if (app().quiet) {
    run(state, page);
    return false;
  }
  SendMessageW(state.directory, EM_LIMITTEXT, kDirectoryFieldLimit, 0);
  state.cancel = create_control(page, L"button", L"Cancel", kButtonStyle, location_id::kCancel,
                                layout.cancel);
  state.install = create_control(page, L"button", L"Install", kButtonStyle, location_id::kInstall,
                                 layout.install);
  state.back =
      create_control(page, L"button", L"< Back", kButtonStyle, location_id::kBack, layout.back);
  return true;
}

// Going back destroys this page (and its state) last.
void go_back(HWND page) {
  open_licence_page(release::kProductTitle);
  DestroyWindow(page);
}

LRESULT on_create(LocationPage& state, HWND page, WPARAM, LPARAM) {
  // In quiet mode -1 destroys the page once the run is over, unseen.
  return create_controls(state, page) ? 0 : -1;
}

LRESULT on_paint(LocationPage& state, HWND page, WPARAM, LPARAM) {
  PAINTSTRUCT paint;
  HDC dc = begin_page_paint(page, &paint);
  draw_sentences(dc, location_sentences(painted_line_height(dc)));
  RECT client;
  GetClientRect(page, &client);
  const std::u16string status = status_line(state.progress);
  TextOutW(dc, 20, status_line_y(client.bottom), wide(status), static_cast<int>(status.size()));
  EndPaint(page, &paint);
  return 0;
}

LRESULT on_command(LocationPage& state, HWND page, WPARAM wparam, LPARAM) {
  switch (location_command(HIWORD(wparam), LOWORD(wparam))) {
    case LocationAction::kQuit:
      quit_program();
      break;
    case LocationAction::kInstall:
      run(state, page);
      break;
    case LocationAction::kBack:
      go_back(page);
      break;
    case LocationAction::kNothing:
      break;
  }
  return 0;
}

constexpr PageRoute<LocationPage> kRoutes[] = {
    {WM_CREATE, on_create},
    {WM_SIZE, invalidate_page<LocationPage>},
    {WM_PAINT, on_paint},
    {WM_CLOSE, quit_on_close<LocationPage>},
    {WM_COMMAND, on_command},
    {WM_DESTROY, ignore_message<LocationPage>},
    {WM_CHAR, ignore_message<LocationPage>},
};

}  // namespace

LRESULT CALLBACK location_page_procedure(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  return dispatch_page_message<LocationPage>(kRoutes, page, message, wparam, lparam);
}

void open_location_page() { open_page<LocationPage>(kLocationPageClass, release::kTitleWithVersion); }

}  // namespace tv
