// The version-key scan of registration over any sub-key names under 2.0:
// registration ends, reads no name outside its 49-character buffer, answers
// "newer release" exactly when the highest number among the names that fit
// (read as the C library's strtol reads them, clamped to 32 bits) is above
// the build date, and leaves no key open. Names are the input's lines.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "custom/block.h"
#include "platform/host/host_registry.h"
#include "platform/host/host_ui.h"
#include "platform/text.h"
#include "registry/registration.h"

namespace {

constexpr char16_t kVersions[] = u"HKEY_LOCAL_MACHINE\\Software\\Tavrine\\Corvelle\\2.0";
constexpr uint32_t kBuildDate = 20180316;

uint32_t strtol_number(const std::u16string& name) {
  std::string bytes;
  for (char16_t c : name) bytes.push_back(static_cast<char>(c));
  errno = 0;
  long value = std::strtol(bytes.c_str(), nullptr, 10);
  if (value > INT32_MAX) value = INT32_MAX;
  if (value < INT32_MIN) value = INT32_MIN;
  return static_cast<uint32_t>(static_cast<int32_t>(value));
}

bool make_key(tv::HostRegistry& registry, std::u16string_view path) {
  tv::RegKey key = 0;
  if (registry.create_key(tv::kHklm, path, 0xF003F, &key) != 0) return false;
  registry.close_key(key);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tv::HostRegistry registry;
  if (!make_key(registry, u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall")) __builtin_trap();
  if (!make_key(registry, u"Software\\Tavrine\\Corvelle\\2.0")) __builtin_trap();
  // Each line names a sub-key; a backslash would name a deeper key instead.
  std::u16string name;
  size_t names = 0;
  for (size_t i = 0; i <= size && names < 4000; ++i) {
    if (i == size || data[i] == '\n') {
      if (!name.empty()) make_key(registry, u"Software\\Tavrine\\Corvelle\\2.0\\" + name);
      name.clear();
      ++names;
    } else {
      name.push_back(data[i] == '\\' || data[i] == 0 ? u'|' : static_cast<char16_t>(data[i]));
    }
  }
  uint32_t highest = 0;
  for (const std::u16string& key : registry.subkey_names(kVersions)) {
    if (key.size() > 48) continue;  // does not fit the scan's buffer: counts 0
    const uint32_t number = strtol_number(key);
    if (number > highest) highest = number;
  }

  tv::RecordedMessages messages;
  const tv::RegistrationInput input{u"C:\\Program Files\\Tavrine",
                                    u"C:\\Program Files\\Tavrine\\tvmgr.exe", tv::own_block()};
  const int result = tv::registration_code(tv::register_release(registry, messages, input));
  const bool newer = highest > kBuildDate;
  if (result != (newer ? 5 : 0)) __builtin_trap();
  if (messages.shown.size() != (newer ? 1u : 0u)) __builtin_trap();
  const bool own_key = registry.key_exists(std::u16string(kVersions) + u"\\20180316");
  if (!newer && !own_key) __builtin_trap();
  if (!tv::previous_installation(registry) && !newer) __builtin_trap();
  if (registry.open_handles() != 0) __builtin_trap();
  return 0;
}
