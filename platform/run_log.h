// The run log: what an administrator reads after a run nobody watched. Plain
// UTF-8 lines ended by CR LF: a header per run, the steps reached, every
// message with its title and answer, and the exit code.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/log_file.h"

namespace tv {

// A local date and time, as the header shows it.
struct LogTime {
  uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

class RunLog {
 public:
  // The log file is moved aside before a line is added once it holds this much.
  static constexpr uint64_t kRotateBytes = 4u << 20;

  // file null: every line is dropped.
  explicit RunLog(LogFile* file) : file_(file) {}

  // "YYYY-MM-DD hh:mm:ss <program>, command line: <line>", after an empty
  // line that sets the run apart from the one before; program names the
  // installer and its version label.
  void begin(const LogTime& when, std::u16string_view program, std::u16string_view command_line);
  // One entry; a line feed inside it continues on an indented line, a CR is dropped.
  void line(std::u16string_view text);
  // The last line of a run: "exit code N".
  void end(int exit_code);

 private:
  void write(const std::string& bytes);
  LogFile* file_;
};

}  // namespace tv
