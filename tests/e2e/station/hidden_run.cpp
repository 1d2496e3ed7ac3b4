// hidden_run.exe: runs a program where nobody can see it, as a deployment
// engine's SYSTEM job or a service does, for the end-to-end tests under Wine.
//
//   hidden_run.exe SECONDS COMMAND LINE...   (one argument, or several joined by blanks)
//     Starts the command line on a desktop of a new, invisible window station
//     (CreateWindowStationW, CreateDesktopW, STARTUPINFOW.lpDesktop) and waits
//     at most SECONDS. Prints "EXIT <code>" and ends with the program's exit
//     code; when the time runs out, terminates it, prints "TIMEOUT" and ends
//     with 124. A message box on that station is never answered, so a program
//     that waits on one shows up as TIMEOUT.
//   hidden_run.exe --flags
//     Ends with 11 when its own window station is visible (WSF_VISIBLE), 10
//     when it is not, 12 when it cannot tell: the harness checks the station.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

constexpr wchar_t kStation[] = L"tvhidden";
constexpr wchar_t kDesktop[] = L"nobody";

int own_station_flags() {
  USEROBJECTFLAGS flags = {};
  DWORD needed = 0;
  if (!GetUserObjectInformationW(GetProcessWindowStation(), UOI_FLAGS, &flags, sizeof flags,
                                 &needed))
    return 12;
  return (flags.dwFlags & WSF_VISIBLE) ? 11 : 10;
}

// The desktop is created inside the station by switching to it for a moment.
bool make_hidden_desktop() {
  HWINSTA mine = GetProcessWindowStation();
  HWINSTA hidden = CreateWindowStationW(kStation, 0, WINSTA_ALL_ACCESS, nullptr);
  if (hidden == nullptr || !SetProcessWindowStation(hidden)) return false;
  HDESK desk = CreateDesktopW(kDesktop, nullptr, nullptr, 0, GENERIC_ALL, nullptr);
  SetProcessWindowStation(mine);
  return desk != nullptr;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 2 && std::wcscmp(argv[1], L"--flags") == 0) return own_station_flags();
  if (argc < 3) {
    std::fprintf(stderr, "usage: hidden_run.exe SECONDS COMMAND LINE...\n");
    return 2;
  }
  const DWORD seconds = static_cast<DWORD>(_wtoi(argv[1]));
  // The arguments as the C runtime unquoted them, so that the harness can pass
  // a whole command line, quotes included, as one argument.
  std::wstring command = argv[2];
  for (int i = 3; i < argc; ++i) command.append(L" ").append(argv[i]);
  if (!make_hidden_desktop()) {
    std::fprintf(stderr, "cannot make the hidden station: error %lu\n", GetLastError());
    return 2;
  }
  std::wstring desktop = std::wstring(kStation) + L"\\" + kDesktop;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.lpDesktop = desktop.data();
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    std::fprintf(stderr, "cannot start the program: error %lu\n", GetLastError());
    return 2;
  }
  if (WaitForSingleObject(process.hProcess, seconds * 1000) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 124);
    std::printf("TIMEOUT\n");
    return 124;
  }
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  std::printf("EXIT %lu\n", code);
  return static_cast<int>(code);
}
