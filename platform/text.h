// Text helpers shared by every layer: name widening, ASCII-only case folding,
// and conversions at the edges (UTF-8 for Linux paths and printing).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tv {

// 8-bit text to UTF-16, one byte to one code unit of the same value (no code page).
std::u16string widen(std::string_view bytes);

// Folds only the ASCII letters A to Z.
constexpr char16_t ascii_lower(char16_t c) {
  return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}
constexpr char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Equal ignoring the case of A to Z only.
bool ascii_iequal(std::u16string_view a, std::u16string_view b);
bool ascii_iequal(std::string_view a, std::string_view b);
// True when text ends with suffix, ignoring the case of A to Z.
bool ascii_iends_with(std::u16string_view text, std::u16string_view suffix);

// UTF-16 to UTF-8 and back (lone surrogates become U+FFFD); for Linux paths and output.
std::string to_utf8(std::u16string_view text);
std::u16string from_utf8(std::string_view text);

// True for the two characters Windows takes as path separators, "\" and
// "/", in UTF-16 paths and 8-bit archive names alike.
constexpr bool is_separator(char16_t c) { return c == u'\\' || c == u'/'; }
constexpr bool is_separator(char c) { return c == '\\' || c == '/'; }

// Decimal rendering of an unsigned or signed number, as "%u"/"%d" would.
std::u16string decimal(int64_t value);

}  // namespace tv
