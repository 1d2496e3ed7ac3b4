// The uninstaller against Windows: the real registry, files and message boxes,
// and the folders this machine names as its own, which are never emptied.
#include <shlobj.h>

#include "platform/win32/win32_platform.h"
#include "shell/app_win.h"
#include "uninstall/uninstall.h"
#include "uninstall/uninstall_win.h"

namespace tv {

namespace {

// The places SHGetFolderPathW knows; one that this Windows lacks is skipped.
constexpr int kProtectedFolderIds[] = {
    CSIDL_PROGRAM_FILES,        CSIDL_PROGRAM_FILESX86,   CSIDL_PROGRAM_FILES_COMMON,
    CSIDL_PROGRAM_FILES_COMMONX86, CSIDL_COMMON_APPDATA,  CSIDL_APPDATA,
    CSIDL_LOCAL_APPDATA,        CSIDL_PROFILE,            CSIDL_DESKTOPDIRECTORY,
    CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_PERSONAL,        CSIDL_COMMON_DOCUMENTS,
    CSIDL_STARTMENU,            CSIDL_COMMON_STARTMENU,   CSIDL_FONTS,
    CSIDL_WINDOWS,              CSIDL_SYSTEM,             CSIDL_SYSTEMX86,
};

std::u16string folder_path(int id) {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, id, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
  return u16(path);
}

// Everything up to the last separator: the Users folder from a profile.
std::u16string parent_of(std::u16string path) {
  while (!path.empty() && (path.back() == u'\\' || path.back() == u'/')) path.pop_back();
  const size_t cut = path.find_last_of(u"\\/");
  return cut == std::u16string::npos ? std::u16string() : path.substr(0, cut);
}

std::vector<std::u16string> protected_folders(Environment& environment) {
  std::vector<std::u16string> folders;
  for (int id : kProtectedFolderIds)
    if (std::u16string path = folder_path(id); !path.empty()) folders.push_back(path);
  folders.push_back(parent_of(folder_path(CSIDL_PROFILE)));
  // A 32-bit process on 64-bit Windows is shown "Program Files (x86)" for
  // CSIDL_PROGRAM_FILES; the native folder comes from the environment.
  for (const char16_t* name : {u"ProgramW6432", u"ProgramFiles"})
    if (auto value = environment.variable(name)) folders.push_back(*value);
  return folders;
}

}  // namespace

int run_uninstall(bool silent) {
  Win32Registry registry;
  Win32Files files;
  Win32Messages messages(nullptr);
  Win32Environment environment;
  UninstallContext context{registry, files, messages, app().all_users_desktop,
                           environment.variable(u"windir").value_or(folder_path(CSIDL_WINDOWS)),
                           protected_folders(environment), silent};
  return uninstall(context);
}

}  // namespace tv
