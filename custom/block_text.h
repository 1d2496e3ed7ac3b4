// The block's 8-bit text. The installer widens each byte of the block to the
// UTF-16 unit of the same value, so the characters it can carry are exactly
// U+0001 to U+00FF (Latin-1), one byte each; every writer of a block narrows
// its text the same way, so the page and tvpack write the same bytes.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace tv {

// The first character of text that has no byte in the block: U+0000, or one
// above U+00FF (a surrogate pair is given as the code point it forms, a lone
// surrogate as itself). nullopt when every character has its byte.
std::optional<char32_t> first_unstorable_character(std::u16string_view text);

// text narrowed one unit to one byte. Only for text that
// first_unstorable_character accepts; any other unit becomes '?'.
std::string to_block_bytes(std::u16string_view text);

// "'X' (U+XXXX)": the character in UTF-8 and its code point, for messages.
std::u16string describe_character(char32_t c);

}  // namespace tv
