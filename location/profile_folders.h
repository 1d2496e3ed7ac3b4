// The well-known folders every user's profile holds, by the names they have
// on disk whatever the language of the shell. Each is refused as a place for
// Lexor, as its profile is; a new folder inside one (a Desktop's) is not.
#pragma once
#include <string_view>

namespace tv {

inline constexpr std::u16string_view kProfileFolders[] = {
    u"Desktop",   u"Documents", u"Downloads", u"Music",       u"Pictures",
    u"Videos",    u"AppData",   u"Favorites", u"Links",       u"Contacts",
    u"Saved Games", u"Searches", u"OneDrive",
};

}  // namespace tv
