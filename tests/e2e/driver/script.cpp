/*
 * Turns driver script text into Command records. parse_script cuts the text into lines and numbers
 * every one. It hands each line to split_line, which skips blanks and comments and reads bare,
 * double-quoted or single-quoted arguments with the two quote readers. Each argument is converted
 * from UTF-8 to UTF-16 by from_utf8, and to_utf8 and quoted go back the other way for printing.
 */
#include "script.h"

#include <windows.h>

namespace tv::driver {

namespace {

// Reads one double-quoted argument starting after the opening quote.
bool read_double_quoted(const std::string& line, size_t& at, std::string& out) {
  // Leaves `at` just past the closing quote and returns false if the line ends first. For the text
  // a\"b\q" after the opening quote the result is a"b\q, since only n, quote and backslash are
  // escapes.
  while (at < line.size()) {
    const char c = line[at++];
    if (c == '"') return true;
    if (c == '\\' && at < line.size()) {
      const char next = line[at];
      if (next == 'n') { out += '\n'; ++at; continue; }
      if (next == '"' || next == '\\') { out += next; ++at; continue; }
    }
    out += c;  // any other backslash stays a literal backslash
  }
  return false;
}

// Takes everything up to the next single quote with no escapes; on a missing close it returns
// false and leaves `at` unmoved.
bool read_single_quoted(const std::string& line, size_t& at, std::string& out) {
  const size_t end = line.find('\'', at);
  if (end == std::string::npos) return false;
  out = line.substr(at, end - at);
  at = end + 1;
  return true;
}

bool split_line(const std::string& line, std::vector<std::wstring>& args) {
  size_t at = 0;
  while (true) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r')) ++at;
    // A # starts a comment only where an argument would begin, so a#b stays one bare argument.
    if (at >= line.size() || line[at] == '#') return true;
    std::string arg;
    const char first = line[at];
    if (first == '"' || first == '\'') {
      ++at;
      const bool closed = first == '"' ? read_double_quoted(line, at, arg)
                                       : read_single_quoted(line, at, arg);
      if (!closed) return false;
    } else {
      while (at < line.size() && line[at] != ' ' && line[at] != '\t' && line[at] != '\r')
        arg += line[at++];
    }
    // Arguments need no blank between them: "ab"cd gives two arguments, ab and cd, and "" gives
    // one empty argument.
    args.push_back(from_utf8(arg));
  }
}

}  // namespace

bool parse_script(const std::string& text, std::vector<Command>& commands, std::string& error) {
  size_t start = 0;
  int number = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // Drops the CR of a CRLF ending so that source prints cleanly in messages.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ++number;
    Command command{number, line, {}};
    if (!split_line(line, command.args)) {
      error = "line " + std::to_string(number) + ": unterminated quote: " + line;
      return false;
    }
    if (!command.args.empty()) commands.push_back(std::move(command));
    start = end + 1;
  }
  return true;
}

std::wstring from_utf8(const std::string& text) {
  // The early return is needed because the conversion call treats a zero length as an error; the
  // first call below measures, the second fills.
  if (text.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
  std::wstring wide(size, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), size);
  return wide;
}

std::string to_utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(size, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), bytes.data(), size, nullptr,
                      nullptr);
  return bytes;
}

std::string quoted(const std::wstring& text) {
  std::string out = "\"";
  // Escapes byte by byte over UTF-8; bytes of multi-byte characters never equal these ASCII
  // values, so they pass unchanged, and a"b becomes "a\"b".
  for (const char c : to_utf8(text)) {
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '"') out += "\\\"";
    else if (c == '\\') out += "\\\\";
    else out += c;
  }
  return out + "\"";
}

}  // namespace tv::driver
