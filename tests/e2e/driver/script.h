// The driver's script language: one command per line, arguments split on
// blanks, "double quotes" with \n \" \\ escapes, 'single quotes' taken raw,
// and # starting a comment outside quotes.
#pragma once
#include <string>
#include <vector>

namespace tv::driver {

struct Command {
  int line = 0;                    // 1-based line in the script
  std::string source;              // the line as written, for messages
  std::vector<std::wstring> args;  // args[0] is the command name
};

// Splits UTF-8 script text into commands; blank and comment lines give none.
// On a syntax error (an unterminated quote) returns false and sets `error`.
bool parse_script(const std::string& text, std::vector<Command>& commands, std::string& error);

// UTF-8 <-> UTF-16 at the console and script boundary.
std::wstring from_utf8(const std::string& text);
std::string to_utf8(const std::wstring& text);

// Text as one printable line: line feeds, CRs, quotes and backslashes escaped.
std::string quoted(const std::wstring& text);

}  // namespace tv::driver
