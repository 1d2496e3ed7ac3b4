#include "registry/carry_over.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "platform/win_types.h"

namespace tv {

namespace {

constexpr uint32_t kTextBound = 255;
constexpr uint32_t kNumberBound = 4;

struct Field {
  std::u16string_view name;
  uint8_t* data;
  size_t capacity;  // bytes
  bool text;
};

template <typename T>
Field field(std::u16string_view name, T& member) {
  return {name, reinterpret_cast<uint8_t*>(&member), sizeof member, std::is_array_v<T>};
}

// The values in the order they are read, under the names they are read by.
std::array<Field, 11> read_fields(CarriedSettings& s) {
  return {field(u"serverdefault", s.server_default), field(u"serverlock", s.server_lock),
          field(u"demo", s.demo),                     field(u"admin", s.admin),
          field(u"deflang", s.def_lang),              field(u"noverwarn", s.no_ver_warn),
          field(u"noservverwarn", s.no_serv_ver_warn), field(u"DriverPosBug", s.driver_pos_bug),
          field(u"docpath", s.doc_path),              field(u"mediaplayer", s.media_player),
          field(u"browser", s.browser)};
}

// KeepAlive is not carried: no release ever read it into the settings, so the
// previous key's KeepAlive is unknown here and writing one would invent data.
std::array<Field, 11> write_fields(CarriedSettings& s) {
  return {field(u"ServerDefault", s.server_default), field(u"ServerLock", s.server_lock),
          field(u"demo", s.demo),                     field(u"admin", s.admin),
          field(u"DefLang", s.def_lang),              field(u"NoVerWarn", s.no_ver_warn),
          field(u"NoServVerWarn", s.no_serv_ver_warn), field(u"DocPath", s.doc_path),
          field(u"MediaPlayer", s.media_player),      field(u"Browser", s.browser),
          field(u"DriverPosBug", s.driver_pos_bug)};
}

// Units up to the first zero unit, never past the field.
size_t text_length(const Field& f) {
  const auto* units = reinterpret_cast<const char16_t*>(f.data);
  const size_t capacity = f.capacity / sizeof(char16_t);
  return static_cast<size_t>(std::find(units, units + capacity, u'\0') - units);
}

bool is_set(const Field& f) {
  if (f.text) return text_length(f) != 0;
  return std::any_of(f.data, f.data + f.capacity, [](uint8_t b) { return b != 0; });
}

}  // namespace

void read_carried_settings(Registry& registry, RegKey key, CarriedSettings* settings) {
  *settings = CarriedSettings{};
  for (const Field& f : read_fields(*settings)) {
    uint32_t type = 0;
    uint32_t size = f.text ? kTextBound : kNumberBound;
    // Windows leaves the buffer undefined when the value does not fit: a
    // failed read must not leave a partial value behind.
    if (registry.query_value(key, f.name, &type, f.data, &size) != win_error::kSuccess)
      std::memset(f.data, 0, f.capacity);
  }
}

void write_carried_settings(Registry& registry, RegKey key, const CarriedSettings& settings) {
  CarriedSettings copy = settings;  // the table needs writable fields; the copy keeps settings const
  for (const Field& f : write_fields(copy)) {
    if (!is_set(f)) continue;
    const uint32_t size = f.text ? static_cast<uint32_t>((text_length(f) + 1) * sizeof(char16_t))
                                 : kNumberBound;
    registry.set_value(key, f.name, f.text ? reg::kSz : reg::kDword, f.data, size);
  }
}

}  // namespace tv
