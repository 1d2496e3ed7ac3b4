/*
 * Tests moving settings from an old version key to a new one. read_carried_settings queries a
 * fixed list of values with fixed byte bounds into CarriedSettings, and write_carried_settings
 * writes back each field that was set. open_both loads a .reg text with the old key's values and
 * an empty new key, then opens the old key read-only and the new key with full access.
 * RecordingRegistry logs each query's name and bound. When a value does not fit, it also
 * overwrites the whole buffer, so a test can show that a field stays zero even after its buffer
 * was scribbled on.
 */
#include "registry/carry_over.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/host/host_registry.h"
#include "platform/win_types.h"

namespace tv {
namespace {

constexpr std::u16string_view kOld = u"HKEY_LOCAL_MACHINE\\Old";
constexpr std::u16string_view kNew = u"HKEY_LOCAL_MACHINE\\New";

// Records each query (name and bound) and, like Windows may, fills the whole
// buffer when a value does not fit.
class RecordingRegistry : public HostRegistry {
 public:
  // Each entry holds the requested name and the byte bound passed in through *size.
  std::vector<std::pair<std::u16string, uint32_t>> queries;
  uint32_t query_value(RegKey key, std::u16string_view name, uint32_t* type, uint8_t* data,
                       uint32_t* size) override {
    queries.emplace_back(std::u16string(name), *size);
    // The bound is saved before the base call, because that call may rewrite *size.
    const uint32_t bound = *size;
    const uint32_t e = HostRegistry::query_value(key, name, type, data, size);
    // Only a value that is too large triggers the fill, and it covers the full caller-given bound
    // with 0xAB.
    if (e == win_error::kMoreData) std::memset(data, 0xAB, bound);
    return e;
  }
};

struct Keys {
  RegKey old_key = 0, new_key = 0;
};

Keys open_both(HostRegistry& registry, std::string_view old_values) {
  Keys k;
  // The New key is created empty, so value_names(kNew) after a write lists only what
  // write_carried_settings wrote.
  const std::string text = "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\Old]\n" +
                           std::string(old_values) + "[HKEY_LOCAL_MACHINE\\New]\n";
  EXPECT_TRUE(registry.load_reg_text(text));
  EXPECT_EQ(registry.open_key(kHklm, u"Old", reg::kKeyRead, &k.old_key), 0u);
  EXPECT_EQ(registry.open_key(kHklm, u"New", reg::kKeyAllAccess, &k.new_key), 0u);
  return k;
}

TEST(CarryOver, ReadsLowerCaseNamesWithTheirBoundsInOrder) {
  RecordingRegistry registry;
  const Keys k = open_both(registry, "");
  CarriedSettings settings;
  read_carried_settings(registry, k.old_key, &settings);
  // Strings are read with a 255-byte bound and numbers with 4. Every name is lower case except
  // DriverPosBug, and the order is fixed.
  const std::vector<std::pair<std::u16string, uint32_t>> expected = {
      {u"serverdefault", 255}, {u"serverlock", 4},   {u"demo", 4},        {u"admin", 4},
      {u"deflang", 4},         {u"noverwarn", 4},    {u"noservverwarn", 4}, {u"DriverPosBug", 4},
      {u"docpath", 255},       {u"mediaplayer", 255}, {u"browser", 255},
  };
  EXPECT_EQ(registry.queries, expected);
}

TEST(CarryOver, WritesSetFieldsUnderMixedCaseNamesInOrder) {
  HostRegistry registry;
  // The old values are stored in a shuffled order and in varied case, such as DRIVERPOSBUG, so
  // this test checks that the write order and write names come from the code, not from the stored
  // data.
  const Keys k = open_both(registry,
                           "\"browser\"=\"b\"\n\"DRIVERPOSBUG\"=dword:1\n\"mediaplayer\"=\"m\"\n"
                           "\"docpath\"=\"d\"\n\"noservverwarn\"=dword:1\n\"noverwarn\"=dword:1\n"
                           "\"deflang\"=dword:1\n\"admin\"=dword:1\n\"demo\"=dword:1\n"
                           "\"serverlock\"=dword:1\n\"serverdefault\"=\"s\"\n"
                           "\"KeepAlive\"=dword:1\n\"keepalive2\"=dword:1\n");
  CarriedSettings settings;
  read_carried_settings(registry, k.old_key, &settings);
  write_carried_settings(registry, k.new_key, settings);
  // KeepAlive is never read into the settings, so it is not invented here.
  const std::vector<std::u16string> expected = {
      u"ServerDefault", u"ServerLock",  u"demo",    u"admin",   u"DefLang",     u"NoVerWarn",
      u"NoServVerWarn", u"DocPath",     u"MediaPlayer", u"Browser", u"DriverPosBug"};
  EXPECT_EQ(registry.value_names(kNew), expected);
  // The string "s" is written as UTF-16 plus its terminator: 4 bytes.
  EXPECT_EQ(registry.value(kNew, u"ServerDefault")->data, (std::vector<uint8_t>{'s', 0, 0, 0}));
  EXPECT_EQ(registry.value(kNew, u"DriverPosBug")->type, reg::kDword);
}

// A value too large for its bound leaves its field zero even when the
// registry scribbled over the buffer, and the next value is still read.
TEST(CarryOver, AValueThatDoesNotFitLeavesNothingBehind) {
  RecordingRegistry registry;
  // The qword is 8 bytes against a 4-byte bound. docpath is 127 units plus a terminator, which is
  // 256 bytes against 255. mediaplayer is 126 units plus a terminator, 254 bytes, so it fits.
  const Keys k = open_both(registry,
                           "\"demo\"=hex(b):01,00,00,00,00,00,00,00\n\"admin\"=dword:1\n"
                           "\"docpath\"=\"" + std::string(127, 'd') + "\"\n"
                           "\"mediaplayer\"=\"" + std::string(126, 'm') + "\"\n");
  CarriedSettings settings;
  read_carried_settings(registry, k.old_key, &settings);
  EXPECT_EQ(settings.demo, 0u);
  EXPECT_EQ(settings.admin, 1u);
  EXPECT_EQ(settings.doc_path[0], u'\0');
  EXPECT_EQ(std::u16string(settings.media_player), std::u16string(126, u'm'));
  write_carried_settings(registry, k.new_key, settings);
  // demo and docpath stay unset and are not written, and admin keeps its lower-case name.
  EXPECT_EQ(registry.value_names(kNew), (std::vector<std::u16string>{u"admin", u"MediaPlayer"}));
}

TEST(CarryOver, RawBytesWhateverTheStoredType) {
  const struct {
    const char* stored;
    std::u16string_view name;
    uint32_t type;
    std::vector<uint8_t> written;
  } kCases[] = {
      // REG_SZ "1": the unit 0x0031 and its terminator, carried as the number 49.
      {"\"serverlock\"=\"1\"\n", u"ServerLock", reg::kDword, {0x31, 0, 0, 0}},
      // Two bytes fill the low half of the number.
      {"\"deflang\"=hex:09,04\n", u"DefLang", reg::kDword, {9, 4, 0, 0}},
      // A text stored as a number: its units up to the first zero unit.
      {"\"serverdefault\"=dword:00410042\n", u"ServerDefault", reg::kSz, {0x42, 0, 0x41, 0, 0, 0}},
      // 255 bytes without a terminator: the text ends inside its field, at 128 units.
      {"\"browser\"=hex(1):41", u"Browser", reg::kSz, {}},
  };
  for (const auto& c : kCases) {
    std::string stored = c.stored;
    std::vector<uint8_t> written = c.written;
    // 255 bytes of 0x41 make 127 full units 0x4141, plus one lone byte. That byte becomes unit 128
    // as 0x0041, because the field's high byte is zero, and the 2-byte terminator follows it.
    if (c.name == u"Browser") {
      for (int i = 1; i < 255; ++i) stored += ",41";
      stored += "\n";
      written.assign(256, 0x41);
      written[255] = 0;  // the 128th unit is 0x0041
      written.insert(written.end(), {0, 0});
    }
    HostRegistry registry;
    const Keys k = open_both(registry, stored);
    CarriedSettings settings;
    read_carried_settings(registry, k.old_key, &settings);
    write_carried_settings(registry, k.new_key, settings);
    const auto v = registry.value(kNew, c.name);
    ASSERT_TRUE(v.has_value()) << c.stored;
    EXPECT_EQ(v->type, c.type) << c.stored;
    EXPECT_EQ(v->data, written) << c.stored;
  }
}

TEST(CarryOver, EachReadStartsFromZero) {
  HostRegistry registry;
  const Keys k = open_both(registry, "");
  CarriedSettings settings;
  // These fields are set beforehand. Since nothing is written afterwards, the read must clear them
  // even though the old key is empty.
  settings.server_lock = 2;
  settings.doc_path[0] = u'x';
  read_carried_settings(registry, k.old_key, &settings);
  write_carried_settings(registry, k.new_key, settings);
  EXPECT_TRUE(registry.value_names(kNew).empty());
}

TEST(CarryOver, FailedWritesArePassedOver) {
  HostRegistry registry;
  const Keys k = open_both(registry, "\"serverlock\"=dword:2\n\"admin\"=dword:1\n");
  // Only setting ServerLock fails, so the test shows that a failed write is skipped and admin is
  // still written.
  registry.fault = [](RegOp op, std::u16string_view, std::u16string_view name) -> uint32_t {
    return op == RegOp::kSet && name == u"ServerLock" ? win_error::kWriteFault : 0;
  };
  CarriedSettings settings;
  read_carried_settings(registry, k.old_key, &settings);
  write_carried_settings(registry, k.new_key, settings);
  EXPECT_EQ(registry.value_names(kNew), std::vector<std::u16string>{u"admin"});
}

}  // namespace
}  // namespace tv
