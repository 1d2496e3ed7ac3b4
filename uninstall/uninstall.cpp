#include "uninstall/uninstall.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "location/place_rule.h"
#include "platform/registry_access.h"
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
Outcome end_for_open_failure(Messages& log, std::u16string_view what, uint32_t error) {
  const bool absent = error == win_error::kFileNotFound || error == win_error::kPathNotFound;
  log.note(std::u16string(what) +
           (absent ? u": absent, nothing to uninstall" : u": error " + decimal(error)));
  if (absent) return {};
  return {kExitUninstallIncomplete, error, what};
}

// Notes the step that ends the uninstall with the product still registered,
// with the Windows error that stopped it when there is one.
Outcome stopped(Messages& log, std::u16string_view step, uint32_t error = win_error::kSuccess) {
  const Outcome outcome{kExitUninstallIncomplete, error, step};
  log.note(u"uninstall stopped: " + outcome_note(outcome));
  return outcome;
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
Outcome remove_shortcut_and_keys(UninstallContext& context, RegKey software, RegKey uninstall_key,
                             ScopedKey& entry) {
  Registry& registry = context.registry;
  Messages& log = context.messages;
  delete_shortcut(context.files, context.all_users_desktop);
  log.note(u"shortcut: removed where it could be");

  constexpr std::u16string_view kFamilyMissing = u"Software\\Tavrine\\Corvelle\\2.0 does not open";
  ScopedKey corvelle(registry), versions(registry);
  if (uint32_t e = key_chain(registry, &Registry::open_key, software, {u"Tavrine", u"Corvelle"},
                             reg::kKeyRead, &corvelle))
    return stopped(log, kFamilyMissing, e);
  if (uint32_t e = registry.open_key(corvelle.get(), u"2.0", reg::kKeyReadDelete, versions.out()))
    return stopped(log, kFamilyMissing, e);
  if (uint32_t e = registry.delete_key(versions.get(), release::kBuildDate))
    return stopped(log, u"the version key 20180316 cannot be deleted", e);
  log.note(u"keys removed: version key " + std::u16string(release::kBuildDate));
  entry.reset();
  if (uint32_t e = registry.delete_key(uninstall_key, u"Lexor"))
    return stopped(log, u"the uninstall entry cannot be deleted", e);
  log.note(u"keys removed: uninstall entry Lexor");
  if (context.silent)
    log.note(u"silent uninstall: completion message not shown");
  else
    context.messages.show(kCompletionText, kCompletionTitle, mb::kIconWarning);
  return {};
}

}  // namespace

Outcome uninstall(UninstallContext& context) {
  Registry& registry = context.registry;
  ScopedKey software(registry), uninstall_key(registry), entry(registry);
  uint32_t e = registry.open_key(kHklm, u"Software", reg::kKeyRead, software.out());
  if (e == win_error::kSuccess)
    e = key_chain(registry, &Registry::open_key, software.get(),
                  {u"Microsoft", u"Windows", u"CurrentVersion", u"Uninstall"}, reg::kKeyRead,
                  &uninstall_key);
  if (e == win_error::kSuccess)
    e = registry.open_key(uninstall_key.get(), u"Lexor", reg::kKeyReadDelete, entry.out());
  if (e != win_error::kSuccess) return end_for_open_failure(context.messages, u"uninstall entry", e);

  const Location location = read_install_location(registry, entry.get());
  if (location.error != win_error::kSuccess)
    return end_for_open_failure(context.messages, u"InstallLocation", location.error);
  if (location.text.empty()) {
    context.messages.note(u"InstallLocation: empty, nothing to uninstall");
    return {};
  }
  context.messages.note(u"install directory: " + location.text);

  // The tree is removed where the file system resolves it, the place decided on.
  const PlaceDecision place = decide_place(
      location.text, context.places, refused_places(context.places, context.all_users_desktop));
  if (place.verdict != PlaceVerdict::kAllowed) {
    show_refusal(context.messages, location.text);
    return stopped(context.messages, u"not a Lexor installation folder, nothing removed");
  }
  if (const uint32_t e = remove_tree(context.files, place.resolved))
    return stopped(context.messages, u"the install directory cannot be listed", e);
  context.messages.note(u"files removed: the install directory's tree, where it could be");
  return remove_shortcut_and_keys(context, software.get(), uninstall_key.get(), entry);
}

}  // namespace tv
