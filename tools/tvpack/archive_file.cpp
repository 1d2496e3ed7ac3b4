#include "tools/tvpack/archive_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

#include "tools/tvpack/pe_resources.h"

namespace tv::tvpack {

constexpr uint16_t kPayloadResource = 500;
constexpr uint16_t kEnglishUs = 1033;

namespace {

// Unmapping tears down one page-table entry per mapped page: about a
// millisecond on one core for a populated 67 MB installer. From this size on
// the back half is torn down on a second core.
constexpr size_t kTwoCoreUnmapMinimum = size_t{16} << 20;

void unmap(void* map, size_t size) {
  const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t half = size / 2 / page * page;
  if (size >= kTwoCoreUnmapMinimum && half > 0) {
    try {
      std::thread back([=] { munmap(static_cast<uint8_t*>(map) + half, size - half); });
      munmap(map, half);
      back.join();
      return;
    } catch (const std::system_error&) {
    }
  }
  munmap(map, size);
}

}  // namespace

ArchiveFile::~ArchiveFile() {
  if (map_) unmap(map_, map_size_);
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
