// The payload archive: a 5-byte header (format byte 3, then the 32-bit sum of
// every byte from offset 5 on) followed by directory records (type 3) and file
// records (type 1) back to back. All integers are little-endian.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tv {

struct ArchiveView {
  const uint8_t* data = nullptr;
  size_t size = 0;
};

// Progress points of the verification: every offset that is a multiple of this.
constexpr uint32_t kVerifyProgressStep = 112323;
constexpr size_t kArchiveHeaderSize = 5;

// Checks the archive's sum. on_progress(offset) is called at every offset that
// is a multiple of kVerifyProgressStep, before the byte there is added; when
// it is called, *progress (if given) already holds that offset, and at the end
// it holds the archive's size (the offset of the next byte to add). An archive
// shorter than the header, or larger than 4 GiB (offsets are 32-bit), is
// corrupt. Returns true when the sum matches.
bool verify_archive(ArchiveView archive, const std::function<void(uint32_t)>& on_progress,
                    int32_t* progress = nullptr);

// How many times verify_archive calls on_progress for an archive of
// archive_size bytes (0 for one it refuses as too short or too large), so that
// a caller summing the bytes another way reports the same count.
size_t verify_progress_points(size_t archive_size);

struct ArchiveRecord {
  enum class Kind { kDirectory, kFile };
  Kind kind = Kind::kDirectory;
  std::string_view raw_name;   // the 8-bit name, in place in the archive
  std::u16string name;         // the widened name
  size_t data_offset = 0;      // file records: offset of the data in the archive
  uint32_t data_size = 0;      // file records: length of the data
  const uint8_t* data = nullptr;  // file records: the data, in place in the archive
};

enum class WalkEnd { kComplete, kCorrupt, kStopped };

// Delivers the records in archive order. The sink returns false to stop the
// walk. Never reads past the archive's end; a record that would run past it,
// an unknown type, or an unsafe name (one that could land outside the install
// directory) ends the walk as corrupt. So do type 0 and a record whose
// length field is not exactly its name + terminator + fixed fields (name + 4
// for a directory, name + 8 for a file), as the packer writes it.
// *corrupt_offset, if given, receives the offset of the record found corrupt.
WalkEnd walk_archive(ArchiveView archive,
                     const std::function<bool(const ArchiveRecord&)>& sink,
                     size_t* corrupt_offset = nullptr);

}  // namespace tv
