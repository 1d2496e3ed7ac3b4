// Reading release numbers from the names of the version keys under
// HKLM\Software\Tavrine\Corvelle\2.0.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/registry.h"

namespace tv {

// Room for a sub-key name in the scan: 48 characters and the terminator.
constexpr uint32_t kVersionNameBuffer = 49;

// The name's number as strtol with a 32-bit long reads it (leading white
// space, an optional sign, the digits up to the first other character; 0 when
// there are none; clamped to -2147483648 and 2147483647), taken as unsigned:
// "20170101" -> 20170101, "-1" -> 4294967295, "Servers" -> 0.
uint32_t release_number(std::string_view name);

// The highest release number among the first count sub-keys of key (0 when
// none gives a number above 0). Each name is read with enum_key_a into a
// 49-character buffer; a name that cannot be read, such as one longer than 48
// characters, counts as 0.
uint32_t highest_release(Registry& registry, RegKey key, uint32_t count);

}  // namespace tv
