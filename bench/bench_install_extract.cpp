// Times the whole installation run natively, over the host platform layer,
// against GNU `tar -xf` of an uncompressed tar of the same tree into the same
// file system. Each run is a child process of its own (ours forked, tar
// forked and exec'd) writing into a fresh directory, so its wall time and its
// peak memory (wait4's ru_maxrss) are its alone. Ours and the peer take turns
// round by round, so a change in the machine's load falls on both.
//
// Ours maps the archive read-only (as the installer maps its own image) and
// runs run_installation on it: verification, the install directory, the
// uninstaller copy of IMAGE, registration into the in-memory registry, every
// directory and file written straight from the mapping, the shortcut. It is
// timed twice: with IMAGE (the real installer, so the copy is the full image)
// and with a tiny image (the extraction alone). The peer of the first is tar
// of the same tree with the image beside it (the same bytes written); the
// peer of the second is tar of the tree alone.
//
// usage: bench_install_extract ARCHIVE IMAGE TREE_TAR TREE_AND_IMAGE_TAR WORKDIR [RUNS]
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "custom/block.h"
#include "install/install_run.h"
#include "platform/host/host_files.h"
#include "platform/host/host_places.h"
#include "platform/host/host_registry.h"
#include "platform/host/host_ui.h"

namespace fs = std::filesystem;

namespace {

constexpr char16_t kInstallDirectory[] = u"C:\\Program Files\\Tavrine";
constexpr char kInstalledHostDir[] = "C/Program Files/Tavrine";

class QuietView : public tv::RunView {
 public:
  std::u16string directory_text() override { return kInstallDirectory; }
  void disable_buttons() override {}
  void repaint() override {}
};

// The child's work: map the archive, run the installation under `root`, exit
// 0 only when the run completed without a message.
[[noreturn]] void install_child(const char* archive_path, const std::string& root) {
  const int fd = ::open(archive_path, O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) _exit(10);
  void* mapped = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  if (mapped == MAP_FAILED) _exit(11);
  int code = 0;
  {
    tv::HostFiles files(root);
    tv::HostRegistry registry;
    if (!registry.load_reg_text("Windows Registry Editor Version 5.00\r\n\r\n"
                                "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\"
                                "Uninstall]\r\n"))
      _exit(12);
    tv::RecordedMessages messages, registration_messages;
    tv::HostEnvironment environment;  // image C:\dl\tvsetup.exe
    environment.variables[u"windir"] = u"C:\\windows";
    tv::HostShortcuts shortcuts(files);
    tv::HostPlaces places(files);
    QuietView view;
    tv::InstallContext context{files,
                               registry,
                               messages,
                               registration_messages,
                               environment,
                               places,
                               shortcuts,
                               view,
                               tv::ArchiveView{static_cast<const uint8_t*>(mapped),
                                               static_cast<size_t>(st.st_size)},
                               tv::own_block(),
                               u"C:\\users\\All Users\\Desktop",
                               /*quiet=*/true,
                               /*no_check=*/false};
    tv::InstallProgress progress;
    const tv::Outcome outcome = tv::run_installation(context, progress);
    if (outcome.exit_code != 0) code = 20 + outcome.exit_code;
    else if (!messages.shown.empty() || !registration_messages.shown.empty()) code = 30;
    else if (shortcuts.saved.size() != 1) code = 31;
  }
  _exit(code);
}

struct Timed {
  double seconds = 0;
  long max_rss_kib = 0;
};

// Runs child() in a forked process; its wall time and peak resident set.
template <typename Child>
Timed run_forked(Child&& child, const char* what) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) std::perror("fork"), std::exit(1);
  if (pid == 0) child();
  int status = 0;
  struct rusage usage {};
  if (wait4(pid, &status, 0, &usage) != pid) std::perror("wait4"), std::exit(1);
  Timed t;
  t.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  t.max_rss_kib = usage.ru_maxrss;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "bench_install_extract: %s failed (status %d)\n", what, status);
    std::exit(1);
  }
  return t;
}

// A fresh root for one installation: the image at C:\dl\tvsetup.exe (a link
// to `image`) and the all-users desktop. Dirty pages of the run before are
// written back first, so that no run pays for another's writes.
void fresh_root(const fs::path& root, const fs::path& image) {
  fs::remove_all(root);
  fs::create_directories(root / "C/dl");
  fs::create_directories(root / "C/users/All Users/Desktop");
  fs::create_symlink(fs::absolute(image), root / "C/dl/tvsetup.exe");
  sync();
}

void fresh_dir(const fs::path& dir) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  sync();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

long most(const std::vector<long>& v) { return *std::max_element(v.begin(), v.end()); }

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// True when both trees hold the same directories and files with the same bytes.
bool same_tree(const fs::path& a, const fs::path& b) {
  std::vector<fs::path> names_a, names_b;
  for (const auto& e : fs::recursive_directory_iterator(a)) names_a.push_back(fs::relative(e.path(), a));
  for (const auto& e : fs::recursive_directory_iterator(b)) names_b.push_back(fs::relative(e.path(), b));
  std::sort(names_a.begin(), names_a.end());
  std::sort(names_b.begin(), names_b.end());
  if (names_a != names_b) return false;
  for (const auto& n : names_a)
    if (fs::is_regular_file(a / n) && read_all(a / n) != read_all(b / n)) return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: bench_install_extract ARCHIVE IMAGE TREE_TAR TREE_AND_IMAGE_TAR WORKDIR [RUNS]\n");
    return 2;
  }
  const char* archive = argv[1];
  const fs::path image = argv[2];
  const std::string tar = argv[3], tar_with_image = argv[4];
  const fs::path work = argv[5];
  const int runs = argc > 6 ? std::max(1, std::atoi(argv[6])) : 9;

  fs::create_directories(work);
  const fs::path tiny_image = work / "tiny-image.exe";
  std::ofstream(tiny_image, std::ios::binary) << "MZ";
  const fs::path ours_root = work / "ours", tar_out = work / "tar";
  // Warm the page cache, as for the peer.
  for (const fs::path& p : {fs::path(archive), fs::path(tar), fs::path(tar_with_image), image}) read_all(p);

  const auto untar = [&](const std::string& file) {
    execlp("tar", "tar", "-xf", file.c_str(), "-C", tar_out.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  };
  std::vector<double> whole_t, extract_t, tar_t, tar_image_t;
  std::vector<long> whole_rss, extract_rss, tar_rss;
  // Round 0 is a warm-up (first faults of the program and tar, directory
  // caches) and is not counted.
  for (int i = -1; i < runs; ++i) {
    if (i == 0) {
      for (auto* v : {&whole_t, &extract_t, &tar_t, &tar_image_t}) v->clear();
      for (auto* v : {&whole_rss, &extract_rss, &tar_rss}) v->clear();
    }
    fresh_root(ours_root, image);
    Timed t = run_forked([&] { install_child(archive, ours_root.string()); }, "the installation run");
    whole_t.push_back(t.seconds);
    whole_rss.push_back(t.max_rss_kib);

    fresh_dir(tar_out);
    t = run_forked([&] { untar(tar_with_image); }, "tar -xf");
    tar_image_t.push_back(t.seconds);

    fresh_dir(tar_out);
    t = run_forked([&] { untar(tar); }, "tar -xf");
    tar_t.push_back(t.seconds);
    tar_rss.push_back(t.max_rss_kib);

    fresh_root(ours_root, tiny_image);
    t = run_forked([&] { install_child(archive, ours_root.string()); }, "the installation run");
    extract_t.push_back(t.seconds);
    extract_rss.push_back(t.max_rss_kib);
  }
  if (!same_tree(ours_root / kInstalledHostDir / "manual", tar_out / "manual")) {
    std::fprintf(stderr, "bench_install_extract: the installed tree differs from tar's\n");
    return 1;
  }
  if (read_all(ours_root / kInstalledHostDir / "TVMGR.exe") != read_all(tar_out / "TVMGR.exe")) {
    std::fprintf(stderr, "bench_install_extract: TVMGR.exe differs from tar's\n");
    return 1;
  }
  // Raw records, seconds and KiB (the format of bench/bench_lib.sh).
  for (int i = 0; i < runs; ++i) {
    std::printf("sample native-install run %d %.4f\n", i + 1, whole_t[i]);
    std::printf("sample native-install tar %d %.4f\n", i + 1, tar_image_t[i]);
    std::printf("sample native-extract run %d %.4f\n", i + 1, extract_t[i]);
    std::printf("sample native-extract tar %d %.4f\n", i + 1, tar_t[i]);
    std::printf("peak native-run %d %ld\npeak native-run-tiny-image %d %ld\npeak native-tar %d %ld\n", i + 1,
                whole_rss[i], i + 1, extract_rss[i], i + 1, tar_rss[i]);
  }
  const double whole = median(whole_t), extract = median(extract_t), peer = median(tar_t),
               peer_image = median(tar_image_t);
  std::printf("median native-install run %.4f\nmedian native-install tar %.4f\n", whole, peer_image);
  std::printf("median native-extract run %.4f\nmedian native-extract tar %.4f\n", extract, peer);
  const auto image_bytes = static_cast<unsigned long long>(fs::file_size(image));
  std::printf("# install run, uninstaller copy of %llu bytes: %.4f s, tar -xf of tree + image %.4f s: ratio %.2f\n",
              image_bytes, whole, peer_image, whole / peer_image);
  std::printf("# install run, extraction alone (2-byte image): %.4f s, tar -xf of the tree %.4f s: ratio %.2f\n",
              extract, peer, extract / peer);
  std::printf("# peak resident set (largest of %d runs): run %ld KiB, run with 2-byte image %ld KiB, tar %ld KiB\n",
              runs, most(whole_rss), most(extract_rss), most(tar_rss));
  fs::remove_all(ours_root);
  fs::remove_all(tar_out);
  return 0;
}
