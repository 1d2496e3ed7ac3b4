// The pages' shared dispatcher against real windows: the state object a page
// opens with is the one its handlers get, lives exactly as long as the window,
// and is freed whichever way the creation fails.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "window/app_win.h"
#include "window/page_window_win.h"

namespace tv {
namespace {

constexpr wchar_t kTestPageClass[] = L"TvDispatchTestPage";
// A nonzero answer that DefWindowProcW would not give for WM_COMMAND, so an equal SendMessageW
// result shows on_command was reached.
constexpr LRESULT kCommandAnswer = 42;

// alive counts the instances that exist at once across all windows, which lets the tests see when
// the dispatcher makes and frees a state; both statics outlive a single test, so SetUp resets
// them.
struct CountedPage {
  static inline int alive = 0;
  static inline bool refuse_creation = false;
  CountedPage() { ++alive; }
  ~CountedPage() { --alive; }
  int creates = 0;
  int commands = 0;
};

// A WM_CREATE answer of -1 makes the window's creation fail; refuse_creation lets a test choose
// that outcome.
LRESULT on_create(CountedPage& page, HWND, WPARAM, LPARAM) {
  ++page.creates;
  return CountedPage::refuse_creation ? -1 : 0;
}

LRESULT on_command(CountedPage& page, HWND, WPARAM, LPARAM) {
  ++page.commands;
  return kCommandAnswer;
}

// Only these three messages reach a handler; the first test checks that others, such as
// WM_SETTEXT, keep their default behaviour.
constexpr PageRoute<CountedPage> kRoutes[] = {
    {WM_CREATE, on_create},
    {WM_COMMAND, on_command},
    {WM_CHAR, ignore_message<CountedPage>},
};

// The procedure of the registered class: every message of every test window passes through
// dispatch_page_message with the routes above.
LRESULT CALLBACK test_page_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return dispatch_page_message<CountedPage>(kRoutes, window, message, wparam, lparam);
}

class PageWindow : public testing::Test {
 protected:
  // Runs once for the suite, because a class name can be registered only once per instance;
  // app().instance is set to this module first, and the class is registered with that same
  // instance.
  static void SetUpTestSuite() {
    app().instance = GetModuleHandleW(nullptr);
    WNDCLASSW page = {};
    page.lpfnWndProc = test_page_procedure;
    page.hInstance = app().instance;
    page.lpszClassName = kTestPageClass;
    ASSERT_NE(RegisterClassW(&page), 0);
  }
  void SetUp() override {
    CountedPage::alive = 0;
    CountedPage::refuse_creation = false;
  }
};

TEST_F(PageWindow, HandlersGetTheStateTheWindowOpenedWithUntilItIsDestroyed) {
  HWND window = open_page<CountedPage>(kTestPageClass, u"A page title");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(CountedPage::alive, 1);
  // The state found through the window must be the object the handlers changed: creates is 1
  // because WM_CREATE reached it once.
  CountedPage* state = page_state<CountedPage>(window);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->creates, 1);
  EXPECT_EQ(SendMessageW(window, WM_COMMAND, 0, 0), kCommandAnswer);
  EXPECT_EQ(SendMessageW(window, WM_COMMAND, 0, 0), kCommandAnswer);
  EXPECT_EQ(state->commands, 2);
  // WM_NCCREATE and WM_SETTEXT still reach DefWindowProcW, which keeps the title.
  wchar_t title[64] = {};
  GetWindowTextW(window, title, 64);
  EXPECT_EQ(std::wstring(title), L"A page title");
  SetWindowTextW(window, L"Another");
  GetWindowTextW(window, title, 64);
  EXPECT_EQ(std::wstring(title), L"Another");
  // Destroying the window must free its state, so alive falls from 1 to 0.
  EXPECT_TRUE(DestroyWindow(window));
  EXPECT_EQ(CountedPage::alive, 0);
}

TEST_F(PageWindow, EachWindowHasItsOwnState) {
  HWND first = open_page<CountedPage>(kTestPageClass, u"first");
  HWND second = open_page<CountedPage>(kTestPageClass, u"second");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(CountedPage::alive, 2);
  SendMessageW(first, WM_COMMAND, 0, 0);
  // A command sent to the first window changes only the first window's state.
  EXPECT_EQ(page_state<CountedPage>(first)->commands, 1);
  EXPECT_EQ(page_state<CountedPage>(second)->commands, 0);
  DestroyWindow(first);
  EXPECT_EQ(CountedPage::alive, 1);
  DestroyWindow(second);
  EXPECT_EQ(CountedPage::alive, 0);
}

TEST_F(PageWindow, AStateIsFreedWhenTheCreationIsRefused) {
  CountedPage::refuse_creation = true;  // WM_CREATE answers -1, as a quiet licence page does
  // A refused creation must give no window and leave no state alive.
  EXPECT_EQ(open_page<CountedPage>(kTestPageClass, u"refused"), nullptr);
  EXPECT_EQ(CountedPage::alive, 0);
}

TEST_F(PageWindow, AStateIsFreedWhenNoWindowIsMade) {
  // With an unregistered class no window is made at all, and the state must still be freed.
  EXPECT_EQ(open_page<CountedPage>(L"TvNoSuchClass", u"none"), nullptr);
  EXPECT_EQ(CountedPage::alive, 0);
}

}  // namespace
}  // namespace tv
