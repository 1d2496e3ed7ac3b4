#include "shell/startup.h"

#include <algorithm>

#include "platform/text.h"

namespace tv {

namespace {

// strnicmp-like: compares at most n characters ignoring A-Z case, stopping
// early where both strings end.
bool matches(std::string_view tail, std::string_view literal, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const char a = i < tail.size() ? tail[i] : '\0';
    const char b = i < literal.size() ? literal[i] : '\0';
    if (ascii_lower(a) != ascii_lower(b)) return false;
    if (a == '\0') return true;
  }
  return true;
}

// A NUL inside the tail ends it, as it would end the C string.
std::string_view up_to_nul(std::string_view tail) {
  const size_t nul = tail.find('\0');
  return nul == std::string_view::npos ? tail : tail.substr(0, nul);
}

}  // namespace

Option decide_option(std::string_view tail) {
  tail = up_to_nul(tail);
  if (matches(tail, "/custom", 7)) return Option::kCustom;
  if (matches(tail, "/nocheck", 10)) return Option::kNoCheck;
  if (matches(tail, "/q", 2)) return Option::kQuiet;
  if (matches(tail, "/uninstall", 10)) return Option::kUninstall;
  return Option::kInstall;
}

bool is_silent_uninstall(std::string_view tail) {
  tail = up_to_nul(tail);
  if (decide_option(tail) != Option::kUninstall) return false;
  constexpr std::string_view kQuiet = " /q";
  for (size_t i = 10; i + kQuiet.size() <= tail.size(); ++i)
    if (ascii_iequal(tail.substr(i, kQuiet.size()), kQuiet)) return true;
  return false;
}

std::string_view command_line_tail(std::string_view line) {
  size_t i = 0;
  if (!line.empty() && line[0] == '"') {
    const size_t close = line.find('"', 1);
    i = close == std::string_view::npos ? line.size() : close + 1;
  } else {
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
  }
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  return line.substr(i);
}

std::u16string all_users_desktop(std::u16string_view userprofile) {
  // A value that does not fit the 260-character buffer is not read at all: a
  // cut value could name another user's parent directory.
  if (userprofile.size() > kMaxDesktopPath) return std::u16string();
  std::u16string path(userprofile);
  for (size_t i = path.size(); i-- > 1;) {
    if (path[i] == u'\\') {
      path.resize(i);
      break;
    }
  }
  path += u"\\All Users\\Desktop";
  if (path.size() > kMaxDesktopPath) return std::u16string();
  return path;
}

PageRect page_rect(int full_screen_width, int full_screen_height) {
  PageRect rect;
  const int x = full_screen_width / 2 - 500 / 2;
  const int y = full_screen_height / 2 - 400 / 2;
  rect.x = static_cast<uint16_t>(x < 0 ? 0 : (x > 0xFFFF ? 0xFFFF : x));
  rect.y = static_cast<uint16_t>(y < 0 ? 0 : (y > 0xFFFF ? 0xFFFF : y));
  return rect;
}

}  // namespace tv
