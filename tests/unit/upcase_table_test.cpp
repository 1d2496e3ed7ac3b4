// The upper-case table as data: its ranges sorted, within the code units,
// with steps of 1 or 2, none covering a unit another already covers, and the
// folds the location rule depends on. Its agreement with Windows for every
// code unit is checked under Wine (tests/win32/upcase_table_wine_test.cpp).
#include "platform/upcase_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace tv {
namespace {

TEST(UpcaseTable, RangesAreSortedDisjointAndInBounds) {
  std::vector<bool> covered(0x10000);
  char16_t previous_first = 0;
  bool first_range = true;
  for (const UpcaseRange& r : upcase_ranges()) {
    EXPECT_TRUE(r.step == 1 || r.step == 2) << int(r.first);
    EXPECT_LE(r.first, r.last);
    EXPECT_NE(r.delta, 0);
    if (!first_range) {
      EXPECT_LT(previous_first, r.first);
    }
    first_range = false;
    previous_first = r.first;
    for (uint32_t c = r.first; c <= r.last; c += r.step) {
      EXPECT_FALSE(covered[c]) << c;
      covered[c] = true;
      const int32_t upper = static_cast<int32_t>(c) + r.delta;
      EXPECT_TRUE(upper >= 0 && upper <= 0xFFFF) << c;
    }
  }
}

TEST(UpcaseTable, FoldsOneUnitToOne) {
  const struct {
    char16_t unit, upper;
  } kCases[] = {
      {u'a', u'A'},       {u'z', u'Z'},       {u'A', u'A'},       {u'~', u'~'},
      {u'\u00E4', u'\u00C4'}, {u'\u00FF', u'\u0178'}, {u'\u00DF', u'\u00DF'},  // no expansion
      {u'\u00F7', u'\u00F7'}, {u'\u0142', u'\u0141'}, {u'\u0151', u'\u0150'},
      {u'\u0131', u'\u0131'},  // dotless i: Windows keeps it apart from I and from U+0130
      {u'\u03C9', u'\u03A9'}, {u'\u0436', u'\u0416'}, {u'\u0451', u'\u0401'},
      {u'\uFF41', u'\uFF21'},  // fullwidth a
      {char16_t{0xD800}, char16_t{0xD800}}, {u'\uFFFF', u'\uFFFF'},  // a lone surrogate stays
  };
  for (const auto& c : kCases) EXPECT_EQ(windows_upper(c.unit), c.upper) << int(c.unit);
}

}  // namespace
}  // namespace tv
