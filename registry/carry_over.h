// The client settings that move from the previous release's version key into
// this release's: eleven values read under lower-case names and written back
// under mixed-case names, only those that are set.
#pragma once
#include <cstdint>

#include "platform/registry.h"

namespace tv {

// The carried settings. A number holds the 4 raw bytes of the value and is set
// when not zero; a text holds UTF-16 units up to its first zero unit and is set
// when its first unit is not zero. Every text is longer than the 255 bytes a
// read may fill, so a text always ends inside its field.
struct CarriedSettings {
  uint32_t def_lang = 0;
  uint32_t server_lock = 0;
  char16_t server_default[256] = {};
  uint32_t demo = 0;
  uint32_t admin = 0;
  uint32_t no_ver_warn = 0;
  uint32_t no_serv_ver_warn = 0;
  char16_t media_player[255] = {};
  char16_t browser[255] = {};
  char16_t doc_path[256] = {};
  uint32_t driver_pos_bug = 0;
};

// Zeroes *settings, then queries each value from key (opened for reading)
// with a bound of 255 bytes for a text and 4 for a number, whatever its stored
// type. A value that is absent, too large or otherwise unreadable leaves its
// field zero. Nothing is reported.
void read_carried_settings(Registry& registry, RegKey key, CarriedSettings* settings);

// Writes the set fields into key (opened for writing), in the write order:
// numbers as REG_DWORD, texts as REG_SZ with their terminator. Fields that are
// not set leave any value of that name alone. Failed writes are passed over.
void write_carried_settings(Registry& registry, RegKey key, const CarriedSettings& settings);

}  // namespace tv
