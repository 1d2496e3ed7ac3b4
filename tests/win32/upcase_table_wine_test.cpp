// The host layer's upper-case table (platform/upcase_table.h) against
// Windows' own answer, CompareStringOrdinal ignoring case, for every UTF-16
// code unit: the two must put exactly the same code units together.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

#include "platform/upcase_table.h"

namespace tv {
namespace {

int compare(char16_t a, char16_t b) {
  return CompareStringOrdinal(reinterpret_cast<const wchar_t*>(&a), 1,
                              reinterpret_cast<const wchar_t*>(&b), 1, TRUE);
}

std::string hex(unsigned c) {
  char text[8];
  std::snprintf(text, sizeof text, "U+%04X", c);
  return text;
}

// Each code unit compares equal to its upper case in the table: the table
// never puts together what Windows keeps apart.
TEST(UpcaseTable, EveryCodeUnitEqualsItsUpperCase) {
  int wrong = 0;
  for (unsigned c = 0; c <= 0xFFFF; ++c) {
    const char16_t unit = static_cast<char16_t>(c);
    if (compare(unit, windows_upper(unit)) == CSTR_EQUAL) continue;
    if (++wrong <= 20) ADD_FAILURE() << hex(c) << " is not equal to " << hex(windows_upper(unit));
  }
  EXPECT_EQ(wrong, 0);
}

// And the table keeps apart what Windows does: sorted by Windows' own
// comparison, the code units fall into runs of equal ones; within a run the
// table gives one upper case, and no two runs share one. Complete for all
// 65,536 units with about a million comparisons.
TEST(UpcaseTable, CodeUnitsWindowsKeepsApartStayApart) {
  std::vector<char16_t> units(0x10000);
  for (unsigned c = 0; c <= 0xFFFF; ++c) units[c] = static_cast<char16_t>(c);
  std::stable_sort(units.begin(), units.end(),
                   [](char16_t a, char16_t b) { return compare(a, b) == CSTR_LESS_THAN; });
  std::set<char16_t> seen;  // the table's upper case of every run before
  int wrong = 0;
  for (size_t i = 0; i < units.size(); ++i) {
    const char16_t upper = windows_upper(units[i]);
    const bool same_run = i > 0 && compare(units[i - 1], units[i]) == CSTR_EQUAL;
    if (same_run) {
      if (windows_upper(units[i - 1]) != upper && ++wrong <= 20)
        ADD_FAILURE() << hex(units[i - 1]) << " and " << hex(units[i]) << " are equal to Windows";
      continue;
    }
    if (!seen.insert(upper).second && ++wrong <= 20)
      ADD_FAILURE() << hex(units[i]) << " is apart to Windows but upper-cased to " << hex(upper);
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace tv
