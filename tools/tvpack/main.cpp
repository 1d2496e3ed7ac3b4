// tvpack: the release engineer's tool for payload archives and installers.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/tvpack/archive_file.h"
#include "tools/tvpack/customize_command.h"
#include "tools/tvpack/extract.h"
#include "tools/tvpack/report.h"
#include "tools/tvpack/pack.h"

namespace {

constexpr char kHelp[] =
    "usage: tvpack COMMAND ...\n"
    "  pack DIR -o OUT [--last NAME]...\n"
    "        pack the tree under DIR into the payload archive OUT. Names are sorted\n"
    "        bytewise; top-level .exe files go last unless --last names the\n"
    "        top-level files to put last instead.\n"
    "  list FILE           list the records of FILE\n"
    "  verify FILE         print the stored and computed sums and check every record\n"
    "  extract FILE DIR    write the tree of FILE under DIR, as the installer does\n"
    "  customize ...       write a customized copy of an installer (see customize --help)\n"
    "FILE is a payload archive or an installer carrying one as resource 500 of type 500.\n"
    "Exit status: 0 on success, 1 when the work fails, 2 on bad arguments.\n";

int fail(const std::string& why, int code = 1) {
  std::fprintf(stderr, "tvpack: %s\n", why.c_str());
  return code;
}

int usage(const std::string& why) { return fail(why + " (see tvpack --help)", 2); }

int pack(const std::vector<std::string>& args) {
  std::string dir, out;
  tv::tvpack::PackOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    const bool has_value = i + 1 < args.size();
    if (args[i] == "-o" && has_value) out = args[++i];
    else if (args[i] == "--last" && has_value) options.last.push_back(args[++i]);
    else if (!args[i].empty() && args[i][0] != '-' && dir.empty()) dir = args[i];
    else return usage("pack: unexpected argument '" + args[i] + "'");
  }
  if (dir.empty() || out.empty()) return usage("pack needs DIR and -o OUT");
  options.progress = isatty(STDERR_FILENO);
  std::string error;
  if (!tv::tvpack::pack_tree(dir, out, options, &error)) return fail(error);
  return 0;
}

int with_archive(const std::vector<std::string>& args, size_t count, const char* command,
                 int (*run)(const tv::tvpack::ArchiveFile&, const std::vector<std::string>&)) {
  if (args.size() != count) return usage(std::string(command) + ": wrong number of arguments");
  tv::tvpack::ArchiveFile file;
  std::string error;
  if (!file.open(args[0], &error)) return fail(error);
  return run(file, args);
}

int list(const tv::tvpack::ArchiveFile& file, const std::vector<std::string>& args) {
  std::string error;
  return tv::tvpack::list_archive(file.view(), stdout, &error) ? 0 : fail(args[0] + ": " + error);
}

int verify(const tv::tvpack::ArchiveFile& file, const std::vector<std::string>& args) {
  std::string error;
  return tv::tvpack::verify_archive_file(file.view(), stdout, &error) ? 0 : fail(args[0] + ": " + error);
}

int extract(const tv::tvpack::ArchiveFile& file, const std::vector<std::string>& args) {
  std::string error;
  return tv::tvpack::extract_archive(file.view(), args[1], &error) ? 0 : fail(args[0] + ": " + error);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage("no command given");
  const std::string command = argv[1];
  if (command == "customize") return tv::tvpack::run_customize(argc - 2, argv + 2);
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(kHelp, stdout);
    return 0;
  }
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "pack") return pack(args);
  if (command == "list") return with_archive(args, 1, "list", list);
  if (command == "verify") return with_archive(args, 1, "verify", verify);
  if (command == "extract") return with_archive(args, 2, "extract", extract);
  return usage("unknown command '" + command + "'");
}
