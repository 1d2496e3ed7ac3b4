// The measurement payload has the shipped figures, and an archive of it
// behaves as the shipped one: its size, its 593 progress points, its records.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "bench/shipped_tree.h"
#include "payload/archive.h"
#include "tests/unit/archive_bytes.h"

namespace tv {
namespace {

// Checks the plan against the shipped constants: the exact directory list, the file count and the
// total bytes. Each file must also have a nonzero size, a name within the length limit, printable
// ASCII, a unique name and a listed parent directory.
TEST(ShippedShape, PlanHasTheShippedFigures) {
  const bench::ShippedPlan plan = bench::shipped_plan();
  EXPECT_EQ(plan.directories, (std::vector<std::string>{"manual", "manual\\english", "manual\\english\\images",
                                                         "manual\\french", "manual\\french\\images"}));
  ASSERT_EQ(plan.files.size(), bench::kShippedFiles);
  EXPECT_EQ(plan.files.back().name, "TVMGR.exe");
  uint64_t data = 0;
  std::set<std::string> names;
  for (size_t i = 0; i < plan.files.size(); ++i) {
    const auto& f = plan.files[i];
    data += f.size;
    EXPECT_GT(f.size, 0u) << f.name;
    EXPECT_LE(f.name.size(), bench::kMaxShippedName) << f.name;
    for (unsigned char c : f.name) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << f.name;
    // Exactly the last file ends in exe; any other exe name, or a last file without it, fails.
    EXPECT_EQ(f.name.ends_with("exe"), i + 1 == plan.files.size()) << f.name;
    EXPECT_TRUE(names.insert(f.name).second) << f.name;
    // Top-level names have no backslash and skip the parent check; for manual\english\x the parent
    // looked up is manual\english.
    const size_t slash = f.name.rfind('\\');
    if (slash != std::string::npos) {
      EXPECT_TRUE(std::count(plan.directories.begin(), plan.directories.end(), f.name.substr(0, slash))) << f.name;
    }
  }
  EXPECT_EQ(data, bench::kShippedDataBytes);
}

// Builds records in the shipped layout: all directories first, then files in plan order. Each
// file's bytes are generated from its seed into one reused buffer.
TEST(ShippedShape, ArchiveOfThePlanHasTheShippedSizeAndProgressPoints) {
  const bench::ShippedPlan plan = bench::shipped_plan();
  std::string records;
  records.reserve(bench::kShippedArchiveBytes);
  for (const auto& d : plan.directories) records += test::dir_record(d);
  std::string contents;
  for (const auto& f : plan.files) {
    contents.resize(f.size);
    bench::fill_contents(f.seed, reinterpret_cast<uint8_t*>(contents.data()), contents.size());
    records += test::file_record(f.name, contents);
  }
  // archive prepends the format byte and the four-byte sum, so the expected size covers header and
  // records.
  const std::string a = test::archive(records);
  EXPECT_EQ(a.size(), bench::kShippedArchiveBytes);
  size_t points = 0;
  // Only the number of progress callbacks is counted; their argument is ignored.
  EXPECT_TRUE(verify_archive(test::view(a), [&](uint32_t) { ++points; }));
  EXPECT_EQ(points, 593u);
  size_t dirs = 0, files = 0;
  std::string last;
  // The callback returns true to keep walking; since files follow directories, the last name seen
  // is the final file.
  EXPECT_EQ(walk_archive(test::view(a), [&](const ArchiveRecord& r) {
    (r.kind == ArchiveRecord::Kind::kDirectory ? dirs : files) += 1;
    last = r.raw_name;
    return true;
  }), WalkEnd::kComplete);
  EXPECT_EQ(dirs, 5u);
  EXPECT_EQ(files, bench::kShippedFiles);
  EXPECT_EQ(last, "TVMGR.exe");
}

}  // namespace
}  // namespace tv
