// The location rule on its own: spellings, roots, protected places, and the
// path the file system resolves (links in parents, a final link, missing
// folders), over the host imitation of the file system.
#include "location/place_rule.h"

#include <gtest/gtest.h>

#include "platform/host/host_places.h"
#include "tests/unit/uninstall_test_tree.h"

namespace tv {
namespace {

using V = PlaceVerdict;
namespace fs = std::filesystem;

const ProtectedPlaces kMachine{
    u"C:\\Windows",
    {u"C:\\Program Files", u"C:\\Program Files (x86)", u"C:\\ProgramData", u"C:\\Users",
     u"C:\\Users\\anna", u"C:\\Users\\anna\\Desktop", u"C:\\Users\\anna\\Documents",
     u"C:\\Users\\Public\\Desktop", u"C:\\Users\\Public\\Documents", u"D:\\Home\\Profiles\\bob",
     u"C:\\Users\\\u00C4rger"},
    {}};

class PlaceRule : public ::testing::Test {
 protected:
  PlaceRule() { places.machine = kMachine; }
  PlaceDecision decide(std::u16string_view location) {
    return decide_place(location, places, refused_places(places, u"C:\\Users\\Public\\Desktop"));
  }
  void link(std::u16string_view target, std::u16string_view link) {
    testing::make_directory(files, target);
    fs::create_directories(fs::path(files.host_path(link)).parent_path());
    fs::create_directory_symlink(files.host_path(target), files.host_path(link));
  }

  testing::TempRoot temp;
  HostFiles files{temp.path()};
  HostPlaces places{files};
};

// Nothing of these exists: the spelling alone decides.
TEST_F(PlaceRule, Spellings) {
  const struct {
    std::u16string_view location;
    V verdict;
    std::u16string_view resolved;  // when allowed
  } kCases[] = {
      {u"C:\\Program Files\\Tavrine", V::kAllowed, u"C:\\Program Files\\Tavrine"},
      {u"C:\\Program Files\\Tavrine\\", V::kAllowed, u"C:\\Program Files\\Tavrine"},
      {u"c:/program files//tavrine/", V::kAllowed, u"c:\\program files\\tavrine"},
      {u"D:\\Apps\\Lexor", V::kAllowed, u"D:\\Apps\\Lexor"},
      {u"C:\\Apps\\Lexor~2", V::kAllowed, u"C:\\Apps\\Lexor~2"},
      {u"C:\\Users\\anna\\Lexor", V::kAllowed, u"C:\\Users\\anna\\Lexor"},
      {u"C:\\WindowsApps", V::kAllowed, u"C:\\WindowsApps"},
      {u"C:\\Windows2\\Lexor", V::kAllowed, u"C:\\Windows2\\Lexor"},
      {u"D:\\Home\\Other", V::kAllowed, u"D:\\Home\\Other"},
      {u"C:\\ Windows", V::kAllowed, u"C:\\ Windows"},
      {u"\\\\server\\share\\Lexor", V::kAllowed, u"\\\\server\\share\\Lexor"},
      {u"//server/share/Lexor/", V::kAllowed, u"\\\\server\\share\\Lexor"},
      {u"\\\\host\\C$\\Apps\\Lexor", V::kAllowed, u"\\\\host\\C$\\Apps\\Lexor"},
      // not absolute
      {u"", V::kNotAbsolute, u""},
      {u"Tavrine", V::kNotAbsolute, u""},
      {u"Program Files\\Tavrine", V::kNotAbsolute, u""},
      {u"\\Tavrine", V::kNotAbsolute, u""},
      {u"C:Tavrine", V::kNotAbsolute, u""},
      {u"C:", V::kNotAbsolute, u""},
      {u"1:\\Tavrine", V::kNotAbsolute, u""},
      {u"\\\\server", V::kNotAbsolute, u""},
      {u"\\\\server\\", V::kNotAbsolute, u""},
      {u"\\\\\\share\\x", V::kNotAbsolute, u""},
      {u"\\\\server\\\\share\\x", V::kNotAbsolute, u""},
      {u"\\\\?\\C:\\Windows", V::kNotAbsolute, u""},
      {u"\\\\?\\C:\\Apps\\Lexor", V::kNotAbsolute, u""},
      {u"\\\\.\\C:\\Tavrine", V::kNotAbsolute, u""},
      {u"//?/C:/Windows", V::kNotAbsolute, u""},
      {u"\\\\?\\UNC\\server\\share\\x", V::kNotAbsolute, u""},
      // roots
      {u"C:\\", V::kRoot, u""},
      {u"c:/", V::kRoot, u""},
      {u"C:\\\\", V::kRoot, u""},
      {u"D:\\", V::kRoot, u""},
      {u"\\\\server\\share", V::kRoot, u""},
      {u"\\\\server\\share\\", V::kRoot, u""},
      {u"//server/share/", V::kRoot, u""},
      // names Windows would read as another place
      {u"C:\\Program Files\\Tavrine\\..", V::kUnclearName, u""},
      {u"C:\\Program Files\\.\\Tavrine", V::kUnclearName, u""},
      {u"C:\\Tavrine\\..\\Windows", V::kUnclearName, u""},
      {u"C:\\Windows.", V::kUnclearName, u""},
      {u"C:\\Windows \\System32", V::kUnclearName, u""},
      {u"C:\\Program Files \\Tavrine", V::kUnclearName, u""},
      {u"C:\\Tavrine\\...", V::kUnclearName, u""},
      {u"C:\\Windows::$INDEX_ALLOCATION", V::kUnclearName, u""},
      {u"C:\\Tav*", V::kUnclearName, u""},
      {u"C:\\Tav?ine", V::kUnclearName, u""},
      {u"C:\\Tav\tine", V::kUnclearName, u""},
      {u"\\\\??\\C:\\Windows", V::kUnclearName, u""},
      // system places
      {u"C:\\Windows", V::kSystemFolder, u""},
      {u"c:\\WINDOWS\\", V::kSystemFolder, u""},
      {u"C:\\Windows\\\\", V::kSystemFolder, u""},
      {u"C:/Windows/", V::kSystemFolder, u""},
      {u"C:\\Windows\\Lexor", V::kSystemFolder, u""},
      {u"C:\\Windows\\System32", V::kSystemFolder, u""},
      {u"C:/windows/temp/Lexor", V::kSystemFolder, u""},
      {u"C:\\Program Files", V::kSystemFolder, u""},
      {u"C:\\PROGRAM FILES\\", V::kSystemFolder, u""},
      {u"C:\\Program Files (x86)", V::kSystemFolder, u""},
      {u"C:\\ProgramData", V::kSystemFolder, u""},
      {u"C:\\Users", V::kSystemFolder, u""},
      {u"C:\\users\\ANNA", V::kSystemFolder, u""},
      {u"C:\\Users\\anna\\Desktop", V::kSystemFolder, u""},
      {u"C:\\Users\\anna\\Documents\\", V::kSystemFolder, u""},
      {u"C:\\Users\\Public\\Documents", V::kSystemFolder, u""},
      {u"C:\\Users\\Public", V::kSystemFolder, u""},    // holds a protected folder
      {u"D:\\Home", V::kSystemFolder, u""},             // holds a profile
      {u"c:\\users\\\u00E4RGER", V::kSystemFolder, u""},  // folded beyond A to Z
      {u"\\\\host\\C$\\Windows\\Temp", V::kSystemFolder, u""},
      {u"\\\\host\\c$\\Program Files", V::kSystemFolder, u""},
      {u"\\\\host\\ADMIN$\\Lexor", V::kSystemFolder, u""},
  };
  for (const auto& c : kCases) {
    const PlaceDecision decision = decide(c.location);
    EXPECT_EQ(decision.verdict, c.verdict) << to_utf8(c.location);
    if (c.verdict == V::kAllowed) {
      EXPECT_EQ(decision.resolved, c.resolved) << to_utf8(c.location);
    }
  }
}

// Places whose spelling is harmless but whose resolved path is not.
TEST_F(PlaceRule, DecidesOnTheResolvedPath) {
  link(u"C:\\Users", u"C:\\Documents and Settings");
  link(u"C:\\Windows", u"C:\\alias");
  link(u"C:\\Users\\anna\\Documents", u"C:\\Apps\\Linked");
  link(u"D:\\", u"C:\\drive-d");
  testing::make_directory(files, u"C:\\Apps\\Lexor~2");
  testing::make_directory(files, u"C:\\Real\\Lexor");
  link(u"C:\\Real", u"C:\\Via");
  const struct {
    std::u16string_view location;
    V verdict;
    std::u16string_view resolved;
  } kCases[] = {
      {u"C:\\Documents and Settings\\anna\\Desktop", V::kSystemFolder, u"C:\\Users\\anna\\Desktop"},
      {u"C:\\Documents and Settings", V::kLink, u"C:\\Documents and Settings"},
      {u"C:\\DOCUMENTS AND SETTINGS\\anna", V::kSystemFolder, u"C:\\Users\\anna"},
      {u"C:\\alias\\victim", V::kSystemFolder, u"C:\\Windows\\victim"},
      {u"C:\\alias\\", V::kLink, u"C:\\alias"},
      {u"C:\\Apps\\Linked", V::kLink, u"C:\\Apps\\Linked"},
      {u"C:\\Apps\\Linked\\Lexor", V::kAllowed, u"C:\\Users\\anna\\Documents\\Lexor"},
      {u"C:\\drive-d\\Home", V::kSystemFolder, u"D:\\Home"},
      {u"C:\\drive-d\\Apps\\Lexor", V::kAllowed, u"D:\\Apps\\Lexor"},
      {u"C:\\Apps\\Lexor~2", V::kAllowed, u"C:\\Apps\\Lexor~2"},
      {u"C:\\Via\\Lexor", V::kAllowed, u"C:\\Real\\Lexor"},
      {u"C:\\Via\\Lexor\\new\\deeper", V::kAllowed, u"C:\\Real\\Lexor\\new\\deeper"},
      {u"C:\\Missing\\Lexor", V::kAllowed, u"C:\\Missing\\Lexor"},
  };
  for (const auto& c : kCases) {
    const PlaceDecision decision = decide(c.location);
    EXPECT_EQ(decision.verdict, c.verdict) << to_utf8(c.location);
    EXPECT_EQ(decision.resolved, c.resolved) << to_utf8(c.location);
  }
}

// A refusal names the place of the system it touches, as the machine names
// it, and how: an exact match first, then the Windows directory, then the
// first folder it holds.
TEST_F(PlaceRule, NamesThePlaceItTouches) {
  link(u"C:\\Windows", u"C:\\alias");
  const struct {
    std::u16string_view location;
    bool windows_directory;
    SystemRelation relation;
    std::u16string_view place;
  } kCases[] = {
      {u"c:/windows/", true, SystemRelation::kIs, u"C:\\Windows"},
      {u"C:\\Windows\\Temp\\Lexor", true, SystemRelation::kInside, u"C:\\Windows"},
      {u"C:\\alias\\Lexor", true, SystemRelation::kInside, u"C:\\Windows"},
      {u"\\\\host\\C$\\Windows\\Lexor", true, SystemRelation::kInside, u"C:\\Windows"},
      {u"\\\\host\\ADMIN$\\Lexor", true, SystemRelation::kInside, u"\\\\host\\ADMIN$"},
      {u"C:\\USERS", false, SystemRelation::kIs, u"C:\\Users"},
      {u"C:\\Users\\anna\\", false, SystemRelation::kIs, u"C:\\Users\\anna"},
      {u"C:\\Users\\Public", false, SystemRelation::kHolds, u"C:\\Users\\Public\\Desktop"},
      {u"D:\\Home", false, SystemRelation::kHolds, u"D:\\Home\\Profiles\\bob"},
  };
  for (const auto& c : kCases) {
    const PlaceDecision decision = decide(c.location);
    ASSERT_EQ(decision.verdict, V::kSystemFolder) << to_utf8(c.location);
    EXPECT_EQ(decision.windows_directory, c.windows_directory) << to_utf8(c.location);
    EXPECT_EQ(decision.relation, c.relation) << to_utf8(c.location);
    EXPECT_EQ(decision.place, c.place) << to_utf8(c.location);
  }
}

// Every user's profile is protected as the machine's folders are, and so is
// each well-known folder of it; what lies inside those stays allowed. The
// machine's own folders keep their names where both name a place.
TEST_F(PlaceRule, EveryUsersProfileAndItsFolders) {
  places.machine.profiles = {u"C:\\Users\\carl", u"C:\\Users\\anna", u"E:\\Roaming\\dora\\"};
  testing::make_directory(files, u"C:\\Users\\carl\\Desktop");
  link(u"F:\\Pictures of carl", u"C:\\Users\\carl\\Pictures");
  const struct {
    std::u16string_view location;
    V verdict;
    PlaceKind kind;
    SystemRelation relation;
    std::u16string_view place;
  } kCases[] = {
      {u"C:\\users\\CARL", V::kSystemFolder, PlaceKind::kProfile, SystemRelation::kIs,
       u"C:\\Users\\carl"},
      {u"C:\\Users\\carl\\Desktop\\", V::kSystemFolder, PlaceKind::kProfileFolder,
       SystemRelation::kIs, u"C:\\Users\\carl\\Desktop"},
      {u"C:\\Users\\carl\\Saved Games", V::kSystemFolder, PlaceKind::kProfileFolder,
       SystemRelation::kIs, u"C:\\Users\\carl\\Saved Games"},
      {u"F:\\Pictures of carl", V::kSystemFolder, PlaceKind::kProfileFolder, SystemRelation::kIs,
       u"C:\\Users\\carl\\Pictures"},
      {u"F:\\", V::kRoot, PlaceKind::kSystem, SystemRelation::kIs, u""},
      {u"E:\\Roaming", V::kSystemFolder, PlaceKind::kProfile, SystemRelation::kHolds,
       u"E:\\Roaming\\dora\\"},
      {u"E:\\Roaming\\dora\\OneDrive", V::kSystemFolder, PlaceKind::kProfileFolder,
       SystemRelation::kIs, u"E:\\Roaming\\dora\\OneDrive"},
      {u"C:\\Users\\anna\\Desktop", V::kSystemFolder, PlaceKind::kSystem, SystemRelation::kIs,
       u"C:\\Users\\anna\\Desktop"},
      {u"C:\\Users\\anna\\Music", V::kSystemFolder, PlaceKind::kProfileFolder,
       SystemRelation::kIs, u"C:\\Users\\anna\\Music"},
      {u"C:\\Users\\carl\\Desktop\\Lexor", V::kAllowed, PlaceKind::kSystem,
       SystemRelation::kIs, u""},
      {u"C:\\Users\\carl\\Lexor", V::kAllowed, PlaceKind::kSystem, SystemRelation::kIs, u""},
      {u"F:\\Pictures of carl\\Lexor", V::kAllowed, PlaceKind::kSystem, SystemRelation::kIs, u""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(to_utf8(c.location));
    const PlaceDecision decision = decide(c.location);
    ASSERT_EQ(decision.verdict, c.verdict);
    EXPECT_EQ(decision.kind, c.kind);
    EXPECT_EQ(decision.relation, c.relation);
    EXPECT_EQ(decision.place, c.place);
  }
}

// The folders of a profile that is not there are compared as spelled: the
// file system is not asked about them, so the decision stays cheap.
TEST_F(PlaceRule, AMissingProfilesFoldersAreNotResolved) {
  places.machine.profiles = {u"C:\\Users\\gone"};
  std::vector<std::u16string> asked;
  places.fault = [&](std::u16string_view path) -> uint32_t {
    if (path.find(u"gone") != std::u16string_view::npos) asked.emplace_back(path);
    return 0;
  };
  EXPECT_EQ(decide(u"C:\\Users\\gone\\Downloads").verdict, V::kSystemFolder);
  EXPECT_EQ(asked, std::vector<std::u16string>{u"C:\\Users\\gone"});
}

// A protected folder that is itself reached through a link is protected
// under both names.
TEST_F(PlaceRule, ProtectedFoldersAreResolvedToo) {
  link(u"E:\\Profiles\\anna", u"C:\\Users\\anna\\Desktop");
  EXPECT_EQ(decide(u"E:\\Profiles\\anna").verdict, V::kSystemFolder);
  EXPECT_EQ(decide(u"E:\\Profiles").verdict, V::kSystemFolder);
  EXPECT_EQ(decide(u"E:\\Profiles\\anna\\Lexor").verdict, V::kAllowed);
}

// A place the file system cannot place is refused; a missing one is decided
// on its parents.
TEST_F(PlaceRule, ResolutionFailures) {
  testing::make_directory(files, u"C:\\Apps\\Lexor");
  const struct {
    uint32_t error;
    V verdict;
  } kCases[] = {{2, V::kAllowed}, {3, V::kAllowed}, {15, V::kAllowed}, {21, V::kAllowed}, {123, V::kAllowed},
                {206, V::kAllowed},
                {5, V::kUnresolved}, {32, V::kUnresolved}, {1, V::kUnresolved}};
  for (const auto& c : kCases) {
    places.fault = [&](std::u16string_view path) -> uint32_t {
      return path == u"C:\\Apps\\Lexor" ? c.error : 0;
    };
    const PlaceDecision decision = decide(u"C:\\Apps\\Lexor");
    EXPECT_EQ(decision.verdict, c.verdict) << c.error;
  }
  // A link out of every drive leads nowhere this machine names.
  fs::create_directory_symlink("/", files.host_path(u"C:\\outside"));
  places.fault = nullptr;
  EXPECT_EQ(decide(u"C:\\outside\\tmp").verdict, V::kUnresolved);
}

// The machine names many places twice (a folder and its variable): each is
// asked of the file system once and keeps the name it was first listed under.
TEST_F(PlaceRule, APlaceNamedTwiceIsResolvedOnce) {
  places.machine = ProtectedPlaces{
      u"C:\\Windows", {u"C:\\Program Files", u"c:\\PROGRAM FILES\\", u"C:/Program Files", u"C:\\Windows"}, {}};
  testing::make_directory(files, u"C:\\Program Files");
  int asked = 0;
  places.fault = [&](std::u16string_view path) -> uint32_t {
    if (path.size() >= 16 && places.same_name(path.substr(0, 16), u"C:\\Program Files")) ++asked;
    return 0;
  };
  const PlaceDecision decision = decide(u"C:\\program files");
  ASSERT_EQ(decision.verdict, V::kSystemFolder);
  EXPECT_EQ(decision.place, u"C:\\Program Files");
  EXPECT_EQ(asked, 1);  // the location is refused on its spelling, before it is resolved
}

// Several spellings of one place (as typed, as it will be registered) are
// decided over one resolution of the protected places: the first refusal wins.
TEST_F(PlaceRule, SeveralSpellingsShareOneResolution) {
  testing::make_directory(files, u"C:\\Apps");
  link(u"C:\\Windows", u"C:\\Apps\\win");
  const ProtectedPlaces refused = refused_places(places, u"C:\\Users\\Public\\Desktop");
  int asked = 0;
  places.fault = [&](std::u16string_view) -> uint32_t { ++asked; return 0; };
  const PlaceDecision both = decide_place({u"C:\\Apps\\Lexor\\", u"C:\\Apps\\Lexor"}, places, refused);
  EXPECT_EQ(both.verdict, V::kAllowed);
  const int protected_count = static_cast<int>(refused.folders.size()) + 1;
  EXPECT_LE(asked, protected_count + 2 * 3);  // each spelling walks at most three folders
  const struct {
    std::initializer_list<std::u16string_view> spellings;
    V verdict;
  } kCases[] = {
      {{u"C:\\Apps\\Lexor", u"C:\\Apps\\win\\Lexor"}, V::kSystemFolder},
      {{u"C:\\", u"C:\\Apps"}, V::kRoot},
      {{u"C:\\Apps\\Lexor", u"C:\\Apps\\Lexor"}, V::kAllowed},
      {{}, V::kNotAbsolute},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(decide_place(c.spellings, places, refused).verdict, c.verdict)
        << (c.spellings.size() ? to_utf8(*c.spellings.begin()) : "(none)");
}

TEST_F(PlaceRule, UnusablePlacesAreIgnoredNotFatal) {
  places.machine = ProtectedPlaces{u"", {u"", u"relative\\folder", u"\\\\?\\C:\\x"}, {u"", u"relative"}};
  EXPECT_EQ(decide_place(u"C:\\Apps\\Lexor", places, places.protected_places()).verdict,
            V::kAllowed);
  EXPECT_EQ(decide_place(u"C:\\", places, places.protected_places()).verdict, V::kRoot);
}

}  // namespace
}  // namespace tv
