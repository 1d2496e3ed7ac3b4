// Where a path leads on this machine: the path the file system resolves, the
// system's comparison of folder names, and the folders the system keeps as
// its own. Paths are Windows paths in UTF-16; failures are Windows error codes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

struct ResolvedPath {
  std::u16string path;  // DOS form: "C:\Users\anna", "C:\", "\\server\share\x"
  bool is_link = false;  // the last name is itself a junction, symbolic link or mount point
};

// The places of the system and its users.
struct ProtectedPlaces {
  std::u16string windows_directory;      // it and everything inside it
  std::vector<std::u16string> folders;   // each, and every folder holding one
  // Every user's profile folder: each is protected as the folders are, and so
  // are its well-known folders (Desktop, Documents, ...), though not what
  // lies inside them.
  std::vector<std::u16string> profiles;
};

class Places {
 public:
  virtual ~Places() = default;
  // The final path of an existing file or folder (GetFinalPathNameByHandleW,
  // normalized, DOS volume name; GetLongPathNameW when the file system gives
  // none): links in every parent followed, short names expanded. The last
  // name is followed too when follow_last, else opened as it is and reported
  // as is_link when it is a link. 0; 2 or 3 when it does not exist; or
  // another code.
  virtual uint32_t resolve(std::u16string_view path, bool follow_last, ResolvedPath* out) = 0;
  // True when the two names are equal as the system compares file names
  // (CompareStringOrdinal ignoring case).
  virtual bool same_name(std::u16string_view a, std::u16string_view b) = 0;
  // The Windows directory and the well-known folders of this machine as a
  // 32-bit process may name them: both program-files folders, the system
  // directories, ProgramData, Users, Public, the user's and the common shell
  // folders; and the profiles of every user the machine knows, the default
  // profile and Public among them. Folders this machine lacks are left out.
  virtual ProtectedPlaces protected_places() = 0;
};

}  // namespace tv
