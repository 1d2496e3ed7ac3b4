// A property of the location rule: random paths built from a small alphabet
// of separators, dots, blanks, links and protected names, each decided by the
// rule over the host imitation and by a plain reference rule written here
// with std::filesystem; both must agree, and an allowed place must be the one
// the reference finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "location/place_rule.h"
#include "platform/host/host_places.h"
#include "tests/unit/uninstall_test_tree.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

// The machine: protected folders, ordinary ones, and links between them.
const std::vector<std::string> kProtected = {"c/program files", "c/programdata", "c/users",
                                             "c/users/anna",    "c/users/anna/desktop",
                                             "c/users/public"};
const std::vector<std::string> kNames = {
    "Windows", "WINDOWS", "windows", "Program Files", "PROGRAM FILES", "Users", "users", "anna",
    "ANNA", "Desktop", "desktop", "Public", "Apps", "apps", "Lexor", "Lexor~2", "LEXOR~2",
    "to-windows", "to-users", "to-apps", "To-Users", "dangling", ".", "..", "Lexor.", "Lexor ",
    "x"};
const std::vector<std::string> kSeparators = {"\\", "/", "\\\\", "/\\"};
const std::vector<std::string> kPrefixes = {"C:", "c:", "D:", "", "\\\\?\\C:", "\\\\.\\C:", "C"};

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

class PlaceRuleProperty : public ::testing::Test {
 protected:
  PlaceRuleProperty() {
    places.machine = {u"C:\\Windows",
                      {u"C:\\Program Files", u"C:\\ProgramData", u"C:\\Users", u"C:\\Users\\anna",
                       u"C:\\Users\\anna\\Desktop", u"C:\\Users\\Public"},
                      {}};
    for (const char* dir : {"C/Windows/System32", "C/Program Files/Tavrine", "C/ProgramData",
                            "C/Users/anna/Desktop", "C/Users/Public", "C/Apps/Lexor~2", "D/Apps"})
      fs::create_directories(root() + "/" + dir);
    fs::create_directory_symlink(root() + "/C/Windows", root() + "/C/to-windows");
    fs::create_directory_symlink(root() + "/C/Users", root() + "/C/Apps/to-users");
    fs::create_directory_symlink(root() + "/C/Apps", root() + "/C/Users/anna/to-apps");
    fs::create_directory_symlink(root() + "/C/nowhere", root() + "/C/Apps/dangling");
  }
  std::string root() const { return temp.path(); }

  // The reference: absolute drive paths only; plain names only; each name
  // found without regard to case; links followed with std::filesystem except
  // a final one, which is refused; then no root, nothing in the Windows
  // directory, no protected folder nor one holding one.
  bool reference_allows(const std::string& path, std::string* place) const {
    const auto sep = [](char c) { return c == '\\' || c == '/'; };
    if (path.size() > 2 && sep(path[0]) && sep(path[1])) return reference_share(path, place);
    if (path.size() < 3 || !std::isalpha(static_cast<unsigned char>(path[0])) || path[1] != ':' ||
        (path[2] != '\\' && path[2] != '/'))
      return false;
    std::vector<std::string> names;
    std::string name;
    for (char c : path.substr(3) + "\\") {
      if (c != '\\' && c != '/') { name += c; continue; }
      if (name.empty()) continue;
      if (name == "." || name == ".." || name.back() == '.' || name.back() == ' ') return false;
      names.push_back(name);
      name.clear();
    }
    if (names.empty()) return false;
    fs::path host = fs::path(root()) / std::string(1, static_cast<char>(std::toupper(path[0])));
    for (const std::string& n : names) {
      fs::path next = host / n;
      if (!fs::exists(fs::symlink_status(next)) && fs::is_directory(host))
        for (const auto& entry : fs::directory_iterator(host))
          if (lower(entry.path().filename().string()) == lower(n)) next = entry.path();
      host = next;
    }
    if (fs::is_symlink(host)) return false;
    std::error_code error;
    const fs::path parent = fs::weakly_canonical(host.parent_path(), error);
    const std::string resolved = (parent / host.filename()).lexically_normal().string();
    const std::string real_root = fs::canonical(root()).string();
    if (error || resolved.rfind(real_root + "/", 0) != 0) return false;
    // A link to nothing on the way leads nowhere anyone can tell.
    for (fs::path up = host.parent_path(); up.string().size() > root().size(); up = up.parent_path())
      if (fs::is_symlink(up) && !fs::exists(up)) return false;
    const std::string rel = lower(resolved.substr(real_root.size() + 1));
    if (rel.size() == 1 || rel == "c/windows" || rel.rfind("c/windows/", 0) == 0) return false;
    for (const std::string& folder : kProtected)
      if (folder == rel || folder.rfind(rel + "/", 0) == 0) return false;
    *place = rel;
    return true;
  }

  // "\\server\share\names": one separator between server and share, plain
  // names all through; nothing of it exists, so the spelling is the place.
  static bool reference_share(const std::string& path, std::string* place) {
    std::vector<std::string> parts;
    std::string part;
    size_t i = 2;
    for (; i < path.size() && parts.size() < 2; ++i) {
      const char c = path[i];
      if (c != '\\' && c != '/') { part += c; continue; }
      if (part.empty()) return false;  // "\\\x" or "\\server\\share"
      parts.push_back(part);
      part.clear();
    }
    if (parts.size() < 2) {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    }
    if (parts.size() < 2 || parts[0] == "?" || parts[0] == ".") return false;
    for (const std::string& p : parts)
      if (p == ".." || p.back() == '.' || p.back() == ' ') return false;
    std::string rel = "unc/" + lower(parts[0]) + "/" + lower(parts[1]);
    int names = 0;
    for (char c : path.substr(i) + part + "\\") {
      if (c != '\\' && c != '/') { part += c; continue; }
      if (part.empty()) continue;
      if (part == "." || part == ".." || part.back() == '.' || part.back() == ' ') return false;
      rel += "/" + lower(part);
      part.clear();
      ++names;
    }
    *place = rel;
    return names > 0;
  }

  testing::TempRoot temp;
  HostFiles files{temp.path()};
  HostPlaces places{files};
};

TEST_F(PlaceRuleProperty, AgreesWithAPlainReference) {
  std::mt19937 random(11);
  const auto pick = [&](const std::vector<std::string>& from) {
    return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(random)];
  };
  const ProtectedPlaces refused = places.protected_places();
  int allowed = 0;
  for (int i = 0; i < 3000; ++i) {
    std::string path = pick(kPrefixes);
    const int depth = std::uniform_int_distribution<int>(0, 4)(random);
    for (int d = 0; d < depth; ++d) path += pick(kSeparators) + pick(kNames);
    if (depth == 0 || random() % 4 == 0) path += pick(kSeparators);
    std::string expected_place;
    const bool expected = reference_allows(path, &expected_place);
    const PlaceDecision decision = decide_place(from_utf8(path), places, refused);
    ASSERT_EQ(decision.verdict == PlaceVerdict::kAllowed, expected)
        << path << " verdict " << static_cast<int>(decision.verdict);
    if (!expected) continue;
    ++allowed;
    const fs::path decided = files.host_path(decision.resolved);
    const std::string real_root = fs::canonical(root()).string();
    std::error_code error;
    const std::string decided_real = fs::weakly_canonical(decided, error).string();
    EXPECT_EQ(lower(decided_real.substr(real_root.size() + 1)), expected_place) << path;
  }
  // The alphabet reaches both answers often enough to mean something.
  EXPECT_GT(allowed, 300);
  EXPECT_LT(allowed, 2700);
}

}  // namespace
}  // namespace tv
