// driver.exe: drives a real Windows program the way a user does, for the
// end-to-end tests under Wine.
//
//   driver.exe [--timeout SECONDS] [--shots DIR] [--icons FILE] SCRIPT | - | -e COMMAND...
//   driver.exe --demo      (a window of known controls for the harness's own tests)
//
// Runs a command script from a file, from standard input (-), or from -e
// arguments (one command each). Lines: a command and its arguments separated
// by blanks; "double quotes" understand \n (line feed), \" and \\ and keep
// any other backslash; 'single quotes' are taken raw (use them for Windows
// paths); # starts a comment. CLASS is a top-level window class of the
// started program; ID is a control id (decimal or 0x hex), or ID#N for the
// N-th (from 1) control carrying that id, in creation order, when a page gives
// several controls one id; T is an optional timeout in seconds (default 10).
// Every message box's icon is read through box_icons.dll (next to driver.exe),
// a hook the driver sets before it starts anything. With --icons FILE (lines
// "ICON<TAB>TITLE", ICON one of error question warning information none), a
// box whose title is not listed, or that shows another icon, fails the script.
// Commands:
//
//   start 'COMMAND LINE'           CreateProcessW with the command line verbatim
//   adopt CLASS [T]                waits for a visible window of the class in any
//                                  process and drives that process from then on
//                                  (a program another one started, such as a
//                                  shortcut's target)
//   detach                         stops driving the program and leaves it
//                                  running (a program a later start needs
//                                  alive); boxes it showed must be matched
//   metrics                        prints METRICS <SM_CXFULLSCREEN> <SM_CYFULLSCREEN>
//   wait-window CLASS [T]          waits for a visible window of the class
//   wait-no-window CLASS [T]       waits until no window of the class exists
//   expect-no-window CLASS         once the program is idle, no window of the class
//   expect-title CLASS TEXT        the window's title
//   expect-rect CLASS X Y W H      the window's screen rectangle
//   click CLASS ID                 posts BM_CLICK (safe when it opens a box)
//   check CLASS ID / uncheck CLASS ID   clicks a check box into that state
//   send-click CLASS ID            sends BM_CLICK: returns once the page has
//                                  handled it (never for a button that opens a box)
//   expect-checked CLASS ID 0|1    BM_GETCHECK
//   expect-enabled CLASS ID 0|1    IsWindowEnabled
//   wait-checked CLASS ID 0|1 [T]  polls BM_GETCHECK until it is 0|1
//   wait-enabled CLASS ID 0|1 [T]  polls IsWindowEnabled until it is 0|1
//   wait-gone CLASS [T]            waits until no visible window of the class
//   expect-visible CLASS ID 0|1    IsWindowVisible
//   set-text CLASS ID TEXT         WM_SETTEXT
//   type CLASS ID TEXT             sends WM_CHAR for each character, as typing
//                                  does (an edit's length limit applies)
//   expect-text CLASS ID TEXT      WM_GETTEXT
//   list-count CLASS ID N          LB_GETCOUNT
//   list-item CLASS ID INDEX TEXT  LB_GETTEXT
//   expect-box TITLE TEXT [ANSWER] [T]   the next message box, in the order
//                                  they appeared; * matches any title or
//                                  text; ANSWER is the button id to press
//   answer-box ID                  presses a button of the last box matched
//                                  (expect-box without ANSWER, screenshot, answer)
//   expect-buttons ID...           the buttons of the last box matched
//   expect-icon ICON               the icon of the last box matched (error,
//                                  question, warning, information, none)
//   expect-no-box                  once the program is idle, no box is pending
//   close CLASS                    posts WM_CLOSE
//   screenshot NAME                prints SHOT NAME once the program is idle
//                                  and, with --shots DIR, waits until the
//                                  harness has written DIR\NAME.png
//   sleep MS                       waits (boxes are still recorded)
//   dump                           prints the program's windows and controls
//   wait-exit [T]                  waits for the program to end, prints EXIT <code>
//   expect-exit CODE [T]           wait-exit, and the code must be CODE
//   kill                           terminates the program
//
// Output lines: CMD <line>, STARTED <pid>, WINDOW class=".." title=".." (every
// other visible top-level window of the program, when first seen), BOX
// title=".." text=".." buttons="1:OK" icon="error" (every message box, when first seen),
// METRICS, SHOT, EXIT, DUMP, and at the end OK or FAIL line N: <line>: <why>.
// Exit code: 0 all met, 1 an expectation failed, 2 a bad script or command
// line, 3 the global timeout ran out (--timeout, default 60 s, plus every
// wait the script names: each T and each sleep). On any failure the
// program is terminated. A script must end with the program ended, and
// every message box it showed matched by expect-box.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "demo.h"
#include "script.h"

namespace tv::driver {
namespace {

constexpr DWORD kPollMs = 20;
constexpr double kDefaultWaitSeconds = 10;
constexpr UINT kSendTimeoutMs = 3000;

struct Box {
  HWND window = nullptr;
  std::wstring title;
  std::wstring text;
  std::vector<int> button_ids;
  std::string icon;
  bool matched = false;
};

struct State {
  PROCESS_INFORMATION target = {};
  bool running = false;
  std::vector<Box> boxes;
  std::vector<HWND> windows;  // visible top-level windows already printed
  std::vector<int> last_buttons;
  HWND last_box = nullptr;  // the box expect-box matched last
  std::wstring shots_dir;
  std::vector<std::pair<std::wstring, std::string>> expected_icons;  // title, icon
  const Command* current = nullptr;
  CRITICAL_SECTION output_lock;
};

State state;

void print(const std::string& line) {
  EnterCriticalSection(&state.output_lock);
  const std::string bytes = line + "\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), DWORD(bytes.size()), &written, nullptr);
  LeaveCriticalSection(&state.output_lock);
}

void terminate_target() {
  if (!state.running) return;
  TerminateProcess(state.target.hProcess, 255);
  WaitForSingleObject(state.target.hProcess, 5000);
  state.running = false;
}

void dump_windows();

[[noreturn]] void fail(const std::string& why) {
  const Command* command = state.current;
  if (command)
    print("FAIL line " + std::to_string(command->line) + ": " + command->source + ": " + why);
  else
    print("FAIL " + why);
  if (state.running && WaitForSingleObject(state.target.hProcess, 0) == WAIT_TIMEOUT) {
    dump_windows();
    print("NOTE the program was still running and has been terminated");
  }
  terminate_target();
  ExitProcess(1);
}

// --- windows of the target ---------------------------------------------------

std::wstring class_of(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return name;
}

DWORD process_of(HWND window) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  return pid;
}

BOOL CALLBACK collect_target_window(HWND window, LPARAM list) {
  if (process_of(window) == state.target.dwProcessId)
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

BOOL CALLBACK collect_window(HWND window, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

std::vector<HWND> top_level_windows() {
  std::vector<HWND> found;
  if (!state.running) return found;
  EnumWindows(collect_target_window, reinterpret_cast<LPARAM>(&found));
  return found;
}

std::vector<HWND> children_of(HWND parent) {
  std::vector<HWND> found;
  EnumChildWindows(parent, collect_window, reinterpret_cast<LPARAM>(&found));
  return found;
}

HWND find_window(const std::wstring& window_class, bool visible_only) {
  for (HWND window : top_level_windows()) {
    if (lstrcmpiW(class_of(window).c_str(), window_class.c_str()) != 0) continue;
    if (visible_only && !IsWindowVisible(window)) continue;
    return window;
  }
  return nullptr;
}

// WM_GETTEXT works across processes; GetWindowTextW on another process's
// control does not.
std::wstring text_of(HWND window) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, kSendTimeoutMs, &length))
    return L"<no answer>";
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()),
                      SMTO_NORMAL, kSendTimeoutMs, &copied);
  text.resize(std::min<size_t>(copied, length));
  return text;
}

std::wstring title_of(HWND window) {
  wchar_t title[1024] = {};
  GetWindowTextW(window, title, 1024);
  return title;
}

// Returns once the program has handled everything sent before (its thread is
// pumping messages again), or after the send timeout.
void sync_target() {
  if (!state.running) return;
  WaitForInputIdle(state.target.hProcess, kSendTimeoutMs);
  for (HWND window : top_level_windows()) {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, kSendTimeoutMs, &ignored);
  }
}

// --- message boxes ---------------------------------------------------------

bool is_message_box(HWND window) { return class_of(window) == L"#32770"; }

HWND box_text_control(HWND box) {
  if (HWND text = GetDlgItem(box, 0xFFFF)) return text;
  for (HWND child : children_of(box))
    if (lstrcmpiW(class_of(child).c_str(), L"Static") == 0 && !text_of(child).empty())
      return child;
  return nullptr;
}

std::string describe_buttons(HWND box, std::vector<int>& ids) {
  std::string list;
  for (HWND child : children_of(box)) {
    if (lstrcmpiW(class_of(child).c_str(), L"Button") != 0 || !IsWindowVisible(child)) continue;
    const int id = GetDlgCtrlID(child);
    ids.push_back(id);
    if (!list.empty()) list += ",";
    list += std::to_string(id) + ":" + to_utf8(text_of(child));
  }
  return list;
}

// What box_icons.dll noted on the box: the MB_ICON* bits it saw set.
std::string icon_of(HWND box) {
  const UINT_PTR noted = reinterpret_cast<UINT_PTR>(GetPropW(box, L"TvBoxIcon"));
  if (noted == 0) return "none";
  switch (noted & 0xF0) {
    case MB_ICONERROR: return "error";
    case MB_ICONQUESTION: return "question";
    case MB_ICONWARNING: return "warning";
    case MB_ICONINFORMATION: return "information";
  }
  return "other";
}

void check_icon(const Box& box) {
  if (state.expected_icons.empty()) return;
  for (const auto& [title, icon] : state.expected_icons) {
    if (title != box.title) continue;
    if (icon != box.icon)
      fail("the box " + quoted(box.title) + " shows the icon " + box.icon + ", not " + icon);
    return;
  }
  fail("no icon is listed for the box " + quoted(box.title));
}

bool already_seen(HWND window) {
  return std::any_of(state.boxes.begin(), state.boxes.end(), [&](const Box& box) {
    return box.window == window && IsWindow(window);
  });
}

// Prints every other visible top-level window of the program when first seen.
void note_window(HWND window) {
  if (std::find(state.windows.begin(), state.windows.end(), window) != state.windows.end()) return;
  state.windows.push_back(window);
  print("WINDOW class=" + quoted(class_of(window)) + " title=" + quoted(title_of(window)));
}

// Records and prints every message box of the program the first time it is seen.
void scan_boxes() {
  for (HWND window : top_level_windows()) {
    // Classified by class alone: a box that is closing turns invisible
    // between two calls and must not pass for a page.
    const bool box_class = is_message_box(window);
    if (!IsWindowVisible(window)) continue;
    if (!box_class) {
      note_window(window);
      continue;
    }
    if (already_seen(window)) continue;
    Box box;
    box.window = window;
    box.title = title_of(window);
    HWND text = box_text_control(window);
    box.text = text ? text_of(text) : L"";
    std::wstring list = from_utf8(describe_buttons(window, box.button_ids));
    box.icon = icon_of(window);
    print("BOX title=" + quoted(box.title) + " text=" + quoted(box.text) +
          " buttons=" + quoted(list) + " icon=" + quoted(from_utf8(box.icon)));
    state.boxes.push_back(std::move(box));
    check_icon(state.boxes.back());
  }
}

Box* next_unmatched_box() {
  for (Box& box : state.boxes)
    if (!box.matched) return &box;
  return nullptr;
}

// --- waiting ---------------------------------------------------------------

bool target_ended() {
  return state.running && WaitForSingleObject(state.target.hProcess, 0) == WAIT_OBJECT_0;
}

DWORD exit_code() {
  DWORD code = 0;
  GetExitCodeProcess(state.target.hProcess, &code);
  return code;
}

// Polls `done` every 20 ms until it holds or the timeout passes; boxes are
// recorded meanwhile. `done` sees the program's end and may stop on it.
template <typename Done>
bool poll(double seconds, Done done) {
  const ULONGLONG deadline = GetTickCount64() + ULONGLONG(seconds * 1000);
  while (true) {
    scan_boxes();
    if (done()) {
      scan_boxes();  // what `done` saw appear must be on record too
      return true;
    }
    if (GetTickCount64() >= deadline) return false;
    Sleep(kPollMs);
  }
}

void require_running() {
  if (!state.running) fail("no program started");
}

double seconds_arg(const Command& command, size_t index) {
  if (command.args.size() <= index) return kDefaultWaitSeconds;
  return std::wcstod(command.args[index].c_str(), nullptr);
}

long parse_number(const std::wstring& text) {
  wchar_t* end = nullptr;
  const long value = std::wcstol(text.c_str(), &end, 0);
  if (end == text.c_str() || *end != L'\0') fail("not a number: " + to_utf8(text));
  return value;
}

long number_arg(const Command& command, size_t index) { return parse_number(command.args[index]); }

bool flag_arg(const Command& command, size_t index) {
  const long value = number_arg(command, index);
  if (value != 0 && value != 1) fail("expected 0 or 1, not " + std::to_string(value));
  return value == 1;
}

std::string ended_note() {
  return target_ended() ? " (the program has ended with code " + std::to_string(exit_code()) + ")"
                        : "";
}

HWND wait_for_window(const std::wstring& window_class, double seconds) {
  require_running();
  HWND found = nullptr;
  poll(seconds, [&] {
    found = find_window(window_class, true);
    return found != nullptr || target_ended();
  });
  if (!found) fail("no visible " + to_utf8(window_class) + " window" + ended_note());
  return found;
}

HWND page(const Command& command) { return wait_for_window(command.args[1], kDefaultWaitSeconds); }

// The n-th (from 1) direct child with the id, in creation order: pages may
// give several controls one id.
HWND nth_control(HWND parent, long id, long n) {
  long seen = 0;
  for (HWND child : children_of(parent))
    if (GetParent(child) == parent && GetDlgCtrlID(child) == id && ++seen == n) return child;
  return nullptr;
}

// The control named by ID (GetDlgItem) or ID#N (the N-th control with that id).
HWND control(const Command& command) {
  HWND parent = page(command);
  const std::wstring& name = command.args[2];
  const size_t hash = name.find(L'#');
  const long id = parse_number(name.substr(0, hash));
  HWND item = hash == std::wstring::npos
                  ? GetDlgItem(parent, int(id))
                  : nth_control(parent, id, parse_number(name.substr(hash + 1)));
  if (!item) fail("no control " + to_utf8(name) + " on " + to_utf8(command.args[1]));
  return item;
}

void expect_equal(const std::wstring& expected, const std::wstring& actual, const char* what) {
  if (expected == actual) return;
  fail(std::string(what) + " differs\n  expected: " + quoted(expected) +
       "\n  actual:   " + quoted(actual));
}

void expect_number(long expected, long actual, const char* what) {
  if (expected == actual) return;
  fail(std::string(what) + ": expected " + std::to_string(expected) + ", got " +
       std::to_string(actual));
}

LRESULT send(HWND window, UINT message, WPARAM wparam = 0, LPARAM lparam = 0) {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(window, message, wparam, lparam, SMTO_NORMAL, kSendTimeoutMs, &result))
    fail("the program did not answer message " + std::to_string(message));
  return LRESULT(result);
}

void dump_windows() {
  for (HWND window : top_level_windows()) {
    RECT rect = {};
    GetWindowRect(window, &rect);
    print("DUMP window class=" + quoted(class_of(window)) + " title=" + quoted(title_of(window)) +
          " visible=" + std::to_string(IsWindowVisible(window) ? 1 : 0) + " rect=" +
          std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
          std::to_string(rect.right - rect.left) + "," + std::to_string(rect.bottom - rect.top));
    for (HWND child : children_of(window))
      print("DUMP   control id=" + std::to_string(GetDlgCtrlID(child)) + " class=" +
            quoted(class_of(child)) + " text=" + quoted(text_of(child)) +
            " visible=" + std::to_string(IsWindowVisible(child) ? 1 : 0) +
            " enabled=" + std::to_string(IsWindowEnabled(child) ? 1 : 0));
  }
}

// --- commands ----------------------------------------------------------------

void run_start(const Command& command) {
  if (state.running && !target_ended()) fail("a program is already running");
  std::wstring line = command.args[1];
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &state.target))
    fail("CreateProcessW failed with error " + std::to_string(GetLastError()));
  state.running = true;
  state.boxes.clear();
  state.windows.clear();
  print("STARTED " + std::to_string(state.target.dwProcessId));
}

void run_adopt(const Command& command) {
  if (state.running && !target_ended()) fail("a program is already running");
  HWND found = nullptr;
  poll(seconds_arg(command, 2), [&] {
    found = FindWindowW(command.args[1].c_str(), nullptr);
    return found != nullptr && IsWindowVisible(found);
  });
  if (!found || !IsWindowVisible(found)) fail("no visible " + to_utf8(command.args[1]) + " window");
  const DWORD pid = process_of(found);
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
  if (!process) fail("OpenProcess failed with error " + std::to_string(GetLastError()));
  state.target = {};
  state.target.hProcess = process;
  state.target.dwProcessId = pid;
  state.running = true;
  state.boxes.clear();
  state.windows.clear();
  print("ADOPTED " + std::to_string(pid));
}

void run_detach(const Command&) {
  require_running();
  scan_boxes();
  if (Box* box = next_unmatched_box()) fail("unexpected message box " + quoted(box->title));
  CloseHandle(state.target.hProcess);
  if (state.target.hThread) CloseHandle(state.target.hThread);
  state.target = {};
  state.running = false;
  print("DETACHED");
}

void run_metrics(const Command&) {
  print("METRICS " + std::to_string(GetSystemMetrics(SM_CXFULLSCREEN)) + " " +
        std::to_string(GetSystemMetrics(SM_CYFULLSCREEN)));
}

void run_wait_window(const Command& command) { wait_for_window(command.args[1], seconds_arg(command, 2)); }

void run_wait_no_window(const Command& command) {
  require_running();
  if (!poll(seconds_arg(command, 2), [&] { return !find_window(command.args[1], false); }))
    fail("a " + to_utf8(command.args[1]) + " window is still there");
}

void run_expect_no_window(const Command& command) {
  require_running();
  sync_target();
  scan_boxes();
  if (HWND window = find_window(command.args[1], false))
    fail("found a " + to_utf8(command.args[1]) + " window titled " + quoted(title_of(window)));
}

void run_expect_title(const Command& command) {
  expect_equal(command.args[2], title_of(page(command)), "title");
}

void run_expect_rect(const Command& command) {
  RECT rect = {};
  GetWindowRect(page(command), &rect);
  const long actual[] = {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
  const char* names[] = {"x", "y", "width", "height"};
  for (size_t i = 0; i < 4; ++i) expect_number(number_arg(command, 2 + i), actual[i], names[i]);
}

void run_click(const Command& command) {
  if (!PostMessageW(control(command), BM_CLICK, 0, 0)) fail("PostMessageW failed");
}

void run_send_click(const Command& command) { send(control(command), BM_CLICK); }

void set_check(const Command& command, bool checked) {
  HWND box = control(command);
  if ((send(box, BM_GETCHECK) == BST_CHECKED) != checked) send(box, BM_CLICK);
  if ((send(box, BM_GETCHECK) == BST_CHECKED) != checked) fail("the box did not change state");
}

void run_check(const Command& command) { set_check(command, true); }
void run_uncheck(const Command& command) { set_check(command, false); }

void run_expect_checked(const Command& command) {
  const bool expected = flag_arg(command, 3);
  expect_number(expected, send(control(command), BM_GETCHECK) == BST_CHECKED, "checked");
}

void run_expect_enabled(const Command& command) {
  const bool expected = flag_arg(command, 3);
  expect_number(expected, IsWindowEnabled(control(command)) ? 1 : 0, "enabled");
}

// Polls the control's state until it is the expected one or the time runs out.
template <typename Read>
void wait_state(const Command& command, const char* what, Read read) {
  const bool expected = flag_arg(command, 3);
  HWND item = control(command);
  bool actual = !expected;
  if (!poll(seconds_arg(command, 4), [&] {
        actual = read(item);
        return actual == expected || target_ended();
      }) || actual != expected)
    fail(std::string(what) + " stayed " + std::to_string(actual ? 1 : 0) + ended_note());
}

void run_wait_checked(const Command& command) {
  wait_state(command, "checked", [](HWND item) { return send(item, BM_GETCHECK) == BST_CHECKED; });
}

void run_wait_enabled(const Command& command) {
  wait_state(command, "enabled", [](HWND item) { return IsWindowEnabled(item) != FALSE; });
}

void run_wait_gone(const Command& command) {
  require_running();
  if (!poll(seconds_arg(command, 2), [&] { return !find_window(command.args[1], true); }))
    fail("a visible " + to_utf8(command.args[1]) + " window is still there");
}

void run_expect_visible(const Command& command) {
  const bool expected = flag_arg(command, 3);
  expect_number(expected, IsWindowVisible(control(command)) ? 1 : 0, "visible");
}

void run_set_text(const Command& command) {
  if (!send(control(command), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(command.args[3].c_str())))
    fail("WM_SETTEXT was refused");
}

void run_type(const Command& command) {
  HWND field = control(command);
  for (const wchar_t c : command.args[3]) send(field, WM_CHAR, WPARAM(c), 1);
}

void run_expect_text(const Command& command) {
  expect_equal(command.args[3], text_of(control(command)), "text");
}

void run_list_count(const Command& command) {
  expect_number(number_arg(command, 3), long(send(control(command), LB_GETCOUNT)), "item count");
}

void run_list_item(const Command& command) {
  HWND list = control(command);
  const long index = number_arg(command, 3);
  const LRESULT length = send(list, LB_GETTEXTLEN, WPARAM(index));
  if (length == LB_ERR) fail("no item " + std::to_string(index));
  std::wstring text(size_t(length) + 1, L'\0');
  const LRESULT copied = send(list, LB_GETTEXT, WPARAM(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(size_t(std::clamp<LRESULT>(copied, 0, length)));
  expect_equal(command.args[4], text, "item text");
}

bool matches(const std::wstring& pattern, const std::wstring& actual) {
  return pattern == L"*" || pattern == actual;
}

void press_box_button(Box& box, long id) {
  if (std::find(box.button_ids.begin(), box.button_ids.end(), id) == box.button_ids.end())
    fail("the box has no button " + std::to_string(id));
  PostMessageW(GetDlgItem(box.window, int(id)), BM_CLICK, 0, 0);
  HWND window = box.window;
  if (!poll(kDefaultWaitSeconds, [&] { return !IsWindow(window) || !IsWindowVisible(window); }))
    fail("the box stayed open after pressing " + std::to_string(id));
}

void run_expect_box(const Command& command) {
  require_running();
  Box* box = nullptr;
  if (!poll(seconds_arg(command, 4), [&] {
        box = next_unmatched_box();
        return box != nullptr || target_ended();
      }) || !box)
    fail("no message box appeared" + ended_note());
  box->matched = true;
  state.last_buttons = box->button_ids;
  state.last_box = box->window;
  if (!matches(command.args[1], box->title)) expect_equal(command.args[1], box->title, "box title");
  if (!matches(command.args[2], box->text)) expect_equal(command.args[2], box->text, "box text");
  if (command.args.size() > 3) press_box_button(*box, number_arg(command, 3));
}

void run_answer_box(const Command& command) {
  for (Box& box : state.boxes)
    if (box.window == state.last_box && box.matched) return press_box_button(box, number_arg(command, 1));
  fail("no box was matched to answer");
}

void run_expect_buttons(const Command& command) {
  std::vector<int> expected;
  for (size_t i = 1; i < command.args.size(); ++i) expected.push_back(int(number_arg(command, i)));
  if (expected == state.last_buttons) return;
  std::string actual;
  for (int id : state.last_buttons) actual += " " + std::to_string(id);
  fail("the box's buttons were" + (actual.empty() ? std::string(" none") : actual));
}

void run_expect_icon(const Command& command) {
  for (const Box& box : state.boxes)
    if (box.window == state.last_box && box.matched)
      return expect_equal(command.args[1], from_utf8(box.icon), "box icon");
  fail("no box was matched");
}

void run_expect_no_box(const Command&) {
  sync_target();
  scan_boxes();
  if (Box* box = next_unmatched_box()) fail("a message box is pending: " + quoted(box->title));
}

void run_close(const Command& command) {
  if (!PostMessageW(page(command), WM_CLOSE, 0, 0)) fail("PostMessageW failed");
}

bool file_exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Has every window of the program paint what is pending (RedrawWindow sends
// WM_PAINT across threads and waits for it), then waits until the program is
// back in its message loop, where Wine hands what it drew to the X server.
void paint_now() {
  for (HWND window : top_level_windows())
    RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  sync_target();
}

void run_screenshot(const Command& command) {
  sync_target();
  paint_now();
  scan_boxes();
  print("SHOT " + to_utf8(command.args[1]));
  if (state.shots_dir.empty()) return;
  const std::wstring shot = state.shots_dir + L"\\" + command.args[1] + L".png";
  if (!poll(15, [&] { return file_exists(shot); }))
    fail("the harness wrote no " + to_utf8(shot));
}

void run_sleep(const Command& command) {
  const long ms = number_arg(command, 1);
  poll(double(ms) / 1000, [] { return false; });
}

void run_dump(const Command&) {
  require_running();
  dump_windows();
}

void wait_exit(double seconds) {
  require_running();
  if (!poll(seconds, [] { return target_ended(); })) fail("the program did not end");
  print("EXIT " + std::to_string(exit_code()));
}

void run_wait_exit(const Command& command) { wait_exit(seconds_arg(command, 1)); }

void run_expect_exit(const Command& command) {
  wait_exit(seconds_arg(command, 2));
  expect_number(number_arg(command, 1), long(exit_code()), "exit code");
}

void run_kill(const Command&) {
  require_running();
  scan_boxes();
  terminate_target();
}

struct CommandEntry {
  const wchar_t* name;
  size_t min_args;  // arguments after the name
  size_t max_args;
  void (*run)(const Command&);
};

constexpr CommandEntry kCommands[] = {
    {L"start", 1, 1, run_start},
    {L"adopt", 1, 2, run_adopt},
    {L"detach", 0, 0, run_detach},
    {L"metrics", 0, 0, run_metrics},
    {L"wait-window", 1, 2, run_wait_window},
    {L"wait-no-window", 1, 2, run_wait_no_window},
    {L"expect-no-window", 1, 1, run_expect_no_window},
    {L"expect-title", 2, 2, run_expect_title},
    {L"expect-rect", 5, 5, run_expect_rect},
    {L"click", 2, 2, run_click},
    {L"send-click", 2, 2, run_send_click},
    {L"check", 2, 2, run_check},
    {L"uncheck", 2, 2, run_uncheck},
    {L"expect-checked", 3, 3, run_expect_checked},
    {L"expect-enabled", 3, 3, run_expect_enabled},
    {L"wait-checked", 3, 4, run_wait_checked},
    {L"wait-enabled", 3, 4, run_wait_enabled},
    {L"wait-gone", 1, 2, run_wait_gone},
    {L"expect-visible", 3, 3, run_expect_visible},
    {L"set-text", 3, 3, run_set_text},
    {L"type", 3, 3, run_type},
    {L"expect-text", 3, 3, run_expect_text},
    {L"list-count", 3, 3, run_list_count},
    {L"list-item", 4, 4, run_list_item},
    {L"expect-box", 2, 4, run_expect_box},
    {L"answer-box", 1, 1, run_answer_box},
    {L"expect-buttons", 0, 8, run_expect_buttons},
    {L"expect-icon", 1, 1, run_expect_icon},
    {L"expect-no-box", 0, 0, run_expect_no_box},
    {L"close", 1, 1, run_close},
    {L"screenshot", 1, 1, run_screenshot},
    {L"sleep", 1, 1, run_sleep},
    {L"dump", 0, 0, run_dump},
    {L"wait-exit", 0, 1, run_wait_exit},
    {L"expect-exit", 1, 2, run_expect_exit},
    {L"kill", 0, 0, run_kill},
};

const CommandEntry* find_entry(const std::wstring& name) {
  for (const CommandEntry& entry : kCommands)
    if (name == entry.name) return &entry;
  return nullptr;
}

// Checks every line before anything runs, so a typo never leaves a program behind.
bool check_script(const std::vector<Command>& commands) {
  for (const Command& command : commands) {
    const CommandEntry* entry = find_entry(command.args[0]);
    const size_t count = command.args.size() - 1;
    if (entry && count >= entry->min_args && count <= entry->max_args) continue;
    print("FAIL line " + std::to_string(command.line) + ": " + command.source + ": " +
          (entry ? "wrong number of arguments" : "unknown command"));
    return false;
  }
  return true;
}

void run_script(const std::vector<Command>& commands) {
  for (const Command& command : commands) {
    state.current = &command;
    print("CMD " + command.source);
    find_entry(command.args[0])->run(command);
  }
  state.current = nullptr;
  scan_boxes();
  if (Box* box = next_unmatched_box()) fail("unexpected message box " + quoted(box->title));
  if (state.running && !target_ended()) fail("the script ended while the program was running");
}

// The seconds a command asks to wait at most (its T, or sleep's MS), or 0
// when it names none.
double asked_seconds(const Command& command) {
  const std::wstring& name = command.args[0];
  size_t index = 0;
  if (name == L"sleep") return std::wcstod(command.args[1].c_str(), nullptr) / 1000;
  if (name == L"adopt" || name == L"wait-window" || name == L"wait-no-window" ||
      name == L"wait-gone" || name == L"expect-exit")
    index = 2;
  else if (name == L"wait-checked" || name == L"wait-enabled" || name == L"expect-box")
    index = 4;
  else if (name == L"wait-exit")
    index = 1;
  return index && index < command.args.size() ? std::wcstod(command.args[index].c_str(), nullptr) : 0;
}

// The global timeout: the caller's budget for the script, plus every wait the
// script asks for itself, so a long wait a script names is never cut short.
UINT_PTR global_timeout(UINT_PTR budget, const std::vector<Command>& commands) {
  double asked = 0;
  for (const Command& command : commands) asked += asked_seconds(command);
  return budget + UINT_PTR(asked + 0.999);
}

DWORD WINAPI watchdog(LPVOID seconds) {
  Sleep(DWORD(reinterpret_cast<UINT_PTR>(seconds) * 1000));
  print("FAIL global timeout");
  terminate_target();
  ExitProcess(3);
}

bool read_file(const std::wstring& path, std::string& text) {
  if (path == L"-") {
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), chunk, sizeof chunk, &got, nullptr) && got)
      text.append(chunk, got);
    return true;
  }
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got) text.append(chunk, got);
  CloseHandle(file);
  return true;
}

int usage() {
  print("usage: driver.exe [--timeout SECONDS] [--shots DIR] [--icons FILE] SCRIPT | - | -e COMMAND...");
  return 2;
}

// Sets box_icons.dll's hook on every thread of the desktop, so that each box
// of the program the script starts notes its icon.
bool set_box_icon_hook() {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return false;
  std::wstring dll(path, length);
  dll = dll.substr(0, dll.find_last_of(L"\\/") + 1) + L"box_icons.dll";
  HMODULE module = LoadLibraryW(dll.c_str());
  if (!module) return false;
  // Through void (*)() so the compiler accepts the cast of GetProcAddress's type.
  const auto hook = reinterpret_cast<HOOKPROC>(
      reinterpret_cast<void (*)()>(GetProcAddress(module, "box_icon_hook")));
  return hook && SetWindowsHookExW(WH_CALLWNDPROC, hook, module, 0);
}

// Reads "ICON<TAB>TITLE" lines (UTF-8); # starts a comment line.
bool read_icons(const std::wstring& path) {
  state.expected_icons.clear();  // the last --icons given counts
  std::string text;
  if (!read_file(path, text)) return false;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) return false;
    state.expected_icons.emplace_back(from_utf8(line.substr(tab + 1)), line.substr(0, tab));
  }
  return !state.expected_icons.empty();
}

int run(int argc, wchar_t** argv) {
  if (argc == 2 && std::wstring(argv[1]) == L"--demo") return run_demo();
  InitializeCriticalSection(&state.output_lock);
  UINT_PTR global_seconds = 60;
  std::string text;
  bool have_script = false;
  for (int i = 1; i < argc; ++i) {
    const std::wstring arg = argv[i];
    if (arg == L"--timeout" && i + 1 < argc) {
      global_seconds = std::wcstoul(argv[++i], nullptr, 10);
    } else if (arg == L"--shots" && i + 1 < argc) {
      state.shots_dir = argv[++i];
    } else if (arg == L"--icons" && i + 1 < argc) {
      if (!read_icons(argv[++i])) {
        print("FAIL cannot read the icon list " + to_utf8(argv[i]));
        return 2;
      }
    } else if (arg == L"-e" && i + 1 < argc) {
      text += to_utf8(argv[++i]) + "\n";
      have_script = true;
    } else if (arg.rfind(L"-", 0) != 0 || arg == L"-") {
      if (!read_file(arg, text)) {
        print("FAIL cannot read the script " + to_utf8(arg));
        return 2;
      }
      have_script = true;
    } else {
      return usage();
    }
  }
  if (!have_script || global_seconds == 0) return usage();
  std::vector<Command> commands;
  std::string error;
  if (!parse_script(text, commands, error)) {
    print("FAIL " + error);
    return 2;
  }
  if (!check_script(commands)) return 2;
  if (!set_box_icon_hook()) {
    print("FAIL cannot set the hook of box_icons.dll (error " + std::to_string(GetLastError()) + ")");
    return 2;
  }
  global_seconds = global_timeout(global_seconds, commands);
  CreateThread(nullptr, 0, watchdog, reinterpret_cast<LPVOID>(global_seconds), 0, nullptr);
  run_script(commands);
  print("OK");
  return 0;
}

}  // namespace
}  // namespace tv::driver

int wmain(int argc, wchar_t** argv) { return tv::driver::run(argc, argv); }
