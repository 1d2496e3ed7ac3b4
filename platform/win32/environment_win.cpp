/*
 * Win32 side of Environment and Messages. Variables and the module path are read with the
 * size-probing patterns their APIs need. Each message box goes through LoggedMessages, which logs
 * it and shows it only when the window station is visible.
 */
#include <shlobj.h>

#include "platform/logged_messages.h"
#include "platform/win32/win32_platform.h"

namespace tv {

std::optional<std::u16string> Win32Environment::variable(std::u16string_view name) {
  const std::wstring key = wide_string(name);
  // With no buffer the call returns the size needed, terminator included; 0 is taken as absent.
  const DWORD needed = GetEnvironmentVariableW(key.c_str(), nullptr, 0);
  if (needed == 0) return std::nullopt;
  std::wstring value(needed, L'\0');
  const DWORD got = GetEnvironmentVariableW(key.c_str(), value.data(), needed);
  // If the value grew between the two calls, the second returns the larger size needed rather than
  // a length; that case reads as absent and is not retried.
  if (got >= needed) return std::nullopt;
  return u16(std::wstring_view(value.data(), got));
}

std::u16string Win32Environment::module_path() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD got = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (got == 0) return std::u16string();
    if (got < path.size()) return u16(std::wstring_view(path.data(), got));
    // A result equal to the buffer size means the path was cut short. The buffer then doubles from
    // MAX_PATH until it has reached 32768 characters, after which an empty path is returned.
    if (path.size() >= 32768) return std::u16string();
    path.resize(path.size() * 2);
  }
}

bool Win32Environment::is_user_an_admin() { return IsUserAnAdmin() != FALSE; }

namespace {

// The box itself, waiting for its answer.
class ScreenMessages : public Messages {
 public:
  explicit ScreenMessages(HWND owner) : owner_(owner) {}
  int show(std::u16string_view text, std::u16string_view title, uint32_t style) override {
    const std::wstring t = wide_string(text);
    const std::wstring c = wide_string(title);
    return MessageBoxW(owner_, t.c_str(), c.c_str(), style);
  }

 private:
  HWND owner_;
};

}  // namespace

int Win32Messages::show(std::u16string_view text, std::u16string_view title, uint32_t style) {
  // Both adapters are built for each box, so visibility and the process log are asked afresh every
  // time.
  ScreenMessages screen(owner_);
  LoggedMessages logged(screen, process_log(), window_station_visible());
  return logged.show(text, title, style);
}

void Win32Messages::note(std::u16string_view line) { process_log().line(line); }

}  // namespace tv
