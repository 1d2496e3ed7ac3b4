// The customization page's command state machine and its Next checks over any
// clicks and field texts, then the patch and the application of the block
// that a copy would carry: the lock mode stays 0 to 2, a radio click counts
// only while the server box is checked, a refused Next names the field at
// fault, and an accepted Next round-trips its texts into the registry values.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "custom/block.h"
#include "custom/custom_copy.h"
#include "custom/custom_page.h"
#include "platform/host/host_registry.h"
#include "platform/text.h"

namespace {

constexpr char kMarker[] = "0123456789SERVERNAMEHEREXXXXXX";
constexpr uint16_t kIds[] = {2, 3, 10, 11, 100, 101, 102, 1, 99, 103};
constexpr char16_t kKey[] = u"HKEY_LOCAL_MACHINE\\Software";

std::optional<std::u16string> text_value(const tv::HostRegistry& registry, std::u16string_view name) {
  const auto v = registry.value(kKey, name);
  if (!v) return std::nullopt;
  if (v->type != 1 || v->data.size() % 2 != 0 || v->data.size() < 2) __builtin_trap();
  std::u16string s;
  for (size_t i = 0; i + 2 < v->data.size(); i += 2)
    s.push_back(static_cast<char16_t>(v->data[i] | (v->data[i + 1] << 8)));
  return s;
}

void check_round_trip(const std::string& server, const std::string& documentation, uint8_t lock) {
  std::vector<uint8_t> image(400, 'x');
  std::string block = kMarker;
  for (int i = 0; i < 13; ++i) block += "0123456789";
  std::copy(block.begin(), block.end(), image.begin() + 100);
  image[260] = 0;
  const auto marker = std::span<const uint8_t, tv::kMarkerSize>(
      reinterpret_cast<const uint8_t*>(kMarker), tv::kMarkerSize);
  if (!tv::customize_image(image, marker, {server, documentation, lock})) __builtin_trap();
  tv::HostRegistry registry;
  tv::RegKey key = 0;
  if (registry.create_key(tv::kHklm, u"Software", 0xF003F, &key) != 0) __builtin_trap();
  tv::apply_block(tv::Block(image.data() + 100, tv::kBlockSize), registry, key);
  registry.close_key(key);
  const auto kept = [](const std::string& s) { return !s.empty() && s[0] != ' '; };
  if (text_value(registry, u"DocPath") !=
      (kept(documentation) ? std::optional(tv::widen(documentation)) : std::nullopt))
    __builtin_trap();
  if (server.empty()) {
    if (registry.value(kKey, u"ServerLock") || registry.value(kKey, u"ServerDefault")) __builtin_trap();
    return;
  }
  if (text_value(registry, u"ServerDefault") !=
      (kept(server) ? std::optional(tv::widen(server)) : std::nullopt))
    __builtin_trap();
  const auto lock_value = registry.value(kKey, u"ServerLock");
  if ((lock == 0) != !lock_value) __builtin_trap();
  if (lock_value && (lock_value->type != 4 || lock_value->data != std::vector<uint8_t>{lock, 0, 0, 0}))
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Clicks until the first 0xFF byte, then the documentation text, a 0xFF,
  // and the server text (texts as WM_GETTEXT gives them: no NUL).
  size_t i = 0;
  tv::CustomPageState state;
  for (; i < size && data[i] != 0xFF; ++i) {
    const uint16_t notification = (data[i] & 0x80) ? data[i] & 0x3 : 0;
    const uint16_t id = kIds[data[i] % (sizeof kIds / sizeof kIds[0])];
    const tv::CustomPageState before = state;
    const tv::CustomPageAction action = tv::on_custom_command(notification, id, state);
    if (state.lock_mode > 2) __builtin_trap();
    const bool acts = notification == 0;
    if (action != (acts && id == 2 ? tv::CustomPageAction::kQuit
                   : acts && id == 3 ? tv::CustomPageAction::kNext
                                     : tv::CustomPageAction::kNone))
      __builtin_trap();
    const bool radio = id >= 100 && id <= 102;
    if ((!acts || (radio && !before.server_checked) || id == 2 || id == 3 || id == 1 || id == 99 ||
         id == 103) && !(state == before))
      __builtin_trap();
    if (acts && radio && before.server_checked && state.lock_mode != id - 100) __builtin_trap();
  }
  std::string documentation, server;
  std::string* field = &documentation;
  for (++i; i < size; ++i) {
    if (data[i] == 0xFF) field = &server;
    else if (data[i] != 0) field->push_back(static_cast<char>(data[i]));
  }
  // Every non-zero byte widened is a character the block can carry.
  const auto refusal = tv::check_customization(state.documentation_checked, tv::widen(documentation),
                                               state.server_checked, tv::widen(server));
  const bool doc_bad = state.documentation_checked && (documentation.empty() || documentation.size() >= 79);
  const bool server_bad = state.server_checked && (server.empty() || server.size() >= 79);
  if (refusal) {
    const bool none = !state.documentation_checked && !state.server_checked;
    const std::u16string_view expected = doc_bad      ? u"Bad Documentation Path"
                                         : server_bad ? u"Bad Server Name"
                                         : none       ? u"Customization Required"
                                                      : u"";
    if (refusal->title != expected) __builtin_trap();
    return 0;
  }
  if (doc_bad || server_bad || (!state.documentation_checked && !state.server_checked)) __builtin_trap();
  check_round_trip(state.server_checked ? server : "",
                   state.documentation_checked ? documentation : "", state.lock_mode);
  return 0;
}
