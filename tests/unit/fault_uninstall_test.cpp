// Every file and registry call of an uninstall, after a good installation,
// made to fail in turn: the exit code, the completion message only when the
// uninstall went through to its end, exactly which files and keys stay, that
// nothing outside the install directory and the shortcut changes, and no
// leaked handle.
#include <gtest/gtest.h>

#include <set>

#include "product/exit_codes.h"
#include "tests/unit/fault_recorder.h"
#include "tests/unit/install_run_fixture.h"
#include "uninstall/uninstall.h"

namespace tv::testing {
namespace {

constexpr std::u16string_view kVersionKey =
    u"HKEY_LOCAL_MACHINE\\Software\\Tavrine\\Corvelle\\2.0\\20180316";
constexpr std::u16string_view kEntryKey =
    u"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lexor";
// Host paths relative to the root.
constexpr std::string_view kDir = "C/Program Files/Tavrine";
constexpr std::string_view kLink = "C/users/All Users/Desktop/Lexor Client.lnk";

const RecordedMessage kUninstalled{u"The Lexor system has been uninstalled from the system.",
                                   u"Uninstall Complete", mb::kIconWarning};

// The Windows path under the root as a host path relative to it.
std::string relative(std::u16string_view windows_path) {
  std::string s = to_utf8(windows_path);
  if (s.size() >= 2 && s[1] == ':') s = s.substr(0, 1) + s.substr(2);
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

bool under(const std::string& name, std::string_view dir) {
  return name == dir || (name.size() > dir.size() && name.starts_with(dir) && name[dir.size()] == '/');
}

class Installed : public InstallRunTest {
 public:
  void TestBody() override {}

  Installed() {
    archive_bytes = ArchiveBuilder()
                        .directory("manual")
                        .file("manual\\readme.txt", "read me\r\n")
                        .directory("manual\\english")
                        .file("manual\\english\\guide.txt", "the guide")
                        .file("TVMGR.exe", "MZ client")
                        .bytes();
    environment.image_path = u"C:\\dl\\tvsetup.exe";
    EXPECT_EQ(run(), RunOutcome::kCompleted);
    // A file the client wrote later is removed like the installed ones.
    write_host(u"C:\\Program Files\\Tavrine\\manual\\english\\notes.txt", "mine");
    messages.shown.clear();
  }

  Outcome uninstall_now() {
    UninstallContext context{registry, files, uninstall_messages, places, kDesktop};
    return uninstall(context);
  }

  RecordedMessages uninstall_messages;
};

// What one failure point must leave.
struct Expected {
  int exit_code = kExitOk;
  // The cause the outcome carries when the uninstall stops: the error
  // injected at the failure point and the step it stopped.
  uint32_t windows_error = 0;
  std::u16string_view step;
  bool completed = true;            // the completion message was shown
  bool tree_touched = true;         // the removal ran at all
  std::set<std::string> kept;       // entries under the install directory that stay
  bool link_kept = false;
  bool version_key = false;
  bool entry = false;
};

// The entry itself, everything inside it when it stays whole, and every
// directory that holds it up to the install directory.
std::set<std::string> kept_with(const std::map<std::string, std::string>& before,
                                const std::string& entry, bool whole = true) {
  std::set<std::string> kept{entry};
  for (const auto& [name, content] : before)
    if (whole && under(name, entry)) kept.insert(name);
  for (std::string parent = entry; parent.size() > kDir.size();) {
    parent = parent.substr(0, parent.rfind('/'));
    kept.insert(parent);
  }
  return kept;
}

Expected expect_file_fault(const FileCall& call, uint32_t code,
                           const std::map<std::string, std::string>& before) {
  Expected e;
  const std::string path = relative(call.path);
  switch (call.op) {
    case FileOp::kList:
      if (path == kDir) {
        // The install directory cannot be listed: nothing is touched.
        e = Expected{kExitUninstallIncomplete, code, u"the install directory cannot be listed",
                     false, false, {}, true, true, true};
      } else if (under(path, kDir)) {
        e.kept = kept_with(before, path);  // its listing failed: it stays whole
      }  // the parent, listed only to see whether the directory is a link
      break;
    case FileOp::kDeleteFile:
      if (path == kLink) e.link_kept = true;
      else e.kept = kept_with(before, path);
      break;
    case FileOp::kRemoveDirectory:
      e.kept = kept_with(before, path, false);  // emptied, but not removed
      break;
    default:
      ADD_FAILURE() << "the uninstall made an unexpected call: " << op_name(call.op);
  }
  return e;
}

Expected expect_registry_fault(const RegCall& call, uint32_t code) {
  const auto stays = [&](std::u16string_view step, bool files_gone, bool version_key) {
    return Expected{kExitUninstallIncomplete, code, step, false, files_gone, {},
                    !files_gone, version_key, true};
  };
  switch (call.op) {
    case RegOp::kOpen:
      // Up to the entry nothing is removed; after the files, the keys stay.
      if (call.name == u"Tavrine" || call.name == u"Corvelle" || call.name == u"2.0")
        return stays(u"Software\\Tavrine\\Corvelle\\2.0 does not open", true, true);
      return stays(u"uninstall entry", false, true);
    case RegOp::kQuery:
      return stays(u"InstallLocation", false, true);
    case RegOp::kDeleteKey:
      return call.name == u"20180316"
                 ? stays(u"the version key 20180316 cannot be deleted", true, true)
                 : stays(u"the uninstall entry cannot be deleted", true, false);
    default:
      ADD_FAILURE() << "the uninstall made an unexpected call: " << op_name(call.op);
      return {};
  }
}

void check(Installed& t, const Expected& e, const Outcome& outcome,
           const std::map<std::string, std::string>& before) {
  EXPECT_EQ(outcome.exit_code, e.exit_code);
  EXPECT_EQ(outcome.windows_error, e.windows_error);
  EXPECT_EQ(outcome.step, e.step);
  // The log's last line names the step and its error.
  ASSERT_FALSE(t.uninstall_messages.notes.empty());
  const std::u16string& last = t.uninstall_messages.notes.back();
  if (e.windows_error != 0) {
    EXPECT_TRUE(last.ends_with(std::u16string(e.step) + u": error " + decimal(e.windows_error)) ||
                last == u"uninstall stopped: " + std::u16string(e.step) + u", error " +
                            decimal(e.windows_error))
        << to_utf8(last);
  }
  EXPECT_EQ(t.uninstall_messages.shown,
            e.completed ? std::vector<RecordedMessage>{kUninstalled} : std::vector<RecordedMessage>{});
  const auto after = listing(t.root_);
  // Under the install directory exactly the kept entries stay, unchanged.
  for (const auto& [name, content] : before) {
    if (!under(name, kDir)) continue;
    SCOPED_TRACE(name);
    const bool stays = !e.tree_touched || e.kept.count(name);
    const auto it = after.find(name);
    EXPECT_EQ(it != after.end(), stays);
    if (stays && it != after.end() && content != "dir") {
      EXPECT_EQ(it->second, content);
    }
  }
  EXPECT_EQ(after.count(std::string(kLink)), e.link_kept ? 1u : 0u);
  EXPECT_EQ(t.registry.key_exists(kVersionKey), e.version_key);
  EXPECT_EQ(t.registry.key_exists(kEntryKey), e.entry);
  EXPECT_TRUE(t.registry.key_exists(u"HKEY_LOCAL_MACHINE\\Software\\Tavrine\\Corvelle\\2.0\\Servers"));
  EXPECT_EQ(changes_outside(before, after, {std::string(kDir), std::string(kLink)}),
            std::vector<std::string>{});
  EXPECT_EQ(t.files.open_handles(), 0u);
  EXPECT_EQ(t.registry.open_handles(), 0u);
}

TEST(UninstallFaultSweep, EveryFileCall) {
  CallRecorder clean;
  {
    Installed t;
    const auto before = listing(t.root_);
    clean.attach(t.files);
    check(t, Expected{}, t.uninstall_now(), before);
  }
  struct Kind {
    FileOp op;
    uint32_t code;
  };
  const Kind kKinds[] = {
      {FileOp::kList, win_error::kAccessDenied},
      {FileOp::kList, win_error::kSharingViolation},
      {FileOp::kDeleteFile, win_error::kAccessDenied},
      {FileOp::kDeleteFile, win_error::kSharingViolation},
      {FileOp::kRemoveDirectory, win_error::kAccessDenied},
      {FileOp::kRemoveDirectory, win_error::kSharingViolation},
  };
  for (const Kind& kind : kKinds) EXPECT_GT(clean.count(kind.op), 0) << op_name(kind.op);
  const int points = for_each_failure_point(
      clean, kKinds, [](const Kind& kind) { return kind.op; },
      [&](const Kind& kind, int n) {
        Installed t;
        const auto before = listing(t.root_);
        CallRecorder recorder;
        const FileFault fault{kind.op, n, kind.code};
        recorder.attach(t.files, fault);
        const Outcome outcome = t.uninstall_now();
        SCOPED_TRACE(describe(fault, recorder.failed_file));
        ASSERT_TRUE(recorder.failed_file);
        check(t, expect_file_fault(*recorder.failed_file, kind.code, before), outcome, before);
      });
  RecordProperty("failure_points", points);
}

TEST(UninstallFaultSweep, EveryRegistryCall) {
  CallRecorder clean;
  {
    Installed t;
    const auto before = listing(t.root_);
    clean.attach(t.registry);
    check(t, Expected{}, t.uninstall_now(), before);
  }
  EXPECT_EQ(clean.count(RegOp::kCreate) + clean.count(RegOp::kSet), 0);  // it only removes
  const RegOp kOps[] = {RegOp::kOpen, RegOp::kQuery, RegOp::kDeleteKey};
  const int points = for_each_failure_point(
      clean, kOps, [](RegOp op) { return op; },
      [&](RegOp op, int n) {
        Installed t;
        const auto before = listing(t.root_);
        CallRecorder recorder;
        const RegFault fault{op, n, win_error::kAccessDenied};
        recorder.attach(t.registry, fault);
        const Outcome outcome = t.uninstall_now();
        SCOPED_TRACE(describe(fault, recorder.failed_reg));
        ASSERT_TRUE(recorder.failed_reg);
        check(t, expect_registry_fault(*recorder.failed_reg, fault.code), outcome, before);
      });
  RecordProperty("failure_points", points);
}

}  // namespace
}  // namespace tv::testing
