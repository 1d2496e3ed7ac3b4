/*
 * Start-up of the installer. run_installer fills the process-wide App state, registers the three
 * page classes and maps the archive and licence resources. plan_startup then decides from the
 * command line tail, whether the running image is customized, and environment. The run either ends
 * at once, runs the uninstaller, or opens the custom or licence page and pumps messages until a
 * page posts quit, after which the exit code is read from app().
 */
#include "shell/installer_win.h"

#include <string>

#include "custom/block.h"
#include "custom/custom_page_win.h"
#include "platform/text.h"
#include "platform/win32/win32_platform.h"
#include "product/release.h"
#include "shell/licence_page_win.h"
#include "shell/location_page_win.h"
#include "shell/startup.h"
#include "uninstall/uninstall_win.h"
#include "window/app_win.h"
#include "window/page_layout.h"

namespace tv {

namespace {

bool register_page_class(HINSTANCE instance, const wchar_t* name, WNDPROC procedure) {
  WNDCLASSW page = {};
  page.style = CS_HREDRAW | CS_VREDRAW;
  page.lpfnWndProc = procedure;
  page.hInstance = instance;
  // Every page class shares these settings; only the class name and the procedure differ.
  page.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(40));
  page.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  page.lpszClassName = name;
  return RegisterClassW(&page) != 0;
}

template <typename View>
View map_resource(HINSTANCE instance, int id) {
  // The resource's type and name are looked up by the same id.
  HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(id));
  if (found == nullptr) return View{};
  HGLOBAL loaded = LoadResource(instance, found);
  const DWORD size = SizeofResource(instance, found);
  // A failed LoadResource or LockResource leaves bytes null, giving an empty view.
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (bytes == nullptr) return View{};
  if constexpr (std::is_same_v<View, ArchiveView>) {
    return ArchiveView{static_cast<const uint8_t*>(bytes), size};
  } else {
    return View(static_cast<const char*>(bytes), size);
  }
}

int message_loop() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  // The pages record the exit code in app() before they post quit.
  return app().exit_code;
}

}  // namespace

int run_installer(HINSTANCE instance, Environment& environment) {
  App& state = app();
  state.instance = instance;
  state.face_brush = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  // Without USERPROFILE an empty profile path is passed on.
  state.all_users_desktop = all_users_desktop(environment.variable(u"USERPROFILE").value_or(u""));

  // Short-circuits at the first class that fails to register and returns 0 with no message.
  if (!register_page_class(instance, kLicencePageClass, licence_page_procedure) ||
      !register_page_class(instance, kLocationPageClass, location_page_procedure) ||
      !register_page_class(instance, kCustomPageClass, custom_page_procedure))
    return 0;

  // A missing resource leaves an empty view here; nothing is checked before the pages use it.
  state.archive = map_resource<ArchiveView>(instance, 500);
  state.licence = map_resource<std::string_view>(instance, 501);
  state.rect = page_rect(GetSystemMetrics(SM_CXFULLSCREEN), GetSystemMetrics(SM_CYFULLSCREEN));

  // No owner window exists yet, so start-up messages have none.
  Win32Messages messages(nullptr);
  const StartupPlan plan = plan_startup(command_line_tail(GetCommandLineA()),
                                        is_customized(own_block()), environment, messages);
  switch (plan.step) {
    case FirstStep::kEnd:
      return plan.exit_code;
    case FirstStep::kUninstall:
      return run_uninstall(plan.silent);
    case FirstStep::kCustomPage:
      open_custom_page();
      return message_loop();
    case FirstStep::kLicencePage:
      // Set before the page opens, because the licence page reads app().quiet inside its own
      // WM_CREATE.
      state.quiet = plan.quiet;
      state.no_check = plan.no_check;
      open_licence_page(release::kTitleWithVersion);
      return message_loop();
  }
  // Reached only by a step value outside the four handled above.
  return 0;
}

}  // namespace tv
