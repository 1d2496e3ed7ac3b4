// `tvpack list` and `tvpack verify`: read-only looks at an archive.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "payload/archive.h"

namespace tv::tvpack {

// Prints one line per record ("dir  NAME" or "file SIZE NAME", names in
// UTF-8) and a summary. Returns false with *error when a record is corrupt.
bool list_archive(ArchiveView archive, std::FILE* out, std::string* error);

struct VerifyReport {
  uint32_t stored_sum = 0;
  uint32_t computed_sum = 0;
  size_t progress_points = 0;
  size_t directories = 0;
  size_t files = 0;
  uint64_t data_bytes = 0;
};

// Checks the sum as the installer does, walks every record, and rehearses the
// installation into install_directory (install_check.h). Prints the stored
// and computed sums, the counts and the directory checked. Returns false with
// *error on a mismatch, a corrupt record or a record that would not install.
bool verify_archive_file(ArchiveView archive, std::FILE* out, std::string* error,
                         VerifyReport* report = nullptr,
                         std::u16string_view install_directory = u"C:\\Program Files\\Tavrine\\");

}  // namespace tv::tvpack
