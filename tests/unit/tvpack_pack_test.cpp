/*
 * Checks pack_tree, which turns a directory into an archive: the exact bytes it writes, the order
 * of records, repeatable output for the same tree, and each kind of tree or output it must refuse.
 * Results are either compared with bytes built by the archive helpers or parsed back through
 * walk_archive to get the record names in order. Refusals are checked for an error that names the
 * offending entry, a one-line message and nothing left behind next to the input. PackOptions.last
 * and PackStats are also checked.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "payload/archive.h"
#include "tests/unit/archive_bytes.h"
#include "tests/unit/tvpack_test_tree.h"
#include "tools/tvpack/pack.h"

namespace tv::tvpack {
namespace {

namespace fs = std::filesystem;
using test::archive;
using test::dir_record;
using test::file_record;
using test::read_file;
using test::TempTree;

// Walks the archive and records "d:" or "f:" plus each raw name in order; the callback returns
// true to keep going, and the walk must end kComplete, so a malformed archive fails the calling
// test.
std::vector<std::string> record_names(const std::string& bytes) {
  std::vector<std::string> names;
  EXPECT_EQ(walk_archive(test::view(bytes), [&](const ArchiveRecord& r) {
    names.push_back((r.kind == ArchiveRecord::Kind::kDirectory ? "d:" : "f:") + std::string(r.raw_name));
    return true;
  }), WalkEnd::kComplete);
  return names;
}

// Packs <tree>/in into <tree>/out.bin, expects success and returns the written bytes.
std::string pack_ok(const TempTree& t, const PackOptions& options = {}) {
  std::string error;
  EXPECT_TRUE(pack_tree(t.path("in"), t.path("out.bin"), options, &error)) << error;
  return read_file(t.path("out.bin"));
}

// Records use backslash separators, file contents are stored byte for byte, and A.exe comes last
// although "A" sorts before "b".
TEST(Pack, WritesTheExactFormat) {
  TempTree t;
  t.file("in/d/f", "hi");
  t.file("in/A.exe", "MZ");
  t.file("in/b.txt", "\xE9\xFF");
  EXPECT_EQ(pack_ok(t), archive(file_record("b.txt", "\xE9\xFF") + dir_record("d") + file_record("d\\f", "hi") +
                                file_record("A.exe", "MZ")));
}

// Paths are compared as whole Latin-1 byte strings: "manual-notes" comes before "manual\a" because
// '-' is 0x2D and '\' is 0x5C, and é (0xE9) sorts after "zz.txt". Top-level executables, matched
// whatever the case of ".exe", go last in bytewise order ("T" 0x54 before "a" 0x61), while
// manual\tool.exe keeps its sorted place.
TEST(Pack, SortsBytewiseWithTopLevelExecutablesLast) {
  TempTree t;
  for (const char* f : {"in/TVMGR.exe", "in/a.EXE", "in/zz.txt", "in/manual/tool.exe", "in/manual-notes",
                        "in/manual/b/x", "in/manual/a", "in/B", "in/\xC3\xA9t\xC3\xA9"})
    t.file(f, "x");
  t.dir("in/empty");
  EXPECT_EQ(record_names(pack_ok(t)),
            (std::vector<std::string>{"f:B", "d:empty", "d:manual", "f:manual-notes", "f:manual\\a",
                                      "d:manual\\b", "f:manual\\b\\x", "f:manual\\tool.exe", "f:zz.txt",
                                      "f:\xE9t\xE9", "f:TVMGR.exe", "f:a.EXE"}));
}

// With last given, setup.exe no longer goes last; the listed files close the archive in the order
// given. A name that is not in the tree fails the pack, and the error names it.
TEST(Pack, LastNamesTheFilesToPutLast) {
  TempTree t;
  for (const char* f : {"in/setup.exe", "in/readme.txt", "in/client.bin"}) t.file(f, "x");
  PackOptions options;
  options.last = {"readme.txt", "client.bin"};
  EXPECT_EQ(record_names(pack_ok(t, options)),
            (std::vector<std::string>{"f:setup.exe", "f:readme.txt", "f:client.bin"}));
  options.last = {"missing.exe"};
  std::string error;
  EXPECT_FALSE(pack_tree(t.path("in"), t.path("o2"), options, &error));
  EXPECT_NE(error.find("missing.exe"), std::string::npos) << error;
}

// The two trees differ only in creation order and in the time of "two", so equal output shows that
// neither reaches the archive.
TEST(Pack, SameTreeGivesTheSameBytes) {
  TempTree a, b;
  a.file("in/one/1", "1");
  a.file("in/two", "22");
  b.file("in/two", "22");  // made in the other order, at another time
  b.file("in/one/1", "1");
  fs::last_write_time(b.path("in/two"), fs::file_time_type{});
  EXPECT_EQ(pack_ok(a), pack_ok(b));
}

// Each tree holds one thing that an archive or Windows cannot take; pack
// refuses, names it, and leaves no output and no temporary file.
TEST(Pack, RefusalsTable) {
  // Two 100-character directories plus 31 characters and two separators make a 233-character path,
  // over the 230 that LongestNameThatFitsIsAccepted allows.
  const std::string long_dir(100, 'd');
  const struct {
    const char* what;
    std::string bad;  // the name the error must mention
    // Builds the offending tree under "in" inside the given TempTree.
    std::function<void(const TempTree&)> make;
  } kCases[] = {
      {"less-than", "a<b", [](const TempTree& t) { t.file("in/a<b", "x"); }},
      {"greater-than", "a>b", [](const TempTree& t) { t.file("in/a>b", "x"); }},
      {"colon", "a:b", [](const TempTree& t) { t.file("in/a:b", "x"); }},
      {"quote", "a\"b", [](const TempTree& t) { t.file("in/a\"b", "x"); }},
      {"bar", "a|b", [](const TempTree& t) { t.file("in/a|b", "x"); }},
      {"question mark", "a?b", [](const TempTree& t) { t.file("in/a?b", "x"); }},
      {"star", "a*b", [](const TempTree& t) { t.file("in/a*b", "x"); }},
      {"backslash", "a\\b", [](const TempTree& t) { t.file("in/a\\b", "x"); }},
      {"control character", "a\tb", [](const TempTree& t) { t.file("in/a\tb", "x"); }},
      {"device", "CON", [](const TempTree& t) { t.file("in/CON", "x"); }},
      {"device with extension", "nul.txt", [](const TempTree& t) { t.file("in/sub/nul.txt", "x"); }},
      {"device directory", "Lpt1", [](const TempTree& t) { t.dir("in/Lpt1"); }},
      {"trailing dot", "trail.", [](const TempTree& t) { t.file("in/trail.", "x"); }},
      {"trailing space", "dir ", [](const TempTree& t) { t.dir("in/dir "); }},
      {"not UTF-8", "\xFF", [](const TempTree& t) { t.file("in/\xFF", "x"); }},
      {"beyond Latin-1", "\xE2\x82\xAC", [](const TempTree& t) { t.file("in/\xE2\x82\xAC.txt", "x"); }},
      {"path too long", long_dir + "/" + long_dir + "/",
       [&](const TempTree& t) { t.file("in/" + long_dir + "/" + long_dir + "/" + std::string(31, 'f'), "x"); }},
      {"case collision", "README.TXT",
       [](const TempTree& t) { t.file("in/README.TXT", "x"); t.file("in/read\xC3\xA9.txt", "y"); t.file("in/readme.txt", "z"); }},
      {"Latin-1 case collision", "\xC3\xA9",
       [](const TempTree& t) { t.file("in/\xC3\x89", "x"); t.file("in/\xC3\xA9", "y"); }},
      {"the uninstaller's name", "TVSetup.EXE", [](const TempTree& t) { t.file("in/TVSetup.EXE", "MZ"); }},
      {"symbolic link", "link", [](const TempTree& t) { t.file("in/real", "x"); fs::create_symlink("real", t.path("in/link")); }},
      {"fifo", "pipe", [](const TempTree& t) { t.dir("in"); mkfifo(t.path("in/pipe").c_str(), 0600); }},
      {"4 GiB file", "big", [](const TempTree& t) { t.file("in/big", ""); fs::resize_file(t.path("in/big"), 1ull << 32); }},
      {"archive over 4 GiB", "out.bin", [](const TempTree& t) {
         t.file("in/a", "");
         t.file("in/b", "");
         fs::resize_file(t.path("in/a"), 0xFFFFFFFFull);
         fs::resize_file(t.path("in/b"), 1);
       }},
  };
  // Each case gets its own fresh tree, so one refusal cannot affect the next.
  for (const auto& c : kCases) {
    TempTree t;
    c.make(t);
    std::string error;
    EXPECT_FALSE(pack_tree(t.path("in"), t.path("out.bin"), {}, &error)) << c.what;
    EXPECT_NE(error.find(c.bad), std::string::npos) << c.what << ": " << error;
    // The error must be a single line.
    EXPECT_EQ(error.find('\n'), std::string::npos) << c.what;
    size_t left = 0;
    // Anything in the root besides "in" is either the output or a leftover temporary file.
    for (const auto& e : fs::directory_iterator(t.path())) left += e.path().filename() != "in";
    EXPECT_EQ(left, 0u) << c.what << ": output left behind";
  }
}

TEST(Pack, UninstallerNameIsFineBelowTheTopLevel) {
  TempTree t;
  t.file("in/old/tvsetup.exe", "MZ");
  pack_ok(t);
}

// 25 plus 230 is exactly 255; 231 characters goes one over.
TEST(Pack, LongestNameThatFitsIsAccepted) {
  TempTree t;
  // "C:\Program Files\Tavrine\" is 25 characters; the target path may reach 255.
  t.file("in/" + std::string(230, 'n'), "x");
  pack_ok(t);
  // The 230-character file stays in the tree, so the refusal comes from the new 231-character
  // name.
  t.file("in/" + std::string(231, 'n'), "x");
  std::string error;
  EXPECT_FALSE(pack_tree(t.path("in"), t.path("out.bin"), {}, &error));
}

// A refused tree leaves an existing out.bin untouched. An output directory that does not exist
// fails, and so does a missing input, whose error must name it.
TEST(Pack, FailureKeepsTheOldOutput) {
  TempTree t;
  t.file("out.bin", "old archive");
  t.file("in/a<b", "x");
  std::string error;
  EXPECT_FALSE(pack_tree(t.path("in"), t.path("out.bin"), {}, &error));
  EXPECT_EQ(read_file(t.path("out.bin")), "old archive");
  EXPECT_FALSE(pack_tree(t.path("in"), t.path("no/such/dir/out.bin"), {}, &error));
  EXPECT_FALSE(pack_tree(t.path("missing"), t.path("out2.bin"), {}, &error));
  EXPECT_NE(error.find("missing"), std::string::npos);
}

TEST(Pack, NeverPacksTheOldOutputIntoTheNew) {
  TempTree t;
  t.file("in/a", "x");
  std::string error;
  // On the first run out.bin does not exist yet, so there is nothing inside "in" to refuse.
  ASSERT_TRUE(pack_tree(t.path("in"), t.path("in/out.bin"), {}, &error)) << error;  // first run: no output yet
  // The second run finds the previous output inside the input tree and refuses it by name instead
  // of packing it.
  EXPECT_FALSE(pack_tree(t.path("in"), t.path("in/out.bin"), {}, &error));
  EXPECT_NE(error.find("out.bin: is the output archive"), std::string::npos) << error;
}

TEST(Pack, StatsAndBigFilesAcrossTheBuffer) {
  TempTree t;
  // 3 MiB plus 12345 bytes, filled with a pattern that shifts every 512 bytes, so misplaced or
  // repeated chunks change the output.
  std::string big(3 * (1 << 20) + 12345, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + (i >> 9));
  t.file("in/big.bin", big);
  t.file("in/small", "s");
  PackStats stats;
  std::string error;
  ASSERT_TRUE(pack_tree(t.path("in"), t.path("out.bin"), {}, &error, &stats)) << error;
  const std::string bytes = read_file(t.path("out.bin"));
  EXPECT_EQ(bytes, archive(file_record("big.bin", big) + file_record("small", "s")));
  EXPECT_EQ(stats.files, 2u);
  // data_bytes counts file contents only: the big file plus the single byte of "small";
  // archive_bytes is the size of the whole output.
  EXPECT_EQ(stats.data_bytes, big.size() + 1);
  EXPECT_EQ(stats.archive_bytes, bytes.size());
}

}  // namespace
}  // namespace tv::tvpack
