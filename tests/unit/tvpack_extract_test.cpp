/*
 * Exercises the reading side of tvpack: extracting, listing and verifying archives, and opening
 * them from a plain file or from inside a PE image. Archives are either packed from a real
 * temporary tree with pack_tree or built byte by byte with the archive, dir_record and file_record
 * helpers. Extraction tests check both what appears under the target and what must not appear
 * anywhere. list_archive and verify_archive_file write to a FILE stream, which captured turns into
 * a string so the exact text can be compared.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/unit/archive_bytes.h"
#include "tests/unit/pe_image.h"
#include "tests/unit/tvpack_test_tree.h"
#include "tools/tvpack/archive_file.h"
#include "tools/tvpack/extract.h"
#include "tools/tvpack/report.h"
#include "tools/tvpack/pack.h"

namespace tv::tvpack {
namespace {

namespace fs = std::filesystem;
using test::archive;
using test::dir_record;
using test::file_record;
using test::read_file;
using test::TempTree;
using test::view;

// Counts every entry, files and directories alike, at any depth; std::filesystem throws if the
// directory does not exist.
size_t entries_under(const std::string& dir) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : fs::recursive_directory_iterator(dir)) ++n;
  return n;
}

// Covers nested directories, an empty file, CRLF content that must come back unchanged, a
// non-ASCII name, a file larger than 64 KiB and an empty directory that exists only as a directory
// record.
TEST(Extract, PackThenExtractGivesTheSameTree) {
  TempTree t;
  t.file("in/manual/english/images/a.svg", "<svg/>");
  t.file("in/manual/readme.txt", "read me\r\n");
  t.file("in/manual/empty.txt", "");
  t.file("in/caf\xC3\xA9.txt", "\xE9");
  t.file("in/TVMGR.exe", std::string(70000, 'M'));
  t.dir("in/manual/french");
  std::string error;
  ASSERT_TRUE(pack_tree(t.path("in"), t.path("p.bin"), {}, &error)) << error;
  ArchiveFile file;
  ASSERT_TRUE(file.open(t.path("p.bin"), &error)) << error;
  ASSERT_TRUE(extract_archive(file.view(), t.path("out"), &error)) << error;
  // Equal entry counts together with the per-file contents below show that nothing was dropped and
  // nothing extra was created.
  EXPECT_EQ(entries_under(t.path("out")), entries_under(t.path("in")));
  for (const char* f : {"manual/english/images/a.svg", "manual/readme.txt", "manual/empty.txt",
                        "caf\xC3\xA9.txt", "TVMGR.exe"})
    EXPECT_EQ(read_file(t.path(std::string("out/") + f)), read_file(t.path(std::string("in/") + f))) << f;
  EXPECT_TRUE(fs::is_directory(t.path("out/manual/french")));
}

// Broken archives are refused before anything is written.
TEST(Extract, RefusesBrokenArchivesWithoutWriting) {
  std::string bad_sum = archive(dir_record("d") + file_record("d\\f", "x"));
  // Bytes 1 to 4 hold the stored sum with the low byte first, as the verify test below reads it,
  // so raising byte 1 by one breaks the sum and nothing else.
  bad_sum[1] = static_cast<char>(bad_sum[1] + 1);
  // The header is 5 bytes and dir_record("d") is 5 more, so the record after it starts at offset
  // 10; "drive" has no directory record, so its bad record sits at offset 5; two bytes are not a
  // whole header and fail at the checksum.
  const struct { const char* what; std::string bytes; const char* reason; } kCases[] = {
      {"wrong sum", bad_sum, "checksum"},
      {"climbs out", archive(dir_record("d") + file_record("d\\..\\..\\evil", "x")), "offset 10"},
      {"absolute", archive(dir_record("d") + file_record("/tmp/evil", "x")), "offset 10"},
      {"drive", archive(file_record("C:evil", "x")), "offset 5"},
      {"type 0", archive(dir_record("d") + std::string(1, '\0')), "offset 10"},
      {"short", std::string("\3\0", 2), "checksum"},
  };
  for (const auto& c : kCases) {
    TempTree t;
    std::string error;
    EXPECT_FALSE(extract_archive(view(c.bytes), t.path("out"), &error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    // Not even the target directory may be created when the archive is refused.
    EXPECT_FALSE(fs::exists(t.path("out"))) << c.what;
  }
}

// A symbolic link already in the target is never followed, as a directory
// or as a file.
TEST(Extract, NeverFollowsLinksOutOfTheDirectory) {
  // The "d" link points at a real directory outside the target; the "f" link points at outside/f,
  // which does not exist, so writing through it would create a file there.
  const struct { const char* what; std::string records; const char* link; } kCases[] = {
      {"directory link", dir_record("d") + file_record("d\\f", "x"), "d"},
      {"file link", file_record("f", "x"), "f"},
  };
  for (const auto& c : kCases) {
    TempTree t;
    t.dir("outside");
    t.dir("out");
    fs::create_symlink(c.link == std::string("d") ? t.path("outside") : t.path("outside/f"),
                       t.path(std::string("out/") + c.link));
    std::string error;
    EXPECT_FALSE(extract_archive(view(archive(c.records)), t.path("out"), &error)) << c.what;
    // An empty outside directory proves nothing was written through either link.
    EXPECT_EQ(entries_under(t.path("outside")), 0u) << c.what;
  }
}

// The file record's parent "nodir" has no directory record before it, so extraction fails and the
// error must name that directory.
TEST(Extract, FileNeedsItsDirectoryRecord) {
  TempTree t;
  std::string error;
  EXPECT_FALSE(extract_archive(view(archive(file_record("nodir\\f", "x"))), t.path("out"), &error));
  EXPECT_NE(error.find("nodir"), std::string::npos) << error;
}

TEST(ArchiveFile, ReadsTheArchiveInsideAnInstaller) {
  TempTree t;
  const std::string payload = archive(dir_record("d") + file_record("d\\f", "inside"));
  // The second image entry carries the archive, which the error text further down calls resource
  // 500 of type 500; the other image holds only the 501 entry.
  const auto image = test::build_image({{501, 501, 1033, "licence"}, {500, 500, 1033, payload}});
  t.file("tvsetup.exe", std::string(image.begin(), image.end()));
  t.file("plain.bin", payload);
  t.file("other.exe", std::string(test::build_image({{501, 501, 1033, "licence"}}).size(), 'x'));
  const auto no_payload = test::build_image({{501, 501, 1033, "licence"}});
  t.file("nopayload.exe", std::string(no_payload.begin(), no_payload.end()));
  for (const char* name : {"tvsetup.exe", "plain.bin"}) {
    ArchiveFile file;
    std::string error;
    ASSERT_TRUE(file.open(t.path(name), &error)) << error;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.view().data), file.view().size), payload) << name;
    // Only the installer image reports from_pe; the raw archive is read as it stands.
    EXPECT_EQ(file.from_pe(), name == std::string("tvsetup.exe"));
  }
  ArchiveFile file;
  std::string error;
  EXPECT_FALSE(file.open(t.path("nopayload.exe"), &error));
  EXPECT_NE(error.find("no resource 500 of type 500"), std::string::npos) << error;
  EXPECT_FALSE(file.open(t.path("missing.bin"), &error));
  // t.path() with no argument is the temporary root, a directory, which open must also refuse.
  EXPECT_FALSE(file.open(t.path(), &error));
}

// Runs the callback against an anonymous temporary stream, stores its result in *ok, then rewinds
// and reads the stream back one character at a time until EOF.
std::string captured(const std::function<bool(std::FILE*)>& run, bool* ok) {
  std::FILE* out = std::tmpfile();
  *ok = run(out);
  std::rewind(out);
  std::string text;
  for (int c; (c = std::fgetc(out)) != EOF;) text += static_cast<char>(c);
  std::fclose(out);
  return text;
}

// The trailing dir_record("") is a directory with an empty name, so the summary counts 2
// directories; the Latin-1 name byte is printed as UTF-8 and the size is right-aligned.
TEST(ListAndVerify, ListPrintsEachRecord) {
  const std::string a = archive(dir_record("d") + file_record("d\\caf\xE9", "12345") + dir_record(""));
  std::string error;
  bool ok = false;
  const std::string text = captured([&](std::FILE* out) { return list_archive(view(a), out, &error); }, &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(text, "dir  d\nfile          5 d\\caf\xC3\xA9\ndir  \n2 directories, 1 files, 5 bytes of data, " +
                      std::to_string(a.size()) + " bytes in all\n");
}

TEST(ListAndVerify, VerifyReportsBothSumsAndFailsOnMismatchOrCorruptRecord) {
  // The data alone is kVerifyProgressStep bytes, so the whole archive is larger than one step and
  // must produce exactly one progress point.
  const std::string good = archive(file_record("f", std::string(kVerifyProgressStep, '\xFF')));
  std::string bad_sum = good;
  // Byte 4 is the high byte of the stored sum.
  bad_sum[4] = '\x7F';
  // Header 5 plus a 10-byte file_record("f", "x") puts the stray type byte at offset 15, which the
  // expected error names.
  const std::string bad_record = archive(file_record("f", "x") + std::string(1, '\2'));
  const struct { const char* what; std::string bytes; bool ok; const char* error; } kCases[] = {
      {"good", good, true, ""},
      {"sum", bad_sum, false, "checksum mismatch"},
      {"record", bad_record, false, "corrupt record at offset 15"},
      {"short", "\3\0", false, "too short"},
  };
  for (const auto& c : kCases) {
    std::string error;
    VerifyReport report;
    bool ok = false;
    const std::string text =
        captured([&](std::FILE* out) { return verify_archive_file(view(c.bytes), out, &error, &report); }, &ok);
    EXPECT_EQ(ok, c.ok) << c.what;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    // Under 5 bytes there is no complete header, so neither sum is checked.
    if (c.bytes.size() < 5) continue;
    uint32_t body = 0, stored = 0;
    // The expected computed sum is a plain 32-bit total of every byte after the header, wrapping
    // on overflow.
    for (size_t i = 5; i < c.bytes.size(); ++i) body += static_cast<uint8_t>(c.bytes[i]);
    // Builds the stored sum from byte 4 down to byte 1, so bytes 01 02 03 04 give 0x04030201.
    for (int i = 4; i >= 1; --i) stored = (stored << 8) | static_cast<uint8_t>(c.bytes[i]);
    EXPECT_EQ(report.computed_sum, body) << c.what;
    EXPECT_EQ(report.stored_sum, stored) << c.what;
    // "good" and "sum" are larger than one step and expect 1; "record" is only 16 bytes and
    // expects 0.
    EXPECT_EQ(report.progress_points, c.bytes.size() > kVerifyProgressStep ? 1u : 0u) << c.what;
    EXPECT_NE(text.find("computed sum: 0x"), std::string::npos) << c.what;
  }
}

}  // namespace
}  // namespace tv::tvpack
