/*
 * Forms install paths by plain string joining. Only one trailing separator is dropped, and a name
 * is appended after a backslash unchanged.
 */
#include "payload/install_paths.h"

#include "platform/text.h"

namespace tv {

std::u16string install_directory_from_text(std::u16string_view text) {
  std::u16string directory(text);
  if (!directory.empty() && is_separator(directory.back())) directory.pop_back();
  return directory;
}

std::u16string install_path(std::u16string_view directory, std::u16string_view name) {
  std::u16string path(directory);
  path += u'\\';
  path += name;
  return path;
}

}  // namespace tv
