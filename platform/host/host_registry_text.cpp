// Regedit text for HostRegistry: loading .reg fixtures and exporting the hive
// in a fixed order, built on the registry's own operations.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/host/host_registry.h"
#include "platform/text.h"
#include "platform/win_types.h"

namespace tv {

namespace {

// Both headers are accepted when loading; export always writes this one.
constexpr std::u16string_view kHeader5 = u"Windows Registry Editor Version 5.00";
constexpr std::u16string_view kHeader4 = u"REGEDIT4";
constexpr std::u16string_view kRoot = u"HKEY_LOCAL_MACHINE";

// Text that starts with the bytes FF FE is read as UTF-16LE in pairs, so FF FE 41 00 gives "A"; an
// odd byte count clears *ok but the complete pairs are still decoded.
std::u16string decode(std::string_view bytes, bool* ok) {
  *ok = true;
  if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF &&
      static_cast<uint8_t>(bytes[1]) == 0xFE) {
    if (bytes.size() % 2 != 0) *ok = false;
    std::u16string out;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      out += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) |
                                   (static_cast<uint8_t>(bytes[i + 1]) << 8));
    return out;
  }
  // A UTF-8 byte-order mark is dropped so the header compares equal.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  return from_utf8(bytes);
}

// Splits on line feeds and drops one carriage return per line; blank lines in the middle are kept
// so that line numbers in errors match the file, and a final line feed adds no empty line.
std::vector<std::u16string_view> lines_of(std::u16string_view text) {
  std::vector<std::u16string_view> lines;
  while (!text.empty()) {
    const size_t cut = text.find(u'\n');
    std::u16string_view line = text.substr(0, cut);
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    lines.push_back(line);
    if (cut == std::u16string_view::npos) break;
    text.remove_prefix(cut + 1);
  }
  return lines;
}

std::u16string_view trimmed(std::u16string_view s) {
  while (!s.empty() && (s.front() == u' ' || s.front() == u'\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == u' ' || s.back() == u'\t')) s.remove_suffix(1);
  return s;
}

int hex_digit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// A hex number of 1 to 8 digits, the whole text.
bool parse_hex32(std::u16string_view s, uint32_t* out) {
  // At most 8 digits, so the shift never overflows: "FFFFFFFF" is the largest value.
  if (s.empty() || s.size() > 8) return false;
  uint32_t v = 0;
  for (char16_t c : s) {
    const int d = hex_digit(c);
    if (d < 0) return false;
    v = v << 4 | static_cast<uint32_t>(d);
  }
  *out = v;
  return true;
}

// "xx,xx,..." (blanks allowed around each byte; empty gives no bytes).
bool parse_hex_bytes(std::u16string_view s, std::vector<uint8_t>* out) {
  out->clear();
  s = trimmed(s);
  while (!s.empty()) {
    const size_t comma = s.find(u',');
    const std::u16string_view item = trimmed(s.substr(0, comma));
    uint32_t v = 0;
    // Rejects three-digit items such as "100"; an empty item, as in "01,,02", fails in
    // parse_hex32.
    if (item.size() > 2 || !parse_hex32(item, &v)) return false;
    out->push_back(static_cast<uint8_t>(v));
    if (comma == std::u16string_view::npos) break;
    s.remove_prefix(comma + 1);
    if (trimmed(s).empty()) return false;  // a trailing comma
  }
  return true;
}

// A quoted string at the start of s with \\ and \" escapes; *rest is what
// follows the closing quote.
bool parse_quoted(std::u16string_view s, std::u16string* out, std::u16string_view* rest) {
  if (s.empty() || s[0] != u'"') return false;
  out->clear();
  for (size_t i = 1; i < s.size(); ++i) {
    if (s[i] == u'"') {
      *rest = s.substr(i + 1);
      return true;
    }
    if (s[i] == u'\\') {
      if (i + 1 >= s.size() || (s[i + 1] != u'\\' && s[i + 1] != u'"')) return false;
      ++i;
    }
    *out += s[i];
  }
  return false;
}

// The string as UTF-16LE with a two-byte terminator: "Hi" gives 48 00 69 00 00 00.
std::vector<uint8_t> sz_bytes(std::u16string_view text) {
  std::vector<uint8_t> out;
  for (char16_t c : text) {
    out.push_back(static_cast<uint8_t>(c & 0xFF));
    out.push_back(static_cast<uint8_t>(c >> 8));
  }
  out.push_back(0);
  out.push_back(0);
  return out;
}

// The part of a key line's path below HKEY_LOCAL_MACHINE ("" for the root).
bool below_root(std::u16string_view path, std::u16string* out) {
  // The abbreviation HKLM is not accepted here, and "HKEY_LOCAL_MACHINEX" fails because the next
  // character must be a separator.
  if (path.size() < kRoot.size() || !ascii_iequal(path.substr(0, kRoot.size()), kRoot))
    return false;
  path.remove_prefix(kRoot.size());
  if (path.empty()) {
    out->clear();
    return true;
  }
  // "HKEY_LOCAL_MACHINE\" with nothing after it is refused rather than treated as the root.
  if (path[0] != u'\\' || path.size() == 1) return false;
  *out = std::u16string(path.substr(1));
  return true;
}

// Walks the lines with at as its cursor and holds at most one open key, which each key line
// replaces and the destructor closes.
struct Loader {
  Loader(HostRegistry& r, std::vector<std::u16string_view> l) : registry(r), lines(std::move(l)) {}
  HostRegistry& registry;
  std::vector<std::u16string_view> lines;
  size_t at = 0;
  // kHklm after a bare [HKEY_LOCAL_MACHINE] line; that pseudo-handle is never closed.
  RegKey key = 0;       // the key whose values follow, 0 for none
  bool skipping = false;  // values under a [-key] line are ignored
  std::string error;

  ~Loader() { close(); }

  void close() {
    if (key != 0 && key != kHklm) registry.close_key(key);
    key = 0;
  }

  bool fail(const std::string& why) {
    // The line number is one-based and counts the header and blank lines; after joined_hex it
    // points at the last continuation line read.
    error = "line " + std::to_string(at + 1) + ": " + why;
    return false;
  }

  // Deletes children before their parent, because delete_key refuses a key that still has
  // sub-keys.
  void delete_tree(const std::u16string& full) {
    for (const auto& name : registry.subkey_names(full)) delete_tree(full + u'\\' + name);
    const size_t cut = full.rfind(u'\\');
    // A path with no separator is the root itself.
    if (cut == std::u16string::npos) return;  // the root stays
    std::u16string parent_below;
    // The parent path always starts with the root here, since it comes from a path below_root
    // already accepted.
    below_root(full.substr(0, cut), &parent_below);
    // Direct children of the root are deleted through the pseudo-handle, with nothing to open or
    // close.
    RegKey parent = kHklm;
    if (!parent_below.empty() &&
        registry.open_key(kHklm, parent_below, reg::kKeyAllAccess, &parent) != 0)
      return;
    registry.delete_key(parent, full.substr(cut + 1));
    if (parent != kHklm) registry.close_key(parent);
  }

  bool key_line(std::u16string_view line) {
    close();
    if (line.size() < 2 || line.back() != u']') return fail("a key line must end with ]");
    std::u16string_view path = line.substr(1, line.size() - 2);
    const bool remove = !path.empty() && path[0] == u'-';
    if (remove) path.remove_prefix(1);
    std::u16string below;
    if (!below_root(path, &below)) return fail("the key must begin with HKEY_LOCAL_MACHINE");
    // Set for [-key] lines and cleared for ordinary ones, so values after a removal line are
    // parsed but not applied.
    skipping = remove;
    if (remove) {
      // Removing a key that does not exist is not an error.
      if (registry.key_exists(path)) delete_tree(std::u16string(path));
      return true;
    }
    if (below.empty()) {
      key = kHklm;
      return true;
    }
    // Creates any missing intermediate keys along the path.
    if (registry.create_key(kHklm, below, reg::kKeyAllAccess, &key) != 0)
      return fail("the key cannot be created");
    return true;
  }

  // The data of a hex value with its continuation lines joined.
  std::u16string joined_hex(std::u16string_view first) {
    std::u16string data(trimmed(first));
    // A trailing backslash joins the next line and advances at, so run's loop skips that line:
    // "01,02,\" followed by "  03" gives "01,02,03".
    while (!data.empty() && data.back() == u'\\' && at + 1 < lines.size()) {
      data.pop_back();
      data += trimmed(lines[++at]);
    }
    return data;
  }

  bool data_of(std::u16string_view text, uint32_t* type, std::vector<uint8_t>* bytes) {
    std::u16string str;
    std::u16string_view rest;
    if (!text.empty() && text[0] == u'"') {
      if (!parse_quoted(text, &str, &rest) || !trimmed(rest).empty())
        return fail("bad string data");
      *type = reg::kSz;
      *bytes = sz_bytes(str);
      return true;
    }
    // Stored little-endian in 4 bytes: "dword:1" gives 01 00 00 00.
    if (text.substr(0, 6) == u"dword:") {
      uint32_t v = 0;
      if (!parse_hex32(trimmed(text.substr(6)), &v)) return fail("bad dword data");
      *type = reg::kDword;
      *bytes = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
      return true;
    }
    std::u16string_view hex;
    if (text.substr(0, 4) == u"hex:") {
      *type = reg::kBinary;
      hex = text.substr(4);
    } else if (text.substr(0, 4) == u"hex(") {
      // The type number in hex(n) is read as hex: "hex(7):" stores type 7.
      const size_t close_at = text.find(u"):");
      if (close_at == std::u16string_view::npos || !parse_hex32(text.substr(4, close_at - 4), type))
        return fail("bad hex(n) type");
      hex = text.substr(close_at + 2);
    } else {
      return fail("unknown data");
    }
    const std::u16string all = joined_hex(hex);
    if (!parse_hex_bytes(all, bytes)) return fail("bad hex bytes");
    return true;
  }

  bool value_line(std::u16string_view line) {
    std::u16string name;
    std::u16string_view rest;
    // "@" names the default value, whose name stays empty; line is never empty here because run
    // skips blank lines.
    if (line[0] == u'@') {
      rest = line.substr(1);
    } else if (!parse_quoted(line, &name, &rest)) {
      return fail("bad value name");
    }
    rest = trimmed(rest);
    if (rest.empty() || rest[0] != u'=') return fail("= expected");
    rest = trimmed(rest.substr(1));
    // Under a [-key] line no key is open, but values are still checked for syntax.
    if (!skipping && key == 0) return fail("a value before any key");
    if (rest == u"-") {
      // The result is not checked, so deleting a value that is not there passes.
      if (!skipping) registry.delete_value(key, name);
      return true;
    }
    uint32_t type = 0;
    std::vector<uint8_t> bytes;
    if (!data_of(rest, &type, &bytes)) return false;
    if (!skipping) registry.set_value(key, name, type, bytes.data(), static_cast<uint32_t>(bytes.size()));
    return true;
  }

  bool run() {
    while (at < lines.size() && trimmed(lines[at]).empty()) ++at;
    if (at == lines.size()) return fail("empty text");
    const auto header = trimmed(lines[at]);
    if (header != kHeader5 && header != kHeader4) return fail("no regedit header");
    for (++at; at < lines.size(); ++at) {
      const std::u16string_view line = trimmed(lines[at]);
      // Lines starting with ';' are comments.
      if (line.empty() || line[0] == u';') continue;
      const bool ok = line[0] == u'[' ? key_line(line) : value_line(line);
      if (!ok) return false;
    }
    return true;
  }
};

// The inverse of parse_quoted, so an exported name reads back unchanged.
std::u16string quoted(std::u16string_view text) {
  std::u16string out = u"\"";
  for (char16_t c : text) {
    if (c == u'\\' || c == u'"') out += u'\\';
    out += c;
  }
  return out + u'"';
}

// A REG_SZ whose bytes are exactly text, terminator, nothing else, and that
// fits on one quoted line (a line break inside it is written as hex(1)).
bool plain_sz(const RegValue& v, std::u16string* text) {
  const auto& d = v.data;
  if (v.type != reg::kSz || d.size() < 2 || d.size() % 2 != 0) return false;
  text->clear();
  // Reads every pair but the last, which must be the terminator; a NUL, carriage return or line
  // feed earlier sends the value to the hex form.
  for (size_t i = 0; i + 2 < d.size(); i += 2) {
    const auto c = static_cast<char16_t>(d[i] | (d[i + 1] << 8));
    if (c == 0 || c == u'\r' || c == u'\n') return false;
    *text += c;
  }
  return d[d.size() - 2] == 0 && d[d.size() - 1] == 0;
}

// Lower-case two-digit bytes joined by commas on one line; no bytes give an empty string.
std::string hex_list(const std::vector<uint8_t>& data) {
  std::string out;
  char buf[4];
  for (size_t i = 0; i < data.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%02x", data[i]);
    if (i) out += ',';
    out += buf;
  }
  return out;
}

std::string value_text(const RegValue& v) {
  std::u16string text;
  char buf[24];
  if (plain_sz(v, &text)) return to_utf8(quoted(text));
  // Only a 4-byte value is shown as dword:; any other length falls through to hex(n) with its type
  // number.
  if (v.type == reg::kDword && v.data.size() == 4) {
    // The last byte is widened to uint32_t before the shift, so a byte of 0x80 or more is not
    // shifted into the sign bit of an int.
    const uint32_t n = v.data[0] | v.data[1] << 8 | v.data[2] << 16 | uint32_t{v.data[3]} << 24;
    std::snprintf(buf, sizeof buf, "dword:%08x", n);
    return buf;
  }
  if (v.type == reg::kBinary) return "hex:" + hex_list(v.data);
  std::snprintf(buf, sizeof buf, "hex(%x):", v.type);
  return buf + hex_list(v.data);
}

// Sorts by the folded name, so "b" comes after "A" whatever the case; the sort is stable, so names
// that fold alike keep their stored order.
std::vector<std::u16string> in_name_order(std::vector<std::u16string> names) {
  auto key = [](const std::u16string& s) {
    std::u16string f(s);
    for (auto& c : f) c = ascii_lower(c);
    return f;
  };
  std::stable_sort(names.begin(), names.end(),
                   [&](const auto& a, const auto& b) { return key(a) < key(b); });
  return names;
}

void export_key(const HostRegistry& registry, const std::u16string& path, std::string* out) {
  // The root gets no section of its own, only its sub-keys; each section ends with a blank line.
  if (path != kRoot) {
    *out += "[" + to_utf8(path) + "]\r\n";
    for (const auto& name : in_name_order(registry.value_names(path))) {
      *out += name.empty() ? std::string("@") : to_utf8(quoted(name));
      *out += "=" + value_text(*registry.value(path, name)) + "\r\n";
    }
    *out += "\r\n";
  }
  // Recurses depth first, so each key's section is followed by its sub-keys' sections, each level
  // in name order.
  for (const auto& child : in_name_order(registry.subkey_names(path)))
    export_key(registry, path + u'\\' + child, out);
}

}  // namespace

bool HostRegistry::load_reg_text(std::string_view text, std::string* error) {
  bool decoded = false;
  const std::u16string wide = decode(text, &decoded);
  // Restored after the load, whether it succeeds or fails.
  auto saved_fault = std::move(fault);  // a fixture is loaded, not tested
  fault = nullptr;
  Loader loader(*this, lines_of(wide));
  const bool ok = decoded ? loader.run() : loader.fail("odd UTF-16 length");
  // Closes the last key while the fault hook is still cleared; the destructor then finds key
  // already 0.
  loader.close();
  fault = std::move(saved_fault);
  if (!ok && error) *error = loader.error;
  return ok;
}

bool HostRegistry::load_reg_file(const std::string& path, std::string* error) {
  // Binary mode keeps UTF-16 bytes and carriage returns exactly as stored.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return load_reg_text(text.str(), error);
}

std::string HostRegistry::export_text() const {
  // Lines end in carriage return and line feed, as regedit writes them.
  std::string out = "Windows Registry Editor Version 5.00\r\n\r\n";
  export_key(*this, std::u16string(kRoot), &out);
  return out;
}

}  // namespace tv
