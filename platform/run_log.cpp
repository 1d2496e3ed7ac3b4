#include "platform/run_log.h"

#include "platform/text.h"

namespace tv {

namespace {

std::string two_digits(unsigned value) {
  return std::string{static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

std::string date_text(const LogTime& t) {
  return std::to_string(t.year) + "-" + two_digits(t.month) + "-" + two_digits(t.day) + " " +
         two_digits(t.hour) + ":" + two_digits(t.minute) + ":" + two_digits(t.second);
}

// One entry as CR LF lines: line feeds start an indented continuation, so
// that every entry begins at the left margin and no text can fake one.
std::string entry_lines(std::u16string_view text) {
  std::string out;
  for (const char c : to_utf8(text)) {
    if (c == '\r') continue;
    if (c == '\n') {
      out += "\r\n    ";
      continue;
    }
    out += c;
  }
  out += "\r\n";
  return out;
}

}  // namespace

void RunLog::begin(const LogTime& when, std::u16string_view program,
                   std::u16string_view command_line) {
  std::u16string header = from_utf8(date_text(when)) + u" ";
  header.append(program).append(u", command line: ").append(command_line);
  write("\r\n" + entry_lines(header));
}

void RunLog::line(std::u16string_view text) { write(entry_lines(text)); }

void RunLog::end(int exit_code) { line(u"exit code " + decimal(exit_code)); }

void RunLog::write(const std::string& bytes) {
  if (file_ == nullptr) return;
  // Checked before every entry, so no run can grow the file without bound.
  if (file_->size() >= kRotateBytes) file_->rotate();
  file_->append(bytes);
}

}  // namespace tv
