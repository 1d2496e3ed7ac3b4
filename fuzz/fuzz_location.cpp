// The location rule over any typed or registered text, on a small machine of
// real folders and links under a temporary root: it must never crash, an
// allowed place must resolve to a drive or share path, and deciding that
// resolved place again must allow it at the same place. The first byte picks
// the reading: 8-bit text widened (what a user types) or raw UTF-16.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <system_error>
#include <string>

#include "location/place_rule.h"
#include "platform/host/host_places.h"
#include "platform/text.h"

namespace {

// The machine lives as long as the fuzzer, whose run ends in exit(): its
// temporary root is removed then, not left behind in /tmp.
struct Machine {
  Machine() {
    char pattern[] = "/tmp/fuzz_location.XXXXXX";
    root = mkdtemp(pattern);
    namespace fs = std::filesystem;
    for (const char* dir : {"C/Windows/System32", "C/Program Files/Tavrine", "C/Users/anna/Desktop",
                            "C/Apps/Lexor~2", "D/Apps"})
      fs::create_directories(root + "/" + dir);
    fs::create_directory_symlink(root + "/C/Windows", root + "/C/alias");
    fs::create_directory_symlink(root + "/C/Users", root + "/C/Documents and Settings");
    fs::create_directory_symlink(root + "/C/missing", root + "/C/Apps/dangling");
    fs::create_directory_symlink("/", root + "/C/Apps/outside");
    files = std::make_unique<tv::HostFiles>(root);
    places = std::make_unique<tv::HostPlaces>(*files);
    places->machine.folders.push_back(u"C:\\Users\\anna\\Desktop");
    refused = tv::refused_places(*places, u"C:\\Users\\Public\\Desktop");
  }
  ~Machine() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  std::string root;
  std::unique_ptr<tv::HostFiles> files;
  std::unique_ptr<tv::HostPlaces> places;
  tv::ProtectedPlaces refused;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Machine machine;
  if (size == 0 || size > 600) return 0;
  std::u16string path;
  if (data[0] & 1) {
    for (size_t i = 1; i + 1 < size; i += 2) path += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  } else {
    path = tv::widen(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  }
  const tv::PlaceDecision decision = tv::decide_place(path, *machine.places, machine.refused);
  if (decision.verdict != tv::PlaceVerdict::kAllowed) return 0;
  const std::u16string& place = decision.resolved;
  const bool drive = place.size() >= 4 && place[1] == u':' && place[2] == u'\\';
  const bool share = place.size() >= 5 && place[0] == u'\\' && place[1] == u'\\';
  if (!drive && !share) __builtin_trap();
  const tv::PlaceDecision again = tv::decide_place(place, *machine.places, machine.refused);
  if (again.verdict != tv::PlaceVerdict::kAllowed || again.resolved != place) __builtin_trap();
  return 0;
}
