/*
 * Registers this release in the registry. register_release opens HKLM\Software, creates the family
 * key three levels down and finds the highest release number among its sub-keys. A number above
 * this build's stops with the newer-version message. Otherwise it creates the version key named
 * release::kBuildDate (through carry_from when an earlier release exists), then the Servers key,
 * then applies the customization block and writes the uninstall entry. Each stop returns an
 * Outcome holding the step text and the Windows error. previous_installation only opens keys for
 * reading.
 */
#include "registry/registration.h"

#include <optional>

#include "platform/registry_access.h"
#include "platform/text.h"
#include "platform/win_types.h"
#include "product/exit_codes.h"
#include "product/release.h"
#include "registry/carry_over.h"
#include "registry/version_keys.h"

namespace tv {

namespace {

// Message texts and titles: cannot_create uses the first pair, the count failure the second, the
// newer-release stop the last.
constexpr std::u16string_view kCannotCreate = u"Cannot create regisitry keys required";
constexpr std::u16string_view kRegistryError = u"Registry error";
constexpr std::u16string_view kCannotCount = u"Unable to open registry key for writing.";
constexpr std::u16string_view kSystemError = u"System Error";
constexpr std::u16string_view kNewerVersion =
    u"This system already has a newer version of the Lexor software installed than this one.   "
    u"You cannot install this version unless you manually uninstall the current one.";
constexpr std::u16string_view kNewerVersionTitle = u"Newer Version";

// A registration that stopped at step on a failed call, exit code 1 for the run.
Outcome failed_at(std::u16string_view step, uint32_t error) {
  return {kExitInstallFailed, error, step};
}

Outcome cannot_create(Messages& messages, std::u16string_view step, uint32_t error) {
  messages.show(kCannotCreate, kRegistryError, mb::kOk);
  return failed_at(step, error);
}

void set_number(Registry& registry, RegKey key, std::u16string_view name, uint32_t number) {
  // Least significant byte first, the layout REG_DWORD holds: 0x01020304 is stored as 04 03 02 01.
  const uint8_t bytes[4] = {static_cast<uint8_t>(number), static_cast<uint8_t>(number >> 8),
                            static_cast<uint8_t>(number >> 16), static_cast<uint8_t>(number >> 24)};
  // The result of set_value is not looked at, so a value that cannot be set never stops
  // registration.
  registry.set_value(key, name, reg::kDword, bytes, sizeof bytes);
}

// Writes the uninstall entry Lexor under Software\Microsoft\...\Uninstall: how
// Windows lists the installation and the commands that remove it.
Outcome write_uninstall_entry(Registry& registry, RegKey software, const RegistrationInput& input) {
  ScopedKey uninstall(registry);
  // The four names are opened in turn below software; a non-zero result is the Windows error, and
  // nothing is written then.
  if (const uint32_t e = key_chain(registry, &Registry::open_key, software,
                                   {u"Microsoft", u"Windows", u"CurrentVersion", u"Uninstall"},
                                   reg::kKeyRead, &uninstall))
    return failed_at(u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall does not open", e);
  ScopedKey entry(registry);
  if (const uint32_t e = registry.create_key(uninstall.get(), u"Lexor", reg::kKeyAllAccess, entry.out()))
    return failed_at(u"the uninstall entry Lexor cannot be created", e);
  const std::u16string& dir = input.install_directory;
  set_string(registry, entry.get(), u"DisplayName",
           u"Lexor Version " + std::u16string(release::kVersionLabel));
  set_string(registry, entry.get(), u"DisplayIcon", input.client_program_path);
  // Quoted: unquoted, Windows would try "C:\Program.exe" first for a path
  // with a blank.
  set_string(registry, entry.get(), u"UninstallString", u"\"" + dir + u"\\tvsetup.exe\" /uninstall");
  set_string(registry, entry.get(), u"InstallLocation", dir);
  set_string(registry, entry.get(), u"DisplayVersion", std::u16string(release::kDisplayVersion));
  set_string(registry, entry.get(), u"Publisher", std::u16string(release::kPublisher));
  set_number(registry, entry.get(), u"EstimatedSize", input.estimated_size_kib);
  // NoModify and NoRepair of 1 leave removal as the only action Windows offers for the entry.
  set_number(registry, entry.get(), u"NoModify", 1);
  set_number(registry, entry.get(), u"NoRepair", 1);
  // Same program and options as UninstallString with /q added, built by the shared quoting helper.
  set_string(registry, entry.get(), u"QuietUninstallString",
           quoted_uninstaller_command(dir, u"/uninstall /q"));
  return {};
}

// Carries the settings of the previous version key into this
// release's key, which it creates: the result of that create, or nothing when
// the previous key does not open.
std::optional<uint32_t> carry_from(Registry& registry, RegKey family, uint32_t previous,
                                   ScopedKey* version) {
  CarriedSettings settings;
  {
    // old_key belongs to this inner scope, which ends before the new key is created.
    ScopedKey old_key(registry);
    // The name is the number printed as signed decimal, as release_number read it: 20170101 gives
    // "20170101", and 4294967295 (read from "-1") gives "-1" again.
    const std::u16string name = decimal(static_cast<int32_t>(previous));
    // A previous key that does not open yields nullopt, and register_release then creates the
    // version key with nothing carried.
    if (registry.open_key(family, name, reg::kKeyRead, old_key.out()) != 0) return std::nullopt;
    read_carried_settings(registry, old_key.get(), &settings);
  }
  const uint32_t created =
      registry.create_key(family, release::kBuildDate, reg::kKeyAllAccess, version->out());
  // Settings go only into a key that was created; otherwise just the error is returned.
  if (created == win_error::kSuccess) write_carried_settings(registry, version->get(), settings);
  return created;
}

}  // namespace

std::u16string quoted_uninstaller_command(std::u16string_view install_directory,
                                          std::u16string_view options) {
  std::u16string command = u"\"";
  command.append(install_directory).append(u"\\tvsetup.exe\" ").append(options);
  return command;
}

int registration_code(const Outcome& outcome) {
  if (outcome.exit_code == kExitOk) return 0;
  // Every exit code other than kExitOk and kExitNewerInstalled maps to 10.
  return outcome.exit_code == kExitNewerInstalled ? 5 : 10;
}

Outcome register_release(Registry& registry, Messages& messages, const RegistrationInput& input) {
  ScopedKey software(registry);
  if (const uint32_t e = registry.open_key(kHklm, u"Software", reg::kKeyAllAccess, software.out()))
    return failed_at(u"Software does not open", e);
  ScopedKey family(registry);  // Software\Tavrine\Corvelle\2.0
  if (const uint32_t e = key_chain(registry, &Registry::create_key, software.get(),
                                   {u"Tavrine", u"Corvelle", u"2.0"}, reg::kKeyAllAccess, &family))
    return cannot_create(messages, u"Software\\Tavrine\\Corvelle\\2.0 cannot be created", e);
  uint32_t count = 0;
  // The count bounds highest_release's scan; its failure shows the system-error box, not the
  // registry-error one.
  if (const uint32_t e = registry.subkey_count(family.get(), &count)) {
    messages.show(kCannotCount, kSystemError, mb::kOk);
    return failed_at(u"the release keys cannot be counted", e);
  }
  // 0 when no sub-key name reads as a number above 0, as with only a Servers key.
  const uint32_t previous = highest_release(registry, family.get(), count);
  // Strictly greater, so a release equal to this build goes on to carry-over and key creation.
  if (previous > release::kBuildDateNumber) {
    messages.show(kNewerVersion, kNewerVersionTitle, mb::kIconError);
    // Error 0: no call failed here.
    return {kExitNewerInstalled, 0, kNewerReleaseStep};
  }
  ScopedKey version(registry);
  std::optional<uint32_t> created;
  if (previous != 0) created = carry_from(registry, family.get(), previous, &version);
  // Reached with no earlier release or when its key did not open; the key is then created with
  // nothing carried.
  if (!created)
    created = registry.create_key(family.get(), release::kBuildDate, reg::kKeyAllAccess, version.out());
  // created holds the result of exactly one create_key call, from carry_from or from the line
  // above.
  if (*created != win_error::kSuccess)
    return cannot_create(messages, u"the version key 20180316 cannot be created", *created);
  ScopedKey servers(registry);
  // Servers sits under the family key, beside the version keys, not inside this release's key.
  if (const uint32_t e = registry.create_key(family.get(), u"Servers", reg::kKeyAllAccess, servers.out()))
    return cannot_create(messages, u"the Servers key cannot be created", e);
  // Its result is not checked, so the uninstall entry is written regardless.
  apply_block(input.block, registry, version.get());
  // The uninstall entry comes last; its outcome is the run's, though the family and version keys
  // already exist.
  return write_uninstall_entry(registry, software.get(), input);
}

bool previous_installation(Registry& registry) {
  ScopedKey software(registry);
  if (registry.open_key(kHklm, u"Software", reg::kKeyRead, software.out()) != 0) return false;
  ScopedKey uninstall(registry);
  if (key_chain(registry, &Registry::open_key, software.get(),
                {u"Microsoft", u"Windows", u"CurrentVersion", u"Uninstall"}, reg::kKeyRead,
                &uninstall) != win_error::kSuccess)
    return false;
  ScopedKey key(registry);
  // An uninstall entry alone is enough; the family chain is then not tried.
  if (registry.open_key(uninstall.get(), u"Lexor", reg::kKeyRead, key.out()) == 0) return true;
  // Otherwise key is reused for the two-level chain below Software, one level above the key
  // registration uses.
  return key_chain(registry, &Registry::open_key, software.get(), {u"Tavrine", u"Corvelle"},
                   reg::kKeyRead, &key) == win_error::kSuccess;
}

}  // namespace tv
