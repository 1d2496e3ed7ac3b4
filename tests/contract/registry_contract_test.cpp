// What the logic relies on from the registry, checked against every
// implementation: natively the in-memory hive, under Wine the Windows calls.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/win_types.h"
#include "tests/contract/contract_platform.h"

namespace tv {
namespace {

std::vector<uint8_t> sz(std::u16string_view text) {
  std::vector<uint8_t> out;
  for (char16_t c : text) out.insert(out.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8)});
  out.insert(out.end(), {0, 0});
  return out;
}

class RegistryContract : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = contract::make_registry_scratch();
    ASSERT_NE(scratch_->key(), 0u);
  }
  Registry& r() { return scratch_->registry(); }
  RegKey top() { return scratch_->key(); }

  RegKey create(RegKey parent, std::u16string_view name, uint32_t access = reg::kKeyAllAccess) {
    RegKey key = 0;
    EXPECT_EQ(r().create_key(parent, name, access, &key), 0u) << to_string(name);
    keys_.push_back(key);
    return key;
  }
  RegKey open(RegKey parent, std::u16string_view name, uint32_t access) {
    RegKey key = 0;
    EXPECT_EQ(r().open_key(parent, name, access, &key), 0u) << to_string(name);
    keys_.push_back(key);
    return key;
  }
  void set_dword(RegKey key, std::u16string_view name, uint32_t v) {
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    ASSERT_EQ(r().set_value(key, name, reg::kDword, b, 4), 0u);
  }
  void TearDown() override {
    for (RegKey k : keys_)
      if (k != 0) r().close_key(k);
  }
  static std::string to_string(std::u16string_view s) { return std::string(s.begin(), s.end()); }

  std::unique_ptr<contract::RegistryScratch> scratch_;
  std::vector<RegKey> keys_;
};

TEST_F(RegistryContract, NamesIgnoreTheCaseOfLetters) {
  const RegKey k = create(top(), u"MixedKey");
  set_dword(k, u"ValueName", 7);
  const RegKey again = open(top(), u"MIXEDKEY", reg::kKeyRead);
  uint32_t v = 0, size = 4, type = 0;
  EXPECT_EQ(r().query_value(again, u"valuename", &type, reinterpret_cast<uint8_t*>(&v), &size), 0u);
  EXPECT_EQ(v, 7u);
  EXPECT_EQ(type, reg::kDword);
  // The name keeps the case it was created with.
  char name[16];
  uint32_t name_size = sizeof name;
  ASSERT_EQ(r().enum_key_a(top(), 0, name, &name_size), 0u);
  EXPECT_EQ(std::string(name, name_size), "MixedKey");
  // A key created again under another case is the same key.
  const RegKey same = create(top(), u"mixedKEY");
  size = 4;
  EXPECT_EQ(r().query_value(same, u"VALUENAME", nullptr, reinterpret_cast<uint8_t*>(&v), &size), 0u);
  uint32_t count = 0;
  ASSERT_EQ(r().subkey_count(top(), &count), 0u);
  EXPECT_EQ(count, 1u);
}

TEST_F(RegistryContract, ValuesAreExactBytesWithTheirType) {
  const RegKey k = create(top(), u"V");
  const std::vector<uint8_t> text = sz(u"C:\\Program Files\\Tavrine");
  ASSERT_EQ(r().set_value(k, u"Text", reg::kSz, text.data(), static_cast<uint32_t>(text.size())), 0u);
  const std::vector<uint8_t> odd = {0x31, 0x00, 0x32};  // no terminator, odd length
  ASSERT_EQ(r().set_value(k, u"Odd", reg::kSz, odd.data(), 3), 0u);
  const struct {
    std::u16string_view name;
    std::vector<uint8_t> data;
  } kCases[] = {{u"Text", text}, {u"Odd", odd}};
  for (const auto& c : kCases) {
    uint32_t size = 0, type = 0;
    ASSERT_EQ(r().query_value(k, c.name, &type, nullptr, &size), 0u);  // the size alone
    EXPECT_EQ(size, c.data.size());
    std::vector<uint8_t> got(300, 0xEE);
    size = 300;
    ASSERT_EQ(r().query_value(k, c.name, &type, got.data(), &size), 0u);
    EXPECT_EQ(type, reg::kSz);
    ASSERT_EQ(size, c.data.size());
    got.resize(size);
    EXPECT_EQ(got, c.data);
  }
  // Replacing keeps one value of that name.
  set_dword(k, u"TEXT", 3);
  uint32_t size = 0, type = 0;
  ASSERT_EQ(r().query_value(k, u"text", &type, nullptr, &size), 0u);
  EXPECT_EQ(type, reg::kDword);
  EXPECT_EQ(size, 4u);
}

// A value larger than the buffer gives 234 and its size, and nothing is
// written past the buffer.
TEST_F(RegistryContract, QueryIntoTooSmallABuffer) {
  const RegKey k = create(top(), u"V");
  const uint8_t eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_EQ(r().set_value(k, u"demo", reg::kQword, eight, 8), 0u);
  uint8_t buffer[12];
  std::memset(buffer, 0xEE, sizeof buffer);
  uint32_t size = 4, type = 0;
  EXPECT_EQ(r().query_value(k, u"demo", &type, buffer, &size), win_error::kMoreData);
  EXPECT_EQ(size, 8u);
  for (size_t i = 4; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], 0xEE) << i;
  size = 4;
  EXPECT_EQ(r().query_value(k, u"absent", &type, buffer, &size), win_error::kFileNotFound);
}

TEST_F(RegistryContract, EnumerateNamesAs8BitText) {
  create(top(), u"abcde");
  const struct {
    uint32_t size;
    uint32_t result;
  } kCases[] = {{5, win_error::kMoreData}, {1, win_error::kMoreData}, {6, 0}, {49, 0}};
  for (const auto& c : kCases) {
    char buffer[64];
    std::memset(buffer, 'Z', sizeof buffer);
    uint32_t size = c.size;
    EXPECT_EQ(r().enum_key_a(top(), 0, buffer, &size), c.result) << c.size;
    for (size_t i = c.size; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], 'Z') << c.size << " " << i;
    if (c.result == 0) {
      EXPECT_EQ(size, 5u);
      EXPECT_STREQ(buffer, "abcde");
    }
  }
  char buffer[8];
  uint32_t size = sizeof buffer;
  EXPECT_EQ(r().enum_key_a(top(), 1, buffer, &size), win_error::kNoMoreItems);
}

TEST_F(RegistryContract, AKeyWithSubKeysIsNotDeleted) {
  const RegKey parent = create(top(), u"Parent");
  create(parent, u"Child");
  EXPECT_EQ(r().delete_key(top(), u"Parent"), win_error::kAccessDenied);
  open(top(), u"Parent\\Child", reg::kKeyRead);
  EXPECT_EQ(r().delete_key(parent, u"Child"), 0u);
  EXPECT_EQ(r().delete_key(top(), u"Parent"), 0u);
  RegKey gone = 0;
  EXPECT_EQ(r().open_key(top(), u"Parent", reg::kKeyRead, &gone), win_error::kFileNotFound);
  EXPECT_EQ(r().delete_key(top(), u"Parent"), win_error::kFileNotFound);
}

TEST_F(RegistryContract, AReadHandleCannotWrite) {
  const RegKey k = create(top(), u"V");
  set_dword(k, u"present", 1);
  const RegKey read = open(top(), u"V", reg::kKeyRead);
  const uint8_t one[4] = {1, 0, 0, 0};
  EXPECT_EQ(r().set_value(read, u"x", reg::kDword, one, 4), win_error::kAccessDenied);
  EXPECT_EQ(r().delete_value(read, u"present"), win_error::kAccessDenied);
  EXPECT_EQ(r().delete_value(k, u"absent"), win_error::kFileNotFound);
  EXPECT_EQ(r().delete_value(k, u"PRESENT"), 0u);
  EXPECT_EQ(r().delete_value(k, u"present"), win_error::kFileNotFound);
}

// Registration creates its uninstall entry under a key it opened for
// reading: that works, because the right to create is the key's own.
TEST_F(RegistryContract, ASubKeyIsCreatedUnderAReadHandle) {
  create(top(), u"Uninstall");
  const RegKey read = open(top(), u"Uninstall", reg::kKeyRead);
  const RegKey entry = create(read, u"Lexor");
  set_dword(entry, u"x", 1);
  const RegKey existing = create(read, u"LEXOR", reg::kKeyRead);
  uint32_t size = 4, v = 0;
  EXPECT_EQ(r().query_value(existing, u"x", nullptr, reinterpret_cast<uint8_t*>(&v), &size), 0u);
  EXPECT_EQ(v, 1u);
}

TEST_F(RegistryContract, OpeningAndCountingSubKeys) {
  RegKey absent = 0;
  EXPECT_EQ(r().open_key(top(), u"Absent", reg::kKeyRead, &absent), win_error::kFileNotFound);
  const RegKey a = create(top(), u"A");
  create(a, u"Deep");
  create(top(), u"B");
  uint32_t count = 99;
  ASSERT_EQ(r().subkey_count(top(), &count), 0u);
  EXPECT_EQ(count, 2u);  // direct sub-keys only
  const RegKey read = open(top(), u"A", reg::kKeyRead);
  ASSERT_EQ(r().subkey_count(read, &count), 0u);
  EXPECT_EQ(count, 1u);
}

TEST_F(RegistryContract, DeletingNeedsNoRightOnTheParentHandle) {
  create(top(), u"Leaf");
  const RegKey read = open(top(), u"", reg::kKeyRead);
  EXPECT_EQ(r().delete_key(read, u"LEAF"), 0u);
  uint32_t count = 99;
  ASSERT_EQ(r().subkey_count(top(), &count), 0u);
  EXPECT_EQ(count, 0u);
}

}  // namespace
}  // namespace tv
