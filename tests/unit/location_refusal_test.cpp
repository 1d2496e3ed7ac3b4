// The location page's refusals, each text whole: the folder as typed, where
// the file system says it leads when that decided, and why.
#include "install/location_refusal.h"

#include <gtest/gtest.h>

#include "platform/text.h"

namespace tv {
namespace {

using V = PlaceVerdict;
using R = SystemRelation;
using K = PlaceKind;

// Sets only the verdict and the resolved path and leaves every other field at its default. This
// suits refusals that name no system place.
PlaceDecision plain(PlaceVerdict verdict, std::u16string resolved) {
  PlaceDecision decision;
  decision.verdict = verdict;
  decision.resolved = std::move(resolved);
  return decision;
}

// The kind defaults to kSystem. windows_directory picks the Windows-directory wording, and the
// relation (kIs, kInside, kHolds) picks "it is", "it is inside" or "it holds". The place is named
// in the text only for kInside and kHolds.
PlaceDecision system(std::u16string resolved, bool windows_directory, SystemRelation relation,
                     std::u16string place, PlaceKind kind = PlaceKind::kSystem) {
  PlaceDecision decision;
  decision.kind = kind;
  decision.verdict = V::kSystemFolder;
  decision.resolved = std::move(resolved);
  decision.windows_directory = windows_directory;
  decision.relation = relation;
  decision.place = std::move(place);
  return decision;
}

// The folder is quoted exactly as typed, slashes included. "which leads to" is added only when
// resolved is non-empty and differs from the typed text, so Linked, whose resolved path equals its
// typed one, gets no such clause. kOwn follows root, system and link refusals but not path-syntax
// or unresolved ones, and an allowed place gives an empty text.
TEST(LocationRefusal, NamesTheFolderAndSaysWhy) {
  const std::u16string kOwn = u" Choose a folder of its own for the Lexor system.";
  const struct {
    std::u16string_view typed;
    PlaceDecision decision;
    std::u16string text;
  } kCases[] = {
      {u"Lexor", plain(V::kNotAbsolute, u""),
       u"You are not permitted to install into \"Lexor\": it is not a full path. Type a drive "
       u"letter and the whole path of a folder, such as C:\\Lexor."},
      {u"C:\\Apps\\..", plain(V::kUnclearName, u""),
       u"You are not permitted to install into \"C:\\Apps\\..\": Windows would read one of its "
       u"names as another (\".\", \"..\", a name ending in a dot or a blank, or a character "
       u"that a folder name cannot hold)."},
      {u"C:\\", plain(V::kRoot, u""),
       u"You are not permitted to install into \"C:\\\": it is the root of a drive or share." +
           kOwn},
      {u"C:\\to-d", plain(V::kRoot, u"D:\\"),
       u"You are not permitted to install into \"C:\\to-d\", which leads to \"D:\\\": it is the "
       u"root of a drive or share." + kOwn},
      {u"C:/Windows/", system(u"", true, R::kIs, u"C:\\Windows"),
       u"You are not permitted to install into \"C:/Windows/\": it is the Windows directory." + kOwn},
      {u"C:\\Windows\\Lexor", system(u"", true, R::kInside, u"C:\\Windows"),
       u"You are not permitted to install into \"C:\\Windows\\Lexor\": it is inside the Windows "
       u"directory \"C:\\Windows\"." + kOwn},
      {u"D:\\OS", system(u"", true, R::kHolds, u"D:\\OS\\Windows"),
       u"You are not permitted to install into \"D:\\OS\": it holds the Windows directory "
       u"\"D:\\OS\\Windows\"." + kOwn},
      {u"C:\\PROGRA~1", system(u"C:\\Program Files", false, R::kIs, u"C:\\Program Files"),
       u"You are not permitted to install into \"C:\\PROGRA~1\", which leads to \"C:\\Program "
       u"Files\": it is a folder of the system or of its users." + kOwn},
      {u"D:\\Home", system(u"", false, R::kHolds, u"D:\\Home\\anna"),
       u"You are not permitted to install into \"D:\\Home\": it holds \"D:\\Home\\anna\", a "
       u"folder of the system or of its users." + kOwn},
      {u"C:\\Users\\anna", system(u"", false, R::kIs, u"C:\\Users\\anna", K::kProfile),
       u"You are not permitted to install into \"C:\\Users\\anna\": it is a user's profile." +
           kOwn},
      {u"D:\\Home", system(u"", false, R::kHolds, u"D:\\Home\\anna", K::kProfile),
       u"You are not permitted to install into \"D:\\Home\": it holds \"D:\\Home\\anna\", a "
       u"user's profile." + kOwn},
      {u"C:\\Users\\anna\\Desktop",
       system(u"", false, R::kIs, u"C:\\Users\\anna\\Desktop", K::kProfileFolder),
       u"You are not permitted to install into \"C:\\Users\\anna\\Desktop\": it is a folder of "
       u"a user's profile." + kOwn},
      {u"C:\\to-music", system(u"E:\\", false, R::kHolds, u"E:\\Music", K::kProfileFolder),
       u"You are not permitted to install into \"C:\\to-music\", which leads to \"E:\\\": it "
       u"holds \"E:\\Music\", a folder of a user's profile." + kOwn},
      {u"C:\\Apps\\Linked", plain(V::kLink, u"C:\\Apps\\Linked"),
       u"You are not permitted to install into \"C:\\Apps\\Linked\": it is a link to another "
       u"folder." + kOwn},
      {u"\\\\server\\share\\x", plain(V::kUnresolved, u""),
       u"You are not permitted to install into \"\\\\server\\share\\x\": Windows cannot tell "
       u"which folder it leads to."},
      {u"C:\\Apps\\Lexor", plain(V::kAllowed, u"C:\\Apps\\Lexor"), u""},
  };
  // The typed folder is printed as UTF-8 to name the failing case.
  for (const auto& c : kCases)
    EXPECT_EQ(location_refusal_text(c.typed, c.decision), c.text) << to_utf8(c.typed);
}

}  // namespace
}  // namespace tv
