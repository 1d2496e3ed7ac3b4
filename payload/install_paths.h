// The paths the installation run forms under the install directory, and
// their limits. Shared by the run and by tvpack, which checks that an
// archive's records fit them before a release ships.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace tv {

// Longest image path and target path the run forms; a longer one is refused
// at its step, never cut.
constexpr size_t kMaxRunPath = 255;
// Longest install directory (the directory field's limit).
constexpr size_t kMaxInstallDirectory = 100;

// The install directory the run works in for the text typed: one trailing
// separator ("\" or "/") dropped, nothing else changed.
std::u16string install_directory_from_text(std::u16string_view text);

// A record's path: the install directory, one backslash, the record's name.
std::u16string install_path(std::u16string_view directory, std::u16string_view name);

}  // namespace tv
