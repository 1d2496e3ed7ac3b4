// `tvpack customize`, run as the release engineer runs it, against the copy
// that the customization page writes from the same bytes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "custom/block.h"
#include "custom/custom_copy.h"
#include "platform/host/host_files.h"
#include "platform/host/host_ui.h"
#include "tests/unit/temp_dir.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

// An installer image of 7000 patterned bytes with a fresh block copied in at offset 2345. Every
// call returns the same bytes, so a test compares against a new call rather than keeping a copy.
std::vector<uint8_t> sample_image() {
  std::vector<uint8_t> image(7000);
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 13 + 1);
  const Block own = own_block();  // a fresh block, as a built installer holds it
  std::copy(own.begin(), own.end(), image.begin() + 2345);
  return image;
}

struct ToolRun {
  int status = -1;
  std::string out, err;
};

// Wraps the word in single quotes and turns each quote inside into '\'' (close, escaped quote,
// reopen), so a'b becomes 'a'\''b'. The shell then passes every argument, empty or holding spaces,
// as one word.
std::string shell_quoted(const std::string& word) {
  std::string q = "'";
  for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Reads the whole file as bytes into a string; used for the tool's captured output.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each test gets its own fresh directory, removed with everything it holds in TearDown, and the
// tvpack binary from the build directory. The ASSERT in SetUp ends the test when that binary is
// absent.
class TvpackCustomize : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::make_temp_dir("tv_tvpack_customize_");
    tvpack_ = std::string(TV_BINARY_DIR) + "/tvpack";
    ASSERT_TRUE(fs::exists(tvpack_)) << "build tvpack first";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs tvpack customize ARGS; shell_prefix runs first in the same shell.
  ToolRun tvpack(const std::vector<std::string>& args, const std::string& shell_prefix = "") {
    // The prefix shares the shell with tvpack, so settings such as ulimit and trap apply to the
    // tool's process.
    std::string command = shell_prefix + shell_quoted(tvpack_) + " customize";
    for (const std::string& a : args) command += " " + shell_quoted(a);
    // stdout and stderr go to files in the test directory and are read back whole once the shell
    // has exited.
    command += " >" + shell_quoted(dir_ + "/out.txt") + " 2>" + shell_quoted(dir_ + "/err.txt");
    ToolRun run;
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = slurp(dir_ + "/out.txt");
    run.err = slurp(dir_ + "/err.txt");
    return run;
  }
  // put and get write and read whole files as raw bytes, for images that are compared byte for
  // byte.
  void put(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<uint8_t> get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }

  std::string dir_;
  std::string tvpack_;
};

// For each case the page's copy is written by write_customized_copy over a scratch drive under
// dir_/win, and then tvpack customizes a fresh image of the same bytes. The two outputs must be
// equal byte for byte.
TEST_F(TvpackCustomize, WritesTheSameBytesAsThePage) {
  const struct {
    std::vector<std::string> args;
    Customization choices;  // what the page is given for the same intent
  } kCases[] = {
      {{"--server", "srv01", "--lock", "1"}, {"srv01", "", 1}},
      {{"--server", "srv01"}, {"srv01", "", 0}},
      {{"--doc", "\\\\host\\docs"}, {"", "\\\\host\\docs", 2}},
      {{"--doc", "http://docs/", "--server", "10.0.0.1", "--lock", "2"}, {"10.0.0.1", "http://docs/", 2}},
      {{"--server", std::string(78, 's'), "--doc", std::string(78, 'd')},
       {std::string(78, 's'), std::string(78, 'd'), 0}},
      // UTF-8 arguments become the block's Latin-1 bytes, one per character.
      {{"--server", "\xC3\xA9t\xC3\xA9"}, {"\xE9t\xE9", "", 0}},
      {{"--doc", "\\\\srv\\Dokumentation\\H\xC3\xA4nde"}, {"", "\\\\srv\\Dokumentation\\H\xE4nde", 0}},
      {{"--server", "\xC3\xBF\xC2\xA0\x01", "--doc", std::string(78, 'd')}, {"\xFF\xA0\x01", std::string(78, 'd'), 0}},
  };
  // Each pass rewrites the images and outputs, so no case depends on the one before.
  for (const auto& c : kCases) {
    // The page's copy, through the shared procedure over a scratch drive.
    HostFiles files(dir_ + "/win");
    fs::create_directories(dir_ + "/win/C/dl");
    put(files.host_path(u"C:\\dl\\tvsetup.exe"), sample_image());
    RecordedMessages messages;
    // The page is given only the first kMarkerSize bytes of a fresh block, and it writes
    // tvsetup-custom.exe beside the installer.
    ASSERT_TRUE(write_customized_copy(files, messages, u"C:\\dl\\tvsetup.exe",
                                      own_block().first<kMarkerSize>(), c.choices)
                    .written());
    const std::vector<uint8_t> page_copy = get(files.host_path(u"C:\\dl\\tvsetup-custom.exe"));

    put(dir_ + "/tvsetup.exe", sample_image());
    std::vector<std::string> args = {dir_ + "/tvsetup.exe", "-o", dir_ + "/tvpack.exe"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ToolRun run = tvpack(args);
    EXPECT_EQ(run.status, 0) << run.err;
    // On success tvpack prints only the path it wrote, followed by a newline.
    EXPECT_EQ(run.out, dir_ + "/tvpack.exe\n");
    EXPECT_EQ(get(dir_ + "/tvpack.exe"), page_copy) << c.args[0] << " " << c.args[1];
    // Without this check, two outputs that both left the image untouched would also compare equal.
    EXPECT_NE(page_copy, sample_image());
  }
}

// Without -o the copy takes the installer's name with a .exe suffix dropped, whatever its case,
// plus -custom.exe: TVSETUP.EXE gives TVSETUP-custom.exe and setup gives setup-custom.exe.
TEST_F(TvpackCustomize, DefaultOutputNameIsThePagesName) {
  const struct {
    const char* installer;
    const char* copy;
  } kCases[] = {{"tvsetup.exe", "tvsetup-custom.exe"},
                {"TVSETUP.EXE", "TVSETUP-custom.exe"},
                {"setup", "setup-custom.exe"}};
  for (const auto& c : kCases) {
    put(dir_ + "/" + c.installer, sample_image());
    const ToolRun run = tvpack({dir_ + "/" + c.installer, "--server", "srv01"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, dir_ + "/" + c.copy + "\n");
    // The copy keeps the installer's 7000-byte size.
    EXPECT_EQ(get(dir_ + "/" + c.copy).size(), sample_image().size()) << c.copy;
  }
}

// Joins count copies of text, so repeating a two-byte sequence 79 times gives 158 bytes.
std::string repeat(const std::string& text, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) out += text;
  return out;
}

// 78 copies of a two-byte UTF-8 sequence are 156 bytes but 78 characters, so they fit. The field
// at offset 2346, one byte into the block placed at 2345, then holds 78 bytes of 0xE9 and a
// terminating zero.
TEST_F(TvpackCustomize, SeventyEightLatin1CharactersFit) {
  const std::string image = dir_ + "/tvsetup.exe";
  put(image, sample_image());
  const ToolRun run = tvpack({image, "--server", repeat("\xC3\xA9", 78)});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::vector<uint8_t> copy = get(dir_ + "/tvsetup-custom.exe");
  EXPECT_EQ(std::string(copy.begin() + 2346, copy.begin() + 2346 + 79), std::string(78, '\xE9') + '\0');
}

// Each case starts from a fresh image. It expects the given exit status, a stderr of one line
// starting with tvpack customize: and the error text, an empty stdout, and no copy under the
// default name.
TEST_F(TvpackCustomize, RefusalsAndFailures) {
  const std::string image = dir_ + "/tvsetup.exe";
  const struct {
    std::vector<std::string> args;
    int status;
    std::string error;  // the whole stderr line after "tvpack customize: "
  } kCases[] = {
      // The page's checks, in its order and with its texts.
      {{image},
       2,
       "You must select a customization before pressing the NEXT-> button.  If you do not wish "
       "to customize the install program then choose CANCEL instead."},
      {{image, "--server", "", "--doc", ""},
       2,
       "You have selected to change the documentation path yet have not provided a new path "
       "specification.  You must enter the path to locate the documentation in the window "
       "provided."},
      {{image, "--server", std::string(79, 's'), "--doc", std::string(79, 'd')},
       2,
       "The documentation path must be less than 79 characters"},
      {{image, "--server", "", "--doc", "x"},
       2,
       "Server name or IP address must be provided when setting the default server."},
      {{image, "--server", std::string(79, 's')}, 2, "The server name must be less than 79 characters"},
      // Characters are counted, not UTF-8 bytes: 78 of "\xC3\xA9" fit, 79 do not.
      {{image, "--server", "x", "--doc", repeat("\xC3\xA9", 79)}, 2,
       "The documentation path must be less than 79 characters"},
      // Only what the installer's 8-bit characters (Latin-1) hold goes into the block.
      {{image, "--doc", "\\\\srv\\P\xC5\x99\xC3\xADru\xC4\x8Dka"}, 2,
       "The documentation path cannot hold the character \"\xC5\x99\" (U+0159): only Western "
       "European (Latin-1) characters can be stored in the installer."},
      {{image, "--server", "srv\xE2\x82\xAC"}, 2,
       "The server name cannot hold the character \"\xE2\x82\xAC\" (U+20AC): only Western "
       "European (Latin-1) characters can be stored in the installer."},
      {{image, "--server", "\xF0\x9F\x98\x80"}, 2,
       "The server name cannot hold the character \"\xF0\x9F\x98\x80\" (U+1F600): only Western "
       "European (Latin-1) characters can be stored in the installer."},
      {{image, "--server", "\xE9t\xE9"}, 2, "--server is not valid UTF-8 text"},
      {{image, "--doc", "\xC0\xAF"}, 2, "--doc is not valid UTF-8 text"},
      // Arguments.
      {{}, 2, "no installer given"},
      {{image, "--lock", "1", "--doc", "x"}, 2, "--lock needs --server"},
      {{image, "--server", "a", "--lock", "3"}, 2, "--lock takes 0, 1 or 2"},
      {{image, "--server", "a", "--lock", "01"}, 2, "--lock takes 0, 1 or 2"},
      {{image, "--server", "a", "--server", "b"}, 2, "--server given twice"},
      {{image, "--server"}, 2, "--server needs a value"},
      {{image, "--srv", "a"}, 2, "unknown option --srv"},
      {{image, image, "--server", "a"}, 2, "more than one installer given"},
      // Files.
      {{dir_ + "/missing.exe", "--server", "a"}, 1,
       "cannot read " + dir_ + "/missing.exe: No such file or directory"},
      // A directory (or a pipe) has no size to read to.
      {{dir_, "--server", "a"}, 1, "cannot read " + dir_ + ": not a regular file"},
      {{image, "--server", "a", "-o", dir_ + "/no/such/dir/x.exe"}, 1,
       "cannot write " + dir_ + "/no/such/dir/x.exe: No such file or directory"},
  };
  for (const auto& c : kCases) {
    put(image, sample_image());
    const ToolRun run = tvpack(c.args);
    std::string trace;
    // Arguments run up to 79 characters, so each is cut to 20 in the failure message.
    for (const auto& a : c.args) trace += a.substr(0, 20) + " ";
    EXPECT_EQ(run.status, c.status) << trace;
    const std::string line = "tvpack customize: " + c.error;
    // Only the prefix is compared, so the line's newline and any text after the given error stay
    // out of the check.
    EXPECT_EQ(run.err.substr(0, line.size()), line) << trace;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << trace;
    EXPECT_EQ(run.out, "") << trace;
    // Even refused and failing runs must leave no tvsetup-custom.exe behind; an -o target
    // elsewhere is not checked here.
    EXPECT_FALSE(fs::exists(dir_ + "/tvsetup-custom.exe")) << trace;
  }
}

// A copy that cannot be written whole goes: the file-size limit lets the first
// 4 KiB of the 7000-byte copy reach the disk, then every write fails.
TEST_F(TvpackCustomize, NoPartialCopyIsLeft) {
  const std::string image = dir_ + "/tvsetup.exe";
  const std::string output = dir_ + "/tvsetup-custom.exe";
  put(image, sample_image());
  // ulimit -f 4 caps the size of files the shell's children write. trap '' XFSZ ignores the signal
  // that a write past the cap raises, and an ignored signal stays ignored across exec. So tvpack
  // sees the write fail with File too large instead of being killed.
  const ToolRun run = tvpack({image, "--server", "srv01"}, "trap '' XFSZ; ulimit -f 4; ");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "tvpack customize: cannot write " + output + ": File too large\n");
  EXPECT_FALSE(fs::exists(output));
  EXPECT_EQ(get(image), sample_image());  // the installer itself is untouched
}

// The copy customized by the first run is refused with exit status 4 and left byte for byte as it
// was, and no copy of it is written.
TEST_F(TvpackCustomize, RefusesACustomizedCopyAsTheInstallerDoes) {
  const std::string image = dir_ + "/tvsetup.exe";
  put(image, sample_image());
  ASSERT_EQ(tvpack({image, "--server", "srv01"}).status, 0);
  const std::string copy = dir_ + "/tvsetup-custom.exe";
  const std::vector<uint8_t> customized = get(copy);
  const ToolRun run = tvpack({copy, "--server", "other"});
  EXPECT_EQ(run.status, 4);
  EXPECT_NE(run.err.find("already been customized"), std::string::npos) << run.err;
  EXPECT_EQ(get(copy), customized);
  EXPECT_FALSE(fs::exists(dir_ + "/tvsetup-custom-custom.exe"));
}

}  // namespace
}  // namespace tv
