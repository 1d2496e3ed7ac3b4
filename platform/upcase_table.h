// How Windows upper-cases a UTF-16 code unit when it compares file names
// (CompareStringOrdinal ignoring case), as plain data: the ranges of
// platform/upcase_ranges.inc, generated from Windows' own table by
// scripts/upcase_table/generate.sh and checked against CompareStringOrdinal
// for every code unit under Wine (tests/win32/upcase_table_wine_test.cpp).
// The host layer compares names with it; the Windows layer asks the system.
#pragma once
#include <cstdint>
#include <span>

namespace tv {

// upper(c) = c + delta for c = first, first + step, ... up to last.
struct UpcaseRange {
  char16_t first;
  char16_t last;
  uint8_t step;  // 1 or 2
  int32_t delta;
};

// The ranges, sorted by first; every code unit in none is its own upper case.
std::span<const UpcaseRange> upcase_ranges();

// The upper case of c as Windows folds file names: one code unit to one,
// never an expansion (U+00DF stays itself).
char16_t windows_upper(char16_t c);

}  // namespace tv
