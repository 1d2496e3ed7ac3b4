/*
 * Tests for HostRegistry, an in-memory registry that is filled from .reg text, read back by full
 * key path, and driven through numbered handles the way the Windows registry calls are. The text
 * tests cover what the loader accepts and rejects, and check that export_text writes an ordered
 * text that loads back to the same hive. The handle tests check each call's numeric result against
 * the handle's access mask, keys refused by refuse_access, the fault callback and deleted keys.
 * Most tests end with open_handles() at 0, so neither the loader nor a call may leave a handle
 * open.
 */
#include "platform/host/host_registry.h"

#include <gtest/gtest.h>

#include "platform/text.h"
#include "platform/win_types.h"

namespace tv {
namespace {

// Full path, root name included, of the key most text tests load; value() and key_exists() take
// paths in this form.
constexpr std::u16string_view kTop = u"HKEY_LOCAL_MACHINE\\Software\\T";

// Puts a CR before every LF, so "a\nb" becomes "a\r\nb"; the text must hold LF line ends only,
// since an existing "\r\n" would become "\r\r\n".
std::string crlf(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Narrows each int to one byte, so a case can mix characters such as 'd' with numbers such as 0xff
// in one list.
std::vector<uint8_t> bytes(std::initializer_list<int> list) {
  std::vector<uint8_t> out;
  for (int b : list) out.push_back(static_cast<uint8_t>(b));
  return out;
}

TEST(HostRegistryText, LoadsEveryKindOfValue) {
  HostRegistry r;
  std::string error;
  // The text uses CRLF line ends, a comment line, a value continued after a trailing backslash and
  // a dword of a single digit.
  ASSERT_TRUE(r.load_reg_text(crlf(R"(Windows Registry Editor Version 5.00

; a comment
[HKEY_LOCAL_MACHINE\Software\T]
@="default"
"Str"="a\\b \"q\""
"Num"=dword:0000002a
"Short"=dword:7
"Bin"=hex:01,ff,\
  10
"Multi"=hex(7):61,00,00,00,00,00
"Empty"=hex:
[HKEY_LOCAL_MACHINE\Software\T\Sub]
)"), &error)) << error;
  // The lookup names differ in case from the loaded ones ("str", "NUM"), so value names match
  // case-insensitively. The empty name is the @ default value. Strings are stored as UTF-16LE with
  // a two-byte terminator, and dword:7 is widened to four little-endian bytes.
  const struct {
    std::u16string_view name;
    uint32_t type;
    std::vector<uint8_t> data;
  } kCases[] = {
      {u"", reg::kSz, bytes({'d', 0, 'e', 0, 'f', 0, 'a', 0, 'u', 0, 'l', 0, 't', 0, 0, 0})},
      {u"str", reg::kSz,
       bytes({'a', 0, '\\', 0, 'b', 0, ' ', 0, '"', 0, 'q', 0, '"', 0, 0, 0})},
      {u"NUM", reg::kDword, bytes({42, 0, 0, 0})},
      {u"Short", reg::kDword, bytes({7, 0, 0, 0})},
      {u"Bin", reg::kBinary, bytes({1, 0xff, 0x10})},
      {u"Multi", reg::kMultiSz, bytes({0x61, 0, 0, 0, 0, 0})},
      {u"Empty", reg::kBinary, {}},
  };
  for (const auto& c : kCases) {
    const auto v = r.value(kTop, c.name);
    ASSERT_TRUE(v.has_value()) << to_utf8(c.name);
    EXPECT_EQ(v->type, c.type) << to_utf8(c.name);
    EXPECT_EQ(v->data, c.data) << to_utf8(c.name);
  }
  // Key paths also match case-insensitively. Loading the text opened no handle that stays open.
  EXPECT_TRUE(r.key_exists(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\t\\sub"));
  EXPECT_EQ(r.open_handles(), 0u);
}

// The text is written as UTF-16LE after the FF FE mark, low byte then high byte of each unit. e9
// 00 is U+00E9, followed by the terminator.
TEST(HostRegistryText, Utf16WithByteOrderMark) {
  const std::u16string text =
      u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\T]\r\n"
      u"\"N\"=\"\u00e9\"\r\n";
  std::string raw = "\xFF\xFE";
  for (char16_t c : text) {
    raw += static_cast<char>(c & 0xFF);
    raw += static_cast<char>(c >> 8);
  }
  HostRegistry r;
  ASSERT_TRUE(r.load_reg_text(raw));
  EXPECT_EQ(r.value(kTop, u"N")->data, bytes({0xe9, 0, 0, 0}));
}

// "=-" removes a value set earlier in the text. A [-...] header removes that key and its sub-keys,
// and the value lines after it are not stored. Removing an absent key is not an error.
TEST(HostRegistryText, RemovalLines) {
  HostRegistry r;
  ASSERT_TRUE(r.load_reg_text(R"(Windows Registry Editor Version 5.00
[HKEY_LOCAL_MACHINE\Software\T\A\B]
"x"=dword:1
[HKEY_LOCAL_MACHINE\Software\T]
"keep"=dword:1
"drop"=dword:1
"drop"=-
[-HKEY_LOCAL_MACHINE\Software\T\A]
"ignored"=dword:1
[-HKEY_LOCAL_MACHINE\Software\T\Absent]
)"));
  EXPECT_TRUE(r.key_exists(kTop));
  EXPECT_FALSE(r.key_exists(u"HKEY_LOCAL_MACHINE\\Software\\T\\A"));
  EXPECT_EQ(r.value_names(kTop), std::vector<std::u16string>{u"keep"});
}

// Each text must fail with a message and leave no handle open. The cases include an empty text, a
// wrong header, a value line before any key, a root other than HKEY_LOCAL_MACHINE, malformed
// paths, dwords, hex lists and strings, and a UTF-16 text cut mid-unit.
TEST(HostRegistryText, RejectsBadText) {
  const char* kCases[] = {
      "",
      "REGEDIT5\n",
      "Windows Registry Editor Version 5.00\n\"v\"=dword:1\n",
      "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\X]\n",
      "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\X\n",
      "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\X\\\\Y]\n",
      "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\X]\n\"v\"=dword:123456789\n",
      "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\X]\n\"v\"=dword:\n",
      "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\X]\n\"v\"=hex:1,2,\n",
      "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\X]\n\"v\"=hex:123\n",
      "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\X]\n\"v\"=hex(z):00\n",
      "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\X]\n\"v\"=\"open\n",
      "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\X]\n\"v\"=\"a\\q\"\n",
      "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\X]\n\"v\"=\"a\" junk\n",
      "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\X]\n\"v\" dword:1\n",
      "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\X]\nv=dword:1\n",
      "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\X]\n\"v\"=qword:1\n",
      "\xFF\xFEW",
  };
  for (const char* text : kCases) {
    HostRegistry r;
    std::string error;
    EXPECT_FALSE(r.load_reg_text(text, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
    EXPECT_EQ(r.open_handles(), 0u) << text;
  }
}

// The export puts keys in name order after their parents, so the Software key appears even though
// it holds no values. Within a key it writes @ first and the other values in name order. A value
// whose bytes a quoted or dword form cannot reproduce, such as a string with no terminator, stays
// hex(type).
TEST(HostRegistryText, ExportIsOrderedAndLoadsBackToTheSameHive) {
  HostRegistry r;
  ASSERT_TRUE(r.load_reg_text(R"(Windows Registry Editor Version 5.00
[HKEY_LOCAL_MACHINE\Software\b]
"z"=dword:00000001
"A"="x\\y\"z"
"Odd"=hex(1):41,00
"Big"=hex(4):01,02,03,04,05
@="d"
[HKEY_LOCAL_MACHINE\Software\A]
"bin"=hex:00,ff
"q"=hex(b):01,00,00,00,00,00,00,00
)"));
  const std::string expected = crlf(R"(Windows Registry Editor Version 5.00

[HKEY_LOCAL_MACHINE\Software]

[HKEY_LOCAL_MACHINE\Software\A]
"bin"=hex:00,ff
"q"=hex(b):01,00,00,00,00,00,00,00

[HKEY_LOCAL_MACHINE\Software\b]
@="d"
"A"="x\\y\"z"
"Big"=hex(4):01,02,03,04,05
"Odd"=hex(1):41,00
"z"=dword:00000001

)");
  EXPECT_EQ(r.export_text(), expected);
  HostRegistry again;
  // Loading the export and exporting again must give the same text.
  ASSERT_TRUE(again.load_reg_text(r.export_text()));
  EXPECT_EQ(again.export_text(), expected);
  EXPECT_EQ(again.value(u"HKEY_LOCAL_MACHINE\\Software\\b", u"Odd")->data, bytes({0x41, 0}));
}

// A string holding a line break cannot stand on one quoted line: it is
// written as hex(1) and loads back to the same bytes.
TEST(HostRegistryText, StringWithLineBreakExportsAsHex) {
  HostRegistry r;
  ASSERT_TRUE(r.load_reg_text(R"(Windows Registry Editor Version 5.00
[HKEY_LOCAL_MACHINE\Software\a]
"lf"=hex(1):43,00,0a,00,5c,00,00,00
"cr"=hex(1):0d,00,00,00
)"));
  const std::string exported = r.export_text();
  // The "\r\n" in the search also checks that exported lines end in CRLF.
  EXPECT_NE(exported.find("\"lf\"=hex(1):43,00,0a,00,5c,00,00,00\r\n"), std::string::npos) << exported;
  EXPECT_NE(exported.find("\"cr\"=hex(1):0d,00,00,00\r\n"), std::string::npos) << exported;
  HostRegistry again;
  ASSERT_TRUE(again.load_reg_text(exported));
  EXPECT_EQ(again.export_text(), exported);
}

// Each operation is checked against the rights of the handle it is given.
TEST(HostRegistryAccess, RightsOfTheHandle) {
  // Each row lists the result of query, set, delete, sub-key count and enumerate for one access
  // mask, where 5 means refused. GENERIC_READ behaves like KEY_READ, and MAXIMUM_ALLOWED permits
  // every call.
  HostRegistry r;
  ASSERT_TRUE(r.load_reg_text("Windows Registry Editor Version 5.00\n"
                              "[HKEY_LOCAL_MACHINE\\Software\\T\\S]\n"
                              "[HKEY_LOCAL_MACHINE\\Software\\T]\n\"v\"=dword:1\n"));
  const struct {
    uint32_t access;
    uint32_t query, set, remove, count, enumerate;
  } kCases[] = {
      {reg::kKeyRead, 0, 5, 5, 0, 0},
      {reg::kKeyAllAccess, 0, 0, 0, 0, 0},
      {reg::kKeySetValue, 5, 0, 0, 5, 5},
      {reg::kKeyQueryValue, 0, 5, 5, 0, 5},
      {reg::kKeyEnumerateSubKeys, 5, 5, 5, 5, 0},
      {0x80000000u /* GENERIC_READ */, 0, 5, 5, 0, 0},
      {0x02000000u /* MAXIMUM_ALLOWED */, 0, 0, 0, 0, 0},
  };
  for (const auto& c : kCases) {
    RegKey k = 0;
    ASSERT_EQ(r.open_key(kHklm, u"Software\\T", c.access, &k), 0u);
    uint32_t size = 4, count = 0;
    uint8_t data[4] = {2, 0, 0, 0};
    char name[8];
    uint32_t name_size = sizeof name;
    EXPECT_EQ(r.query_value(k, u"v", nullptr, data, &size), c.query) << c.access;
    EXPECT_EQ(r.subkey_count(k, &count), c.count) << c.access;
    EXPECT_EQ(r.enum_key_a(k, 0, name, &name_size), c.enumerate) << c.access;
    EXPECT_EQ(r.set_value(k, u"v", reg::kDword, data, 4), c.set) << c.access;
    // "w" does not exist, so a permitted delete returns 2. A 5 therefore shows that the rights are
    // checked before the value is looked up.
    EXPECT_EQ(r.delete_value(k, u"w"), c.remove == 0 ? 2u : c.remove) << c.access;
    EXPECT_EQ(r.close_key(k), 0u);
  }
  EXPECT_EQ(r.open_handles(), 0u);
}

TEST(HostRegistryAccess, RefusedKeyAndMask) {
  HostRegistry r;
  ASSERT_TRUE(r.load_reg_text("Windows Registry Editor Version 5.00\n"
                              "[HKEY_LOCAL_MACHINE\\Software\\T\\S]\n"));
  // Paths given to refuse_access also match case-insensitively. The refused mask applies to that
  // key only, not to its sub-keys.
  r.refuse_access(u"HKEY_LOCAL_MACHINE\\software", reg::kKeyAllAccess & ~reg::kKeyRead);
  r.refuse_access(u"HKEY_LOCAL_MACHINE\\Software\\T\\S", reg::kDelete);
  RegKey k = 0;
  EXPECT_EQ(r.open_key(kHklm, u"SOFTWARE", reg::kKeyAllAccess, &k), 5u);
  // A refused open leaves the out handle at 0.
  EXPECT_EQ(k, 0u);
  // Creating a key that already exists is refused in the same way as opening it.
  EXPECT_EQ(r.create_key(kHklm, u"Software", reg::kKeyAllAccess, &k), 5u);
  ASSERT_EQ(r.open_key(kHklm, u"Software", reg::kKeyRead, &k), 0u);
  ScopedKey software(r, k);
  RegKey t = 0;
  ASSERT_EQ(r.open_key(software.get(), u"T", reg::kKeyAllAccess, &t), 0u);  // only that key
  ScopedKey scoped_t(r, t);
  EXPECT_EQ(r.delete_key(t, u"S"), 5u);  // the key's DELETE right is refused
  // Creating a new sub-key needs KEY_CREATE_SUB_KEY on the parent key itself.
  EXPECT_EQ(r.create_key(software.get(), u"New", reg::kKeyRead, &k), 5u);
  // A refused create leaves no key behind.
  EXPECT_FALSE(r.key_exists(u"HKEY_LOCAL_MACHINE\\Software\\New"));
}

TEST(HostRegistryFault, SeamSeesPathAndNameAndFails) {
  HostRegistry r;
  std::vector<std::pair<RegOp, std::u16string>> seen;
  // The callback sees the full path of the handle's key and the value name. For create_key it sees
  // the parent path and the relative sub-key path instead. A nonzero return becomes the call's
  // result.
  r.fault = [&](RegOp op, std::u16string_view path, std::u16string_view name) -> uint32_t {
    seen.emplace_back(op, std::u16string(path) + u'|' + std::u16string(name));
    return op == RegOp::kSet && name == u"bad" ? 29 : 0;
  };
  RegKey k = 0;
  ASSERT_EQ(r.create_key(kHklm, u"Software", reg::kKeyAllAccess, &k), 0u);
  const uint8_t one[4] = {1, 0, 0, 0};
  EXPECT_EQ(r.set_value(k, u"bad", reg::kDword, one, 4), 29u);
  // A faulted set stores nothing.
  EXPECT_FALSE(r.value(u"HKEY_LOCAL_MACHINE\\Software", u"bad").has_value());
  EXPECT_EQ(r.set_value(k, u"good", reg::kDword, one, 4), 0u);
  r.close_key(k);
  const std::vector<std::pair<RegOp, std::u16string>> expected = {
      {RegOp::kCreate, u"HKEY_LOCAL_MACHINE|Software"},
      {RegOp::kSet, u"HKEY_LOCAL_MACHINE\\Software|bad"},
      {RegOp::kSet, u"HKEY_LOCAL_MACHINE\\Software|good"},
  };
  EXPECT_EQ(seen, expected);
}

TEST(HostRegistryHandles, LeaksAndDeletedKeys) {
  HostRegistry r;
  RegKey a = 0, b = 0;
  ASSERT_EQ(r.create_key(kHklm, u"Software\\T", reg::kKeyAllAccess, &a), 0u);
  ASSERT_EQ(r.open_key(kHklm, u"software\\t", reg::kKeyAllAccess, &b), 0u);
  // Two opens of the same key give distinct handles, and each one counts in open_handles.
  EXPECT_NE(a, b);
  EXPECT_EQ(r.open_handles(), 2u);
  RegKey software = 0;
  ASSERT_EQ(r.open_key(kHklm, u"Software", reg::kKeyRead, &software), 0u);
  EXPECT_EQ(r.delete_key(software, u"T"), 0u);  // the parent handle's rights do not matter
  uint32_t count = 0;
  EXPECT_EQ(r.subkey_count(a, &count), 1018u);  // open on a deleted key
  EXPECT_EQ(r.close_key(a), 0u);
  // A second close of the same handle returns 6.
  EXPECT_EQ(r.close_key(a), 6u);
  EXPECT_EQ(r.close_key(b), 0u);
  EXPECT_EQ(r.close_key(software), 0u);
  // Closing the root handle kHklm succeeds and does not change the count.
  EXPECT_EQ(r.close_key(kHklm), 0u);
  EXPECT_EQ(r.open_handles(), 0u);
  // An empty path component fails the open with 161.
  EXPECT_EQ(r.open_key(kHklm, u"Software\\\\T", reg::kKeyRead, &a), 161u);
}

// Sub-keys are enumerated in creation order; a test can so choose the order.
TEST(HostRegistryEnum, CreationOrder) {
  HostRegistry r;
  // [K\B] names the existing key b, since paths ignore case, so only three sub-keys exist.
  // Enumeration keeps each name as first created.
  ASSERT_TRUE(r.load_reg_text("Windows Registry Editor Version 5.00\n"
                              "[HKEY_LOCAL_MACHINE\\K\\b]\n[HKEY_LOCAL_MACHINE\\K\\C]\n"
                              "[HKEY_LOCAL_MACHINE\\K\\a]\n[HKEY_LOCAL_MACHINE\\K\\B]\n"));
  RegKey k = 0;
  ASSERT_EQ(r.open_key(kHklm, u"K", reg::kKeyRead, &k), 0u);
  std::vector<std::string> names;
  for (uint32_t i = 0;; ++i) {
    char name[8];
    uint32_t size = sizeof name;
    // Eight bytes are enough for these names. size returns the name's length without the
    // terminator, and enumeration ends with kNoMoreItems.
    const uint32_t e = r.enum_key_a(k, i, name, &size);
    if (e == win_error::kNoMoreItems) break;
    ASSERT_EQ(e, 0u);
    names.emplace_back(name, size);
  }
  r.close_key(k);
  EXPECT_EQ(names, (std::vector<std::string>{"b", "C", "a"}));
}

}  // namespace
}  // namespace tv
