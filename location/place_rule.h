// The one rule for where Lexor may live. The installation run refuses every
// place the uninstaller would refuse to empty, and both decide on the path
// the file system resolves, so no spelling, link or short name reaches a
// place of the system or of its users.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/places.h"

namespace tv {

enum class PlaceVerdict {
  kAllowed,
  kNotAbsolute,   // relative, drive-relative ("C:x"), rooted without a drive, device
                  // path ("\\?\", "\\.\")
  kUnclearName,   // ".", "..", a name Windows would rewrite (trailing dot or blank), a
                  // stream, wildcard or control character
  kRoot,          // "C:\", "\\server\share", as typed or as resolved
  kSystemFolder,  // the Windows directory or inside it, a protected folder or one holding
                  // one, as typed or as resolved
  kLink,          // the folder itself is a junction, symbolic link or mount point
  kUnresolved,    // the file system cannot say where the path leads
};

// How a kSystemFolder place meets the place of the system it touches.
enum class SystemRelation {
  kIs,      // it is that place
  kInside,  // it lies inside the Windows directory
  kHolds,   // it holds that place
};

// Whose place a kSystemFolder place touches, for naming it.
enum class PlaceKind {
  kSystem,         // the Windows directory, a system folder or a shell folder
  kProfile,        // a user's profile folder
  kProfileFolder,  // a well-known folder of a user's profile (its Desktop, ...)
};

struct PlaceDecision {
  PlaceVerdict verdict = PlaceVerdict::kNotAbsolute;
  // On kAllowed: the folder as the file system resolves it, the deepest
  // existing folder resolved and the missing names after it; on
  // kSystemFolder, kRoot or kLink after resolving, the place it leads to;
  // empty otherwise.
  std::u16string resolved;
  // On kSystemFolder: the place of the system it touches, as the machine
  // names it (the Windows directory, one of ProtectedPlaces::folders, a
  // profile or one of its well-known folders), what kind of place that is,
  // and how; an exact match is preferred over one that holds or lies inside.
  bool windows_directory = false;  // the place touched is the Windows directory
  SystemRelation relation = SystemRelation::kIs;
  PlaceKind kind = PlaceKind::kSystem;
  std::u16string place;
};

// The places neither side uses: the machine's own and the all-users desktop,
// whose other shortcuts are not ours.
ProtectedPlaces refused_places(Places& places, std::u16string_view all_users_desktop);

// Decides whether location may hold an installation, and so be emptied by
// its uninstaller. The spelling is judged first (separators "/" and "\",
// doubled or trailing, and letter case do not matter), then the path the
// file system resolves, against refused and against the resolved forms of
// refused. A missing folder is decided on its deepest existing parent.
PlaceDecision decide_place(std::u16string_view location, Places& places,
                           const ProtectedPlaces& refused);

// The same for several spellings of one place, the protected places resolved
// once for all: the first refusal, else the last spelling's decision (an
// empty list names no place: kNotAbsolute).
PlaceDecision decide_place(std::initializer_list<std::u16string_view> spellings, Places& places,
                           const ProtectedPlaces& refused);

}  // namespace tv
