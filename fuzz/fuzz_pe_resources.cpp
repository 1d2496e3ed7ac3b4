// The PE resource reader of tvpack over any bytes: it ends, reads nothing
// outside the image, and a resource it finds lies wholly inside the image.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/tvpack/pe_resources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the input's size, so any read past it is caught.
  const std::vector<uint8_t> image(data, data + size);
  const struct {
    uint16_t type, name, language;
  } kLookups[] = {{500, 500, 1033}, {501, 501, 1033}, {24, 1, 0}, {3, 40, 1033}};
  for (const auto& lookup : kLookups) {
    tv::tvpack::PeResource found;
    std::string error;
    if (tv::tvpack::find_pe_resource(image.data(), image.size(), lookup.type, lookup.name,
                                     lookup.language, &found, &error)) {
      if (!tv::tvpack::looks_like_pe(image.data(), image.size())) __builtin_trap();
      const uint8_t* begin = image.data();
      if (found.data < begin || found.data > begin + image.size()) __builtin_trap();
      if (found.size > static_cast<size_t>(begin + image.size() - found.data)) __builtin_trap();
    } else if (error.empty()) {
      __builtin_trap();  // every refusal says why
    }
  }
  return 0;
}
