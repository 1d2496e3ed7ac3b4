// The installation run's failures, row by row: the exact messages, the
// outcome (and so the exit code), and what is left on disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "product/exit_codes.h"
#include "registry/registration.h"
#include "tests/unit/install_run_fixture.h"

namespace tv::testing {
namespace {

// The four paths each row checks after the run: the install directory, the uninstaller copy, a
// payload file inside manual, and the client at the top.
constexpr char16_t kDir[] = u"C:\\Program Files\\Tavrine";
constexpr char16_t kUninstaller[] = u"C:\\Program Files\\Tavrine\\tvsetup.exe";
constexpr char16_t kReadme[] = u"C:\\Program Files\\Tavrine\\manual\\readme.txt";
constexpr char16_t kClient[] = u"C:\\Program Files\\Tavrine\\TVMGR.exe";

// Suffix match, so fail_path with tail "Tavrine" hits the install directory alone, and "\manual"
// hits the manual folder but not the files inside it.
bool ends_with(std::u16string_view path, std::u16string_view tail) {
  return path.size() >= tail.size() && path.substr(path.size() - tail.size()) == tail;
}

// Fails the n-th call of an operation (counting from 1) with a code.
std::function<uint32_t(FileOp, std::u16string_view)> fail_nth(FileOp op, int n, uint32_t code) {
  // The lambda captures by value and std::function copies it, so the count lives behind a shared
  // pointer and all copies share one count. Only calls of `op` advance it, because && stops before
  // the increment on other operations.
  auto seen = std::make_shared<int>(0);
  return [=](FileOp o, std::u16string_view) -> uint32_t {
    return o == op && ++*seen == n ? code : 0;
  };
}

// Unlike fail_nth, this fails every call of `op` whose path ends with `tail`, not just one call;
// all other calls get 0.
std::function<uint32_t(FileOp, std::u16string_view)> fail_path(FileOp op, std::u16string tail,
                                                                uint32_t code) {
  return [=](FileOp o, std::u16string_view path) -> uint32_t {
    return o == op && ends_with(path, tail) ? code : 0;
  };
}

// The n-th write (from 1) stops after `allowed` bytes and reports success.
std::function<uint32_t(uint32_t)> short_nth_write(int n, uint32_t allowed) {
  auto seen = std::make_shared<int>(0);
  // Every write is counted, whatever the file. With n = 1 it is the uninstaller copy's first
  // write; with n = 3 it is the client's write in the shipped archive.
  return [=](uint32_t requested) { return ++*seen == n ? allowed : requested; };
}

struct FailureCase;
void PrintTo(const FailureCase& c, std::ostream* os);

// One row: `arrange` changes the fixture before the run, `shown` is the exact sequence of message
// boxes, and the four flags say whether kDir, kUninstaller, kReadme and kClient exist afterwards.
struct FailureCase {
  const char* name;
  std::function<void(InstallRunTest&)> arrange;
  std::vector<RecordedMessage> shown;
  RunOutcome outcome;
  bool install_directory;
  bool uninstaller;
  bool readme;
  bool client;
};

// Lets gtest print a row by its name rather than by its bytes, since the std::function has nothing
// readable.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class InstallRunFailureTest : public InstallRunTest,
                              public ::testing::WithParamInterface<FailureCase> {};

TEST_P(InstallRunFailureTest, ShowsItsMessagesAndLeavesWhatWasDone) {
  const FailureCase& c = GetParam();
  c.arrange(*this);
  EXPECT_EQ(run(), c.outcome);
  EXPECT_EQ(messages.shown, c.shown);
  EXPECT_EQ(exists(kDir), c.install_directory);
  EXPECT_EQ(exists(kUninstaller), c.uninstaller);
  EXPECT_EQ(exists(kReadme), c.readme);
  EXPECT_EQ(exists(kClient), c.client);
  EXPECT_EQ(files.open_handles(), 0u);
}

const RecordedMessage kCannotOpenImage{u"Unable to open the source path C:\\dl\\tvsetup.exe",
                                       u"Error opening file", mb::kIconError};
const RecordedMessage kCannotCreateUninstaller{
    u"Unable to open the uninstall program for writing.  Check that you have permission to "
    u"write into: C:\\Program Files\\Tavrine\\tvsetup.exe",
    u"Error opening file", mb::kIconError};

// The rows show the run's order: install directory, uninstaller copy, registry, then the manual
// folder, readme and client. A payload failure stops at its record, so what exists afterwards is
// what came before the fault.
const FailureCase kFailures[] = {
    {"checksum_mismatch", [](InstallRunTest& t) { t.archive_bytes[1] ^= 1; },
     {kCorrupt, kErrors}, RunOutcome::kFailed, false, false, false, false},
    {"install_directory_not_created",
     [](InstallRunTest& t) {
       // A path-not-found from the single create leads on to the tree create. When that is refused
       // too, the run ends with kNoInstallDirectory before anything is written.
       t.files.fault = [](FileOp op, std::u16string_view) -> uint32_t {
         if (op == FileOp::kCreateDirectory) return win_error::kPathNotFound;
         return op == FileOp::kCreateDirectoryTree ? win_error::kAccessDenied : 0;
       };
     },
     {kNoInstallDirectory, kErrors}, RunOutcome::kFailed, false, false, false, false},
    {"install_directory_other_error_goes_on_to_the_writes",
     [](InstallRunTest& t) {
       // Access denied on the install directory itself is not fatal. The run goes on, fails at the
       // uninstaller copy and at manual instead, and never shows kCompleted.
       t.files.fault = fail_path(FileOp::kCreateDirectory, u"Tavrine", win_error::kAccessDenied);
     },
     {kCannotCreateUninstaller,
      {u"Unable to create directory: C:\\Program Files\\Tavrine\\manual",
       u"Create Directory Error", mb::kIconError},
      kErrors},
     RunOutcome::kFailed, false, false, false, false},
    {"image_cannot_be_opened",
     [](InstallRunTest& t) { t.files.fault = fail_nth(FileOp::kOpenForRead, 1, 2); },
     {kCannotOpenImage, kCompleted}, RunOutcome::kUninstallerMissing, true, false, true, true},
    {"image_empty", [](InstallRunTest& t) { t.write_host(u"C:\\dl\\tvsetup.exe", ""); },
     {kCompleted}, RunOutcome::kUninstallerMissing, true, false, true, true},
    {"image_unreadable",
     [](InstallRunTest& t) { t.files.fault = fail_nth(FileOp::kRead, 1, win_error::kAccessDenied); },
     {kCompleted}, RunOutcome::kUninstallerMissing, true, false, true, true},
    {"image_size_unknown",
     [](InstallRunTest& t) { t.files.fault = fail_nth(FileOp::kSize, 1, win_error::kInvalidHandle); },
     {kCompleted}, RunOutcome::kUninstallerMissing, true, false, true, true},
    {"uninstaller_cannot_be_created",
     [](InstallRunTest& t) {
       // Only creating the copy fails. The payload still installs, so the outcome is
       // kUninstallerMissing rather than kFailed.
       t.files.fault = fail_path(FileOp::kCreate, u"tvsetup.exe", win_error::kAccessDenied);
     },
     {kCannotCreateUninstaller, kCompleted}, RunOutcome::kUninstallerMissing, true, false, true, true},
    {"uninstaller_write_fails",
     [](InstallRunTest& t) { t.files.fault = fail_nth(FileOp::kWrite, 1, win_error::kWriteFault); },
     {kUninstallerNotWritten, kCompleted}, RunOutcome::kUninstallerMissing, true, true, true, true},
    {"uninstaller_short_write", [](InstallRunTest& t) { t.files.write_limit = short_nth_write(1, 3); },
     {kUninstallerNotWritten, kCompleted}, RunOutcome::kUninstallerMissing, true, true, true, true},
    {"registry_failure",
     [](InstallRunTest& t) {
       // Refusing the Software key leaves the directory and the copy in place. It stops the run
       // before the payload, with only kErrors shown.
       t.registry.refuse_access(u"HKEY_LOCAL_MACHINE\\Software", reg::kKeyAllAccess);
     },
     {kErrors}, RunOutcome::kFailed, true, true, false, false},
    {"newer_release_registered",
     [](InstallRunTest& t) {
       // A registered newer release ends the run before the payload with nothing in `messages`;
       // its own box goes elsewhere, as the test below checks.
       ASSERT_TRUE(t.registry.load_reg_text(
           "Windows Registry Editor Version 5.00\r\n\r\n"
           "[HKEY_LOCAL_MACHINE\\Software\\Tavrine\\Corvelle\\2.0\\20190101]\r\n"));
     },
     {}, RunOutcome::kNewerInstalled, true, true, false, false},
    {"payload_directory_not_created",
     [](InstallRunTest& t) {
       // Only the manual folder fails. The run stops there, so neither the readme inside it nor
       // the client after it is written.
       t.files.fault = fail_path(FileOp::kCreateDirectory, u"\\manual", win_error::kAccessDenied);
     },
     {{u"Unable to create directory: C:\\Program Files\\Tavrine\\manual",
       u"Create Directory Error", mb::kIconError},
      kErrors},
     RunOutcome::kFailed, true, true, false, false},
    {"payload_file_not_created",
     [](InstallRunTest& t) {
       // The file error carries the Windows code itself: 32 here, 112 for the full disk below, and
       // 112 again for a short write that reports no error.
       t.files.fault = fail_path(FileOp::kCreate, u"readme.txt", win_error::kSharingViolation);
     },
     {file_error(kReadme, 32), kErrors}, RunOutcome::kFailed, true, true, false, false},
    {"payload_write_fails",
     [](InstallRunTest& t) { t.files.fault = fail_nth(FileOp::kWrite, 2, win_error::kDiskFull); },
     {file_error(kReadme, 112), kErrors}, RunOutcome::kFailed, true, true, true, false},
    {"payload_short_write_without_error",
     [](InstallRunTest& t) { t.files.write_limit = short_nth_write(3, 4); },
     {file_error(kClient, 112), kErrors}, RunOutcome::kFailed, true, true, true, true},
    {"unknown_record_type_after_a_file",
     [](InstallRunTest& t) {
       // An unknown record is met only when the walk reaches it, so the readme before it is
       // already written while the client after it is not.
       t.archive_bytes = ArchiveBuilder()
                             .directory("manual")
                             .file("manual\\readme.txt", "read me\r\n")
                             .raw({2, 9, 0, 'x', 0})
                             .file("TVMGR.exe", "MZ client")
                             .bytes();
     },
     {kCorrupt, kErrors}, RunOutcome::kFailed, true, true, true, false},
};

INSTANTIATE_TEST_SUITE_P(Table, InstallRunFailureTest, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// A newer release is told through `unowned_messages` alone, with kExitNewerInstalled and no
// Windows error. The uninstaller copy has already been written by then, and no shortcut is saved.
TEST_F(InstallRunTest, NewerReleaseSaysSoWithoutOwnerAndNothingElse) {
  ASSERT_TRUE(registry.load_reg_text(
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Tavrine\\Corvelle\\2.0\\20190101]\r\n"));
  ASSERT_EQ(run(), RunOutcome::kNewerInstalled);
  EXPECT_EQ(last_outcome, (Outcome{kExitNewerInstalled, 0, kNewerReleaseStep}));
  ASSERT_EQ(unowned_messages.shown.size(), 1u);
  EXPECT_EQ(unowned_messages.shown[0].title, u"Newer Version");
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(read_host(kUninstaller), kImageBytes);
  EXPECT_TRUE(shortcuts.saved.empty());
}

TEST_F(InstallRunTest, CorruptArchiveWritesNothingAtAll) {
  // Unlike the unknown record in the table, this damage is found before anything is written: the
  // tree is unchanged and no registry key is made.
  archive_bytes.back() ^= 0x80;
  const std::vector<std::string> before = tree();
  EXPECT_EQ(run(), RunOutcome::kFailed);
  // Corrupt data is no Windows call's failure: the outcome carries no error.
  EXPECT_EQ(last_outcome, (Outcome{kExitInstallFailed, 0, install_step::kCorrupt}));
  EXPECT_EQ(tree(), before);
  EXPECT_FALSE(registry.key_exists(u"HKEY_LOCAL_MACHINE\\Software\\Tavrine"));
  // Even on this early failure, the view is disabled exactly once and the progress install state
  // is 1.
  EXPECT_EQ(view.disabled, 1);
  EXPECT_EQ(progress.install_state, 1);
}

TEST_F(InstallRunTest, UnsafeNamesAreCorruptBeforeAnythingLandsOutside) {
  // A parent step or a drive in a name is reported as corrupt, so nothing lands in Program Files
  // or at the drive root.
  for (const char* name : {"..\\evil.txt", "manual\\..\\..\\evil.txt", "C:\\evil.txt"}) {
    SCOPED_TRACE(name);
    archive_bytes = ArchiveBuilder().directory("manual").file(name, "evil").bytes();
    // The fixture persists through the loop, so the recorded messages are cleared for each name.
    messages.shown.clear();
    EXPECT_EQ(run(), RunOutcome::kFailed);
    EXPECT_EQ(messages.shown, (std::vector<RecordedMessage>{kCorrupt, kErrors}));
    EXPECT_FALSE(exists(u"C:\\Program Files\\evil.txt"));
    EXPECT_FALSE(exists(u"C:\\evil.txt"));
  }
}

TEST_F(InstallRunTest, ImagePathPastTheLimitIsRefusedWhole) {
  for (const size_t length : {255u, 256u}) {
    SCOPED_TRACE(length);
    // 3 + (length - 7) + 4 gives exactly `length` characters.
    const std::u16string path = u"C:\\" + std::u16string(length - 7, u'a') + u".exe";
    ASSERT_EQ(path.size(), length);
    environment.image_path = path;
    write_host(path, "long image");
    // The empty copy written first shows which case copied: at 255 it takes the image's bytes, and
    // at 256 the image is refused whole and the copy stays as it was.
    write_host(kUninstaller, "");
    messages.shown.clear();
    ASSERT_EQ(run(), length == 255 ? RunOutcome::kCompleted : RunOutcome::kUninstallerMissing);
    if (length == 255) {
      EXPECT_EQ(messages.shown, std::vector<RecordedMessage>{kCompleted});
      EXPECT_EQ(read_host(kUninstaller), "long image");
    } else {
      EXPECT_EQ(messages.shown,
                (std::vector<RecordedMessage>{
                    {u"Unable to open the source path " + path, u"Error opening file",
                     mb::kIconError},
                    kCompleted}));
      EXPECT_EQ(read_host(kUninstaller), "");
    }
  }
}

TEST_F(InstallRunTest, TargetPathPastTheLimitFailsWithError206) {
  view.text = u"C:\\T";
  const std::string fits(250, 'f');  // "C:\T\" + 250 = 255
  const std::string past(251, 'p');
  // The first file fits and is written. The second, at 256 characters, is refused with 206 and
  // never created, and progress last shows its path.
  archive_bytes = ArchiveBuilder().file(fits, "ok").file(past, "no").bytes();
  EXPECT_EQ(run(), RunOutcome::kFailed);
  const std::u16string refused = u"C:\\T\\" + widen(past);
  EXPECT_EQ(messages.shown, (std::vector<RecordedMessage>{file_error(refused, 206), kErrors}));
  EXPECT_EQ(read_host(u"C:\\T\\" + widen(fits)), "ok");
  EXPECT_FALSE(exists(refused));
  EXPECT_EQ(progress.target_path, refused);
}

TEST_F(InstallRunTest, DirectoryRecordPastTheLimitIsNotCreated) {
  view.text = u"C:\\T";
  // 5 + 251 = 256, so the directory record is over the limit and is reported as a failed directory
  // creation.
  const std::string past(251, 'd');
  archive_bytes = ArchiveBuilder().directory(past).bytes();
  EXPECT_EQ(run(), RunOutcome::kFailed);
  EXPECT_EQ(messages.shown,
            (std::vector<RecordedMessage>{{u"Unable to create directory: C:\\T\\" + widen(past),
                                           u"Create Directory Error", mb::kIconError},
                                          kErrors}));
  EXPECT_FALSE(exists(u"C:\\T\\" + widen(past)));
}

TEST_F(InstallRunTest, InstallDirectoryPastTheFieldLimitIsRefusedAtCreation) {
  for (const size_t length : {100u, 101u}) {
    SCOPED_TRACE(length);
    // The directory has `length` characters and is given with one trailing separator that does not
    // count: 100 installs, and 101 is refused when the directory would be created.
    const std::u16string directory = u"C:\\" + std::u16string(length - 3, u'i');
    view.text = directory + u"\\";
    messages.shown.clear();
    const RunOutcome outcome = run();
    if (length == 100) {
      EXPECT_EQ(outcome, RunOutcome::kCompleted);
      EXPECT_EQ(read_host(directory + u"\\TVMGR.exe"), "MZ client");
    } else {
      EXPECT_EQ(outcome, RunOutcome::kFailed);
      EXPECT_EQ(messages.shown, (std::vector<RecordedMessage>{kNoInstallDirectory, kErrors}));
      EXPECT_FALSE(exists(directory));
    }
  }
}

// The uninstaller copy of an image larger than one copy buffer (1 MiB).
class LargeImageTest : public InstallRunTest {
 public:
  LargeImageTest() {
    // (5 << 19) + 7 is 2,621,447 bytes, copied as 1 MiB, 1 MiB, then (1 << 19) + 7.
    image.resize((5u << 19) + 7);  // 2.5 MiB and a few bytes: three chunks, the last short
    // A fixed-seed xorshift fills the image with varying bytes, so a chunk copied twice or out of
    // order would not match.
    uint32_t x = 2463534242u;
    for (char& c : image) {
      x ^= x << 13, x ^= x >> 17, x ^= x << 5;
      c = static_cast<char>(x);
    }
    write_host(u"C:\\dl\\tvsetup.exe", image);
  }
  std::string image;
};

TEST_F(LargeImageTest, IsCopiedByteForByteThroughBoundedWrites) {
  std::vector<uint32_t> writes;
  // Grants every write in full and records the size asked for.
  files.write_limit = [&](uint32_t requested) {
    writes.push_back(requested);
    return requested;
  };
  ASSERT_EQ(run(), RunOutcome::kCompleted);
  EXPECT_EQ(messages.shown, std::vector<RecordedMessage>{kCompleted});
  EXPECT_EQ(read_host(kUninstaller), image);
  // The copy's writes come first, none larger than the buffer.
  ASSERT_GE(writes.size(), 3u);
  EXPECT_EQ(writes[0], 1u << 20);
  EXPECT_EQ(writes[1], 1u << 20);
  EXPECT_EQ(writes[2], (1u << 19) + 7);
}

TEST_F(LargeImageTest, LaterChunkUnreadableLeavesNoCopyAndNoMessage) {
  // A failed read after the first chunk leaves no copy. The user sees only kCompleted, the reason
  // goes to the notes, and error 5 goes into the outcome.
  files.fault = fail_nth(FileOp::kRead, 2, win_error::kAccessDenied);
  ASSERT_EQ(run(), RunOutcome::kUninstallerMissing);
  EXPECT_EQ(messages.shown, std::vector<RecordedMessage>{kCompleted});
  EXPECT_FALSE(exists(kUninstaller));
  const auto& notes = messages.notes;
  EXPECT_NE(std::find(notes.begin(), notes.end(),
                      u"uninstaller copy: not written: the running image cannot be read, error 5"),
            notes.end());
  EXPECT_EQ(last_outcome.windows_error, win_error::kAccessDenied);
  EXPECT_EQ(files.open_handles(), 0u);
}

TEST_F(LargeImageTest, LaterChunkUnwrittenIsReportedAndLeavesTheCutCopy) {
  // The second write fails, so exactly the first 1 MiB remains in the copy and
  // kUninstallerNotWritten is shown.
  files.fault = fail_nth(FileOp::kWrite, 2, win_error::kDiskFull);
  ASSERT_EQ(run(), RunOutcome::kUninstallerMissing);
  EXPECT_EQ(messages.shown, (std::vector<RecordedMessage>{kUninstallerNotWritten, kCompleted}));
  EXPECT_EQ(read_host(kUninstaller), image.substr(0, 1u << 20));
  EXPECT_EQ(last_outcome.windows_error, win_error::kDiskFull);
  EXPECT_EQ(files.open_handles(), 0u);
}

TEST_F(LargeImageTest, LaterChunkWrittenShortIsReported) {
  // The third write, of the last chunk, stops after 5 bytes, so the copy holds 2 MiB + 5.
  files.write_limit = short_nth_write(3, 5);
  ASSERT_EQ(run(), RunOutcome::kUninstallerMissing);
  EXPECT_EQ(messages.shown, (std::vector<RecordedMessage>{kUninstallerNotWritten, kCompleted}));
  EXPECT_EQ(read_host(kUninstaller), image.substr(0, (2u << 20) + 5));
  // A short write without an error is what a full disk does.
  EXPECT_EQ(last_outcome.windows_error, win_error::kDiskFull);
}

}  // namespace
}  // namespace tv::testing
