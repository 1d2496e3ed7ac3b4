/*
 * Turns the 8-bit command line into start-up's course: command_line_tail drops the program name,
 * decide_option reads one option from the tail's start, and plan_startup maps that option to a
 * StartupPlan, prompting through Messages where needed. all_users_desktop derives a path from
 * USERPROFILE. No function here keeps state.
 */
#include "shell/startup.h"

#include <algorithm>

#include "platform/text.h"
#include "platform/win_types.h"
#include "product/exit_codes.h"
#include "product/release.h"

namespace tv {

namespace {

constexpr std::u16string_view kAdminTitle = u"Administrator rights needed";
constexpr std::u16string_view kAdminText =
    u"To correctly install/update/uninstall the Lexor software you must run this program with "
    u"ADMINISTRATOR rights. You may continue to run this program without administrator rights, "
    u"however the Lexor software cannot be installed in its standard location, only the currently "
    u"logged in user will be able to access Lexor and previous versions of the software installed "
    u"by other users may not be correctly updated.\n\n"
    u"If you understand these restrictions and wish to continue installing without ADMINISTRATOR "
    u"rights choose YES below, otherwise choose NO and restart the program with administrator "
    u"rights.";
constexpr std::u16string_view kCustomRefusalTitle = u"Can't cutomize";

std::u16string custom_refusal_text() {
  return std::u16string(
             u"This install program has already been customized and may not be used to create "
             u"another customized version.  Please obtain a non-customized copy from ") +
         std::u16string(release::kReleasePageUrl) +
         u" in order to be able to create a customized install file.";
}

// Administrators go on at once; anyone else chooses, and only NO stops.
bool may_go_on(Environment& environment, Messages& messages) {
  if (environment.is_user_an_admin()) return true;
  // Any answer but NO, YES included, lets start-up go on.
  return messages.show(kAdminText, kAdminTitle, mb::kIconError | mb::kYesNo) != mb::kIdNo;
}

// strnicmp-like: compares at most n characters ignoring A-Z case, stopping
// early where both strings end.
bool matches(std::string_view tail, std::string_view literal, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const char a = i < tail.size() ? tail[i] : '\0';
    const char b = i < literal.size() ? literal[i] : '\0';
    if (ascii_lower(a) != ascii_lower(b)) return false;
    // Both characters matched, so b is NUL too: both strings ended together before n characters,
    // as with "/nocheck" against itself at i = 8.
    if (a == '\0') return true;
  }
  // All n characters matched without a NUL, so a longer tail still matches: "/quiet" matches "/q"
  // with n = 2.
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
  // Where n equals the literal's length the test is a prefix, so "/customX" and "/uninstall /q"
  // still match. /nocheck's n of 10 reaches past its 8 characters, so its tail must end right
  // after it.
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
  // The search starts at 10, just past the "/uninstall" that the tail opens with. The condition i
  // + 3 <= size keeps each three-character window inside the tail.
  for (size_t i = 10; i + kQuiet.size() <= tail.size(); ++i)
    if (ascii_iequal(tail.substr(i, kQuiet.size()), kQuiet)) return true;
  return false;
}

std::string_view command_line_tail(std::string_view line) {
  size_t i = 0;
  // A quoted name ends at its closing quote; with no closing quote the whole line is the name and
  // the tail is empty. Example: "\"C:\a b\x.exe\" /q" gives "/q".
  if (!line.empty() && line[0] == '"') {
    const size_t close = line.find('"', 1);
    i = close == std::string_view::npos ? line.size() : close + 1;
  } else {
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
  }
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  return line.substr(i);
}

StartupPlan plan_startup(std::string_view tail, bool customized, Environment& environment,
                         Messages& messages) {
  const Option option = decide_option(tail);
  StartupPlan plan;
  if (option == Option::kCustom) {
    if (customized) {
      messages.show(custom_refusal_text(), kCustomRefusalTitle, mb::kIconError);
      plan.exit_code = kExitCustomizeRefused;
      return plan;
    }
    plan.step = FirstStep::kCustomPage;
    return plan;
  }
  // The default StartupPlan already holds kEnd and exit code 0, so a NO needs nothing set.
  if (!may_go_on(environment, messages)) return plan;
  if (option == Option::kUninstall) {
    plan.step = FirstStep::kUninstall;
    plan.silent = is_silent_uninstall(tail);
    return plan;
  }
  plan.step = FirstStep::kLicencePage;
  plan.quiet = option == Option::kQuiet;
  plan.no_check = option == Option::kNoCheck;
  return plan;
}

std::u16string all_users_desktop(std::u16string_view userprofile) {
  // A value that does not fit the 260-character buffer is not read at all: a
  // cut value could name another user's parent directory.
  if (userprofile.size() > kMaxDesktopPath) return std::u16string();
  std::u16string path(userprofile);
  // Walks back from the last character to index 1 and cuts at the last backslash, so "C:\Users\x"
  // becomes "C:\Users". A backslash at index 0 is never cut at, and with none the whole value is
  // kept.
  for (size_t i = path.size(); i-- > 1;) {
    if (path[i] == u'\\') {
      path.resize(i);
      break;
    }
  }
  path += u"\\All Users\\Desktop";
  // The 18-character suffix can push a value that fit over the limit: a 250-character parent gives
  // 268.
  if (path.size() > kMaxDesktopPath) return std::u16string();
  return path;
}

}  // namespace tv
