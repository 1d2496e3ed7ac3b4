#include "custom/block_text.h"

#include <gtest/gtest.h>

#include "platform/text.h"

namespace tv {
namespace {

TEST(BlockText, NarrowsLatin1AndNamesTheFirstCharacterItCannot) {
  const struct {
    std::u16string text;
    std::optional<char32_t> unstorable;
    std::string bytes;  // when storable
    std::u16string described;  // of the unstorable character
  } kCases[] = {
      {u"", std::nullopt, "", u""},
      {u"srv01", std::nullopt, "srv01", u""},
      {u"H\u00E4nde \u00FF\u0001\u0080", std::nullopt, "H\xE4nde \xFF\x01\x80", u""},
      {u"\u20AC", 0x20AC, "", u"\"\u20AC\" (U+20AC)"},
      {u"ab\u0100", 0x100, "", u"\"\u0100\" (U+0100)"},
      {u"\U0001F600", 0x1F600, "", u"\"\U0001F600\" (U+1F600)"},
      {std::u16string(u"a\0b", 3), 0, "", u"\"\" (U+0000)"},
      {std::u16string(1, u'\xDC00'), 0xDC00, "", u"\"\" (U+DC00)"},
      {std::u16string(1, u'\xD800'), 0xD800, "", u"\"\" (U+D800)"},  // a high surrogate alone at the end
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(first_unstorable_character(c.text), c.unstorable) << to_utf8(c.text);
    if (c.unstorable) EXPECT_EQ(describe_character(*c.unstorable), c.described);
    else EXPECT_EQ(to_block_bytes(c.text), c.bytes);
  }
  // Widening the bytes gives the text back: what the registry will hold.
  EXPECT_EQ(widen(to_block_bytes(u"\\\\srv\\H\u00E4nde")), u"\\\\srv\\H\u00E4nde");
}

}  // namespace
}  // namespace tv
