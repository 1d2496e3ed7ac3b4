// `tvpack extract`: writes an archive's tree into a directory the way the
// installer does, with the installer's walk and name checks.
#pragma once
#include <string>

#include "payload/archive.h"

namespace tv::tvpack {

// Checks the sum and walks the whole archive before writing anything, then
// creates each directory and writes each file under dir (created if missing).
// Never writes outside dir: names are checked by the walk and no existing
// symbolic link is followed. As in the installer, a file's directory must
// come from an earlier directory record. Returns false with a one-line
// reason in *error.
bool extract_archive(ArchiveView archive, const std::string& dir, std::string* error);

}  // namespace tv::tvpack
