// Win32Shortcuts: the desktop shortcut through the shell-link object. No
// result is reported; a shortcut that cannot be made is simply missing.
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "platform/win32/win32_platform.h"

namespace tv {

namespace {

void fill_and_save(IShellLinkW* link, const ShortcutSpec& spec) {
  const std::wstring target = wide_string(spec.target);
  const std::wstring directory = wide_string(spec.working_directory);
  const std::wstring description = wide_string(spec.description);
  const std::wstring file = wide_string(spec.link_path);
  link->SetPath(target.c_str());
  link->SetWorkingDirectory(directory.c_str());
  link->SetDescription(description.c_str());
  IPersistFile* persist = nullptr;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist)))) {
    persist->Save(file.c_str(), TRUE);
    persist->Release();
  }
}

}  // namespace

void Win32Shortcuts::save(const ShortcutSpec& spec) {
  CoInitialize(nullptr);
  IShellLinkW* link = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                 reinterpret_cast<void**>(&link)))) {
    fill_and_save(link, spec);
    link->Release();
  }
  CoUninitialize();
}

}  // namespace tv
