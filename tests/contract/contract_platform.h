// What the contract tests run against: natively the host layer (HostRegistry,
// HostFiles), under Wine the Windows layer. Each scratch place is empty when
// made and removed with everything in it when destroyed.
#pragma once
#include <memory>
#include <string>

#include "platform/files.h"
#include "platform/places.h"
#include "platform/registry.h"

namespace tv::contract {

class RegistryScratch {
 public:
  virtual ~RegistryScratch() = default;
  virtual Registry& registry() = 0;
  // An empty key under HKLM\Software, open with KEY_ALL_ACCESS.
  virtual RegKey key() = 0;
  // Its name under HKLM\Software.
  virtual std::u16string name() = 0;
};

class FilesScratch {
 public:
  virtual ~FilesScratch() = default;
  virtual Files& files() = 0;
  // An existing empty directory, as a Windows path without a trailing separator.
  virtual std::u16string directory() = 0;
  // Where paths lead, on the same file system.
  virtual Places& places() = 0;
  // Makes link a directory link to target (a symbolic link natively, a
  // directory symbolic link on Windows); false when the system cannot.
  virtual bool link_directory(std::u16string_view target, std::u16string_view link) = 0;
};

std::unique_ptr<RegistryScratch> make_registry_scratch();
std::unique_ptr<FilesScratch> make_files_scratch();

}  // namespace tv::contract
