/*
 * The location page's logic with no window calls: control positions, the four painted sentences,
 * the status line for the installation's progress, the mapping of commands to actions, and
 * run_end, which decides from an outcome whether the run ends and with which exit code.
 */
#include "shell/location_page.h"

#include "platform/text.h"
#include "product/exit_codes.h"

namespace tv {

namespace {
constexpr int kMargin = 20;
constexpr int kRightMargin = 30;
}  // namespace

LocationLayout location_layout(int w, int hp, LayoutUnits units) {
  // Buttons 1 to 3 of the row with a right margin of 30, so Back lands third, beside Install.
  return {
      .directory = {kMargin, 150, w - 48, 16},
      .cancel = row_button(w, hp, units, 1, kRightMargin),
      .install = row_button(w, hp, units, 2, kRightMargin),
      .back = row_button(w, hp, units, 3, kRightMargin),
  };
}

std::array<PaintedText, 4> location_sentences(int painted_line_height) {
  const int l = painted_line_height;
  // Sentences at 1, 3, 5 and 8 line heights, leaving a gap above the directory label.
  return {{
      {kMargin, l, u"The software will now be installed in the directory shown below."},
      {kMargin, 3 * l, u"You may change this directory if it is not suitable for your system."},
      {kMargin, 5 * l,
       u"When you are ready, click the Install button to begin the installation."},
      {kMargin, 8 * l, u"Installation Directory:"},
  }};
}

std::u16string status_line(const InstallProgress& progress) {
  std::u16string line;
  // State 1 reports verification, state 2 the file being written; any other state gives an empty
  // line.
  switch (progress.install_state) {
    case 1:
      line = u"Verifying Contents of archive: " + decimal(progress.verification_progress);
      break;
    case 2:
      line = (progress.upgrade ? u"Upgrading: " : u"Installing: ") + progress.target_path;
      break;
    default:
      break;
  }
  // Cut to kStatusBufferSize - 1 units, leaving room for a terminator in the status buffer.
  if (line.size() > kStatusBufferSize - 1) line.resize(kStatusBufferSize - 1);
  return line;
}

LocationAction location_command(unsigned notification, unsigned id) {
  if (notification != 0) return LocationAction::kNothing;
  switch (id) {
    case location_id::kCancel:
      return LocationAction::kQuit;
    case location_id::kInstall:
      return LocationAction::kInstall;
    case location_id::kBack:
      return LocationAction::kBack;
    default:
      return LocationAction::kNothing;
  }
}

RunEnd run_end(const Outcome& outcome, bool quiet) {
  // Only a refused directory without quiet mode returns false and kExitOk; everything else,
  // including that refusal in quiet mode, returns true with the outcome's own exit code.
  if (outcome.step == install_step::kDirectoryRefused && !quiet) return {false, kExitOk};
  return {true, outcome.exit_code};
}

}  // namespace tv
