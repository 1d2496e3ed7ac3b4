// The contract tests' platform natively: an in-memory registry, and files
// under a temporary root.
#include <unistd.h>

#include <filesystem>

#include "platform/host/host_files.h"
#include "platform/host/host_places.h"
#include "platform/host/host_registry.h"
#include "platform/win_types.h"
#include "tests/contract/contract_platform.h"
#include "tests/unit/temp_dir.h"

namespace tv::contract {

namespace {

// Each scratch owns its own HostRegistry, so the key Software\TvContract under HKLM starts empty
// every time. The destructor closes it.
class HostRegistryScratch : public RegistryScratch {
 public:
  HostRegistryScratch() {
    registry_.create_key(kHklm, u"Software\\TvContract", reg::kKeyAllAccess, &key_);
  }
  ~HostRegistryScratch() override { registry_.close_key(key_); }
  Registry& registry() override { return registry_; }
  RegKey key() override { return key_; }
  std::u16string name() override { return u"TvContract"; }

 private:
  HostRegistry registry_;
  RegKey key_ = 0;
};

class HostFilesScratch : public FilesScratch {
 public:
  // Members initialize in declaration order: root_ comes before files_, which is built from it,
  // and files_ comes before places_, which refers to it.
  HostFilesScratch() : root_(make_root()), files_(root_) {
    // Creates the host directory root_/C/scratch, which matches the C:\scratch that directory()
    // answers.
    std::filesystem::create_directories(root_ + "/C/scratch");
  }
  ~HostFilesScratch() override {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(root_, ignored);
  }
  Files& files() override { return files_; }
  std::u16string directory() override { return u"C:\\scratch"; }
  Places& places() override { return places_; }
  bool link_directory(std::u16string_view target, std::u16string_view link) override {
    std::error_code error;
    // Both Windows paths go through files_.host_path. A failure answers false, and the links test
    // then falls back on TV_CONTRACT_LINKS.
    std::filesystem::create_directory_symlink(files_.host_path(target), files_.host_path(link),
                                              error);
    return !error;
  }

 private:
  static std::string make_root() {
    return test::make_temp_dir("tvcontract.");
  }
  std::string root_;
  HostFiles files_;
  HostPlaces places_{files_};
};

}  // namespace

std::unique_ptr<RegistryScratch> make_registry_scratch() {
  return std::make_unique<HostRegistryScratch>();
}
std::unique_ptr<FilesScratch> make_files_scratch() { return std::make_unique<HostFilesScratch>(); }

}  // namespace tv::contract
