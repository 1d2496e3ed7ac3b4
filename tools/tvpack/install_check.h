// `tvpack verify`'s "will install": the installation run's walk rehearsed
// against a model of a fresh install directory, so an archive that would stop
// an installation (after the release has been registered) never ships.
#pragma once
#include <memory>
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

// The same rehearsal one record at a time, for a caller that walks the archive
// for other reasons too (tvpack verify walks it once).
class InstallRehearsal {
 public:
  explicit InstallRehearsal(std::u16string_view install_directory);
  ~InstallRehearsal();
  InstallRehearsal(const InstallRehearsal&) = delete;
  InstallRehearsal& operator=(const InstallRehearsal&) = delete;

  // Takes the next record in archive order. Returns false, with problem()
  // set as check_installation words it, at the first record that would fail
  // and from then on (also when the directory itself is refused).
  bool take(const ArchiveRecord& record);
  // "" while every record so far would be written; else the first problem.
  const std::string& problem() const { return problem_; }

 private:
  struct State;
  std::unique_ptr<State> state_;
  std::string problem_;
};

}  // namespace tv::tvpack
