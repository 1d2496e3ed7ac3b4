// The licence page's logic: the licence text split into list entries, the
// layout of its controls, its painted sentences, and what its commands do.
// The window procedure (licence_page_win.cpp) only carries these out.
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "window/page_layout.h"

namespace tv {

// Longest list entry: a licence line holds at most this many characters.
constexpr size_t kMaxLicenceLine = 89;

// The next list entry of the licence text at *offset, advancing *offset past
// it; nullopt once the text is used up. A line ends at CR and the byte after
// the CR is skipped whatever it is; a line longer than kMaxLicenceLine is
// continued in the next entry, so nothing is lost; a last line without CR is
// an entry of its own. Never reads past the text.
std::optional<std::string_view> next_licence_entry(std::string_view text, size_t* offset);

// Control ids of the licence page.
namespace licence_id {
constexpr int kList = 1;
constexpr int kCancel = 2;
constexpr int kNext = 3;
constexpr int kAccept = 4;
}  // namespace licence_id

struct LicenceLayout {
  ControlBox list, cancel, next, accept;
};

// Positions of the licence page's controls for a page created w x hp with
// the layout units of its own window's default font.
LicenceLayout licence_layout(int w, int hp, LayoutUnits units);

// The two painted sentences, placed with the line height of ANSI_VAR_FONT.
std::array<PaintedText, 2> licence_sentences(int painted_line_height);

enum class LicenceAction { kNothing, kQuit, kNext };

// What a WM_COMMAND does: only notification code 0 is acted on.
LicenceAction licence_command(unsigned notification, unsigned id);

// The accept rule on Next: true goes on to the location page; false shows the
// "License" message (Next disabled while it shows) and stays.
constexpr bool may_go_on(bool accept_ticked) { return accept_ticked; }

// The message shown when Next is pressed without the accept box ticked.
constexpr std::u16string_view kLicenseTitle = u"License";
constexpr std::u16string_view kLicenseText =
    u"This software will not be installed unless the software\n"
    u"license is agreed to by checking off the `I agree` box\n"
    u"at the bottom of the page.";

}  // namespace tv
