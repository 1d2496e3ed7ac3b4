// The tvpack command line: exit status 0 on success, 2 on bad arguments, 1
// when the work fails, and then exactly one line on stderr.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/unit/archive_bytes.h"
#include "tests/unit/tvpack_test_tree.h"

namespace tv {
namespace {

using test::archive;
using test::dir_record;
using test::file_record;

// One run of the tool: the exit status, or -1 when the shell did not exit normally, and the whole
// text it wrote to stdout and to stderr.
struct Outcome {
  int status;
  std::string out, err;
};

// The arguments are pasted into the command unquoted, so the shell splits them and the quotes some
// cases carry, such as the empty '' value, act as shell quoting. The run starts in the tree, so
// relative names resolve there, and stdout.txt and stderr.txt are written beside the test files,
// each run replacing the last.
Outcome tvpack(const test::TempTree& t, const std::string& args) {
  const std::string command = "cd '" + t.path() + "' && '" TV_BINARY_DIR "/tvpack' " + args + " >stdout.txt 2>stderr.txt";
  // system() returns a wait status. A run ended by a signal has no exit code and reports -1, which
  // no case expects.
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, test::read_file(t.path("stdout.txt")),
          test::read_file(t.path("stderr.txt"))};
}

TEST(TvpackCli, ExitStatusAndOneLineErrors) {
  const struct {
    const char* args;
    int status;
    // Matched with find, so the empty string accepts any stdout.
    const char* out;  // expected in stdout
    const char* err;  // expected in the one stderr line; "" means stderr stays empty
  } kCases[] = {
      {"--help", 0, "usage: tvpack", ""},
      {"", 2, "", "no command"},
      {"frobnicate", 2, "", "unknown command 'frobnicate'"},
      {"pack in", 2, "", "pack needs DIR and -o OUT"},
      {"pack in -o p.bin --bogus", 2, "", "--bogus"},
      {"list", 2, "", "wrong number of arguments"},
      {"pack in -o p.bin", 0, "", ""},
      {"list p.bin", 0, "file          5 d\\f", ""},
      {"verify p.bin", 0, "progress points: 0", ""},
      {"extract p.bin out", 0, "", ""},
      {"verify missing.bin", 1, "", "missing.bin: No such file"},
      {"verify bad.bin", 1, "computed sum", "bad.bin: corrupt record at offset 5"},
      {"list bad.bin", 1, "", "bad.bin: corrupt record at offset 5"},
      {"extract bad.bin out2", 1, "", "corrupt record at offset 5"},
      {"pack bad -o q.bin", 1, "", "bad/a<b"},
      // verify rehearses the installation, under the default directory or another.
      {"verify p.bin", 0, "installs under C:\\Program Files\\Tavrine: every record", ""},
      {"verify p.bin --install-dir 'D:\\Apps\\L\xC3\xA9xor\\'", 0, "installs under D:\\Apps\\L\xC3\xA9xor: every record", ""},
      {"verify --install-dir '' p.bin", 1, "", "will not install under : the install directory is blank"},
      {"verify order.bin", 1, "",
       "order.bin: will not install under C:\\Program Files\\Tavrine: record 1 (file \"d\\f\"): its folder "
       "\"d\" has no directory record before it (Windows error 3, the path is not found)"},
      {"verify p.bin --install-dir", 2, "", "--install-dir needs a value"},
      {"verify -x p.bin", 2, "", "verify: wrong number of arguments"},
      {"list -x", 2, "", "list: unknown option -x"},
      // Every command has its help, with its exit codes.
      {"pack --help", 0, "Exit status: 0 written; 1", ""},
      {"list -h", 0, "usage: tvpack list FILE", ""},
      {"verify --help", 0, "1 FILE cannot be", ""},
      {"extract --help", 0, "usage: tvpack extract FILE DIR", ""},
      {"customize --help", 0, "4 INSTALLER\nhas no customization block", ""},
      {"customize tvsetup.exe --server x --help", 0, "usage: tvpack customize", ""},
      {"sign --help", 0, "Exit status: 0 signed; 1 signing failed", ""},
      {"sign in.exe -h", 0, "usage: tvpack sign INSTALLER", ""},
      // Where an option's value is expected, --help is that value.
      {"customize in.exe -o out.exe --server --help", 1, "", "in.exe"},
      {"pack in -o --help", 0, "", ""},
      {"verify --install-dir -h p.bin", 1, "", "will not install under -h"},
      {"sign in.exe --cert --help", 2, "", "sign: a signing certificate needs its key"},
      {"--help", 0, "4 (customize)", ""},
  };
  // One tree serves every case in order, so later cases rely on earlier ones: pack in -o p.bin
  // makes the archive that list, verify and extract read, and extract p.bin out fills the
  // directory checked at the end.
  test::TempTree t;
  t.file("in/d/f", "hello");
  // A file record whose name begins with ..\\, which list, verify and extract all report as a
  // corrupt record at offset 5.
  t.file("bad.bin", archive(file_record("..\\evil", "x")));
  t.file("bad/a<b", "x");
  // The file record comes before the directory record of its folder, the order that verify refuses
  // with Windows error 3.
  t.file("order.bin", archive(file_record("d\\f", "x") + dir_record("d")));
  for (const auto& c : kCases) {
    const Outcome r = tvpack(t, c.args);
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_NE(r.out.find(c.out), std::string::npos) << c.args << ": " << r.out;
    if (*c.err == '\0') {
      EXPECT_EQ(r.err, "") << c.args;
    } else {
      EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << ": " << r.err;
      // Exactly one line means the first newline must be the last character. A second line would
      // put the first newline earlier, and no newline at all would give npos.
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.args << ": " << r.err;
    }
  }
  EXPECT_EQ(test::read_file(t.path("out/d/f")), "hello");
  // The failed extraction of bad.bin leaves no output directory behind.
  EXPECT_FALSE(std::filesystem::exists(t.path("out2")));
  EXPECT_TRUE(std::filesystem::exists(t.path("--help")));  // pack's -o took it as its value
}

}  // namespace
}  // namespace tv
