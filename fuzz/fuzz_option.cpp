// Start-up's reading of the command line and of USERPROFILE, against oracles
// written from the rules directly (lower-case the tail, then prefix tests),
// not from the code under test.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/host/host_ui.h"
#include "shell/startup.h"

namespace {

// Copies the text with A–Z lowered by 32 and stops at the first NUL, so "/CUSTOM\0x" gives
// "/custom" and nothing after a NUL counts.
std::string lower_until_nul(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\0') break;
    out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
  }
  return out;
}

// "/custom", "/q" and "/uninstall" match as prefixes but "/nocheck" only whole, so "/nocheckx"
// falls through to install while "/QUIET" gives quiet.
tv::Option expected_option(std::string_view tail) {
  const std::string t = lower_until_nul(tail);
  if (t.rfind("/custom", 0) == 0) return tv::Option::kCustom;
  if (t == "/nocheck") return tv::Option::kNoCheck;
  if (t.rfind("/q", 0) == 0) return tv::Option::kQuiet;
  if (t.rfind("/uninstall", 0) == 0) return tv::Option::kUninstall;
  return tv::Option::kInstall;
}

// A quoted program name is skipped up to and past its closing quote, or to the end of the line if
// it has none; an unquoted one is skipped up to the first space or tab. Blanks after it go too, so
// "\"a b\" /q" gives "/q".
std::string_view expected_tail(std::string_view line) {
  size_t i = 0;
  if (!line.empty() && line[0] == '"') {
    i = 1;
    while (i < line.size() && line[i] != '"') ++i;
    if (i < line.size()) ++i;
  } else {
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
  }
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  return line.substr(i);
}

// A profile or result over the limit gives empty. The last backslash is cut unless it sits at
// index 0, so "C:\Users\anna" gives "C:\Users\All Users\Desktop".
std::u16string expected_desktop(const std::u16string& profile) {
  if (profile.size() > tv::kMaxDesktopPath) return u"";
  std::u16string path = profile;
  const size_t cut = path.size() > 1 ? path.find_last_of(u'\\') : std::u16string::npos;
  if (cut != std::u16string::npos && cut >= 1) path.resize(cut);
  path += u"\\All Users\\Desktop";
  return path.size() > tv::kMaxDesktopPath ? u"" : path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const std::string_view tail = tv::command_line_tail(line);
  if (tail != expected_tail(line)) __builtin_trap();
  const tv::Option option = tv::decide_option(tail);
  if (option != expected_option(tail)) __builtin_trap();

  // A user who is not an administrator is asked for every option but /custom.
  tv::HostEnvironment environment;
  environment.admin = false;
  tv::RecordedMessages messages;
  tv::plan_startup(tail, false, environment, messages);
  if (messages.shown.size() != (option == tv::Option::kCustom ? 0u : 1u)) __builtin_trap();

  // The same bytes are read as little-endian UTF-16; an odd last byte is dropped and NULs stay in.
  std::u16string profile(size / 2, u'\0');
  for (size_t i = 0; i + 1 < size; i += 2) profile[i / 2] = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  if (tv::all_users_desktop(profile) != expected_desktop(profile)) __builtin_trap();
  return 0;
}
