// The names tvpack accepts into an archive: 8-bit (Latin-1), creatable by
// Windows, and short enough under the default install directory.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace tv::tvpack {


// Converts a file name from the Linux file system (UTF-8) to the archive's
// one byte per character. False when the name is not valid UTF-8 or holds a
// character above U+00FF.
bool to_archive_bytes(std::string_view utf8, std::string* out);

// Empty when Windows can create `component` (8-bit) as a file or directory
// name; otherwise the reason it cannot.
std::string component_problem(std::string_view component);

// Empty when the full archive name fits the installation run's path limit
// under the default install directory.
std::string length_problem(std::string_view name);

// Folds A-Z and the Latin-1 capitals to lower case, as Windows compares names.
constexpr char fold_case(char ch) {
  const auto c = static_cast<unsigned char>(ch);
  return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ? static_cast<char>(c + 0x20) : ch;
}
std::string fold_case(std::string_view name);

}  // namespace tv::tvpack
