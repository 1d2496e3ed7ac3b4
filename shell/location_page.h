// The location page's logic: the layout of its controls, its painted
// sentences, the status line, what its commands do, and how the end of an
// installation run ends the program. location_page_win.cpp carries them out.
#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "install/install_run.h"
#include "window/page_layout.h"

namespace tv {

// Control ids of the location page.
namespace location_id {
constexpr int kDirectory = 1;
constexpr int kCancel = 2;
constexpr int kInstall = 3;
constexpr int kBack = 4;
}  // namespace location_id

// The directory field takes at most this many characters (EM_LIMITTEXT).
constexpr int kDirectoryFieldLimit = 100;

struct LocationLayout {
  ControlBox directory, cancel, install, back;
};

// Positions of the location page's controls for a page created w x hp.
LocationLayout location_layout(int w, int hp, LayoutUnits units);

// The four painted sentences, placed with the line height of ANSI_VAR_FONT.
std::array<PaintedText, 4> location_sentences(int painted_line_height);

// The status line is formatted into a buffer of this many characters, its
// terminator included.
constexpr size_t kStatusBufferSize = 1024;

// The status-line text for the run's progress: empty in state 0, the
// verification offset in state 1, the target path in state 2 ("Upgrading: "
// when the upgrade flag is set). Cut to fit the status buffer.
std::u16string status_line(const InstallProgress& progress);

// The status line is drawn at x = 20, 140 above the client area's bottom.
constexpr int status_line_y(int client_bottom) { return client_bottom - 140; }

enum class LocationAction { kNothing, kQuit, kInstall, kBack };

// What a WM_COMMAND does: only notification code 0 is acted on.
LocationAction location_command(unsigned notification, unsigned id);

// How a run's outcome ends the program.
struct RunEnd {
  bool quit = false;  // post the quit message
  int exit_code = 0;  // the process exit code when it quits
};

// The run's exit code ends the program, except for a refused directory in the
// wizard, which leaves the page for another try (in quiet mode nobody could
// correct it: the program then ends as failed).
RunEnd run_end(const Outcome& outcome, bool quiet);

}  // namespace tv
