// The customization page's window procedure: a thin adapter that creates the
// controls, keeps their check marks and enabled states in step with the page's
// logic, and on an accepted Next writes the customized copy.
#include "custom/block.h"
#include "custom/block_text.h"
#include "custom/custom_copy.h"
#include "custom/custom_page.h"
#include "custom/custom_page_win.h"
#include "platform/win32/win32_platform.h"
#include "product/exit_codes.h"
#include "shell/app_win.h"
#include "shell/page_paint_win.h"

namespace tv {

namespace {

using namespace custom_control;

// One customization page per process: its controls and its lock mode.
HWND g_controls[custom_control::kCount];
uint8_t g_lock_mode = 0;

HWND control(custom_control::Role which) { return g_controls[which]; }

bool is_checked(custom_control::Role which) {
  return (SendMessageW(control(which), BM_GETSTATE, 0, 0) & BST_CHECKED) != 0;
}

void set_check(HWND button, bool checked) {
  SendMessageW(button, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void create_controls(HWND page, const CREATESTRUCTW& created) {
  HDC dc = GetDC(page);
  TEXTMETRICW metrics = {};
  GetTextMetricsW(dc, &metrics);
  ReleaseDC(page, dc);
  const auto specs = custom_page_controls(created.cx, created.cy, metrics.tmAveCharWidth,
                                          metrics.tmHeight + metrics.tmExternalLeading);
  const WPARAM font = reinterpret_cast<WPARAM>(GetStockObject(ANSI_VAR_FONT));
  for (size_t i = 0; i < specs.size(); ++i) {
    const ControlSpec& s = specs[i];
    g_controls[i] = CreateWindowExW(
        0, reinterpret_cast<const wchar_t*>(s.window_class),
        reinterpret_cast<const wchar_t*>(s.text), s.style, s.x, s.y, s.width, s.height, page,
        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(s.id)), app().instance, nullptr);
    SendMessageW(g_controls[i], WM_SETFONT, font, TRUE);
  }
  g_lock_mode = 0;
  set_check(control(kLockRadio0), true);
}

// Shows what a click changed: check marks, enabled groups, the checked radio.
void show_state(const CustomPageState& before, const CustomPageState& after) {
  if (before.server_checked != after.server_checked) {
    set_check(control(kServerBox), after.server_checked);
    for (custom_control::Role c : {kServerLabel, kServerField, kLockRadio0, kLockRadio1, kLockRadio2})
      EnableWindow(control(c), after.server_checked);
  }
  if (before.documentation_checked != after.documentation_checked) {
    set_check(control(kDocumentationBox), after.documentation_checked);
    for (custom_control::Role c : {kDocumentationLabel, kDocumentationField})
      EnableWindow(control(c), after.documentation_checked);
  }
  if (before.lock_mode != after.lock_mode) {
    set_check(control(static_cast<custom_control::Role>(kLockRadio0 + before.lock_mode)), false);
    set_check(control(static_cast<custom_control::Role>(kLockRadio0 + after.lock_mode)), true);
  }
  g_lock_mode = after.lock_mode;
}

// The field's whole text as typed, in UTF-16; the checks of Next decide what
// of it the block can carry.
std::u16string field_text(custom_control::Role field) {
  const int length = GetWindowTextLengthW(control(field));
  if (length <= 0) return {};
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  const int got = GetWindowTextW(control(field), reinterpret_cast<wchar_t*>(text.data()), length + 1);
  text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return text;
}

void end_page(int exit_code) {
  app().exit_code = exit_code;
  quit_program();
}

void press_next(HWND page) {
  const bool documentation_checked = is_checked(kDocumentationBox);
  const bool server_checked = is_checked(kServerBox);
  const std::u16string documentation = documentation_checked ? field_text(kDocumentationField) : u"";
  const std::u16string server = server_checked ? field_text(kServerField) : u"";
  Win32Messages messages(page);
  if (const auto refusal =
          check_customization(documentation_checked, documentation, server_checked, server)) {
    messages.show(refusal->text, refusal->title, refusal->style);
    return;
  }
  Customization choices;
  choices.documentation = to_block_bytes(documentation);
  choices.server = to_block_bytes(server);
  choices.lock_mode = g_lock_mode;
  // From here every outcome ends the program.
  EnableWindow(control(kNext), FALSE);
  EnableWindow(control(kCancel), FALSE);
  Win32Files files;
  Win32Environment environment;
  const CopyResult result =
      write_customized_copy(files, messages, environment.module_path(),
                            own_block().first<kMarkerSize>(), choices);
  messages.note(result.written() ? u"customized copy: written to " + result.output_path
                                 : u"customized copy: not written: " + outcome_note(result.outcome));
  end_page(result.outcome.exit_code);
}

void command(HWND page, WPARAM wparam) {
  const CustomPageState before = {is_checked(kServerBox), is_checked(kDocumentationBox),
                                  g_lock_mode};
  CustomPageState after = before;
  switch (on_custom_command(HIWORD(wparam), LOWORD(wparam), after)) {
    case CustomPageAction::kQuit:
      end_page(kExitOk);
      return;
    case CustomPageAction::kNext:
      press_next(page);
      return;
    case CustomPageAction::kNone:
      show_state(before, after);
      return;
  }
}

void paint(HWND page) {
  PAINTSTRUCT paint;
  HDC dc = begin_page_paint(page, &paint);
  for (size_t i = 0; i < kCustomPageLines.size(); ++i) {
    const std::u16string_view line = kCustomPageLines[i];
    TextOutW(dc, kCustomPageLineX, kCustomPageLineY[i],
             reinterpret_cast<const wchar_t*>(line.data()), static_cast<int>(line.size()));
  }
  EndPaint(page, &paint);
}

}  // namespace

LRESULT CALLBACK custom_page_procedure(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE:
      create_controls(page, *reinterpret_cast<const CREATESTRUCTW*>(lparam));
      return 0;
    case WM_PAINT:
      paint(page);
      return 0;
    case WM_COMMAND:
      command(page, wparam);
      return 0;
    case WM_CLOSE:
      end_page(kExitOk);
      return 0;
    case WM_DESTROY:
    case WM_SIZE:
    case WM_KEYDOWN:
    case WM_CHAR:
      return 0;
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
      return colour_control(page, reinterpret_cast<HDC>(wparam));
  }
  return DefWindowProcW(page, message, wparam, lparam);
}

}  // namespace tv
