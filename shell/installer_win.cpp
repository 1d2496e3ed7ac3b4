#include "shell/installer_win.h"

#include <shlobj.h>

#include <string>

#include "custom/block.h"
#include "custom/custom_page_win.h"
#include "platform/text.h"
#include "platform/win32/win32_platform.h"
#include "product/exit_codes.h"
#include "product/release.h"
#include "shell/app_win.h"
#include "shell/licence_page_win.h"
#include "shell/location_page_win.h"
#include "shell/startup.h"
#include "uninstall/uninstall_win.h"

namespace tv {

namespace {

constexpr std::u16string_view kAdminTitle = u"Administrator rights needed";
constexpr std::u16string_view kAdminText =
    u"To correctly install/update/uninstall the Lexor software you must run this program with "
    u"ADMINISTRATOR rights. You may continue to run this program without administrator rights, "
    u"however the Lexor software cannot be installed in its standard location, only the currently "
    u"logged in user will be able to access Lexor and previous versions of the software installed "
    u"by other users may not be correctly updated.\n\n"
    u"If you understand these restrictions and wish to continue installing without ADMINISTRATOR "
    u"rights choose YES below, otherwise choose NO and restart the program with administrator "
    u"rights.";

std::u16string read_userprofile() {
  Win32Environment environment;
  return environment.variable(u"USERPROFILE").value_or(u"");
}

bool register_page_class(HINSTANCE instance, const wchar_t* name, WNDPROC procedure) {
  WNDCLASSW page = {};
  page.style = CS_HREDRAW | CS_VREDRAW;
  page.lpfnWndProc = procedure;
  page.hInstance = instance;
  page.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(40));
  page.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  page.lpszClassName = name;
  return RegisterClassW(&page) != 0;
}

template <typename View>
View map_resource(HINSTANCE instance, int id) {
  HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(id));
  if (found == nullptr) return View{};
  HGLOBAL loaded = LoadResource(instance, found);
  const DWORD size = SizeofResource(instance, found);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (bytes == nullptr) return View{};
  if constexpr (std::is_same_v<View, ArchiveView>) {
    return ArchiveView{static_cast<const uint8_t*>(bytes), size};
  } else {
    return View(static_cast<const char*>(bytes), size);
  }
}

// Answers whether to go on: administrators go on at once; others choose (on
// a window station nobody can see, the box answers YES unseen).
bool administrator_prompt() {
  if (IsUserAnAdmin()) return true;
  return Win32Messages(nullptr).show(kAdminText, kAdminTitle, MB_ICONERROR | MB_YESNO) != IDNO;
}

std::u16string custom_refusal_text() {
  return std::u16string(
             u"This install program has already been customized and may not be used to create "
             u"another customized version.  Please obtain a non-customized copy from ") +
         std::u16string(release::kReleasePageUrl) +
         u" in order to be able to create a customized install file.";
}

int message_loop() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return app().exit_code;
}

}  // namespace

int run_installer(HINSTANCE instance) {
  App& state = app();
  state.instance = instance;
  state.face_brush = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  state.all_users_desktop = all_users_desktop(read_userprofile());

  if (!register_page_class(instance, L"LicenseBox", licence_page_procedure) ||
      !register_page_class(instance, L"LocationBox", location_page_procedure) ||
      !register_page_class(instance, L"CustomBox", custom_page_procedure))
    return 0;

  state.archive = map_resource<ArchiveView>(instance, 500);
  state.licence = map_resource<std::string_view>(instance, 501);
  state.rect = page_rect(GetSystemMetrics(SM_CXFULLSCREEN), GetSystemMetrics(SM_CYFULLSCREEN));

  const std::string_view tail = command_line_tail(GetCommandLineA());
  const Option option = decide_option(tail);
  if (option == Option::kCustom) {
    if (is_customized(own_block())) {
      Win32Messages(nullptr).show(custom_refusal_text(), u"Can't cutomize", MB_ICONERROR);
      return kExitCustomizeRefused;
    }
    create_page(L"CustomBox", release::kCustomTitle);
    return message_loop();
  }
  if (!administrator_prompt()) return 0;
  if (option == Option::kUninstall) return run_uninstall(is_silent_uninstall(tail));
  state.quiet = option == Option::kQuiet;
  state.no_check = option == Option::kNoCheck;
  create_page(L"LicenseBox", release::kTitleWithVersion);
  return message_loop();
}

}  // namespace tv
