// Shell shortcuts (.lnk files). What a shortcut holds is decided by the logic;
// writing it is the platform's (the shell-link object on Windows).
#pragma once
#include <cstdint>
#include <string>

namespace tv {

struct ShortcutSpec {
  std::u16string link_path;          // the .lnk file, saved with fRemember TRUE
  std::u16string target;             // IShellLinkW::SetPath
  std::u16string working_directory;  // IShellLinkW::SetWorkingDirectory
  std::u16string description;        // IShellLinkW::SetDescription
};

class Shortcuts {
 public:
  virtual ~Shortcuts() = default;
  // Writes the shortcut. Returns 0, or the Windows error that left it unwritten
  // (an HRESULT that carries no Windows error comes back as it is).
  virtual uint32_t save(const ShortcutSpec& spec) = 0;
};

}  // namespace tv
