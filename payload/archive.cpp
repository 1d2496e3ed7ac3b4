#include "payload/archive.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "payload/archive_name.h"
#include "payload/checksum.h"
#include "platform/text.h"

namespace tv {
namespace {

uint16_t read_u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t read_u32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The status line shows the progress as a signed 32-bit number; an archive
// past 2 GiB (which no resource can be) saturates it rather than wrapping.
void store_progress(int32_t* progress, size_t offset) {
  if (progress)
    *progress = static_cast<int32_t>(
        std::min<size_t>(offset, static_cast<size_t>(std::numeric_limits<int32_t>::max())));
}

// The name field [begin, end) followed by its terminator at end. The packer
// writes the length fields as exactly name + terminator + fixed fields, so any
// other layout (a 0 inside the field, a missing terminator) is not one of our
// archives and is read as corrupt rather than guessed at.
bool take_name(const uint8_t* begin, size_t length, std::string_view* name) {
  if (std::memchr(begin, 0, length) != nullptr || begin[length] != 0) return false;
  *name = std::string_view(reinterpret_cast<const char*>(begin), length);
  return true;
}

// Reads the record at pos into *record and *next; false when it is corrupt.
bool read_directory(ArchiveView a, size_t pos, ArchiveRecord* record, size_t* next) {
  const size_t room = a.size - pos;
  if (room < 3) return false;
  const size_t length = read_u16(a.data + pos + 1);  // type, length, name, terminator
  if (length < 4 || length > room) return false;
  if (!take_name(a.data + pos + 3, length - 4, &record->raw_name)) return false;
  if (!archive_name_is_safe(record->raw_name, true)) return false;
  record->kind = ArchiveRecord::Kind::kDirectory;
  *next = pos + length;
  return true;
}

bool read_file(ArchiveView a, size_t pos, ArchiveRecord* record, size_t* next) {
  const size_t room = a.size - pos;
  if (room < 7) return false;
  const size_t header = read_u16(a.data + pos + 1);  // type, header, size, name, terminator
  const uint32_t size = read_u32(a.data + pos + 3);
  if (header < 8 || header > room || size > room - header) return false;
  if (!take_name(a.data + pos + 7, header - 8, &record->raw_name)) return false;
  if (!archive_name_is_safe(record->raw_name, false)) return false;
  record->kind = ArchiveRecord::Kind::kFile;
  record->data_offset = pos + header;
  record->data_size = size;
  record->data = a.data + pos + header;
  *next = pos + header + size;
  return true;
}

}  // namespace

bool verify_archive(ArchiveView archive, const std::function<void(uint32_t)>& on_progress,
                    int32_t* progress) {
  if (archive.size < kArchiveHeaderSize || archive.data == nullptr) return false;
  // Offsets are reported as 32-bit values, and the sizes of a resource are too.
  if (archive.size > std::numeric_limits<uint32_t>::max()) return false;
  uint32_t sum = 0;
  size_t offset = kArchiveHeaderSize;
  store_progress(progress, offset);
  while (offset < archive.size) {
    // Sum up to the next progress point (or the end) in one vectorized run.
    const size_t point = (offset / kVerifyProgressStep + 1) * kVerifyProgressStep;
    const size_t stop = std::min(point, archive.size);
    sum = add_bytes(sum, archive.data + offset, stop - offset);
    offset = stop;
    store_progress(progress, offset);
    if (offset < archive.size && on_progress) on_progress(static_cast<uint32_t>(offset));
  }
  return sum == read_u32(archive.data + 1);
}

size_t verify_progress_points(size_t archive_size) {
  if (archive_size < kArchiveHeaderSize || archive_size > std::numeric_limits<uint32_t>::max()) return 0;
  // The points are the multiples of the step after the header and before the end.
  static_assert(kVerifyProgressStep > kArchiveHeaderSize);
  return (archive_size - 1) / kVerifyProgressStep;
}

WalkEnd walk_archive(ArchiveView archive, const std::function<bool(const ArchiveRecord&)>& sink,
                     size_t* corrupt_offset) {
  auto corrupt = [&](size_t at) {
    if (corrupt_offset) *corrupt_offset = at;
    return WalkEnd::kCorrupt;
  };
  if (archive.size < kArchiveHeaderSize || archive.data == nullptr) return corrupt(0);
  size_t pos = kArchiveHeaderSize;
  ArchiveRecord record;
  while (pos < archive.size) {
    record = ArchiveRecord{};
    size_t next = 0;
    // Type 0 is corrupt too: the packer never writes it, and no length can be
    // trusted to skip it.
    const uint8_t type = archive.data[pos];
    const bool ok = type == 3   ? read_directory(archive, pos, &record, &next)
                    : type == 1 ? read_file(archive, pos, &record, &next)
                                : false;
    if (!ok) return corrupt(pos);
    record.name = widen(record.raw_name);
    if (!sink(record)) return WalkEnd::kStopped;
    pos = next;
  }
  return WalkEnd::kComplete;
}

}  // namespace tv
