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

struct Outcome {
  int status;
  std::string out, err;
};

Outcome tvpack(const test::TempTree& t, const std::string& args) {
  const std::string command = "cd '" + t.path() + "' && '" TV_BINARY_DIR "/tvpack' " + args + " >stdout.txt 2>stderr.txt";
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, test::read_file(t.path("stdout.txt")),
          test::read_file(t.path("stderr.txt"))};
}

TEST(TvpackCli, ExitStatusAndOneLineErrors) {
  const struct {
    const char* args;
    int status;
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
  };
  test::TempTree t;
  t.file("in/d/f", "hello");
  t.file("bad.bin", archive(file_record("..\\evil", "x")));
  t.file("bad/a<b", "x");
  for (const auto& c : kCases) {
    const Outcome r = tvpack(t, c.args);
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_NE(r.out.find(c.out), std::string::npos) << c.args << ": " << r.out;
    if (*c.err == '\0') {
      EXPECT_EQ(r.err, "") << c.args;
    } else {
      EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << ": " << r.err;
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.args << ": " << r.err;
    }
  }
  EXPECT_EQ(test::read_file(t.path("out/d/f")), "hello");
  EXPECT_FALSE(std::filesystem::exists(t.path("out2")));
}

}  // namespace
}  // namespace tv
