// Where a path leads, asked of Windows: the final path of an open handle, the
// system's ordinal comparison of names, and the shell's well-known folders.
#pragma once
#include "platform/places.h"

namespace tv {

class Win32Places : public Places {
 public:
  uint32_t resolve(std::u16string_view path, bool follow_last, ResolvedPath* out) override;
  bool same_name(std::u16string_view a, std::u16string_view b) override;
  ProtectedPlaces protected_places() override;
};

}  // namespace tv
