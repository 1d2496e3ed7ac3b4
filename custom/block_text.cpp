/*
 * Checks and converts text for the block's one-byte-per-character form. first_unstorable_character
 * finds the first character outside U+0001 to U+00FF so callers can refuse it. to_block_bytes
 * narrows accepted text unit by unit. describe_character formats a refused character for a
 * message.
 */
#include "custom/block_text.h"

namespace tv {

namespace {

bool is_high_surrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_low_surrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool is_storable(char16_t c) { return c != 0 && c <= 0xFF; }

char16_t hex_digit(unsigned v) { return static_cast<char16_t>(v < 10 ? u'0' + v : u'A' + v - 10); }

}  // namespace

std::optional<char32_t> first_unstorable_character(std::u16string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (is_storable(c)) continue;
    if (is_high_surrogate(c) && i + 1 < text.size() && is_low_surrogate(text[i + 1]))
      return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
    return c;
  }
  return std::nullopt;
}

std::string to_block_bytes(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (char16_t c : text) bytes.push_back(is_storable(c) ? static_cast<char>(c) : '?');
  return bytes;
}

std::u16string describe_character(char32_t c) {
  std::u16string out = u"\"";
  // A lone surrogate or NUL cannot be shown as itself.
  const bool showable = c != 0 && (c < 0xD800 || c > 0xDFFF) && c <= 0x10FFFF;
  if (showable && c >= 0x10000) {
    out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
    out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
  } else if (showable) {
    out += static_cast<char16_t>(c);
  }
  out += u"\" (U+";
  std::u16string digits;
  // Hex digits are prepended until the value is used up and at least four digits exist. U+E9 gives
  // "00E9", U+0 gives "0000", and U+1F600 gives "1F600".
  for (char32_t v = c; v != 0 || digits.size() < 4; v >>= 4) digits.insert(digits.begin(), hex_digit(v & 0xF));
  return out + digits + u")";
}

}  // namespace tv
