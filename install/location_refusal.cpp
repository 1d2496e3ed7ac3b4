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
    case PlaceVerdict::kSystemFolder:
      return u"it is the Windows directory or a folder inside it, a folder of the system or of "
             u"its users, or a folder that holds one. Choose a folder of its own for the Lexor "
             u"system.";
    case PlaceVerdict::kLink:
      return u"it is a link to another folder. Choose a folder of its own for the Lexor system.";
    case PlaceVerdict::kUnresolved:
      return u"Windows cannot tell which folder it leads to.";
    case PlaceVerdict::kAllowed:
      break;
  }
  return u"";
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
  if (leads_elsewhere) text.append(u", which leads to \"").append(decision.resolved).append(u"\"");
  text.append(u": ").append(reason(decision.verdict));
  return text;
}

}  // namespace tv
