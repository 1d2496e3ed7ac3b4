#include "tools/tvpack/archive_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/tvpack/pe_resources.h"

namespace tv::tvpack {

constexpr uint16_t kPayloadResource = 500;
constexpr uint16_t kEnglishUs = 1033;

ArchiveFile::~ArchiveFile() {
  if (map_) munmap(map_, map_size_);
}

bool ArchiveFile::open(const std::string& path, std::string* error, bool populate) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *error = path + ": not a regular file";
    close(fd);
    return false;
  }
  map_size_ = static_cast<size_t>(st.st_size);
  if (map_size_ > 0) {
    // Every page is read: populated in one call rather than fault by fault.
    map_ = mmap(nullptr, map_size_, PROT_READ, MAP_PRIVATE | (populate ? MAP_POPULATE : 0), fd, 0);
    if (map_ == MAP_FAILED) {
      map_ = nullptr;
      *error = path + ": " + std::strerror(errno);
      close(fd);
      return false;
    }
  }
  close(fd);
  const auto* bytes = static_cast<const uint8_t*>(map_);
  if (!looks_like_pe(bytes, map_size_)) {
    view_ = ArchiveView{bytes, map_size_};
    return true;
  }
  PeResource resource;
  std::string reason;
  if (!find_pe_resource(bytes, map_size_, kPayloadResource, kPayloadResource, kEnglishUs, &resource,
                        &reason)) {
    *error = path + ": " + reason;
    return false;
  }
  view_ = ArchiveView{resource.data, resource.size};
  from_pe_ = true;
  return true;
}

}  // namespace tv::tvpack
