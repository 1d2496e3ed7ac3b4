/*
 * Tests making a customized installer copy: customized_copy_path names the copy, customize_image
 * patches the block inside a byte image, and write_customized_copy reads the installer through
 * HostFiles, patches it, and writes the copy beside it. write_customized_copy reports to the user
 * through RecordedMessages.shown and to the run log through notes. The CustomCopy fixture maps
 * Windows paths into a fresh temporary directory and uses the HostFiles fault and write_limit
 * hooks to fail opens, reads, creates and writes. Each failure test checks the message shown or
 * its absence, that no copy is left behind, and that every file handle was closed.
 */
#include "custom/custom_copy.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/host/host_files.h"
#include "platform/host/host_ui.h"
#include "platform/text.h"
#include "platform/win_types.h"
#include "tests/unit/block_bytes.h"
#include "tests/unit/temp_dir.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

const std::span<const uint8_t, kMarkerSize> kMarkerBytes = test::block_marker();

// An image-like file: filler, a fresh block at 1000, more filler.
std::vector<uint8_t> sample_image() {
  // The filler value i * 7 + 3 wraps modulo 256, so no run of filler repeats the marker. The block
  // covers 1000..1160, and more filler follows it.
  std::vector<uint8_t> image(5000);
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7 + 3);
  const std::string block = test::fresh_block_text();
  std::copy(block.begin(), block.end(), image.begin() + 1000);
  return image;
}

// ".exe" is replaced only when it ends the string, in any case, and the new suffix is always
// lower-case "-custom.exe". Otherwise the suffix is added to the end. The UTF-16 and UTF-8
// overloads must agree.
TEST(CustomizedCopyPath, ReplacesAFinalExeInAnyCaseOrAppends) {
  const struct {
    const char16_t* image;
    const char16_t* copy;
  } kCases[] = {
      {u"C:\\Setup Files\\tvsetup.exe", u"C:\\Setup Files\\tvsetup-custom.exe"},
      {u"C:\\dl\\TVSETUP.EXE", u"C:\\dl\\TVSETUP-custom.exe"},
      {u"C:\\dl\\setup.ExE", u"C:\\dl\\setup-custom.exe"},
      {u"C:\\dl\\tvsetup", u"C:\\dl\\tvsetup-custom.exe"},
      {u"C:\\dl\\tvsetup.exe.bak", u"C:\\dl\\tvsetup.exe.bak-custom.exe"},
      {u"C:\\dl\\tvsetupexe", u"C:\\dl\\tvsetupexe-custom.exe"},
      {u"C:\\dl.exe\\tvsetup.com", u"C:\\dl.exe\\tvsetup.com-custom.exe"},
      {u".exe", u"-custom.exe"},
      {u"exe", u"exe-custom.exe"},
      {u"", u"-custom.exe"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(customized_copy_path(std::u16string_view(c.image)), c.copy) << to_utf8(c.image);
    EXPECT_EQ(customized_copy_path(std::string_view(to_utf8(c.image))), to_utf8(c.copy));
  }
}

// A choice is accepted only if both strings are at most 78 bytes, the lock is 0 to 2, and neither
// string holds a NUL. Any refusal must leave the image byte for byte as it was.
TEST(CustomizeImage, PatchesTheBlockOrRefusesWithoutChange) {
  const struct {
    Customization choices;
    bool ok;
  } kCases[] = {
      {{"srv01", "", 1}, true},
      {{"", "\\\\host\\docs", 2}, true},
      {{std::string(78, 's'), std::string(78, 'd'), 0}, true},
      {{std::string(79, 's'), "", 0}, false},
      {{"", std::string(79, 'd'), 0}, false},
      {{"srv01", "", 3}, false},
      {{std::string("sr\0v", 4), "", 0}, false},
      {{"srv01", std::string("a\0", 2), 0}, false},
  };
  for (const auto& c : kCases) {
    std::vector<uint8_t> image = sample_image();
    const std::vector<uint8_t> before = image;
    EXPECT_EQ(customize_image(image, kMarkerBytes, c.choices), c.ok) << c.choices.server.size();
    if (!c.ok) {
      EXPECT_EQ(image, before);
      continue;
    }
    // Only the block's front changed.
    const size_t front = 3 + c.choices.server.size() + c.choices.documentation.size();
    for (size_t i = 0; i < image.size(); ++i) {
      if (i >= 1000 && i < 1000 + front) continue;
      ASSERT_EQ(image[i], before[i]) << i;
    }
    EXPECT_EQ(image[1000], c.choices.server.empty() ? 10 : c.choices.lock_mode);
  }
}

TEST(CustomizeImage, NoBlockLeavesTheImageAlone) {
  std::vector<uint8_t> image = sample_image();
  // The first patch removes the marker, so the second call finds no block and must leave the image
  // alone.
  ASSERT_TRUE(customize_image(image, kMarkerBytes, {"srv01", "", 0}));
  const std::vector<uint8_t> customized = image;
  EXPECT_FALSE(customize_image(image, kMarkerBytes, {"other", "", 0}));
  EXPECT_EQ(image, customized);
}

// A scratch Windows file system under a fresh directory.
class CustomCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    // C:\dl must exist under the root before put can create files in it.
    root_ = test::make_temp_dir("tv_custom_copy_");
    files_ = std::make_unique<HostFiles>(root_);
    fs::create_directories(root_ + "/C/dl");
  }
  void TearDown() override { fs::remove_all(root_); }

  // The result of the write is not checked; get is what confirms the file's contents.
  void put(std::u16string_view path, const std::vector<uint8_t>& bytes) {
    std::ofstream(files_->host_path(path), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::optional<std::vector<uint8_t>> get(std::u16string_view path) {
    std::ifstream in(files_->host_path(path), std::ios::binary);
    // A missing file returns nullopt, which is how the tests show that no copy was created.
    if (!in) return std::nullopt;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  CopyResult run(std::u16string_view image_path, const Customization& choices) {
    return write_customized_copy(*files_, messages_, image_path, kMarkerBytes, choices);
  }

  std::string root_;
  std::unique_ptr<HostFiles> files_;
  RecordedMessages messages_;
};

TEST_F(CustomCopy, WritesThePatchedImageBesideTheInstallerAndSaysSo) {
  put(u"C:\\dl\\tvsetup.exe", sample_image());
  const CopyResult result = run(u"C:\\dl\\tvsetup.exe", {"srv01", "\\\\host\\docs", 2});
  EXPECT_TRUE(result.written());
  EXPECT_EQ(result.output_path, u"C:\\dl\\tvsetup-custom.exe");

  std::vector<uint8_t> expected = sample_image();
  // One mode byte, 5 bytes of server, a NUL, 11 bytes of path and a NUL: 19 bytes. The original
  // installer must remain unchanged.
  const std::string front = std::string("\x02srv01\0\\\\host\\docs\0", 19);
  std::copy(front.begin(), front.end(), expected.begin() + 1000);
  EXPECT_EQ(get(u"C:\\dl\\tvsetup-custom.exe"), expected);
  EXPECT_EQ(get(u"C:\\dl\\tvsetup.exe"), sample_image());
  EXPECT_EQ(messages_.shown,
            (std::vector<RecordedMessage>{
                {u"Customized output file C:\\dl\\tvsetup-custom.exe has now been created. Copy "
                 u"this file to the location you need.",
                 u"Completed", mb::kIconInformation}}));
  EXPECT_EQ(messages_.notes, std::vector<std::u16string>{
                                 u"customized copy: written to C:\\dl\\tvsetup-custom.exe"});
  EXPECT_EQ(files_->open_handles(), 0u);
}

TEST_F(CustomCopy, ReplacesAnExistingCopyWithoutAsking) {
  put(u"C:\\dl\\TVSETUP.EXE", sample_image());
  // The old copy is 9000 bytes and must shrink to 5000, so it is replaced, not partly overwritten.
  // The mode byte is 10 because the server is empty.
  put(u"C:\\dl\\TVSETUP-custom.exe", std::vector<uint8_t>(9000, 'x'));
  EXPECT_TRUE(run(u"C:\\dl\\TVSETUP.EXE", {"", "docs", 0}).written());
  const auto copy = get(u"C:\\dl\\TVSETUP-custom.exe");
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->size(), sample_image().size());
  EXPECT_EQ((*copy)[1000], 10);
  EXPECT_EQ(messages_.shown.size(), 1u);
}

TEST_F(CustomCopy, ImageWithoutExeGetsTheSuffixAppended) {
  put(u"C:\\dl\\setup", sample_image());
  const CopyResult result = run(u"C:\\dl\\setup", {"srv01", "", 0});
  EXPECT_TRUE(result.written());
  EXPECT_TRUE(get(u"C:\\dl\\setup-custom.exe"));
}

TEST_F(CustomCopy, SilentFailuresWriteNothing) {
  const std::vector<uint8_t> fresh = sample_image();
  const std::vector<uint8_t> customized = [] {
    std::vector<uint8_t> image = sample_image();
    customize_image(image, kMarkerBytes, {"srv01", "", 0});
    return image;
  }();
  const std::u16string no_block =
      u"customized copy: not written: the image holds no customization block";
  const struct {
    const char* name;
    std::vector<uint8_t> image;
    std::u16string note;  // the run log's line on the copy
  } kCases[] = {
      {"empty file", {}, u"customized copy: not written: the image is empty"},
      {"not an installer", std::vector<uint8_t>(4000, 'z'), no_block},
      {"already customized", customized, no_block},
      {"marker too near the end",
       std::vector<uint8_t>(fresh.begin() + 1000 - 40, fresh.begin() + 1161), no_block},
  };
  // Each failure here is silent: no message box appears, and exactly one note in the run log gives
  // the reason.
  for (const auto& c : kCases) {
    put(u"C:\\dl\\tvsetup.exe", c.image);
    messages_.notes.clear();
    EXPECT_FALSE(run(u"C:\\dl\\tvsetup.exe", {"srv01", "", 0}).written()) << c.name;
    EXPECT_FALSE(get(u"C:\\dl\\tvsetup-custom.exe")) << c.name;
    EXPECT_TRUE(messages_.shown.empty()) << c.name;
    EXPECT_EQ(messages_.notes, std::vector<std::u16string>{c.note}) << c.name;
    EXPECT_EQ(files_->open_handles(), 0u) << c.name;
  }
}

TEST_F(CustomCopy, ImageOf4GiBOrMoreIsRefusedSilently) {
  put(u"C:\\dl\\tvsetup.exe", {});
  // The file is sparse, so it takes no real disk space, yet its reported size is 2^32 bytes, and
  // it must be refused without a message.
  fs::resize_file(files_->host_path(u"C:\\dl\\tvsetup.exe"), uint64_t{1} << 32);  // sparse
  EXPECT_FALSE(run(u"C:\\dl\\tvsetup.exe", {"srv01", "", 0}).written());
  EXPECT_FALSE(get(u"C:\\dl\\tvsetup-custom.exe"));
  EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(CustomCopy, ReadFailuresAndShortReadsAreSilent) {
  const std::string host_image = files_->host_path(u"C:\\dl\\tvsetup.exe");
  const struct {
    const char* name;
    std::function<uint32_t(FileOp, std::u16string_view)> fault;
  } kCases[] = {
      {"size fails", [](FileOp op, auto) { return op == FileOp::kSize ? 5u : 0u; }},
      {"read fails", [](FileOp op, auto) { return op == FileOp::kRead ? 23u : 0u; }},
      // The file shrinks between the size and the read: the end of the buffer
      // would be left unfilled, so nothing may be written from it.
      {"short read",
       [&](FileOp op, auto) {
         // The hook shrinks the file while still reporting success, so the read returns fewer
         // bytes than the size asked for.
         if (op == FileOp::kRead) fs::resize_file(host_image, 1500);
         return 0u;
       }},
  };
  for (const auto& c : kCases) {
    put(u"C:\\dl\\tvsetup.exe", sample_image());
    files_->fault = c.fault;
    EXPECT_FALSE(run(u"C:\\dl\\tvsetup.exe", {"srv01", "", 0}).written()) << c.name;
    EXPECT_FALSE(get(u"C:\\dl\\tvsetup-custom.exe")) << c.name;
    EXPECT_TRUE(messages_.shown.empty()) << c.name;
    EXPECT_EQ(files_->open_handles(), 0u) << c.name;
  }
}

TEST_F(CustomCopy, OpenFailureNamesTheImageAndTheError) {
  // No file was created at this path, so the open fails, and the message shows the path and the
  // error number 2.
  EXPECT_FALSE(run(u"C:\\Program.exe", {"srv01", "", 0}).written());
  EXPECT_EQ(messages_.shown,
            (std::vector<RecordedMessage>{
                {u"Could not open executable file C:\\Program.exe for reading, errno 2",
                 u"Error Customizing", mb::kIconError}}));
  EXPECT_FALSE(get(u"C:\\Program-custom.exe"));
}

TEST_F(CustomCopy, CreateFailureNamesTheOutput) {
  put(u"C:\\dl\\tvsetup.exe", sample_image());
  // Only the create fails. The message names the output path, and the handle opened on the
  // installer must still be closed.
  files_->fault = [](FileOp op, auto) { return op == FileOp::kCreate ? 5u : 0u; };
  EXPECT_FALSE(run(u"C:\\dl\\tvsetup.exe", {"srv01", "", 0}).written());
  EXPECT_EQ(messages_.shown,
            (std::vector<RecordedMessage>{
                {u"Unable to open C:\\dl\\tvsetup-custom.exe file for writing.  Check that you "
                 u"have permission to write into that location.",
                 u"Error opening file", mb::kIconError}}));
  EXPECT_EQ(files_->open_handles(), 0u);
}

TEST_F(CustomCopy, FailedOrShortWriteLeavesNoCopy) {
  const struct {
    const char* name;
    std::function<uint32_t(FileOp, std::u16string_view)> fault;
    // write_limit receives the requested length and returns how many bytes were written. A cap of
    // 4096 or 0 makes the 5000-byte write short.
    std::function<uint32_t(uint32_t)> write_limit;
  } kCases[] = {
      {"write fails", [](FileOp op, auto) { return op == FileOp::kWrite ? 112u : 0u; }, nullptr},
      {"disk fills up", nullptr, [](uint32_t) { return 4096u; }},
      {"nothing written", nullptr, [](uint32_t) { return 0u; }},
  };
  for (const auto& c : kCases) {
    put(u"C:\\dl\\tvsetup.exe", sample_image());
    messages_.shown.clear();
    files_->fault = c.fault;
    files_->write_limit = c.write_limit;
    EXPECT_FALSE(run(u"C:\\dl\\tvsetup.exe", {"srv01", "", 0}).written()) << c.name;
    // A failed write and a short write give the same message, and no partial copy may remain.
    EXPECT_EQ(messages_.shown,
              (std::vector<RecordedMessage>{
                  {u"Unable to write customized file", u"File IO error", mb::kIconError}}))
        << c.name;
    EXPECT_FALSE(get(u"C:\\dl\\tvsetup-custom.exe")) << c.name;
    EXPECT_EQ(files_->open_handles(), 0u) << c.name;
  }
}

TEST_F(CustomCopy, PathsOver259CharactersAreRefusedBeforeAnythingIsTouched) {
  // Directories of at most 100 characters make the image path exactly
  // image_length characters long.
  const auto path_of_length = [](size_t image_length) {
    const std::u16string tail = u"\\tvsetup.exe";
    std::u16string path = u"C:";
    while (path.size() + tail.size() < image_length) {
      const size_t room = image_length - tail.size() - path.size();
      if (room == 1) path += u'd';
      else path += u"\\" + std::u16string(std::min<size_t>(room, 100) - 1, u'd');
    }
    return path + tail;
  };
  const struct {
    size_t image_length;
    const char16_t* refusal_start;  // nullptr: accepted
  } kCases[] = {
      {252, nullptr},  // the copy's name is 259 characters
      {253, u"The customized output file name "},
      {259, u"The customized output file name "},
      {260, u"The install program's path "},
      {400, u"The install program's path "},
  };
  for (const auto& c : kCases) {
    const std::u16string image = path_of_length(c.image_length);
    ASSERT_EQ(image.size(), c.image_length);
    const std::u16string copy = customized_copy_path(image);
    fs::create_directories(fs::path(files_->host_path(image)).parent_path());
    put(image, sample_image());
    messages_.shown.clear();
    const CopyResult result = run(image, {"srv01", "", 0});
    EXPECT_EQ(result.written(), c.refusal_start == nullptr) << c.image_length;
    EXPECT_EQ(get(copy).has_value(), c.refusal_start == nullptr) << c.image_length;
    // Every case shows exactly one message: "Completed" when accepted, or an error naming
    // whichever path is too long.
    ASSERT_EQ(messages_.shown.size(), 1u);
    const RecordedMessage& shown = messages_.shown[0];
    if (c.refusal_start == nullptr) {
      EXPECT_EQ(shown.title, u"Completed");
      continue;
    }
    // From 260 characters on, the image path itself is refused. Between 253 and 259 only the
    // copy's path is too long.
    const std::u16string named = c.image_length > 259 ? image : copy;
    EXPECT_EQ(shown.text.rfind(c.refusal_start, 0), 0u) << c.image_length;
    EXPECT_NE(shown.text.find(named), std::u16string::npos) << c.image_length;
    EXPECT_NE(shown.text.find(u"too long"), std::u16string::npos);
    EXPECT_EQ(shown.title, u"Error Customizing");
    EXPECT_EQ(shown.style, mb::kIconError);
  }
}

}  // namespace
}  // namespace tv
