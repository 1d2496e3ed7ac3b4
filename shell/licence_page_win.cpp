// The licence page (LicenseBox): carries out the licence page's logic with
// window calls. In quiet mode it hands over to the location page while it is
// being created and is never shown.
#include "platform/text.h"
#include "platform/win32/win32_platform.h"
#include "shell/licence_page.h"
#include "shell/licence_page_win.h"
#include "shell/location_page_win.h"
#include "window/app_win.h"
#include "window/page_controls_win.h"
#include "window/page_paint_win.h"
#include "window/page_window_win.h"

namespace tv {

namespace {

// One licence page's state: the controls its commands read.
struct LicencePage {
  HWND next = nullptr;
  HWND accept = nullptr;
};

constexpr DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOTIFY |
                             LBS_NOREDRAW;
constexpr DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON;

// Inserts the licence text line by line, in place; the list draws once at the end.
void fill_list(HWND list) {
  const std::string_view text = app().licence;
  size_t offset = 0;
  WPARAM index = 0;
  while (const std::optional<std::string_view> entry = next_licence_entry(text, &offset)) {
    const std::u16string line = widen(*entry);
    SendMessageW(list, LB_INSERTSTRING, index++, reinterpret_cast<LPARAM>(wide(line)));
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
}

void create_controls(LicencePage& state, HWND page) {
  const LicenceLayout layout =
      licence_layout(app().rect.width, app().rect.height, measure_page_units(page));
  HWND list = create_control(page, L"listbox", nullptr, kListStyle, licence_id::kList, layout.list);
  create_control(page, L"button", L"Cancel", kButtonStyle, licence_id::kCancel, layout.cancel);
  state.next =
      create_control(page, L"button", L"Next >", kButtonStyle, licence_id::kNext, layout.next);
  state.accept = create_control(page, L"button", L"I Accept This Agreement",
                                WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, licence_id::kAccept,
                                layout.accept);
  fill_list(list);
}

// Going on destroys this page (and its state) last.
void on_next(LicencePage& state, HWND page) {
  if (may_go_on(SendMessageW(state.accept, BM_GETCHECK, 0, 0) == BST_CHECKED)) {
    open_location_page();
    DestroyWindow(page);
    return;
  }
  EnableWindow(state.next, FALSE);
  Win32Messages(page).show(kLicenseText, kLicenseTitle, MB_ICONQUESTION);
  EnableWindow(state.next, TRUE);
}

LRESULT on_create(LicencePage& state, HWND page, WPARAM, LPARAM) {
  if (app().quiet) {
    // The location page runs the installation inside its own creation;
    // -1 destroys this page before it could ever be shown.
    open_location_page();
    return -1;
  }
  create_controls(state, page);
  return 0;
}

LRESULT on_paint(LicencePage&, HWND page, WPARAM, LPARAM) {
  PAINTSTRUCT paint;
  HDC dc = begin_page_paint(page, &paint);
  draw_sentences(dc, licence_sentences(painted_line_height(dc)));
  EndPaint(page, &paint);
  return 0;
}

LRESULT on_command(LicencePage& state, HWND page, WPARAM wparam, LPARAM) {
  switch (licence_command(HIWORD(wparam), LOWORD(wparam))) {
    case LicenceAction::kQuit:
      quit_program();
      break;
    case LicenceAction::kNext:
      on_next(state, page);
      break;
    case LicenceAction::kNothing:
      break;
  }
  return 0;
}

constexpr PageRoute<LicencePage> kRoutes[] = {
    {WM_CREATE, on_create},
    {WM_SIZE, invalidate_page<LicencePage>},
    {WM_PAINT, on_paint},
    {WM_CLOSE, quit_on_close<LicencePage>},
    {WM_COMMAND, on_command},
    {WM_DESTROY, ignore_message<LicencePage>},
    {WM_CHAR, ignore_message<LicencePage>},
    {WM_KEYDOWN, ignore_message<LicencePage>},
    {WM_CTLCOLORBTN, colour_page_control<LicencePage>},
    {WM_CTLCOLORDLG, colour_page_control<LicencePage>},
    {WM_CTLCOLORSTATIC, colour_page_control<LicencePage>},
};

}  // namespace

LRESULT CALLBACK licence_page_procedure(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  return dispatch_page_message<LicencePage>(kRoutes, page, message, wparam, lparam);
}

void open_licence_page(std::u16string_view title) {
  open_page<LicencePage>(kLicencePageClass, title);
}

}  // namespace tv
