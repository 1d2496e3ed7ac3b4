// Any regedit text either loads or is refused; what loads exports, and the
// export loads again to the same export.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/host/host_registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  tv::HostRegistry first;
  std::string error;
  if (!first.load_reg_text(text, &error)) return 0;
  const std::string exported = first.export_text();
  tv::HostRegistry second;
  if (!second.load_reg_text(exported, &error)) __builtin_trap();
  if (second.export_text() != exported) __builtin_trap();
  return 0;
}
