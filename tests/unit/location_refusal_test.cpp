// The location page's refusals, each text whole: the folder as typed, where
// the file system says it leads when that decided, and why.
#include "install/location_refusal.h"

#include <gtest/gtest.h>

#include "platform/text.h"

namespace tv {
namespace {

using V = PlaceVerdict;

TEST(LocationRefusal, NamesTheFolderAndSaysWhy) {
  const std::u16string kOwn = u" Choose a folder of its own for the Lexor system.";
  const struct {
    std::u16string_view typed;
    PlaceDecision decision;
    std::u16string text;
  } kCases[] = {
      {u"Lexor", {V::kNotAbsolute, u""},
       u"You are not permitted to install into \"Lexor\": it is not a full path. Type a drive "
       u"letter and the whole path of a folder, such as C:\\Lexor."},
      {u"C:\\Apps\\..", {V::kUnclearName, u""},
       u"You are not permitted to install into \"C:\\Apps\\..\": Windows would read one of its "
       u"names as another (\".\", \"..\", a name ending in a dot or a blank, or a character "
       u"that a folder name cannot hold)."},
      {u"C:\\", {V::kRoot, u""},
       u"You are not permitted to install into \"C:\\\": it is the root of a drive or share." +
           kOwn},
      {u"C:\\to-d", {V::kRoot, u"D:\\"},
       u"You are not permitted to install into \"C:\\to-d\", which leads to \"D:\\\": it is the "
       u"root of a drive or share." + kOwn},
      {u"C:/Windows/", {V::kSystemFolder, u""},
       u"You are not permitted to install into \"C:/Windows/\": it is the Windows directory or "
       u"a folder inside it, a folder of the system or of its users, or a folder that holds "
       u"one." + kOwn},
      {u"C:\\PROGRA~1", {V::kSystemFolder, u"C:\\Program Files"},
       u"You are not permitted to install into \"C:\\PROGRA~1\", which leads to \"C:\\Program "
       u"Files\": it is the Windows directory or a folder inside it, a folder of the system or "
       u"of its users, or a folder that holds one." + kOwn},
      {u"C:\\Apps\\Linked", {V::kLink, u"C:\\Apps\\Linked"},
       u"You are not permitted to install into \"C:\\Apps\\Linked\": it is a link to another "
       u"folder." + kOwn},
      {u"\\\\server\\share\\x", {V::kUnresolved, u""},
       u"You are not permitted to install into \"\\\\server\\share\\x\": Windows cannot tell "
       u"which folder it leads to."},
      {u"C:\\Apps\\Lexor", {V::kAllowed, u"C:\\Apps\\Lexor"}, u""},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(location_refusal_text(c.typed, c.decision), c.text) << to_utf8(c.typed);
}

}  // namespace
}  // namespace tv
