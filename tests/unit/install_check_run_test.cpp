// tvpack verify's rehearsal against the installation run itself: for each
// archive, the real run over files under a temporary root (with Windows' name
// rules laid over them) stops at the same record as check_installation says,
// or installs every record faithfully when it says nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "install/install_run.h"
#include "payload/install_paths.h"
#include "platform/text.h"
#include "platform/upcase_table.h"
#include "tests/unit/install_check_cases.h"
#include "tests/unit/install_run_fixture.h"
#include "tools/tvpack/install_check.h"

namespace tv::testing {
namespace {

constexpr uint32_t kInvalidName = 123;  // ERROR_INVALID_NAME

// Compared as Windows compares file names (the host layer's own table).
bool same_name(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (windows_upper(a[i]) != windows_upper(b[i])) return false;
  return true;
}

std::vector<std::u16string> components(std::u16string_view path) {
  std::vector<std::u16string> out(1);
  for (char16_t c : path) {
    if (is_separator(c)) out.emplace_back();
    else out.back() += c;
  }
  return out;
}

// HostFiles with the name rules of Windows that the installation run meets:
// names found without regard to case (as Windows folds them), forbidden characters
// refused with error 123, trailing dots and spaces dropped from each name.
class WindowsNames : public Files {
 public:
  explicit WindowsNames(HostFiles& host) : host_(host) {}

  // The path as Windows would find it on this disk, or nullopt with *error.
  std::optional<std::u16string> resolve(std::u16string_view path, uint32_t* error) const {
    const std::vector<std::u16string> parts = components(path);
    std::u16string resolved = parts[0];  // the drive
    for (size_t i = 1; i < parts.size(); ++i) {
      std::u16string name = parts[i];
      for (char16_t c : name)
        if (c < 0x20 || std::u16string_view(u"<>:\"|?*").find(c) != std::u16string_view::npos)
          return *error = kInvalidName, std::nullopt;
      while (!name.empty() && (name.back() == u'.' || name.back() == u' ')) name.pop_back();
      if (name.empty()) continue;
      std::error_code ignored;
      for (const auto& entry : std::filesystem::directory_iterator(host_.host_path(resolved), ignored)) {
        const std::u16string existing = from_utf8(entry.path().filename().string());
        if (same_name(existing, name)) name = existing;
      }
      resolved += u"\\" + name;
    }
    return resolved;
  }

  uint32_t create_directory(std::u16string_view path) override {
    return through(path, [&](std::u16string_view p) { return host_.create_directory(p); });
  }
  uint32_t create_directory_tree(std::u16string_view path) override {
    return through(path, [&](std::u16string_view p) { return host_.create_directory_tree(p); });
  }
  uint32_t open_for_read(std::u16string_view path, FileHandle* out) override {
    return through(path, [&](std::u16string_view p) { return host_.open_for_read(p, out); });
  }
  uint32_t create_always(std::u16string_view path, uint32_t share_mode, FileHandle* out) override {
    return through(path, [&](std::u16string_view p) { return host_.create_always(p, share_mode, out); });
  }
  uint32_t file_size(FileHandle file, uint64_t* size) override { return host_.file_size(file, size); }
  uint32_t read(FileHandle file, void* buffer, uint32_t count, uint32_t* done) override {
    return host_.read(file, buffer, count, done);
  }
  uint32_t write(FileHandle file, const void* data, uint32_t count, uint32_t* done) override {
    return host_.write(file, data, count, done);
  }
  void close(FileHandle file) override { host_.close(file); }
  uint32_t list_directory(std::u16string_view path, std::vector<DirEntry>* out) override {
    return through(path, [&](std::u16string_view p) { return host_.list_directory(p, out); });
  }
  uint32_t delete_file(std::u16string_view path) override {
    return through(path, [&](std::u16string_view p) { return host_.delete_file(p); });
  }
  uint32_t remove_directory(std::u16string_view path) override {
    return through(path, [&](std::u16string_view p) { return host_.remove_directory(p); });
  }

 private:
  template <typename Call>
  uint32_t through(std::u16string_view path, Call call) {
    uint32_t error = 0;
    const std::optional<std::u16string> resolved = resolve(path, &error);
    return resolved ? call(*resolved) : error;
  }

  HostFiles& host_;
};

// The record number and name in check_installation's words ("record 2
// (file \"a\\b\"): ..."); 0 for no record.
struct NamedRecord {
  size_t number = 0;
  std::string name;
};

NamedRecord named_record(const std::string& problem) {
  NamedRecord r;
  if (problem.rfind("record ", 0) != 0) return r;
  r.number = std::stoul(problem.substr(7));
  const size_t open = problem.find(" \"") + 2;
  r.name = problem.substr(open, problem.find("\"): ", open) - open);
  return r;
}

}  // namespace
}  // namespace tv::testing

namespace tv::test {
inline void PrintTo(const InstallCheckCase& c, std::ostream* os) { *os << c.what; }
}  // namespace tv::test

namespace tv::testing {
namespace {

class InstallCheckAgainstRun : public InstallRunTest,
                               public ::testing::WithParamInterface<test::InstallCheckCase> {
 protected:
  const std::u16string kDirectory = install_directory_from_text(test::kDefault);

  Outcome run_with_windows_names(WindowsNames& names) {
    InstallContext context{names,       registry,    messages, unowned_messages,
                           environment, places,      shortcuts, view,
                           ArchiveView{archive_bytes.data(), archive_bytes.size()},
                           own_block(), desktop,     quiet,    no_check};
    return run_installation(context, progress);
  }

  // The records of the archive, in order (empty when it is corrupt).
  std::vector<ArchiveRecord> records() const {
    std::vector<ArchiveRecord> out;
    walk_archive(ArchiveView{archive_bytes.data(), archive_bytes.size()}, [&](const ArchiveRecord& r) {
      out.push_back(r);
      return true;
    });
    return out;
  }

  // The number (from 1) of the record whose path the run's failure message
  // names; 0 when none does.
  size_t record_the_run_failed_at() const {
    const std::vector<ArchiveRecord> all = records();
    for (const RecordedMessage& shown : messages.shown) {
      for (size_t i = 0; i < all.size(); ++i) {
        const std::u16string path = install_path(kDirectory, all[i].name);
        for (std::u16string_view lead : {u"Unable to create directory: ", u"Unable to create/write file: "}) {
          const std::u16string named = std::u16string(lead) + path;
          if (shown.text == named || shown.text.rfind(named + u"\n", 0) == 0) return i + 1;
        }
      }
    }
    return 0;
  }

  // After a completed run: the first record that is not there under its own
  // name (Windows changed it) or that took the uninstaller copy's place; 0
  // when every record is there as the archive names it.
  size_t first_record_not_installed_as_named(const WindowsNames& names) const {
    uint32_t error = 0;
    const std::u16string uninstaller = *names.resolve(kDirectory + u"\\tvsetup.exe", &error);
    const std::vector<ArchiveRecord> all = records();
    for (size_t i = 0; i < all.size(); ++i) {
      const std::u16string wanted = install_path(kDirectory, all[i].name);
      const std::optional<std::u16string> found = names.resolve(wanted, &error);
      if (!found) return i + 1;
      const std::vector<std::u16string> a = components(wanted), b = components(*found);
      std::vector<std::u16string> named;
      for (const std::u16string& part : a)
        if (!part.empty()) named.push_back(part);
      if (named.size() != b.size() || !std::equal(named.begin(), named.end(), b.begin(), same_name))
        return i + 1;
      if (all[i].kind == ArchiveRecord::Kind::kFile && *found == uninstaller) return i + 1;
      if (!std::filesystem::exists(files.host_path(*found))) return i + 1;
    }
    return 0;
  }
};

TEST_P(InstallCheckAgainstRun, RunStopsWhereTheCheckSays) {
  const test::InstallCheckCase& c = GetParam();
  const std::string bytes = test::archive(c.records);
  archive_bytes.assign(bytes.begin(), bytes.end());
  const std::string problem = tvpack::check_installation(test::view(bytes), test::kDefault);
  ASSERT_EQ(problem, c.problem) << "the table and the rehearsal disagree";

  WindowsNames names(files);
  const Outcome outcome = run_with_windows_names(names);
  if (problem.rfind("corrupt record", 0) == 0) {
    EXPECT_EQ(outcome.step, install_step::kCorrupt) << "the check finds it corrupt, the run does not";
    return;
  }
  const size_t check_stops_at = named_record(problem).number;
  if (kind_of(outcome) == RunOutcome::kCompleted) {
    EXPECT_EQ(first_record_not_installed_as_named(names), check_stops_at)
        << "the run completed; check: " << (problem.empty() ? "every record installs" : problem);
    uint32_t error = 0;
    if (check_stops_at == 0) {
      EXPECT_EQ(read_host(*names.resolve(kDirectory + u"\\tvsetup.exe", &error)), kImageBytes)
          << "the uninstaller copy was replaced";
    }
    return;
  }
  EXPECT_EQ(outcome.step, install_step::kPayload)
      << to_utf8(outcome.step) << "; check: " << (problem.empty() ? "every record installs" : problem);
  EXPECT_NE(check_stops_at, 0u) << "the run failed where the check sees no problem: "
                                << (messages.shown.empty() ? "" : to_utf8(messages.shown.front().text));
  EXPECT_EQ(record_the_run_failed_at(), check_stops_at)
      << (messages.shown.empty() ? "" : to_utf8(messages.shown.front().text)) << "\ncheck: " << problem;
}

std::string case_name(const ::testing::TestParamInfo<test::InstallCheckCase>& info) {
  std::string name;
  for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(EveryArchive, InstallCheckAgainstRun, ::testing::ValuesIn(test::install_check_cases()),
                         case_name);

}  // namespace
}  // namespace tv::testing
