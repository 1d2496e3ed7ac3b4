#include "tools/tvpack/pe_resources.h"

#include "tests/unit/pe_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace tv::tvpack {
namespace {

using test::build_image;
using test::kCoffAt;
using test::kOptionalAt;
using test::kPeAt;
using test::kSectionRaw;
using test::kSectionRva;
using test::put16;
using test::put32;
using test::Resource;
using test::section_table_at;

const std::vector<Resource> kInstallerLike = {
    {500, 500, 1033, "the payload archive"},
    {501, 501, 1033, "licence text\r\n"},
    {3, 1, 1033, "icon"},
    {24, 1, 1033, "<assembly/>"},
};

// On success the span is checked against the buffer bounds, so a reader that points outside the
// image fails the test even when the bytes happen to match. The error string is left as it is on
// success.
std::string find(const std::vector<uint8_t>& image, uint16_t type, uint16_t name, uint16_t language,
                 std::string* error) {
  PeResource r;
  if (!find_pe_resource(image.data(), image.size(), type, name, language, &r, error)) return "<none>";
  EXPECT_GE(r.data, image.data());
  EXPECT_LE(r.data + r.size, image.data() + image.size());
  return std::string(reinterpret_cast<const char*>(r.data), r.size);
}

TEST(PeResources, FindsEachResourceOfPe32AndPe32Plus) {
  for (bool plus : {false, true}) {
    const auto image = build_image(kInstallerLike, plus);
    std::string error;
    for (const Resource& r : kInstallerLike)
      EXPECT_EQ(find(image, r.type, r.name, 1033, &error), r.bytes) << r.type << (plus ? " PE32+" : "");
  }
}

TEST(PeResources, MissingResourceIsAnError) {
  const auto image = build_image(kInstallerLike);
  // Each pair misses by one id: 501 exists only as a type, type 502 is absent, and type 1 is
  // absent.
  const struct { uint16_t type, name; } kCases[] = {{500, 501}, {502, 500}, {1, 500}};
  for (const auto& c : kCases) {
    std::string error;
    EXPECT_EQ(find(image, c.type, c.name, 1033, &error), "<none>");
    EXPECT_NE(error.find("no resource"), std::string::npos) << error;
  }
}

TEST(PeResources, PrefersTheLanguageElseTakesTheFirst) {
  const auto both = build_image({{500, 500, 1031, "german"}, {500, 500, 1033, "english"}});
  const auto other = build_image({{500, 500, 1049, "russian"}, {500, 500, 1050, "croatian"}});
  std::string error;
  EXPECT_EQ(find(both, 500, 500, 1033, &error), "english");
  // Without 1033, the first language listed is taken: 1049 comes before 1050, so the result is
  // "russian".
  EXPECT_EQ(find(other, 500, 500, 1033, &error), "russian");
}

// Each mutation breaks one field; the reader reports an error and reads
// nothing outside the image.
TEST(PeResources, MalformedImagesTable) {
  const size_t section = section_table_at(false);
  // In a PE32 optional header, offset 92 holds the data-directory count and the directories begin
  // 4 bytes later. So dirs+20 and dirs+24 are the RVA and size of the third directory, the
  // resource one.
  const size_t dirs = kOptionalAt + 92;
  const struct {
    const char* what;
    size_t at;
    uint32_t value;
    int width;
  } kCases[] = {
      {"PE offset past the end", 0x3C, 0xFFFFFFF0u, 4},
      {"PE offset near the end", 0x3C, 0x200u + 100, 4},
      {"bad PE signature", kPeAt, 0x00004551u, 4},
      {"unknown optional header", kOptionalAt, 0x107, 2},
      {"too few data directories", dirs, 2, 4},
      {"optional header too small", kCoffAt + 16, 100, 2},
      {"no resource directory", dirs + 20, 0, 4},
      {"resource size past the section", dirs + 24, 0x10000, 4},
      {"resource size 2^32-1", dirs + 24, 0xFFFFFFFFu, 4},
      {"section raw data past the end", section + 20, 0xFFFFFF00u, 4},
      {"section raw size 2^32-1", section + 16, 0xFFFFFFFFu, 4},
      {"section elsewhere", section + 12, 0x9000, 4},
      {"section count past the end", kCoffAt + 2, 0xFFFF, 2},
      {"root entry count past the area", kSectionRaw + 14, 0xFFFF, 2},
      {"type entry not a directory", kSectionRaw + 20, 16, 4},
      {"type directory past the area", kSectionRaw + 20, 0xFFFFFFF0u, 4},
  };
  for (const auto& c : kCases) {
    // The image is rebuilt for each case so that mutations never add up.
    auto image = build_image({{500, 500, 1033, "payload"}});
    if (c.width == 2) put16(image, c.at, c.value);
    else put32(image, c.at, c.value);
    std::string error;
    const std::string found = find(image, 500, 500, 1033, &error);
    // A mutation the reader may legitimately survive must still give the bytes.
    if (found != "<none>") {
      EXPECT_EQ(found, "payload") << c.what;
    } else {
      EXPECT_FALSE(error.empty()) << c.what;
    }
  }
}

TEST(PeResources, DataEntryOutsideTheImageIsAnError) {
  const auto good = build_image({{500, 500, 1033, "payload"}});
  // The only data entry sits right before its data, at the end of the section.
  const size_t entry = good.size() - 7 - 16;
  const struct { const char* what; size_t at; uint32_t value; } kCases[] = {
      {"data RVA before the section", entry, 0x10},
      {"data RVA past the section", entry, kSectionRva + 0x10000},
      {"data size past the section", entry + 4, 8},
      {"data size 2^32-1", entry + 4, 0xFFFFFFFFu},
  };
  for (const auto& c : kCases) {
    auto image = good;
    put32(image, c.at, c.value);
    std::string error;
    EXPECT_EQ(find(image, 500, 500, 1033, &error), "<none>") << c.what;
    EXPECT_NE(error.find("outside"), std::string::npos) << c.what << ": " << error;
  }
}

TEST(PeResources, EveryTruncationAndByteChangeStaysInBounds) {
  const auto good = build_image(kInstallerLike);
  // Every prefix length is tried, from the empty image up to one byte short. Nothing is asserted
  // here beyond find's own bounds checks.
  for (size_t cut = 0; cut < good.size(); ++cut) {
    std::vector<uint8_t> image(good.begin(), good.begin() + static_cast<long>(cut));
    std::string error;
    find(image, 500, 500, 1033, &error);  // bounds are checked inside find
  }
  for (size_t at = 0; at < good.size(); ++at) {
    // Each byte in turn is set to 0x00, 0x7F and 0xFF in a fresh copy.
    for (uint8_t value : {uint8_t{0x00}, uint8_t{0x7F}, uint8_t{0xFF}}) {
      auto image = good;
      image[at] = value;
      std::string error;
      find(image, 500, 500, 1033, &error);
    }
  }
}

TEST(PeResources, NotAnImage) {
  const std::vector<uint8_t> archive = {3, 0, 0, 0, 0};
  const std::vector<uint8_t> mz_only = {'M', 'Z'};
  EXPECT_FALSE(looks_like_pe(archive.data(), archive.size()));
  // Two bytes "MZ" pass looks_like_pe, yet find still fails with a message because no headers
  // follow.
  EXPECT_TRUE(looks_like_pe(mz_only.data(), mz_only.size()));
  std::string error;
  EXPECT_EQ(find(mz_only, 500, 500, 1033, &error), "<none>");
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace tv::tvpack
