#include "tools/tvpack/report.h"

#include <cinttypes>
#include <limits>

#include "payload/checksum.h"
#include "payload/install_paths.h"
#include "tools/tvpack/install_check.h"
#include "tools/tvpack/two_core_sum.h"
#include "platform/text.h"

namespace tv::tvpack {
namespace {

struct Counts {
  size_t directories = 0, files = 0;
  uint64_t data_bytes = 0;
};

bool walk_all(ArchiveView archive, const std::function<void(const ArchiveRecord&)>& each, Counts* counts,
              std::string* error) {
  size_t bad = 0;
  const WalkEnd end = walk_archive(archive, [&](const ArchiveRecord& r) {
    if (r.kind == ArchiveRecord::Kind::kDirectory) {
      ++counts->directories;
    } else {
      ++counts->files;
      counts->data_bytes += r.data_size;
    }
    if (each) each(r);
    return true;
  }, &bad);
  if (end == WalkEnd::kComplete) return true;
  *error = archive.size < kArchiveHeaderSize ? "too short to be an archive"
                                             : "corrupt record at offset " + std::to_string(bad);
  return false;
}

// The calling thread's share of the sum before it walks the records. The
// walk takes longer than summing its share would (it reaches a page of each
// record and looks up each name): a fifth measured best, about 0.5 ms a run
// faster than the walk after the sum, and than shares of two or three fifths.
constexpr size_t kFrontParts = 1, kParts = 5;

uint32_t stored_sum(ArchiveView a) {
  return static_cast<uint32_t>(a.data[1]) | (static_cast<uint32_t>(a.data[2]) << 8) |
         (static_cast<uint32_t>(a.data[3]) << 16) | (static_cast<uint32_t>(a.data[4]) << 24);
}

}  // namespace

bool list_archive(ArchiveView archive, std::FILE* out, std::string* error) {
  Counts counts;
  const bool ok = walk_all(archive, [&](const ArchiveRecord& r) {
    const std::string name = to_utf8(r.name);
    if (r.kind == ArchiveRecord::Kind::kDirectory) std::fprintf(out, "dir  %s\n", name.c_str());
    else std::fprintf(out, "file %10" PRIu32 " %s\n", r.data_size, name.c_str());
  }, &counts, error);
  if (ok)
    std::fprintf(out, "%zu directories, %zu files, %" PRIu64 " bytes of data, %zu bytes in all\n",
                 counts.directories, counts.files, counts.data_bytes, archive.size);
  return ok;
}

bool verify_archive_file(ArchiveView archive, std::FILE* out, std::string* error, VerifyReport* report,
                         std::u16string_view install_directory) {
  if (archive.size < kArchiveHeaderSize) return *error = "too short to be an archive", false;
  VerifyReport r;
  r.stored_sum = stored_sum(archive);
  // The sum verify_archive takes, on two cores; an archive it refuses for its
  // size (past 4 GiB) fails here too, with no progress points. One walk
  // counts the records and rehearses the installation on the calling thread
  // once it has summed its share, the smaller one, while the second thread
  // still sums the rest: the walk overlaps the sum instead of following it.
  // (A third thread walking from the start measured slower: each record
  // header it reached first was a page fault contending with the sum's own
  // mapping.)
  Counts counts;
  InstallRehearsal rehearsal(install_directory);
  std::string walk_error;
  bool walk_ok = false;
  r.computed_sum = add_bytes_on_two_cores(
      archive.data + kArchiveHeaderSize, archive.size - kArchiveHeaderSize, kFrontParts, kParts, [&] {
        walk_ok = walk_all(archive, [&](const ArchiveRecord& record) { rehearsal.take(record); }, &counts,
                           &walk_error);
      });
  if (!walk_ok) *error = walk_error;
  r.progress_points = verify_progress_points(archive.size);
  const bool sum_ok = archive.size <= std::numeric_limits<uint32_t>::max() && r.computed_sum == r.stored_sum;
  std::fprintf(out, "stored sum:   0x%08" PRIx32 "\ncomputed sum: 0x%08" PRIx32 "\n", r.stored_sum, r.computed_sum);
  std::fprintf(out, "progress points: %zu\n", r.progress_points);
  r.directories = counts.directories;
  r.files = counts.files;
  r.data_bytes = counts.data_bytes;
  if (report) *report = r;
  if (walk_ok)
    std::fprintf(out, "%zu directories, %zu files, %" PRIu64 " bytes of data, %zu bytes in all\n",
                 counts.directories, counts.files, counts.data_bytes, archive.size);
  if (!sum_ok) return *error = "checksum mismatch", false;
  if (!walk_ok) return false;
  const std::string directory = to_utf8(install_directory_from_text(install_directory));
  if (!rehearsal.problem().empty())
    return *error = "will not install under " + directory + ": " + rehearsal.problem(), false;
  std::fprintf(out, "installs under %s: every record\n", directory.c_str());
  return true;
}

}  // namespace tv::tvpack
