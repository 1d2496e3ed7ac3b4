// `tvpack verify`'s "will install": the installation run's walk rehearsed
// against a model of a fresh install directory, so an archive that would stop
// an installation (after the release has been registered) never ships.
#pragma once
#include <string>
#include <string_view>

#include "payload/archive.h"

namespace tv::tvpack {

// Walks archive as the installation run does into install_directory (as
// typed on the location page: one trailing separator is dropped), which holds
// only the uninstaller copy "tvsetup.exe" at first. Checks first that the
// installer's location rule accepts the directory on a stock Windows (no
// links, nothing there yet), then every limit of the
// run (a directory of at most 100 characters, record paths of at most 255),
// every name Windows would refuse, and the state each record finds: a file or
// directory whose folder does not exist yet or is a file, a file where a
// directory is, a file that would replace the uninstaller copy. Returns "" when
// every record would be written; otherwise one line naming the first record
// that would fail and why.
std::string check_installation(ArchiveView archive, std::u16string_view install_directory);

}  // namespace tv::tvpack
