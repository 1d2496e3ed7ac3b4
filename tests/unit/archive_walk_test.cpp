/*
 * Tests walk_archive, which reads the records that follow an archive's 5-byte header and hands
 * each one to a sink in order, ending as complete, stopped by the sink, or corrupt. The walk
 * helper turns every delivered record into a tagged string in Seen, so a test can compare the
 * whole sequence at once, and it also checks that file data points into the archive at the
 * reported offset. Table tests cover malformed record layouts, every truncation of a valid
 * archive, and names that would leave the install directory or name a device. Each of these must
 * end corrupt at the offset of the bad record, after delivering the good records that come before
 * it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "payload/archive.h"
#include "tests/unit/archive_bytes.h"

namespace tv {
namespace {

using test::archive;
using test::dir_record;
using test::file_record;
using test::view;

// Directories are stored as "d:name" and files as "f:name:data", so an empty file still shows as
// "f:empty:" and its data is compared byte for byte.
struct Seen {
  std::vector<std::string> entries;  // "d:name" or "f:name:data"
};

// corrupt_at is passed straight through, so tests that do not check the offset can leave it null.
// The sink always returns true, so this helper never ends with kStopped.
WalkEnd walk(const std::string& a, Seen* seen, size_t* corrupt_at = nullptr) {
  return walk_archive(view(a), [&](const ArchiveRecord& r) {
    if (r.kind == ArchiveRecord::Kind::kDirectory) {
      // raw_name holds the name's bytes as stored; the widened form is checked separately in
      // NamesWidenOneByteToOneCodeUnit.
      seen->entries.push_back("d:" + std::string(r.raw_name));
    } else {
      // The data is a view into the archive, at the offset reported.
      EXPECT_EQ(r.data, view(a).data + r.data_offset);
      // The text is built from data and data_size rather than from a terminator, so bytes such as
      // 0x90 and zero-length data both survive unchanged.
      seen->entries.push_back("f:" + std::string(r.raw_name) + ":" +
                              std::string(reinterpret_cast<const char*>(r.data), r.data_size));
    }
    return true;
  }, corrupt_at);
}

// Directories and files are interleaved here, and their backslash-separated names are delivered
// exactly as stored.
TEST(Walk, DeliversRecordsInOrder) {
  const std::string a = archive(dir_record("manual") + file_record("manual\\a.txt", "abc") +
                                dir_record("manual\\img") + file_record("empty", "") +
                                file_record("TVMGR.exe", "MZ\x90"));
  Seen seen;
  EXPECT_EQ(walk(a, &seen), WalkEnd::kComplete);
  EXPECT_EQ(seen.entries, (std::vector<std::string>{"d:manual", "f:manual\\a.txt:abc", "d:manual\\img",
                                                     "f:empty:", "f:TVMGR.exe:MZ\x90"}));
}

TEST(Walk, HeaderOnlyArchiveIsCompleteWithNoRecords) {
  Seen seen;
  EXPECT_EQ(walk(archive(""), &seen), WalkEnd::kComplete);
  EXPECT_TRUE(seen.entries.empty());
}

// An empty directory name is accepted, while an empty file name is corrupt (see the "file: empty
// name" case).
TEST(Walk, EmptyDirectoryNameIsTheInstallDirectory) {
  Seen seen;
  EXPECT_EQ(walk(archive(dir_record("")), &seen), WalkEnd::kComplete);
  EXPECT_EQ(seen.entries, std::vector<std::string>{"d:"});
}

// Each stored byte becomes one char16_t with the same value (0xE9 becomes U+00E9), with no
// multi-byte decoding.
TEST(Walk, NamesWidenOneByteToOneCodeUnit) {
  const std::string a = archive(file_record("caf\xE9\xFF.txt", "x"));
  std::u16string name;
  EXPECT_EQ(walk_archive(view(a), [&](const ArchiveRecord& r) { name = r.name; return true; }),
            WalkEnd::kComplete);
  EXPECT_EQ(name, (std::u16string{u'c', u'a', u'f', 0x00E9, 0x00FF, u'.', u't', u'x', u't'}));
}

TEST(Walk, SinkStopsTheWalk) {
  const std::string a = archive(dir_record("a") + dir_record("b") + dir_record("c"));
  int calls = 0;
  // The first call returns true (1 < 2) and the second returns false (2 < 2), so the walk stops
  // after exactly two calls and "c" is never delivered.
  EXPECT_EQ(walk_archive(view(a), [&](const ArchiveRecord&) { return ++calls < 2; }), WalkEnd::kStopped);
  EXPECT_EQ(calls, 2);
}

// Every malformed archive ends the walk as corrupt at the offset of the bad
// record, after delivering the good records before it.
TEST(Walk, MalformedArchivesTable) {
  const std::string good = dir_record("d") + file_record("d\\f", "data");  // 6 + 13 bytes
  // The header is 5 bytes and good is 19, so every bad record starts at offset 24.
  const size_t bad_at = 5 + good.size();
  const struct {
    const char* what;
    std::string records;
  } kCases[] = {
      {"type 0", std::string(1, '\0')},
      {"type 0 with room after it", std::string("\0\4\0x\0", 5)},
      {"type 2", std::string("\2\4\0x\0", 5)},
      {"type 0xFF", std::string("\xFF\4\0x\0", 5)},
      {"directory: length field cut", std::string("\3\4", 2)},
      {"directory: length 0", dir_record("x", 0)},
      {"directory: length 3", dir_record("x", 3)},
      {"directory: name past the end", dir_record("xyz", 200)},
      {"directory: terminator past the end", dir_record("xyz").substr(0, 6)},
      {"directory: length longer than name + 4", dir_record("x", 6) + std::string(1, '\0')},
      {"directory: length shorter than name + 4", dir_record("xyz", 5)},
      {"file: header length cut", std::string("\1\x09", 2)},
      {"file: data length cut", std::string("\1\x09\0\1\0", 5)},
      {"file: header length 0", file_record("f", "", 0)},
      {"file: header length 7", file_record("f", "", 7)},
      {"file: name past the end", file_record("f", "", 300)},
      {"file: terminator past the end", file_record("abc", "").substr(0, 10)},
      {"file: data past the end", file_record("f", "abc", -1, 4)},
      {"file: data length near 2^32", file_record("f", "abc", -1, 0xFFFFFFFF)},
      {"file: header longer than name + 8", file_record("f", "abcd", 10)},
      {"file: header shorter than name + 8", file_record("abc", "", 9)},
      {"file: empty name", file_record("", "x")},
      {"file: 0 inside the name field", file_record(std::string_view("a\0b", 3), "x")},
  };
  // Each case appends one bad record after the same good prefix. The walk must deliver both good
  // entries, then stop corrupt with at set to 24.
  for (const auto& c : kCases) {
    Seen seen;
    size_t at = 0;
    EXPECT_EQ(walk(archive(good + c.records), &seen, &at), WalkEnd::kCorrupt) << c.what;
    EXPECT_EQ(at, bad_at) << c.what;
    EXPECT_EQ(seen.entries.size(), 2u) << c.what;
  }
}

TEST(Walk, ShortArchivesAreCorrupt) {
  // These sizes are all shorter than the 5-byte header, so the content bytes make no difference.
  for (size_t size = 0; size < 5; ++size) {
    Seen seen;
    EXPECT_EQ(walk(std::string(size, '\3'), &seen), WalkEnd::kCorrupt) << size;
  }
}

// Every truncation of a valid archive is corrupt or complete, never a read
// past the end (the sanitizer build checks the reads).
TEST(Walk, EveryTruncationTerminates) {
  // Records end at offsets 12 (5 + 7) and 42 (5 + 7 + 30), and the loop stops before the full
  // length, so the only complete cuts are 5, 12 and 42.
  const std::string full = archive(dir_record("dir") + file_record("dir\\file.bin", "0123456789") +
                                   file_record("z", ""));
  for (size_t cut = 5; cut < full.size(); ++cut) {
    const std::string a = full.substr(0, cut);
    Seen seen;
    // A cut that falls exactly between records leaves a shorter archive that is still valid; any
    // other cut must be reported corrupt.
    const bool at_record_end = cut == 5 || cut == 5 + 7 || cut == 5 + 7 + 30;
    EXPECT_EQ(walk(a, &seen), at_record_end ? WalkEnd::kComplete : WalkEnd::kCorrupt) << cut;
  }
}

// Names that would land outside the install directory, or on a device, are
// corrupt whether they name a directory or a file.
TEST(Walk, UnsafeNamesAreCorrupt) {
  // The list covers rooted and drive-qualified names, colons, "." and ".." segments, empty
  // segments, trailing separators, segments made only of dots and spaces, and device names in any
  // case, with or without an extension.
  const char* kUnsafe[] = {
      "\\Windows",      "/etc",          "C:\\x",       "C:x",          "a:b",
      "dir\\..\\..\\x", "..",            ".",           "a\\.\\b",      "a\\..",
      "a\\\\b",         "a\\",           "a/",          "..\\x",        "../x",
      "a/../../x",      "...",           ". .",         ".. ",          "a\\ \\b",
      "CON",            "nul.txt",       "dir\\Com1",   "LPT9.log",     "aux ",
      "COM\xB9",        "conout$",     "LPT0",       "a\\file:stream",
  };
  // Each name is tried both as a directory and as a file, placed after dir_record("ok") (6 bytes),
  // so the bad record starts at offset 5 + 6 = 11.
  for (const char* name : kUnsafe) {
    for (bool directory : {true, false}) {
      const std::string rec = directory ? dir_record(name) : file_record(name, "x");
      Seen seen;
      size_t at = 0;
      EXPECT_EQ(walk(archive(dir_record("ok") + rec), &seen, &at), WalkEnd::kCorrupt)
          << name << (directory ? " (directory)" : " (file)");
      EXPECT_EQ(at, 5u + 6u) << name;
    }
  }
}

TEST(Walk, OrdinaryNamesAreKept) {
  // These names are close to rejected ones (device-like names with extra characters, dots inside
  // or at the end of a name, "/" used between segments) and must be delivered normally.
  const char* kSafe[] = {"a", "manual\\english\\images", "a/b", "a.b.c", ".hidden", "a..b",
                         "x.", "CONSOLE", "COM10", "COMA", "com", "nul2.txt", "caf\xE9"};
  for (const char* name : kSafe) {
    Seen seen;
    EXPECT_EQ(walk(archive(file_record(name, "x")), &seen), WalkEnd::kComplete) << name;
  }
}

}  // namespace
}  // namespace tv
