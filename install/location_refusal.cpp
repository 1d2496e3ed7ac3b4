/*
 * Builds the "Invalid Path" text for a refused place decision. The text opens by quoting the typed
 * directory, adds where the file system says it leads when that is known, then gives the reason.
 * Spelling, root, link and unresolved verdicts take a fixed sentence from a table. A system-folder
 * verdict is phrased from the decision's place, kind and relation, and ends with the advice to
 * choose a folder of its own. kAllowed yields empty text.
 */
#include "install/location_refusal.h"

namespace tv {

namespace {

std::u16string_view reason(PlaceVerdict verdict) {
  switch (verdict) {
    case PlaceVerdict::kNotAbsolute:
      return u"it is not a full path. Type a drive letter and the whole path of a folder, such "
             u"as C:\\Lexor.";
    case PlaceVerdict::kUnclearName:
      return u"Windows would read one of its names as another (\".\", \"..\", a name ending in "
             u"a dot or a blank, or a character that a folder name cannot hold).";
    case PlaceVerdict::kRoot:
      return u"it is the root of a drive or share. Choose a folder of its own for the Lexor "
             u"system.";
    case PlaceVerdict::kLink:
      return u"it is a link to another folder. Choose a folder of its own for the Lexor system.";
    case PlaceVerdict::kUnresolved:
      return u"Windows cannot tell which folder it leads to.";
    case PlaceVerdict::kSystemFolder:  // said by system_place_reason, naming the place
    case PlaceVerdict::kAllowed:
      break;
  }
  // Reached only for kSystemFolder and kAllowed, which location_refusal_text never passes here.
  return u"";
}

// What a protected place other than the Windows directory is.
std::u16string_view kind_of(PlaceKind kind) {
  switch (kind) {
    case PlaceKind::kProfile: return u"a user's profile";
    case PlaceKind::kProfileFolder: return u"a folder of a user's profile";
    case PlaceKind::kSystem: break;
  }
  // kSystem, and any value outside the enumerators, gets the generic phrase.
  return u"a folder of the system or of its users";
}

constexpr std::u16string_view kOwnFolder = u" Choose a folder of its own for the Lexor system.";

// Which place of the system the folder touches, and how, named as the
// machine names it.
std::u16string system_place_reason(const PlaceDecision& decision) {
  const std::u16string quoted = u"\"" + decision.place + u"\"";
  std::u16string text;
  if (decision.windows_directory) {
    switch (decision.relation) {
      case SystemRelation::kIs: text = u"it is the Windows directory."; break;
      case SystemRelation::kInside: text = u"it is inside the Windows directory " + quoted + u"."; break;
      case SystemRelation::kHolds: text = u"it holds the Windows directory " + quoted + u"."; break;
    }
  } else {
    const std::u16string_view what = kind_of(decision.kind);
    // Only a held place is quoted, because kIs already names it by its kind; kInside comes only
    // with the Windows directory, so it never arrives in this branch.
    if (decision.relation == SystemRelation::kHolds)
      text.append(u"it holds ").append(quoted).append(u", ").append(what).append(u".");
    else
      text.append(u"it is ").append(what).append(u".");
  }
  // Every system-place reason ends with the same advice, which the table's root and link sentences
  // also carry.
  return text.append(kOwnFolder);
}

}  // namespace

std::u16string location_refusal_text(std::u16string_view directory, const PlaceDecision& decision) {
  if (decision.verdict == PlaceVerdict::kAllowed) return {};
  std::u16string text = u"You are not permitted to install into \"";
  text.append(directory).append(u"\"");
  // Named only when the file system, not the spelling, showed where it leads.
  const bool leads_elsewhere = !decision.resolved.empty() &&
                               (decision.verdict == PlaceVerdict::kSystemFolder ||
                                decision.verdict == PlaceVerdict::kRoot);
  // Resolved is empty when the spelling alone was refused, so in that case the typed text is all
  // that is shown.
  if (leads_elsewhere) text.append(u", which leads to \"").append(decision.resolved).append(u"\"");
  text.append(u": ");
  // Returns here because reason() has no sentence for kSystemFolder.
  if (decision.verdict == PlaceVerdict::kSystemFolder) return text + system_place_reason(decision);
  text.append(reason(decision.verdict));
  return text;
}

}  // namespace tv
