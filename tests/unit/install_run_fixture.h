// A native installation run: host files under a temporary root, the in-memory
// registry, recorded messages, a page view that records what the status line
// shows at every repaint, and a small archive builder.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <memory>
#include <iterator>
#include <string>
#include <vector>

#include "custom/block.h"
#include "install/install_run.h"
#include "platform/host/host_files.h"
#include "platform/host/host_places.h"
#include "platform/host/host_registry.h"
#include "platform/host/host_ui.h"
#include "platform/text.h"
#include "platform/win_types.h"
#include "shell/location_page.h"
#include "tests/unit/archive_bytes.h"
#include "tests/unit/temp_dir.h"
#include "tests/unit/tree_listing.h"

namespace tv {
// Lets gtest print a RecordedMessage in failure output, found by argument lookup in namespace tv:
// the text and title as UTF-8, then the style number.
inline void PrintTo(const RecordedMessage& m, std::ostream* os) {
  *os << "{\"" << to_utf8(m.text) << "\", \"" << to_utf8(m.title) << "\", " << m.style << "}";
}
inline void PrintTo(const Outcome& outcome, std::ostream* os) {
  *os << "{exit " << outcome.exit_code << ", error " << outcome.windows_error << ", \""
      << to_utf8(outcome.step) << "\"}";
}
}  // namespace tv

namespace tv::testing {

// What an installation run's outcome means for the page and the user, as
// the tests compare it.
enum class RunOutcome {
  // The order of these values indexes kNames in PrintTo below, so any value added here needs its
  // name at the same place there.
  kDirectoryRefused,    // the page stays (exit 1 in quiet mode)
  kCompleted,           // exit 0
  kFailed,              // "Installation Errors" shown; exit 1
  kNewerInstalled,      // registration refused; exit 2
  kUninstallerMissing,  // completed, but the uninstaller copy was not written whole; exit 1
};

// Checks the step before the exit code, so a refused directory or an uninstaller copy step decides
// the kind whatever the exit code; only after that is exit 0 kCompleted, 2 kNewerInstalled and any
// other code kFailed. Example: step kUninstallerCopy with exit 0 gives kUninstallerMissing.
inline RunOutcome kind_of(const Outcome& outcome) {
  if (outcome.step == install_step::kDirectoryRefused) return RunOutcome::kDirectoryRefused;
  if (outcome.step == install_step::kUninstallerCopy) return RunOutcome::kUninstallerMissing;
  if (outcome.exit_code == 0) return RunOutcome::kCompleted;
  return outcome.exit_code == 2 ? RunOutcome::kNewerInstalled : RunOutcome::kFailed;
}

inline void PrintTo(RunOutcome outcome, std::ostream* os) {
  // Indexed by the enum's integer value, so the names must follow the declaration order.
  static const char* const kNames[] = {"DirectoryRefused", "Completed", "Failed", "NewerInstalled",
                                       "UninstallerMissing"};
  *os << kNames[static_cast<int>(outcome)];
}

// Builds archive bytes record by record (the records of archive_bytes.h);
// bytes() fills in the checksum.
class ArchiveBuilder {
 public:
  // Each builder call returns *this, so records chain in the order they will appear in the
  // archive.
  ArchiveBuilder& directory(std::string_view name) {
    records_ += test::dir_record(name);
    return *this;
  }
  ArchiveBuilder& file(std::string_view name, std::string_view data) {
    records_ += test::file_record(name, data);
    return *this;
  }
  ArchiveBuilder& raw(std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) records_ += static_cast<char>(b);
    return *this;
  }
  // Wraps the accumulated records with test::archive; with no records this still gives a whole
  // archive, five bytes long.
  std::vector<uint8_t> bytes() const {
    const std::string archive = test::archive(records_);
    return std::vector<uint8_t>(archive.begin(), archive.end());
  }

 private:
  std::string records_;
};

// The location page as the run sees it.
class RecordingView : public RunView {
 public:
  // Keeps a reference, so the fixture's progress must outlive the view; assigning a fresh
  // InstallProgress to it shows up here too.
  explicit RecordingView(const InstallProgress& progress) : progress_(progress) {}
  std::u16string text = u"C:\\Program Files\\Tavrine\\";
  // Counts disable_buttons calls: one on a completed run, none on a refused one.
  int disabled = 0;
  std::vector<std::u16string> repaints;  // the status line at each repaint
  std::u16string directory_text() override { return text; }
  void disable_buttons() override { ++disabled; }
  // Records status_line at the moment of each repaint, so tests see the whole sequence of status
  // texts rather than only the last.
  void repaint() override { repaints.push_back(status_line(progress_)); }

 private:
  const InstallProgress& progress_;
};

inline const std::u16string kDesktop = u"C:\\users\\All Users\\Desktop";
inline const std::string kImageBytes = "MZ image of the running installer";

class InstallRunTest : public ::testing::Test {
 public:
  // Members are built in declaration order: root_ before files, files before places and shortcuts,
  // which take it, and progress before view, which binds a reference to it.
  InstallRunTest()
      : root_(make_root()), files(root_.string()), places(files), shortcuts(files), view(progress) {
    environment.variables[u"windir"] = u"C:\\windows";
    // The keys every Windows installation has.
    EXPECT_TRUE(registry.load_reg_text(
        "Windows Registry Editor Version 5.00\r\n\r\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall]\r\n"));
    write_host(u"C:\\dl\\tvsetup.exe", kImageBytes);
    // The desktop folder must exist under the root before the run can create the link file in it.
    std::filesystem::create_directories(files.host_path(kDesktop));
    // The default payload is one directory and two files, so a clean run counts two files and
    // writes readme.txt inside manual.
    archive_bytes = ArchiveBuilder()
                        .directory("manual")
                        .file("manual\\readme.txt", "read me\r\n")
                        .file("TVMGR.exe", "MZ client")
                        .bytes();
  }
  ~InstallRunTest() override { std::filesystem::remove_all(root_); }

  // The run's meaning; the whole outcome stays in last_outcome.
  RunOutcome run() {
    // Built afresh on each run from the fixture's members, so changes a test makes between runs
    // (view.text, quiet, no_check, desktop, archive_bytes) take effect; the ArchiveView points
    // into archive_bytes, which must stay unchanged while the run reads it.
    InstallContext context{files,       registry,
                           messages,    unowned_messages,
                           environment, places,
                           shortcuts,   view,
                           ArchiveView{archive_bytes.data(), archive_bytes.size()},
                           own_block(), desktop,
                           quiet,       no_check};
    // Progress and the recorded messages are not reset here; they carry over between runs in one
    // test unless the test clears them.
    last_outcome = run_installation(context, progress);
    return kind_of(last_outcome);
  }

  // Maps a Windows path under the root, creates any missing parents, and writes in binary mode so
  // CR LF pairs stay as given.
  void write_host(std::u16string_view windows_path, std::string_view bytes) {
    const std::filesystem::path p = files.host_path(windows_path);
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  bool exists(std::u16string_view windows_path) const {
    return std::filesystem::exists(files.host_path(windows_path));
  }
  std::string read_host(std::u16string_view windows_path) const {
    std::ifstream in(files.host_path(windows_path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Every entry under the root, relative, sorted.
  std::vector<std::string> tree() const {
    std::vector<std::string> out;
    for (const auto& [name, kind] : tree_listing(root_)) out.push_back(name);
    return out;
  }
  // Decodes a UTF-16LE registry string that ends in a null: n bytes of data give n/2 - 1
  // characters, so "C:" stored in six bytes comes back as two; a missing value, or one under two
  // bytes, reads as <missing>.
  std::u16string reg_string(std::u16string_view key, std::u16string_view name) const {
    const auto v = registry.value(key, name);
    if (!v || v->data.size() < 2) return u"<missing>";
    std::u16string s(v->data.size() / 2 - 1, u'\0');
    for (size_t i = 0; i < s.size(); ++i)
      s[i] = static_cast<char16_t>(v->data[2 * i] | (v->data[2 * i + 1] << 8));
    return s;
  }

  static std::filesystem::path make_root() {
    return std::filesystem::path(test::make_temp_dir("tv_run_"));
  }

  std::filesystem::path root_;
  HostFiles files;
  HostPlaces places;
  HostRegistry registry;
  RecordedMessages messages;
  RecordedMessages unowned_messages;
  HostEnvironment environment;
  HostShortcuts shortcuts;
  InstallProgress progress;
  RecordingView view;
  std::vector<uint8_t> archive_bytes;
  std::u16string desktop = kDesktop;
  bool quiet = false;
  // When set, the run skips the check for an existing installation, so an installed entry does not
  // make the run an upgrade.
  bool no_check = false;
  Outcome last_outcome;  // of the latest run()
};

// Message texts and titles, written out here independently of the code.
inline const RecordedMessage kCompleted{
    u"The Lexor system has been installed, click on the desktop icon to begin using it.",
    u"Installation Complete", mb::kIconWarning};
inline const RecordedMessage kErrors{
    u"Errors have occured during the installation process.  The Lexor software has not been "
    u"correctly installed.  Please correct the issues and try again",
    u"Installation Errors", mb::kIconError};
inline const RecordedMessage kCorrupt{
    u"The data contained in this archive appears to be corrupted\nPlease obtain a new copy and "
    u"try this installation again.",
    u"Install", mb::kIconError};
inline const RecordedMessage kBlank{
    u"The installation directory must not be blank and should represent the location you wish "
    u"to install the Lexor system on this station.",
    u"Invalid Path", mb::kIconError};
inline const RecordedMessage kSystemDirectory{
    u"You are not permitted to install into a system directory.", u"Invalid Path",
    mb::kIconError};
inline const RecordedMessage kNoInstallDirectory{
    u"The directory specified for installation could not be created. Check the path you "
    u"specified and ensure that it contains a driveletter and full path to the location you "
    u"wish to install in",
    u"Installation Error", mb::kOk};
inline const RecordedMessage kUninstallerNotWritten{u"Unable to write uninstall program.",
                                                    u"Installation not complete",
                                                    mb::kIconInformation};

// Builds the message for a payload file that cannot be created or written; for example, code 5
// ends the text with "Error 5, Installation aborted.".
inline RecordedMessage file_error(std::u16string_view path, int code) {
  return {u"Unable to create/write file: " + std::u16string(path) + u"\nError " +
              decimal(code) + u", Installation aborted.",
          u"Install Error", mb::kIconError};
}

}  // namespace tv::testing
