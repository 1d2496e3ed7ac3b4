// Win32Shortcuts: the desktop shortcut through the shell-link object, reported
// with the Windows error of the first call that failed.
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "platform/win32/win32_platform.h"

namespace tv {

namespace {

// The Windows error an HRESULT carries (0x80070003 is 3); any other failure
// is returned as it is, so the log still names it.
uint32_t error_of(HRESULT result) {
  if (SUCCEEDED(result)) return ERROR_SUCCESS;
  if (HRESULT_FACILITY(result) == FACILITY_WIN32) return HRESULT_CODE(result);
  return static_cast<uint32_t>(result);
}

// Every field is set and the file saved, as always; the first failure is the answer.
HRESULT fill_and_save(IShellLinkW* link, const ShortcutSpec& spec) {
  const std::wstring target = wide_string(spec.target);
  const std::wstring directory = wide_string(spec.working_directory);
  const std::wstring description = wide_string(spec.description);
  const std::wstring file = wide_string(spec.link_path);
  HRESULT first = link->SetPath(target.c_str());
  const auto keep_first = [&first](HRESULT result) {
    if (SUCCEEDED(first)) first = result;
  };
  keep_first(link->SetWorkingDirectory(directory.c_str()));
  keep_first(link->SetDescription(description.c_str()));
  IPersistFile* persist = nullptr;
  const HRESULT queried = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist));
  if (FAILED(queried)) return queried;
  const HRESULT saved = persist->Save(file.c_str(), TRUE);
  persist->Release();
  // A file that was not saved matters more than a field that was not set.
  return FAILED(saved) ? saved : first;
}

}  // namespace

uint32_t Win32Shortcuts::save(const ShortcutSpec& spec) {
  // COM already set up in another mode by this thread still serves the call;
  // only our own initialization is undone.
  const bool initialized = SUCCEEDED(CoInitialize(nullptr));
  IShellLinkW* link = nullptr;
  HRESULT result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_IShellLinkW, reinterpret_cast<void**>(&link));
  if (SUCCEEDED(result)) {
    result = fill_and_save(link, spec);
    link->Release();
  }
  if (initialized) CoUninitialize();
  return error_of(result);
}

}  // namespace tv
