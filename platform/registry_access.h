// Steps over the Registry interface that several flows share: a text value
// written as REG_SZ, and a chain of keys opened or created one under the other.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "platform/registry.h"

namespace tv {

// Writes text as a REG_SZ value with its terminator; the result of set_value.
uint32_t set_string(Registry& registry, RegKey key, std::u16string_view name,
                    std::u16string_view text);

// Registry::open_key or Registry::create_key.
using KeyStep = uint32_t (Registry::*)(RegKey, std::u16string_view, uint32_t, RegKey*);

// Opens (or creates, as step says) each name under the key before it,
// starting below parent, with access; the last key ends in *out and the ones
// between are released as soon as the next is open. Stops at the first
// failure and returns its error (0 when the whole chain opened).
uint32_t key_chain(Registry& registry, KeyStep step, RegKey parent,
                   std::initializer_list<std::u16string_view> names, uint32_t access,
                   ScopedKey* out);

}  // namespace tv
