/*
 * Turns sub-key names into release numbers: release_number parses a name as strtol with a 32-bit
 * long would, and highest_release reads each sub-key name by index and keeps the largest unsigned
 * result.
 */
#include "registry/version_keys.h"

#include <algorithm>
#include <cstring>

#include "platform/win_types.h"

namespace tv {

namespace {

// The C locale's white space: blank and the codes 9 to 13 (tab, LF, VT, FF, CR).
bool is_c_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

uint32_t release_number(std::string_view name) {
  constexpr int64_t kLongMax = 2147483647;
  constexpr int64_t kLongMin = -2147483648LL;
  size_t i = 0;
  while (i < name.size() && is_c_space(name[i])) ++i;
  bool negative = false;
  if (i < name.size() && (name[i] == '+' || name[i] == '-')) negative = name[i++] == '-';
  int64_t magnitude = 0;  // saturates just above the range, so it cannot overflow
  for (; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i)
    magnitude = std::min<int64_t>(magnitude * 10 + (name[i] - '0'), kLongMax + 1);
  const int64_t value = negative ? std::max(-magnitude, kLongMin) : std::min(magnitude, kLongMax);
  // Two's-complement reinterpretation: "-1" gives 4294967295, "99999999999" gives 2147483647.
  return static_cast<uint32_t>(static_cast<int32_t>(value));
}

uint32_t highest_release(Registry& registry, RegKey key, uint32_t count) {
  uint32_t highest = 0;
  for (uint32_t index = 0; index < count; ++index) {
    char name[kVersionNameBuffer] = {};
    uint32_t size = kVersionNameBuffer;
    if (registry.enum_key_a(key, index, name, &size) != win_error::kSuccess) continue;
    // A name filling all 49 bytes with no zero is taken at full length instead of read past the
    // buffer.
    const void* end = std::memchr(name, '\0', sizeof name);
    const size_t length = end ? static_cast<const char*>(end) - name : sizeof name;
    const uint32_t number = release_number(std::string_view(name, length));
    // Compared unsigned, so a name like "-5" (4294967291) ranks above every date-like number.
    if (number > highest) highest = number;
  }
  return highest;
}

}  // namespace tv
