// Every file and registry call of a whole installation run made to fail in
// turn. For each failure point: the exact messages of that step, the outcome
// and exit code, the files and registry state it leaves (what was done before
// stays, nothing after it happens, nothing is rolled back), that completion
// is never announced after a step that the run does not go past, that nothing
// changes outside the install directory and the shortcut, and no leaked handle.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>

#include "product/exit_codes.h"
#include "shell/location_page.h"
#include "tests/unit/block_bytes.h"
#include "tests/unit/fault_recorder.h"
#include "tests/unit/install_run_fixture.h"

namespace tv::testing {
namespace {

constexpr std::u16string_view kDir = u"C:\\Program Files\\Tavrine";
constexpr std::u16string_view kImage = u"C:\\dl\\tvsetup.exe";
constexpr std::u16string_view kVersionKey =
    u"HKEY_LOCAL_MACHINE\\Software\\Tavrine\\Corvelle\\2.0\\20180316";
constexpr std::u16string_view kEntryKey =
    u"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lexor";

std::u16string in_dir(std::u16string_view name) { return std::u16string(kDir) + u"\\" + std::u16string(name); }

// The payload, in archive order: directories before what they hold, the
// client last.
struct Record {
  bool directory;
  std::u16string_view name;
  std::string_view data;
};
constexpr std::array<Record, 5> kPayload = {{
    {true, u"manual", ""},
    {false, u"manual\\readme.txt", "read me\r\n"},
    {true, u"manual\\english", ""},
    {false, u"manual\\english\\guide.txt", "the guide, long enough to be cut"},
    {false, u"TVMGR.exe", "MZ client"},
}};

std::vector<uint8_t> payload_archive() {
  ArchiveBuilder builder;
  for (const Record& r : kPayload) {
    const std::string name = to_utf8(r.name);
    if (r.directory) builder.directory(name);
    else builder.file(name, r.data);
  }
  return builder.bytes();
}

// A customized block (lock mode 1, server "srv01", no documentation path), so
// that registration sets and deletes values of its own.
std::array<uint8_t, kBlockSize> customized_block() {
  std::array<uint8_t, kBlockSize> block = test::fresh_block();
  const std::string front("\x01srv01\0\0", 8);  // mode byte, server, empty path
  std::copy(front.begin(), front.end(), block.begin());
  return block;
}

// A previous release whose settings are carried, and the Servers key after it.
constexpr char kPreviousRelease[] =
    "Windows Registry Editor Version 5.00\r\n\r\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Tavrine\\Corvelle\\2.0\\20170101]\r\n"
    "\"deflang\"=dword:00000007\r\n"
    "\"noverwarn\"=dword:00000001\r\n"
    "\"browser\"=\"firefox\"\r\n"
    "\"docpath\"=\"\\\\\\\\host\\\\docs\"\r\n\r\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Tavrine\\Corvelle\\2.0\\Servers]\r\n";

// A value as its type and its exact bytes.
using Value = std::pair<uint32_t, std::vector<uint8_t>>;
using Values = std::map<std::u16string, Value>;

Value dword(uint32_t v) {
  return {reg::kDword, {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}};
}
Value sz(std::u16string_view text) {
  Value v{reg::kSz, {}};
  for (char16_t c : text) v.second.insert(v.second.end(), {uint8_t(c), uint8_t(c >> 8)});
  v.second.insert(v.second.end(), {0, 0});
  return v;
}

// The version key after a clean run: the carried settings, then the block.
Values clean_version_values() {
  return {{u"DefLang", dword(7)},        {u"NoVerWarn", dword(1)},
          {u"Browser", sz(u"firefox")},  {u"ServerLock", dword(1)},
          {u"ServerDefault", sz(u"srv01")}};
}
Values clean_entry_values() {
  return {{u"DisplayName", sz(u"Lexor Version 2018 03 16 B")},
          {u"DisplayIcon", sz(u"C:\\Program Files\\Tavrine\\tvmgr.exe")},
          {u"UninstallString", sz(u"\"C:\\Program Files\\Tavrine\\tvsetup.exe\" /uninstall")},
          {u"InstallLocation", sz(u"C:\\Program Files\\Tavrine")},
          {u"DisplayVersion", sz(u"2018.03.16.B")},
          {u"Publisher", sz(u"Tavrine")},
          {u"EstimatedSize", dword(1)},  // 50 payload bytes and the 33-byte image: 1 KiB
          {u"NoModify", dword(1)},
          {u"NoRepair", dword(1)},
          {u"QuietUninstallString", sz(u"\"C:\\Program Files\\Tavrine\\tvsetup.exe\" /uninstall /q")}};
}

const RecordedMessage kCannotCreateKeys{u"Cannot create regisitry keys required", u"Registry error",
                                        mb::kOk};
const RecordedMessage kCannotCount{u"Unable to open registry key for writing.", u"System Error",
                                   mb::kOk};
const RecordedMessage kCannotOpenImage{u"Unable to open the source path C:\\dl\\tvsetup.exe",
                                       u"Error opening file", mb::kIconError};
const RecordedMessage kCannotCreateUninstaller{
    u"Unable to open the uninstall program for writing.  Check that you have permission to "
    u"write into: C:\\Program Files\\Tavrine\\tvsetup.exe",
    u"Error opening file", mb::kIconError};

RecordedMessage directory_error(std::u16string_view path) {
  return {u"Unable to create directory: " + std::u16string(path), u"Create Directory Error",
          mb::kIconError};
}

enum class Uninstaller { kWhole, kAbsent, kCut };

// What one failure point must give.
struct Expected {
  RunOutcome outcome = RunOutcome::kCompleted;
  // The cause the outcome carries: the Windows error of the step that
  // stopped the run or left it without its uninstaller, and that step.
  uint32_t windows_error = 0;
  std::u16string_view step;
  std::vector<RecordedMessage> shown;         // the page's boxes, completion excluded
  std::vector<RecordedMessage> registration;  // registration's own boxes
  Uninstaller uninstaller = Uninstaller::kWhole;
  bool install_directory = true;
  std::optional<size_t> failed_record;  // the payload record the run stopped at
  bool record_cut = false;              // that record's file exists but is incomplete
  bool registered = true;               // registration got as far as the version key
  bool entry = true;                    // and the uninstall entry
  Values version = clean_version_values();
  Values entry_values = clean_entry_values();
  bool upgrade = true;
  bool shortcut_file = true;  // the shortcut's file is whole, when the run completed
  std::optional<uint32_t> shortcut_error;  // the error the log gives for a shortcut not written

  void fail(std::u16string_view failed_step, uint32_t error, std::vector<RecordedMessage> messages) {
    outcome = RunOutcome::kFailed;
    step = failed_step;
    windows_error = error;
    for (auto& m : messages) shown.push_back(std::move(m));
    shown.push_back(kErrors);
  }
};

std::optional<size_t> record_at(std::u16string_view path) {
  for (size_t i = 0; i < kPayload.size(); ++i)
    if (path == in_dir(kPayload[i].name)) return i;
  return std::nullopt;
}

bool is_link(std::u16string_view path) { return path.ends_with(u"\\Lexor Client.lnk"); }

Expected expect_file_fault(const FileCall& call, uint32_t code, bool short_write) {
  Expected e;
  const std::optional<size_t> record = record_at(call.path);
  const uint32_t reported = short_write ? win_error::kDiskFull : code;
  const auto without_uninstaller = [&](Uninstaller copy, std::vector<RecordedMessage> shown) {
    // The run completes, but a product without its uninstaller is no success.
    e.outcome = RunOutcome::kUninstallerMissing;
    e.uninstaller = copy;
    e.shown = std::move(shown);
    e.step = install_step::kUninstallerCopy;
    e.windows_error = reported;
  };
  switch (call.op) {
    case FileOp::kCreateDirectory:
      if (record) {
        e.failed_record = record;
        e.fail(install_step::kPayload, code, {directory_error(call.path)});
      } else if (code != win_error::kPathNotFound) {
        // Not a missing parent: the run goes on and the writes into the
        // missing directory report it, with the error they meet.
        e.install_directory = false;
        e.uninstaller = Uninstaller::kAbsent;
        e.failed_record = 0;
        e.fail(install_step::kPayload, win_error::kPathNotFound,
               {kCannotCreateUninstaller, directory_error(in_dir(kPayload[0].name))});
      }  // a missing parent: the directory is made with its parents and all goes well
      break;
    case FileOp::kCreateDirectoryTree:
      e.install_directory = false;
      e.uninstaller = Uninstaller::kAbsent;
      e.registered = e.entry = e.upgrade = false;  // the run stops before the probe
      e.failed_record = 0;
      e.fail(install_step::kInstallDirectory, code, {kNoInstallDirectory});
      break;
    case FileOp::kOpenForRead:
      without_uninstaller(Uninstaller::kAbsent, {kCannotOpenImage});
      break;
    case FileOp::kSize:
    case FileOp::kRead:
      without_uninstaller(Uninstaller::kAbsent, {});
      break;
    case FileOp::kCreate:
    case FileOp::kWrite:
      if (call.path == in_dir(u"tvsetup.exe")) {
        const bool created = call.op == FileOp::kWrite;
        without_uninstaller(created ? Uninstaller::kCut : Uninstaller::kAbsent,
                            {created ? kUninstallerNotWritten : kCannotCreateUninstaller});
      } else if (is_link(call.path)) {
        e.shortcut_file = false;  // no message and no exit code: only the log says so
        e.shortcut_error = reported;
      } else {
        e.failed_record = record;
        e.record_cut = call.op == FileOp::kWrite;
        e.shortcut_file = false;
        e.fail(install_step::kPayload, reported, {file_error(call.path, static_cast<int>(reported))});
      }
      break;
    default:
      ADD_FAILURE() << "the run made an unexpected call: " << op_name(call.op);
  }
  if (e.outcome == RunOutcome::kFailed) e.shortcut_file = false;
  return e;
}

// The payload's files before the record at index.
size_t files_before(size_t index) {
  return static_cast<size_t>(std::count_if(kPayload.begin(), kPayload.begin() + index,
                                           [](const Record& r) { return !r.directory; }));
}

bool is_name(std::u16string_view a, std::u16string_view b) { return ascii_iequal(a, b); }

// Removes the value that a carried read or write of this name would give.
void drop_carried(Values& values, std::u16string_view name) {
  for (auto it = values.begin(); it != values.end(); ++it)
    if (is_name(it->first, name)) {
      values.erase(it);
      return;
    }
}

// The key registration names when the call on call.name stops it.
std::u16string_view registration_step(const RegCall& call) {
  if (call.op == RegOp::kSubkeyCount) return u"the release keys cannot be counted";
  if (call.op == RegOp::kOpen)
    return call.name == u"Software" ? u"Software does not open"
                                    : u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall does not open";
  if (call.name == u"Lexor") return u"the uninstall entry Lexor cannot be created";
  if (call.name == u"20180316") return u"the version key 20180316 cannot be created";
  if (call.name == u"Servers") return u"the Servers key cannot be created";
  return u"Software\\Tavrine\\Corvelle\\2.0 cannot be created";
}

Expected expect_registry_fault(const RegCall& call, bool in_probe, int nth) {
  Expected e;
  const auto stop = [&](bool version_key, std::vector<RecordedMessage> registration) {
    e.registered = version_key;
    e.entry = false;
    e.registration = std::move(registration);
    e.shortcut_file = false;
    e.failed_record = 0;  // nothing of the payload is written
    e.fail(registration_step(call), win_error::kAccessDenied, {});
  };
  if (in_probe) {
    // The probe only answers: a key it cannot open makes it answer false,
    // except the uninstall entry, which is absent anyway.
    e.upgrade = call.op == RegOp::kOpen && call.name == u"Lexor";
    return e;
  }
  const bool in_version = call.key == kVersionKey;
  const bool in_entry = call.key == kEntryKey;
  switch (call.op) {
    case RegOp::kOpen:
      if (call.name == u"20170101") {
        e.version = {{u"ServerLock", dword(1)}, {u"ServerDefault", sz(u"srv01")}};
      } else if (call.name == u"Software") {
        stop(false, {});
      } else {
        stop(true, {});  // the keys on the way to the uninstall entry
      }
      break;
    case RegOp::kCreate:
      if (call.name == u"Lexor") {
        stop(true, {});
      } else {
        stop(call.name == u"Servers", {kCannotCreateKeys});
        // The block is applied after Servers: the version key keeps what was carried.
        e.version = {{u"DefLang", dword(7)},
                     {u"NoVerWarn", dword(1)},
                     {u"Browser", sz(u"firefox")},
                     {u"DocPath", sz(u"\\\\host\\docs")}};
      }
      break;
    case RegOp::kSubkeyCount:
      stop(false, {kCannotCount});
      break;
    case RegOp::kEnum:
      // The first name is the previous release's; Servers counts 0 anyway.
      if (nth == 1) e.version = {{u"ServerLock", dword(1)}, {u"ServerDefault", sz(u"srv01")}};
      break;
    case RegOp::kQuery:
      // Only the carried values come from reads; the block's are its own.
      if (!is_name(call.name, u"ServerLock") && !is_name(call.name, u"ServerDefault"))
        drop_carried(e.version, call.name);
      break;
    case RegOp::kSet:
      if (in_version) {
        // The block writes ServerLock and ServerDefault after the carry-over.
        drop_carried(e.version, call.name);
      } else if (in_entry) {
        drop_carried(e.entry_values, call.name);
      } else {
        ADD_FAILURE() << "a value set outside the version key and the entry";
      }
      break;
    case RegOp::kDeleteValue:
      // The block removes the carried DocPath; when it cannot, DocPath stays.
      if (in_version && call.name == u"DocPath") e.version[u"DocPath"] = sz(u"\\\\host\\docs");
      break;
    default:
      ADD_FAILURE() << "registration made an unexpected call: " << op_name(call.op);
  }
  return e;
}

class Sweep : public InstallRunTest {
 public:
  void TestBody() override {}

  Sweep() {
    archive_bytes = payload_archive();
    EXPECT_TRUE(registry.load_reg_text(kPreviousRelease));
  }

  Outcome run_with_block() {
    const auto block = customized_block();
    InstallContext context{files,       registry,
                           messages,    unowned_messages,
                           environment, places,
                           shortcuts,   view,
                           ArchiveView{archive_bytes.data(), archive_bytes.size()},
                           Block(block), desktop,
                           quiet,       no_check};
    return run_installation(context, progress);
  }

  Values values_of(std::u16string_view key) const {
    Values out;
    for (const std::u16string& name : registry.value_names(key)) {
      const RegValue v = *registry.value(key, name);
      out[name] = {v.type, v.data};
    }
    return out;
  }

  void check(const Expected& e, const Outcome& result,
             const std::map<std::string, std::string>& before) {
    const RunOutcome outcome = kind_of(result);
    EXPECT_EQ(outcome, e.outcome);
    EXPECT_EQ(run_end(result, quiet).exit_code,
              e.outcome == RunOutcome::kCompleted ? kExitOk : kExitInstallFailed);
    // The cause: the error injected at the failure point (or the one the run
    // met after it), and the step it stopped.
    EXPECT_EQ(result.windows_error, e.windows_error);
    EXPECT_EQ(result.step, e.step);
    // The log's last line names them; a run that completed ends on its files
    // or, without its uninstaller, on saying so.
    ASSERT_FALSE(messages.notes.empty());
    if (e.outcome == RunOutcome::kFailed) {
      EXPECT_EQ(messages.notes.back(), u"installation stopped: " + std::u16string(e.step) +
                                           u", error " + decimal(e.windows_error));
    } else if (e.outcome == RunOutcome::kUninstallerMissing) {
      const std::u16string cause = u", error " + decimal(e.windows_error);
      EXPECT_TRUE(std::any_of(messages.notes.begin(), messages.notes.end(), [&](const auto& note) {
        return note.starts_with(u"uninstaller copy: not written: ") && note.ends_with(cause);
      }));
    }
    // A payload that stopped says how many files it wrote, just before the
    // line that says where it stopped.
    if (e.step == install_step::kPayload) {
      ASSERT_GE(messages.notes.size(), 2u);
      EXPECT_EQ(messages.notes[messages.notes.size() - 2],
                u"files written: " + decimal(files_before(e.failed_record.value_or(0))));
    }
    // The shortcut's line says whether it was written, and if not, why.
    if (shortcuts.saved.size() == 1) {
      const std::u16string link =
          kDesktop + u"\\Lexor Client.lnk to " + in_dir(kPayload.back().name);
      const std::u16string line = e.shortcut_error ? u"shortcut: not written: " + link +
                                                         u", error " + decimal(*e.shortcut_error)
                                                   : u"shortcut: " + link;
      EXPECT_EQ(std::count(messages.notes.begin(), messages.notes.end(), line), 1) << to_utf8(line);
    }
    // Without its uninstaller the run still goes to its end, completion included.
    const bool completed =
        e.outcome == RunOutcome::kCompleted || e.outcome == RunOutcome::kUninstallerMissing;
    std::vector<RecordedMessage> shown = e.shown;
    if (completed && !quiet) shown.push_back(kCompleted);
    EXPECT_EQ(messages.shown, shown);
    EXPECT_EQ(unowned_messages.shown, e.registration);
    EXPECT_EQ(progress.upgrade, e.upgrade);

    EXPECT_EQ(exists(kDir), e.install_directory);
    const bool has_copy = exists(in_dir(u"tvsetup.exe"));
    EXPECT_EQ(has_copy, e.uninstaller != Uninstaller::kAbsent);
    if (has_copy) {
      EXPECT_EQ(read_host(in_dir(u"tvsetup.exe")) == kImageBytes,
                e.uninstaller == Uninstaller::kWhole);
    }
    check_payload(e);

    EXPECT_EQ(registry.key_exists(kVersionKey), e.registered);
    if (e.registered) {
      EXPECT_EQ(values_of(kVersionKey), e.version);
    }
    EXPECT_EQ(registry.key_exists(kEntryKey), e.entry);
    if (e.entry) {
      EXPECT_EQ(values_of(kEntryKey), e.entry_values);
    }

    const std::u16string link = kDesktop + u"\\Lexor Client.lnk";
    EXPECT_EQ(shortcuts.saved.size(), e.failed_record ? 0u : 1u);
    if (completed && e.shortcut_file) {
      EXPECT_TRUE(exists(link));
    } else if (!completed) {
      EXPECT_FALSE(exists(link));
    }

    // Only the install directory and the shortcut change; the directory's
    // parent may appear (created with it), empty of anything else.
    const auto after = listing(root_);
    std::vector<std::string> outside = changes_outside(
        before, after, {"C/Program Files/Tavrine", "C/users/All Users/Desktop/Lexor Client.lnk"});
    std::erase_if(outside, [&](const std::string& name) {
      return name == "C/Program Files" && !before.contains(name) && after.at(name) == "dir";
    });
    EXPECT_EQ(outside, std::vector<std::string>{});
    EXPECT_EQ(files.open_handles(), 0u);
    EXPECT_EQ(registry.open_handles(), 0u);
  }

  // Records before the failed one are whole, the failed one is absent or cut,
  // and nothing after it exists.
  void check_payload(const Expected& e) {
    const size_t stop = e.failed_record.value_or(kPayload.size());
    for (size_t i = 0; i < kPayload.size(); ++i) {
      const Record& r = kPayload[i];
      const std::u16string path = in_dir(r.name);
      SCOPED_TRACE(to_utf8(path));
      if (i < stop) {
        ASSERT_TRUE(exists(path));
        if (!r.directory) {
          EXPECT_EQ(read_host(path), r.data);
        }
      } else if (i == stop && e.record_cut) {
        ASSERT_TRUE(exists(path));
        EXPECT_LT(read_host(path).size(), r.data.size());
      } else {
        EXPECT_FALSE(exists(path));
      }
    }
  }
};

// The number of calls of each kind in a clean run, and where the probe ends.
struct CleanRun {
  CallRecorder calls;
  size_t probe_calls = 0;
};

CleanRun clean_run(bool quiet) {
  Sweep sweep;
  sweep.quiet = quiet;
  CleanRun clean;
  clean.calls.attach(sweep.files);
  clean.calls.attach(sweep.registry);
  const auto before = listing(sweep.root_);
  const Outcome outcome = sweep.run_with_block();
  sweep.check(Expected{}, outcome, before);
  // Registration starts with the open of Software just before its first create.
  const auto& reg = clean.calls.reg_calls;
  for (size_t i = 0; i < reg.size(); ++i)
    if (reg[i].op == RegOp::kCreate) {
      clean.probe_calls = i - 1;
      break;
    }
  return clean;
}

class InstallFaultSweep : public ::testing::TestWithParam<bool> {};

TEST_P(InstallFaultSweep, EveryFileCall) {
  const bool quiet = GetParam();
  const CleanRun clean = clean_run(quiet);
  struct Kind {
    FileOp op;
    uint32_t code;
    bool short_write;
  };
  const Kind kKinds[] = {
      {FileOp::kCreateDirectory, win_error::kAccessDenied, false},
      {FileOp::kCreateDirectory, win_error::kPathNotFound, false},
      {FileOp::kCreateDirectoryTree, win_error::kAccessDenied, false},
      {FileOp::kOpenForRead, win_error::kAccessDenied, false},
      {FileOp::kSize, win_error::kInvalidHandle, false},
      {FileOp::kRead, win_error::kAccessDenied, false},
      {FileOp::kCreate, win_error::kAccessDenied, false},
      {FileOp::kCreate, win_error::kDiskFull, false},
      {FileOp::kWrite, win_error::kDiskFull, false},
      {FileOp::kWrite, win_error::kAccessDenied, false},
      {FileOp::kWrite, 0, true},
  };
  for (const Kind& kind : kKinds)
    EXPECT_GT(clean.calls.count(kind.op), 0) << op_name(kind.op) << " never called";
  const int points = for_each_failure_point(
      clean.calls, kKinds, [](const Kind& kind) { return kind.op; },
      [&](const Kind& kind, int n) {
        const FileFault fault{kind.op, n, kind.code, kind.short_write};
        Sweep sweep;
        sweep.quiet = quiet;
        CallRecorder recorder;
        recorder.attach(sweep.files, fault);
        const auto before = listing(sweep.root_);
        const Outcome outcome = sweep.run_with_block();
        SCOPED_TRACE(describe(fault, recorder.failed_file));
        ASSERT_TRUE(recorder.failed_file) << "the failure point was never reached";
        sweep.check(expect_file_fault(*recorder.failed_file, kind.code, kind.short_write),
                    outcome, before);
      });
  // Install directory (2 calls), image (3), uninstaller (2), payload (2 + 3 + 3),
  // shortcut (2), each failed in one or more ways.
  EXPECT_GE(points, 25);
  RecordProperty("failure_points", points);
}

TEST_P(InstallFaultSweep, EveryRegistryCall) {
  const bool quiet = GetParam();
  const CleanRun clean = clean_run(quiet);
  ASSERT_GT(clean.probe_calls, 0u);
  const RegOp kOps[] = {RegOp::kOpen,  RegOp::kCreate, RegOp::kSubkeyCount, RegOp::kEnum,
                        RegOp::kQuery, RegOp::kSet,    RegOp::kDeleteValue, RegOp::kDeleteKey};
  const int points = for_each_failure_point(
      clean.calls, kOps, [](RegOp op) { return op; },
      [&](RegOp op, int n) {
        const RegFault fault{op, n, win_error::kAccessDenied};
        Sweep sweep;
        sweep.quiet = quiet;
        CallRecorder recorder;
        recorder.attach(sweep.registry, fault);
        const auto before = listing(sweep.root_);
        const Outcome outcome = sweep.run_with_block();
        SCOPED_TRACE(describe(fault, recorder.failed_reg));
        ASSERT_TRUE(recorder.failed_reg);
        sweep.check(expect_registry_fault(*recorder.failed_reg,
                                          recorder.failed_index < clean.probe_calls, n),
                    outcome, before);
      });
  EXPECT_EQ(clean.calls.count(RegOp::kDeleteKey), 0);  // an installation deletes no key
  EXPECT_GE(points, 30);
  RecordProperty("failure_points", points);
}

INSTANTIATE_TEST_SUITE_P(Modes, InstallFaultSweep, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "quiet" : "wizard"; });

}  // namespace
}  // namespace tv::testing
