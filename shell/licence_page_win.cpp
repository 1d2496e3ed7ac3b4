// The licence page (LicenseBox): carries out the licence page's logic with
// window calls. In quiet mode it hands over to the location page while it is
// being created and is never shown.
#include "platform/text.h"
#include "platform/win32/win32_platform.h"
#include "product/release.h"
#include "shell/licence_page.h"
#include "shell/licence_page_win.h"
#include "window/app_win.h"
#include "window/page_controls_win.h"
#include "window/page_paint_win.h"

namespace tv {

namespace {

// The current licence page's controls (one licence page exists at a time).
HWND g_next = nullptr;
HWND g_accept = nullptr;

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

void create_controls(HWND page) {
  const LicenceLayout layout =
      licence_layout(app().rect.width, app().rect.height, measure_page_units(page));
  HWND list = create_control(page, L"listbox", nullptr, kListStyle, licence_id::kList, layout.list);
  create_control(page, L"button", L"Cancel", kButtonStyle, licence_id::kCancel, layout.cancel);
  g_next = create_control(page, L"button", L"Next >", kButtonStyle, licence_id::kNext, layout.next);
  g_accept = create_control(page, L"button", L"I Accept This Agreement",
                            WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, licence_id::kAccept,
                            layout.accept);
  fill_list(list);
}

void on_next(HWND page) {
  if (may_go_on(SendMessageW(g_accept, BM_GETCHECK, 0, 0) == BST_CHECKED)) {
    create_page(L"LocationBox", release::kTitleWithVersion);
    DestroyWindow(page);
    return;
  }
  EnableWindow(g_next, FALSE);
  Win32Messages(page).show(kLicenseText, kLicenseTitle, MB_ICONQUESTION);
  EnableWindow(g_next, TRUE);
}

void paint(HWND page) {
  PAINTSTRUCT paint;
  HDC dc = begin_page_paint(page, &paint);
  draw_sentences(dc, licence_sentences(painted_line_height(dc)));
  EndPaint(page, &paint);
}

}  // namespace

LRESULT CALLBACK licence_page_procedure(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE:
      if (app().quiet) {
        // The location page runs the installation inside its own creation;
        // -1 destroys this page before it could ever be shown.
        create_page(L"LocationBox", release::kTitleWithVersion);
        return -1;
      }
      create_controls(page);
      return 0;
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
      switch (licence_command(HIWORD(wparam), LOWORD(wparam))) {
        case LicenceAction::kQuit:
          quit_program();
          break;
        case LicenceAction::kNext:
          on_next(page);
          break;
        case LicenceAction::kNothing:
          break;
      }
      return 0;
    case WM_DESTROY:
    case WM_CHAR:
    case WM_KEYDOWN:
      return 0;
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
      return colour_control(page, reinterpret_cast<HDC>(wparam));
  }
  return DefWindowProcW(page, message, wparam, lparam);
}

}  // namespace tv
