// The command-line tail decides one option; any bytes must give one of the five.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shell/startup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const tv::Option option = tv::decide_option(tv::command_line_tail(line));
  if (option != tv::Option::kInstall && option != tv::Option::kCustom &&
      option != tv::Option::kNoCheck && option != tv::Option::kQuiet &&
      option != tv::Option::kUninstall)
    __builtin_trap();
  std::u16string profile(size / 2, u'\0');
  for (size_t i = 0; i + 1 < size; i += 2) profile[i / 2] = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  if (tv::all_users_desktop(profile).size() > tv::kMaxDesktopPath) __builtin_trap();
  return 0;
}
