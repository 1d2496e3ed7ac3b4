// The customization page's window (CustomBox): a thin adapter that creates the
// controls, keeps their check marks and enabled states in step with the page's
// logic, and on an accepted Next writes the customized copy.
#include "custom/block.h"
#include "custom/block_text.h"
#include "custom/custom_copy.h"
#include "custom/custom_page.h"
#include "custom/custom_page_win.h"
#include "platform/win32/win32_platform.h"
#include "product/exit_codes.h"
#include "product/release.h"
#include "window/app_win.h"
#include "window/page_controls_win.h"
#include "window/page_paint_win.h"
#include "window/page_window_win.h"

namespace tv {

namespace {

using namespace custom_control;

// One customization page's state: its controls and its lock mode.
struct CustomPage {
  // Indexed by custom_control::Role and filled by create_controls in creation order; control()
  // relies on that index.
  HWND controls[custom_control::kCount] = {};
  // The radio currently checked: on_command builds the page state from the two boxes' live marks
  // plus this field, and show_state updates it after each click.
  uint8_t lock_mode = 0;

  HWND control(custom_control::Role which) const { return controls[which]; }
  // Box state comes from the control's own mark (the BST_CHECKED bit of BM_GETSTATE), so it always
  // matches what the user sees.
  bool is_checked(custom_control::Role which) const {
    return (SendMessageW(control(which), BM_GETSTATE, 0, 0) & BST_CHECKED) != 0;
  }
};

// The boxes and radios are not auto-styled, so without this message a click would leave the mark
// unchanged.
void set_check(HWND button, bool checked) {
  SendMessageW(button, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void create_controls(CustomPage& state, HWND page) {
  // The page's size comes from app().rect and the layout units from the page window's own font.
  const auto specs =
      custom_page_controls(app().rect.width, app().rect.height, measure_page_units(page));
  for (size_t i = 0; i < specs.size(); ++i) {
    const ControlSpec& s = specs[i];
    state.controls[i] =
        create_control(page, wide_units(s.window_class), wide_units(s.text), s.style, s.id, s.box);
  }
  // Mode 0 with radio 0 marked matches CustomPageState's default, so the first radio click clears
  // a mark that is really there.
  state.lock_mode = 0;
  set_check(state.control(kLockRadio0), true);
}

// Shows what a click changed: check marks, enabled groups, the checked radio.
void show_state(CustomPage& state, const CustomPageState& before, const CustomPageState& after) {
  if (before.server_checked != after.server_checked) {
    set_check(state.control(kServerBox), after.server_checked);
    // Unchecking disables the group again; the field keeps its text, but press_next does not read
    // it.
    for (custom_control::Role c : {kServerLabel, kServerField, kLockRadio0, kLockRadio1, kLockRadio2})
      EnableWindow(state.control(c), after.server_checked);
  }
  if (before.documentation_checked != after.documentation_checked) {
    set_check(state.control(kDocumentationBox), after.documentation_checked);
    for (custom_control::Role c : {kDocumentationLabel, kDocumentationField})
      EnableWindow(state.control(c), after.documentation_checked);
  }
  // Non-auto radios do not clear their siblings, so the old mode's button is cleared before the
  // new one is marked: going from mode 0 to 2 clears kLockRadio0 and marks kLockRadio2.
  if (before.lock_mode != after.lock_mode) {
    set_check(state.control(static_cast<custom_control::Role>(kLockRadio0 + before.lock_mode)),
              false);
    set_check(state.control(static_cast<custom_control::Role>(kLockRadio0 + after.lock_mode)), true);
  }
  state.lock_mode = after.lock_mode;
}

// The field's whole text as typed, in UTF-16; the checks of Next decide what
// of it the block can carry.
std::u16string field_text(HWND field) {
  // An empty or failed length gives an empty string without calling GetWindowTextW.
  const int length = GetWindowTextLengthW(field);
  if (length <= 0) return {};
  // One extra unit for the NUL that GetWindowTextW writes; the resize keeps only what was copied,
  // so length 5 gives a buffer of 6 and, with 5 copied, a text of 5.
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  const int got = GetWindowTextW(field, wide_buffer(text), length + 1);
  text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return text;
}

// Cancel and close leave through here with kExitOk, and Next with the copy's own exit code.
void end_page(int exit_code) {
  app().exit_code = exit_code;
  quit_program();
}

void press_next(CustomPage& state, HWND page) {
  // A field is read only when its box is checked, so an unchecked field's old text never reaches
  // the checks or the block.
  const bool documentation_checked = state.is_checked(kDocumentationBox);
  const bool server_checked = state.is_checked(kServerBox);
  const std::u16string documentation =
      documentation_checked ? field_text(state.control(kDocumentationField)) : u"";
  const std::u16string server = server_checked ? field_text(state.control(kServerField)) : u"";
  Win32Messages messages(page);
  // A refusal shows its box and returns with Next and Cancel still enabled, so the user can
  // correct the field and press Next again.
  if (const auto refusal =
          check_customization(documentation_checked, documentation, server_checked, server)) {
    messages.show(refusal->text, refusal->title, refusal->style);
    return;
  }
  Customization choices;
  // An unchecked field gives an empty string here, which the copy takes as no server chosen (mode
  // byte 10).
  choices.documentation = to_block_bytes(documentation);
  choices.server = to_block_bytes(server);
  // Passed even when the server box is unchecked; the copy then writes mode byte 10 whatever this
  // value is.
  choices.lock_mode = state.lock_mode;
  // From here every outcome ends the program.
  EnableWindow(state.control(kNext), FALSE);
  EnableWindow(state.control(kCancel), FALSE);
  Win32Files files;
  Win32Environment environment;
  const CopyResult result =
      write_customized_copy(files, messages, environment.module_path(),
                            own_block().first<kMarkerSize>(), choices);
  // The program ends whether or not the copy was written; its messages have already been shown.
  end_page(result.outcome.exit_code);
}

LRESULT on_create(CustomPage& state, HWND page, WPARAM, LPARAM) {
  create_controls(state, page);
  return 0;
}

LRESULT on_paint(CustomPage&, HWND page, WPARAM, LPARAM) {
  PAINTSTRUCT paint;
  HDC dc = begin_page_paint(page, &paint);
  draw_sentences(dc, kCustomPageSentences);
  EndPaint(page, &paint);
  return 0;
}

LRESULT on_command(CustomPage& state, HWND page, WPARAM wparam, LPARAM) {
  // Built from the live box marks plus the stored lock mode, then copied, so on_custom_command can
  // change after while before keeps what is on screen.
  const CustomPageState before = {state.is_checked(kServerBox),
                                  state.is_checked(kDocumentationBox), state.lock_mode};
  CustomPageState after = before;
  // WM_COMMAND packs the notification code in the high word and the control id in the low word.
  switch (on_custom_command(HIWORD(wparam), LOWORD(wparam), after)) {
    case CustomPageAction::kQuit:
      end_page(kExitOk);
      break;
    case CustomPageAction::kNext:
      press_next(state, page);
      break;
    case CustomPageAction::kNone:
      // Only kNone redraws; Cancel and Next leave the marks as they are.
      show_state(state, before, after);
      break;
  }
  return 0;
}

LRESULT on_close(CustomPage&, HWND, WPARAM, LPARAM) {
  // Closing the window counts as Cancel: kExitOk, and no copy is written.
  end_page(kExitOk);
  return 0;
}

constexpr PageRoute<CustomPage> kRoutes[] = {
    {WM_CREATE, on_create},
    {WM_PAINT, on_paint},
    {WM_COMMAND, on_command},
    {WM_CLOSE, on_close},
    {WM_DESTROY, ignore_message<CustomPage>},
    {WM_SIZE, ignore_message<CustomPage>},
    {WM_KEYDOWN, ignore_message<CustomPage>},
    {WM_CHAR, ignore_message<CustomPage>},
    {WM_CTLCOLORBTN, colour_page_control<CustomPage>},
    {WM_CTLCOLORDLG, colour_page_control<CustomPage>},
    {WM_CTLCOLORSTATIC, colour_page_control<CustomPage>},
};

}  // namespace

LRESULT CALLBACK custom_page_procedure(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  return dispatch_page_message<CustomPage>(kRoutes, page, message, wparam, lparam);
}

void open_custom_page() { open_page<CustomPage>(kCustomPageClass, release::kCustomTitle); }

}  // namespace tv
