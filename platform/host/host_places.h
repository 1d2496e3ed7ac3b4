// Where a path leads, imitated on Linux over the files under a root (see
// HostFiles): symbolic links stand for junctions and directory links, and
// folder names are compared as Windows compares them (ordinal, ignoring case).
#pragma once
#include <functional>
#include <string>

#include "platform/host/host_files.h"
#include "platform/places.h"

namespace tv {

class HostPlaces : public Places {
 public:
  explicit HostPlaces(const HostFiles& files) : files_(files) {}

  // The machine's places; by default those of an English 64-bit Windows.
  ProtectedPlaces machine{
      u"C:\\Windows",
      {u"C:\\Program Files", u"C:\\Program Files (x86)", u"C:\\ProgramData", u"C:\\Users",
       u"C:\\Users\\Public", u"C:\\Users\\Public\\Desktop", u"C:\\Users\\Public\\Documents"},
      {u"C:\\Users\\Default", u"C:\\Users\\Public"}};
  // Test seam: a non-zero answer makes resolve fail with that code.
  std::function<uint32_t(std::u16string_view path)> fault;

  // The link's own place when !follow_last; a path that leaves the root, or
  // lands outside a drive or share, fails with 5.
  uint32_t resolve(std::u16string_view path, bool follow_last, ResolvedPath* out) override;
  bool same_name(std::u16string_view a, std::u16string_view b) override;
  ProtectedPlaces protected_places() override { return machine; }

 private:
  std::string matched_path(std::u16string_view path);

  const HostFiles& files_;
};

}  // namespace tv
