// Every file call of the customized copy made to fail in turn: the message of
// that step, no "Completed" after a failure, no output left behind unless the
// copy was written whole, nothing else changed, and no leaked handle.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "custom/custom_copy.h"
#include "custom/custom_page.h"
#include "platform/host/host_ui.h"
#include "platform/win_types.h"
#include "tests/unit/block_bytes.h"
#include "tests/unit/fault_recorder.h"
#include "tests/unit/temp_dir.h"

namespace tv::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::u16string_view kImage = u"C:\\Setup Files\\tvsetup.exe";
constexpr std::u16string_view kOutput = u"C:\\Setup Files\\tvsetup-custom.exe";

// An image with a fresh block after some filler, and filler after it.
std::string image_bytes() {
  std::string image(3000, 'x');
  const std::string block = test::fresh_block_text();
  image.replace(700, block.size(), block);
  return image;
}

const RecordedMessage kCompleted{u"Customized output file C:\\Setup Files\\tvsetup-custom.exe has "
                                 u"now been created. Copy this file to the location you need.",
                                 u"Completed", mb::kIconInformation};
const RecordedMessage kCannotCreate{
    u"Unable to open C:\\Setup Files\\tvsetup-custom.exe file for writing.  Check that you have "
    u"permission to write into that location.",
    u"Error opening file", mb::kIconError};
const RecordedMessage kCannotWrite{u"Unable to write customized file", u"File IO error",
                                   mb::kIconError};

// Reading the image whole found no memory for it: its size or a read answered
// ERROR_NOT_ENOUGH_MEMORY, as the allocation of its buffer does.
const RecordedMessage kNoMemory{u"Could not allocate memory to create copy", u"Customization Error",
                                mb::kIconError};

RecordedMessage cannot_open(uint32_t code) {
  return {u"Could not open executable file C:\\Setup Files\\tvsetup.exe for reading, errno " +
              decimal(code),
          u"Error Customizing", mb::kIconError};
}

class Copy {
 public:
  Copy() : root_(make_root()), files(root_) {
    const fs::path image = files.host_path(kImage);
    fs::create_directories(image.parent_path());
    std::ofstream(image, std::ios::binary) << image_bytes();
  }
  ~Copy() { fs::remove_all(root_); }

  CopyResult run() {
    return write_customized_copy(files, messages, kImage, test::block_marker(),
                                 Customization{"srv01", "\\\\host\\docs", 2});
  }
  std::optional<std::string> output() const {
    std::ifstream in(files.host_path(kOutput), std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  static std::string make_root() {
    return test::make_temp_dir("tv-copy-");
  }

  std::string root_;
  HostFiles files;
  RecordedMessages messages;
};

// The image with its block patched for the choices above.
std::string customized_image() {
  std::string image = image_bytes();
  std::vector<uint8_t> bytes(image.begin(), image.end());
  EXPECT_TRUE(customize_image(bytes, test::block_marker(), Customization{"srv01", "\\\\host\\docs", 2}));
  return std::string(bytes.begin(), bytes.end());
}

struct Expected {
  std::vector<RecordedMessage> shown;
  bool written = false;
  // The cause the outcome carries: the error injected and the step it stopped.
  uint32_t windows_error = 0;
  std::u16string_view step;
};

Expected expect(const FileCall& call, uint32_t code) {
  switch (call.op) {
    case FileOp::kOpenForRead:
      return {{cannot_open(code)}, false, code, u"the image cannot be opened"};
    case FileOp::kSize:
    case FileOp::kRead:
      if (code == win_error::kNotEnoughMemory)
        return {{kNoMemory}, false, code, u"no memory for the image"};
      // An unreadable image ends without a message.
      return {{}, false, code, u"the image cannot be read"};
    case FileOp::kCreate:
      return {{kCannotCreate}, false, code, u"the copy cannot be created"};
    case FileOp::kWrite:
      // A short write without an error is what a full disk does.
      return {{kCannotWrite}, false, code == 0 ? win_error::kDiskFull : code,
              u"the copy cannot be written"};
    default:
      ADD_FAILURE() << "the copy made an unexpected call: " << op_name(call.op);
      return {};
  }
}

void check(Copy& c, const Expected& e, const CopyResult& result,
           const std::map<std::string, std::string>& before) {
  EXPECT_EQ(c.messages.shown, e.shown);
  // The page ends the program with 0 when the copy was written, else with 4.
  EXPECT_EQ(result.written(), e.written);
  EXPECT_EQ(result.outcome.exit_code, e.written ? 0 : 4);
  EXPECT_EQ(result.outcome.windows_error, e.windows_error);
  EXPECT_EQ(result.outcome.step, e.step);
  // The run log's one line on the copy: where it went, or where it stopped and why.
  const std::u16string note =
      e.written ? u"customized copy: written to " + std::u16string(kOutput)
                : u"customized copy: not written: " + std::u16string(e.step) + u", error " +
                      decimal(e.windows_error);
  EXPECT_EQ(c.messages.notes, std::vector<std::u16string>{note});
  if (e.written) {
    EXPECT_EQ(c.output(), customized_image());
  } else {
    EXPECT_EQ(c.output(), std::nullopt);
  }
  EXPECT_EQ(changes_outside(before, listing(c.root_), {"C/Setup Files/tvsetup-custom.exe"}),
            std::vector<std::string>{});
  EXPECT_EQ(c.files.open_handles(), 0u);
}

TEST(CustomCopyFaultSweep, EveryFileCall) {
  CallRecorder clean;
  {
    Copy c;
    const auto before = listing(c.root_);
    clean.attach(c.files);
    check(c, {{kCompleted}, true, 0, u""}, c.run(), before);
  }
  struct Kind {
    FileOp op;
    uint32_t code;
    bool short_write;
  };
  const Kind kKinds[] = {
      {FileOp::kOpenForRead, win_error::kAccessDenied, false},
      {FileOp::kOpenForRead, win_error::kSharingViolation, false},
      {FileOp::kSize, win_error::kInvalidHandle, false},
      {FileOp::kSize, win_error::kNotEnoughMemory, false},
      {FileOp::kRead, win_error::kAccessDenied, false},
      {FileOp::kRead, win_error::kNotEnoughMemory, false},
      {FileOp::kCreate, win_error::kAccessDenied, false},
      {FileOp::kCreate, win_error::kDiskFull, false},
      {FileOp::kWrite, win_error::kDiskFull, false},
      {FileOp::kWrite, 0, true},
  };
  for (const Kind& kind : kKinds) ASSERT_GT(clean.count(kind.op), 0) << op_name(kind.op);
  const int points = for_each_failure_point(
      clean, kKinds, [](const Kind& kind) { return kind.op; },
      [&](const Kind& kind, int n) {
        Copy c;
        const auto before = listing(c.root_);
        CallRecorder recorder;
        const FileFault fault{kind.op, n, kind.code, kind.short_write};
        recorder.attach(c.files, fault);
        const CopyResult result = c.run();
        SCOPED_TRACE(describe(fault, recorder.failed_file));
        ASSERT_TRUE(recorder.failed_file);
        check(c, expect(*recorder.failed_file, kind.code), result, before);
      });
  RecordProperty("failure_points", points);
}

// When the half-written output cannot be removed either, it stays (the
// system's own write failed part-way), but the failure is still reported.
TEST(CustomCopyFaultSweep, AnOutputThatCannotBeRemovedAfterAFailedWriteStays) {
  Copy c;
  c.files.write_limit = [](uint32_t requested) { return requested / 2; };
  c.files.fault = [](FileOp op, std::u16string_view) -> uint32_t {
    return op == FileOp::kDeleteFile ? win_error::kAccessDenied : 0;
  };
  const CopyResult result = c.run();
  EXPECT_FALSE(result.written());
  EXPECT_EQ(result.outcome.windows_error, win_error::kDiskFull);  // the write's, not the removal's
  EXPECT_EQ(c.messages.shown, std::vector<RecordedMessage>{kCannotWrite});
  ASSERT_TRUE(c.output());
  EXPECT_EQ(c.output()->size(), image_bytes().size() / 2);
  EXPECT_EQ(c.files.open_handles(), 0u);
}

}  // namespace
}  // namespace tv::testing
