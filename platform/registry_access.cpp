/*
 * Shared registry steps. key_chain passes each opened key on as the parent of the next, and only
 * the newest key is held in the caller's ScopedKey.
 */
#include "platform/registry_access.h"

#include <string>

#include "platform/win_types.h"

namespace tv {

uint32_t set_string(Registry& registry, RegKey key, std::u16string_view name,
                    std::u16string_view text) {
  const std::u16string terminated(text);  // c_str() holds the terminator the value stores
  // The size counts the terminator too: "ab" gives (2 + 1) * 2 = 6 bytes.
  return registry.set_value(key, name, reg::kSz,
                            reinterpret_cast<const uint8_t*>(terminated.c_str()),
                            static_cast<uint32_t>((terminated.size() + 1) * sizeof(char16_t)));
}

uint32_t key_chain(Registry& registry, KeyStep step, RegKey parent,
                   std::initializer_list<std::u16string_view> names, uint32_t access,
                   ScopedKey* out) {
  for (const auto name : names) {
    RegKey next = 0;
    // Calling step through the member pointer lets one loop either open or create. After a failure
    // past the first name, *out still holds the key opened just before.
    if (const uint32_t error = (registry.*step)(parent, name, access, &next)) return error;
    *out->out() = next;  // releases the key before, which next no longer needs
    parent = next;
  }
  return win_error::kSuccess;
}

}  // namespace tv
