#include "uninstall/uninstall.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "location/place_rule.h"
#include "platform/text.h"
#include "platform/win_types.h"
#include "product/exit_codes.h"
#include "product/release.h"
#include "uninstall/tree_removal.h"

namespace tv {

namespace {

// InstallLocation is read into 2048 bytes: 1023 characters and a terminator,
// so that "\*" and a terminator still fit the 1026-unit pattern buffer.
constexpr uint32_t kLocationBytes = 2048;

constexpr std::u16string_view kCompletionText =
    u"The Lexor system has been uninstalled from the system.";
constexpr std::u16string_view kCompletionTitle = u"Uninstall Complete";
constexpr std::u16string_view kRefusalTitle = u"Uninstall";

// Absence means nothing to uninstall; any other failure (a refusal, for one)
// leaves a registered product behind.
int end_for_open_failure(Messages& log, std::u16string_view what, uint32_t error) {
  const bool absent = error == win_error::kFileNotFound || error == win_error::kPathNotFound;
  log.note(std::u16string(what) +
           (absent ? u": absent, nothing to uninstall" : u": error " + decimal(error)));
  return absent ? kExitOk : kExitUninstallIncomplete;
}

// Notes a step that ends the uninstall with the product still registered.
int stopped(Messages& log, std::u16string_view why) {
  log.note(u"uninstall stopped: " + std::u16string(why));
  return kExitUninstallIncomplete;
}

// Opens names[i] under the key before it, starting at parent. Stops at the
// first failure and returns its error.
template <size_t N>
uint32_t open_chain(Registry& registry, RegKey parent,
                    const std::array<std::u16string_view, N>& names,
                    const std::array<uint32_t, N>& access, const std::array<ScopedKey*, N>& keys) {
  for (size_t i = 0; i < N; ++i) {
    if (uint32_t e = registry.open_key(parent, names[i], access[i], keys[i]->out())) return e;
    parent = keys[i]->get();
  }
  return win_error::kSuccess;
}

struct Location {
  uint32_t error = win_error::kSuccess;
  std::u16string text;  // up to its first terminator, never past the bytes read
};

Location read_install_location(Registry& registry, RegKey entry) {
  std::array<uint8_t, kLocationBytes> bytes{};
  uint32_t size = kLocationBytes;
  uint32_t type = 0;
  Location location;
  location.error = registry.query_value(entry, u"InstallLocation", &type, bytes.data(), &size);
  if (location.error != win_error::kSuccess) return location;
  // Stored data need not end with a terminator, nor be a whole number of units.
  const uint32_t units = std::min(size, kLocationBytes) / 2;
  for (uint32_t i = 0; i < units; ++i) {
    const char16_t unit = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    if (unit == u'\0') break;
    location.text.push_back(unit);
  }
  return location;
}

void show_refusal(Messages& messages, std::u16string_view location) {
  std::u16string text = u"The Lexor software cannot be uninstalled from \"";
  text.append(location);
  text.append(u"\" because that folder is not a Lexor installation folder. "
              u"Nothing has been removed.");
  messages.show(text, kRefusalTitle, mb::kIconError);
}

void delete_shortcut(Files& files, std::u16string_view desktop) {
  // An empty desktop would make "\Lexor Client.lnk" a path at the root of
  // the current drive.
  if (desktop.empty()) return;
  std::u16string path(desktop);
  path.append(u"\\").append(release::kShortcutName);
  if (path.size() + 1 > kTreePathUnits) return;
  files.delete_file(path);
}

// Steps from the shortcut on, once the installed files are gone.
int remove_shortcut_and_keys(UninstallContext& context, RegKey software, RegKey uninstall_key,
                             ScopedKey& entry) {
  Registry& registry = context.registry;
  Messages& log = context.messages;
  delete_shortcut(context.files, context.all_users_desktop);
  log.note(u"shortcut: removed where it could be");

  ScopedKey tavrine(registry), corvelle(registry), versions(registry);
  if (uint32_t e = open_chain<3>(registry, software, {u"Tavrine", u"Corvelle", u"2.0"},
                                 {reg::kKeyRead, reg::kKeyRead, reg::kKeyReadDelete},
                                 {&tavrine, &corvelle, &versions}))
    return stopped(log, u"Software\\Tavrine\\Corvelle\\2.0 does not open, error " + decimal(e));
  if (uint32_t e = registry.delete_key(versions.get(), release::kBuildDate))
    return stopped(log, u"the version key " + std::u16string(release::kBuildDate) +
                            u" cannot be deleted, error " + decimal(e));
  log.note(u"keys removed: version key " + std::u16string(release::kBuildDate));
  entry.reset();
  if (uint32_t e = registry.delete_key(uninstall_key, u"Lexor"))
    return stopped(log, u"the uninstall entry cannot be deleted, error " + decimal(e));
  log.note(u"keys removed: uninstall entry Lexor");
  if (context.silent)
    log.note(u"silent uninstall: completion message not shown");
  else
    context.messages.show(kCompletionText, kCompletionTitle, mb::kIconWarning);
  return kExitOk;
}

}  // namespace

int uninstall(UninstallContext& context) {
  Registry& registry = context.registry;
  ScopedKey software(registry), microsoft(registry), windows(registry), current(registry),
      uninstall_key(registry), entry(registry);
  if (uint32_t e = open_chain<6>(
          registry, kHklm,
          {u"Software", u"Microsoft", u"Windows", u"CurrentVersion", u"Uninstall", u"Lexor"},
          {reg::kKeyRead, reg::kKeyRead, reg::kKeyRead, reg::kKeyRead, reg::kKeyRead,
           reg::kKeyReadDelete},
          {&software, &microsoft, &windows, &current, &uninstall_key, &entry}))
    return end_for_open_failure(context.messages, u"uninstall entry", e);

  const Location location = read_install_location(registry, entry.get());
  if (location.error != win_error::kSuccess)
    return end_for_open_failure(context.messages, u"InstallLocation", location.error);
  if (location.text.empty()) {
    context.messages.note(u"InstallLocation: empty, nothing to uninstall");
    return kExitOk;
  }
  context.messages.note(u"install directory: " + location.text);

  // The tree is removed where the file system resolves it, the place decided on.
  const PlaceDecision place = decide_place(
      location.text, context.places, refused_places(context.places, context.all_users_desktop));
  if (place.verdict != PlaceVerdict::kAllowed) {
    show_refusal(context.messages, location.text);
    return stopped(context.messages, u"not a Lexor installation folder, nothing removed");
  }
  if (!remove_tree(context.files, place.resolved))
    return stopped(context.messages, u"the install directory cannot be listed");
  context.messages.note(u"files removed: the install directory's tree, where it could be");
  return remove_shortcut_and_keys(context, software.get(), uninstall_key.get(), entry);
}

}  // namespace tv
