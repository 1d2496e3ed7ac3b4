/*
 * Tests how sub-key names are read as release numbers and how the highest one is found.
 * release_number parses a name like strtol with a 32-bit long and keeps the result as unsigned, so
 * negative names become large numbers. highest_release enumerates the given number of sub-keys
 * into a fixed buffer, takes the largest number, and counts a name that does not fit as no
 * release.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/host/host_registry.h"
#include "platform/win_types.h"
#include "registry/version_keys.h"

namespace tv {
namespace {

// Overflow saturates as strtol does: "99999999999" gives 2147483647, and "-99999999999" gives
// -2147483648, seen unsigned as 2147483648. Likewise "-1" becomes 4294967295.
TEST(ReleaseNumber, ReadsLikeStrtolWithA32BitLong) {
  const struct {
    std::string_view name;
    uint32_t expected;
  } kCases[] = {
      {"20170101", 20170101u},
      {"020170101", 20170101u},
      {"Servers", 0u},
      {"", 0u},
      {"-1", 4294967295u},
      {"+5", 5u},
      {" \t\n\v\f\r42", 42u},
      {"12abc", 12u},
      {"2.0", 2u},
      {"- 1", 0u},
      {"+", 0u},
      {"99999999999", 2147483647u},
      {"2147483647", 2147483647u},
      {"2147483648", 2147483647u},
      {"-2147483648", 2147483648u},
      {"-99999999999", 2147483648u},
      {"-0", 0u},
      {"000000000000000000000000000000000000020180316", 20180316u},
      {std::string_view("7\0" "9", 3), 7u},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(release_number(c.name), c.expected) << '"' << c.name << '"';
}

// Builds a hive in which each name is a sub-key of HKEY_LOCAL_MACHINE\V.
std::string hive_with(const std::vector<std::string>& names) {
  std::string text = "Windows Registry Editor Version 5.00\n";
  for (const auto& n : names) text += "[HKEY_LOCAL_MACHINE\\V\\" + n + "]\n";
  return text;
}

TEST(HighestRelease, Table) {
  // The 48-character name is read as its leading date; the 49- and 255-character names count as no
  // release, so 20170101 wins.
  const std::string long48 = "20190101" + std::string(40, 'x');
  const std::string long49 = "20190101" + std::string(41, 'x');
  const std::string long255 = "20190101" + std::string(247, 'x');
  const struct {
    std::vector<std::string> names;
    uint32_t count;  // how many to scan
    uint32_t expected;
  } kCases[] = {
      {{}, 0, 0},
      {{"Servers"}, 1, 0},
      {{"20170101", "20160101", "Servers"}, 3, 20170101},
      {{"20160101", "Servers", "20170101"}, 3, 20170101},
      {{"20160101", "20170101"}, 1, 20160101},
      {{"20170101", "-1"}, 2, 4294967295u},
      {{long48}, 1, 20190101},
      {{long49, "20170101"}, 2, 20170101},
      {{"20170101", long255}, 2, 20170101},
      {{"20170101"}, 5, 20170101},  // indexes past the end read nothing
  };
  for (const auto& c : kCases) {
    HostRegistry registry;
    ASSERT_TRUE(registry.load_reg_text(hive_with(c.names)));
    // With no names there is no V key, so the scan runs on the root itself with a count of 0 and
    // must find 0.
    RegKey key = kHklm;
    if (!c.names.empty()) {
      ASSERT_EQ(registry.open_key(kHklm, u"V", reg::kKeyRead, &key), 0u);
    }
    EXPECT_EQ(highest_release(registry, key, c.count), c.expected) << c.names.size();
    registry.close_key(key);
  }
}

// A registry whose enumeration fills the whole buffer it is given before it
// answers "more data", as Windows may: the scan must not take that for a name.
class ScribblingRegistry : public HostRegistry {
 public:
  // Records the largest size offered, to show the scan always passes its whole name buffer.
  uint32_t largest_size_seen = 0;
  uint32_t enum_key_a(RegKey key, uint32_t index, char* buffer, uint32_t* size) override {
    largest_size_seen = std::max(largest_size_seen, *size);
    const uint32_t e = HostRegistry::enum_key_a(key, index, buffer, size);
    // Fills the buffer with '9' on "more data", so a scan that read that buffer as a name would
    // find a very large number.
    if (e == win_error::kMoreData) std::memset(buffer, '9', *size);
    return e;
  }
};

TEST(HighestRelease, ANameThatDoesNotFitCountsAsNoRelease) {
  ScribblingRegistry registry;
  // The 64-character name does not fit, so it must count as nothing despite the '9's written over
  // the buffer; 20160101 is the answer.
  ASSERT_TRUE(registry.load_reg_text(hive_with({"2017" + std::string(60, '0'), "20160101"})));
  RegKey key = 0;
  ASSERT_EQ(registry.open_key(kHklm, u"V", reg::kKeyRead, &key), 0u);
  EXPECT_EQ(highest_release(registry, key, 2), 20160101u);
  EXPECT_EQ(registry.largest_size_seen, kVersionNameBuffer);
  registry.close_key(key);
}

}  // namespace
}  // namespace tv
