// Opens what tvpack reads: an archive file, or a PE image (an installer)
// carrying the archive as resource 500 of type 500. The bytes are mapped,
// not copied.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "payload/archive.h"

namespace tv::tvpack {

class ArchiveFile {
 public:
  ArchiveFile() = default;
  ~ArchiveFile();
  ArchiveFile(const ArchiveFile&) = delete;
  ArchiveFile& operator=(const ArchiveFile&) = delete;

  // Maps path and finds the archive in it. Returns false with a one-line
  // reason in *error. With populate, every page is mapped up front (for a
  // caller that reads them all in order); without it, pages are mapped as
  // they are read, e.g. by threads that map their own parts.
  bool open(const std::string& path, std::string* error, bool populate = true);

  ArchiveView view() const { return view_; }
  // The whole file as mapped.
  std::span<const uint8_t> bytes() const {
    return {static_cast<const uint8_t*>(map_), map_ ? map_size_ : 0};
  }
  bool from_pe() const { return from_pe_; }

 private:
  void* map_ = nullptr;
  size_t map_size_ = 0;
  ArchiveView view_;
  bool from_pe_ = false;
};

}  // namespace tv::tvpack
