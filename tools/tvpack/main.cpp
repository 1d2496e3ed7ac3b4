// tvpack: the release engineer's tool for payload archives and installers.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"
#include "product/release.h"
#include "tools/tvpack/archive_file.h"
#include "tools/tvpack/customize_command.h"
#include "tools/tvpack/extract.h"
#include "tools/tvpack/report.h"
#include "tools/tvpack/signing.h"
#include "tools/tvpack/pack.h"

namespace {

// Printed for a bare tvpack --help, -h or help; the per-command texts below are printed only when
// asks_for_help finds a help word among that command's arguments.
constexpr char kHelp[] =
    "usage: tvpack COMMAND ...   (tvpack COMMAND --help for each command)\n"
    "  pack DIR -o OUT [--last NAME]...   pack a tree into a payload archive\n"
    "  list FILE                          list the records of FILE\n"
    "  verify FILE [--install-dir DIR]    check FILE's sum and that it will install\n"
    "  extract FILE DIR                   write the tree of FILE under DIR\n"
    "  customize INSTALLER ...            write a customized copy of an installer\n"
    "  sign INSTALLER KEY... [-o OUT]     sign an installer (Authenticode, SHA-256)\n"
    "FILE is a payload archive or an installer carrying one as resource 500 of type 500.\n"
    "Exit status: 0 on success, 1 when the work fails, 2 on bad arguments,\n"
    "4 (customize) when the installer has no customization block.\n";

// Pairs a command word with its full help text; main matches the command against it before
// dispatching.
struct CommandHelp {
  const char* command;
  const char* text;
};

// The exit statuses in each text are the codes its handler returns: fail defaults to 1, usage
// returns 2, and customize returns 4 itself.
constexpr CommandHelp kCommandHelp[] = {
    {"pack",
     "usage: tvpack pack DIR -o OUT [--last NAME]...\n"
     "Packs the tree under DIR into the payload archive OUT, deterministically: names\n"
     "are sorted bytewise, directories come before what they hold, and top-level .exe\n"
     "files go last unless --last names the top-level files to put last instead.\n"
     "Refuses names Windows or the installer cannot take (not Latin-1, forbidden\n"
     "characters, device names, names equal but for case, paths over 255 characters\n"
     "under C:\\Program Files\\Tavrine, a top-level tvsetup.exe).\n"
     "Exit status: 0 written; 1 the tree cannot be read or a name is refused or OUT\n"
     "cannot be written (no partial OUT is left); 2 bad arguments.\n"},
    {"list",
     "usage: tvpack list FILE\n"
     "Prints one line per record (\"dir  NAME\" or \"file SIZE NAME\", names in UTF-8)\n"
     "and a summary.\n"
     "For an installer, a line says whether it is signed, by whom, and whether the\n"
     "signature still matches its bytes.\n"
     "Exit status: 0 listed; 1 FILE cannot be read or holds a corrupt record;\n"
     "2 bad arguments.\n"},
    {"verify",
     "usage: tvpack verify FILE [--install-dir DIR]\n"
     "Checks the stored sum against the computed one and walks every record as the\n"
     "installation run does into a fresh DIR (default C:\\Program Files\\Tavrine\\):\n"
     "the location page's rule for DIR on a stock Windows, directory order,\n"
     "Windows' names, the installer's path limits (100 characters\n"
     "for DIR, 255 for each record's path), the uninstaller copy tvsetup.exe.\n"
     "For an installer, a line says whether it is signed, by whom, and whether the\n"
     "signature still matches its bytes.\n"
     "Exit status: 0 the sum matches, every record would install and a signature, if\n"
     "any, matches; 1 FILE cannot be read, the sums differ, a record is corrupt, a\n"
     "record would fail (named on stderr), DIR is refused, or the signature does not\n"
     "match or cannot be checked (osslsigncode missing; list only reports that);\n"
     "2 bad arguments.\n"},
    {"extract",
     "usage: tvpack extract FILE DIR\n"
     "Checks the sum and every record first, then writes the tree of FILE under DIR\n"
     "(created if missing) as the installer does; never writes outside DIR.\n"
     "Exit status: 0 written; 1 FILE cannot be read, is corrupt, or a file cannot be\n"
     "written; 2 bad arguments.\n"},
    {"customize",
     "usage: tvpack customize INSTALLER [--server NAME [--lock 0|1|2]] [--doc PATH] [-o OUT]\n"
     "Writes the customized copy that tvsetup.exe /custom writes, byte for byte:\n"
     "OUT defaults to INSTALLER with .exe replaced by -custom.exe. NAME and PATH are\n"
     "UTF-8 and may hold only Latin-1 characters, at most 78 each. --lock 0 lets\n"
     "users change the server, 1 shows it locked, 2 hides it (default 0).\n"
     "A signed INSTALLER's copy drops the signature (which no longer matches); with\n"
     "--sign-cert C --sign-key K or --sign-pkcs12 P [--sign-pass-file F]\n"
     "[--timestamp URL] the copy is signed again with that key (see tvpack sign).\n"
     "Exit status: 0 written; 1 INSTALLER cannot be read or OUT written or signed (no\n"
     "partial copy is left); 2 bad arguments or a choice the page would refuse; 4 INSTALLER\n"
     "has no customization block (already customized, or not a Lexor installer).\n"},
    {"sign",
     "usage: tvpack sign INSTALLER (--cert C --key K | --pkcs12 P) [--pass-file F]\n"
     "                  [--timestamp URL] [-o OUT]\n"
     "Signs INSTALLER with Authenticode, SHA-256, through osslsigncode: C and K are PEM\n"
     "files, P a PKCS#12 file; F holds the key's password; URL is an RFC 3161\n"
     "time-stamp server. OUT defaults to INSTALLER itself, replaced only on success.\n"
     "Exit status: 0 signed; 1 signing failed (OUT is left as it was); 2 bad arguments.\n"},
};

// The options of each command that take the next word as their value: a
// "--help" in that place is a value (a server name, say), not a request.
struct ValueOptions {
  const char* command;
  std::vector<std::string_view> options;
};

// Built once, on the first call, as a function-local static; commands with no entry here (list,
// extract) treat every word as an option or an operand.
const std::vector<ValueOptions>& value_options() {
  static const std::vector<ValueOptions> table = {
      {"pack", {"-o", "--last"}},
      {"verify", {"--install-dir"}},
      {"customize", {"--server", "--lock", "--doc", "-o", "--sign-cert", "--sign-key", "--sign-pkcs12",
                     "--sign-pass-file", "--timestamp"}},
      {"sign", {"--cert", "--key", "--pkcs12", "--pass-file", "--timestamp", "-o"}},
  };
  return table;
}

// True when "--help" or "-h" stands where command expects an option or an
// operand, not as the value of the option before it.
bool asks_for_help(std::string_view command, const std::vector<std::string>& args) {
  std::vector<std::string_view> takes_value;
  for (const ValueOptions& v : value_options())
    if (command == v.command) takes_value = v.options;
  for (size_t i = 0; i < args.size(); ++i) {
    // A help word anywhere outside a value slot counts, even after operands, e.g. "pack DIR
    // --help".
    if (args[i] == "--help" || args[i] == "-h") return true;
    for (std::string_view option : takes_value)
      if (args[i] == option) {
        // Skipping one word means "customize X --server --help" prints no help: --help is passed
        // on as the server name.
        ++i;  // its value, whatever it spells
        break;
      }
  }
  return false;
}

// Prints one line prefixed with "tvpack:" to stderr and returns code, so callers can return its
// result directly as the exit status.
int fail(const std::string& why, int code = 1) {
  std::fprintf(stderr, "tvpack: %s\n", why.c_str());
  return code;
}

// Bad arguments: exit status 2, with a pointer to the general help.
int usage(const std::string& why) { return fail(why + " (see tvpack --help)", 2); }

int pack(const std::vector<std::string>& args) {
  std::string dir, out;
  tv::tvpack::PackOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    // An option given as the last word has no value and falls through to the usage error.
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
                 const std::function<int(const tv::tvpack::ArchiveFile&, const std::vector<std::string>&)>& run,
                 bool populate = true) {
  // args[0] is FILE and, for extract, args[1] is DIR; this count check lets the handlers index
  // them without checking bounds.
  if (args.size() != count) return usage(std::string(command) + ": wrong number of arguments");
  for (const std::string& a : args)
    if (!a.empty() && a[0] == '-') return usage(std::string(command) + ": unknown option " + a);
  tv::tvpack::ArchiveFile file;
  std::string error;
  // populate is passed through: verify maps pages lazily, while list and extract map every page up
  // front.
  if (!file.open(args[0], &error, populate)) return fail(error);
  return run(file, args);
}

// The signature line of an installer; nothing for a bare archive.
tv::tvpack::SignatureReport report_signature(const tv::tvpack::ArchiveFile& file, const std::string& path) {
  // A bare archive has no signature, so this prints nothing and returns a default report.
  if (!file.from_pe()) return {};
  // Checked against the mapped bytes of path; the line is printed whatever the outcome, and the
  // caller decides what a mismatch means.
  const tv::tvpack::SignatureReport report = tv::tvpack::check_signature(path, file.bytes());
  std::printf("%s\n", tv::tvpack::describe_signature(report).c_str());
  return report;
}

int list(const tv::tvpack::ArchiveFile& file, const std::vector<std::string>& args) {
  std::string error;
  if (!tv::tvpack::list_archive(file.view(), stdout, &error)) return fail(args[0] + ": " + error);
  // list reports the signature, but its exit status does not depend on it; verify is the command
  // that fails on a mismatch.
  report_signature(file, args[0]);
  return 0;
}

int sign(const std::vector<std::string>& args) {
  tv::tvpack::SignOptions options;
  std::string installer, out;
  for (size_t i = 0; i < args.size(); ++i) {
    // Maps each option to the string it fills; -o fills out rather than a SignOptions field.
    std::string* slot = args[i] == "--cert"        ? &options.cert
                        : args[i] == "--key"       ? &options.key
                        : args[i] == "--pkcs12"    ? &options.pkcs12
                        : args[i] == "--pass-file" ? &options.pass_file
                        : args[i] == "--timestamp" ? &options.timestamp_url
                        : args[i] == "-o"          ? &out
                                                   : nullptr;
    // slot->empty() refuses an option given twice: the second occurrence falls through to the
    // usage error.
    if (slot && i + 1 < args.size() && slot->empty()) *slot = args[++i];
    else if (!slot && !args[i].empty() && args[i][0] != '-' && installer.empty()) installer = args[i];
    else return usage("sign: unexpected argument '" + args[i] + "'");
  }
  if (installer.empty()) return usage("sign: no installer given");
  // Missing or conflicting key options are reported as bad arguments (status 2) before any signing
  // is attempted.
  if (std::string why = tv::tvpack::sign_options_problem(options); !why.empty()) return usage("sign: " + why);
  std::string error;
  // Without -o the installer is signed in place.
  if (!tv::tvpack::sign_file(options, installer, out.empty() ? installer : out, &error))
    return fail("sign: " + installer + ": " + error);
  return 0;
}

// verify FILE [--install-dir DIR]: the directory option is taken out first.
int verify(std::vector<std::string> args) {
  // Used when --install-dir is not given.
  std::u16string directory(tv::release::kDefaultInstallDirectory);
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--install-dir") continue;
    if (i + 1 >= args.size()) return usage("verify: --install-dir needs a value");
    const std::string& value = args[i + 1];
    // A round trip through UTF-16 that changes the text marks invalid UTF-8, which is refused
    // rather than used in altered form.
    if (tv::to_utf8(tv::from_utf8(value)) != value) return usage("verify: --install-dir is not valid UTF-8 text");
    directory = tv::from_utf8(value);
    // The option and its value are removed so that with_archive sees only FILE and its count and
    // dash checks still apply; only the first --install-dir is taken, and a second one is then
    // refused there as an unknown option.
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
    break;
  }
  return with_archive(args, 1, "verify", [&](const tv::tvpack::ArchiveFile& file, const std::vector<std::string>& a) {
    std::string error;
    // A failed sum, record or install rehearsal returns here, before any signature line is
    // printed.
    if (!tv::tvpack::verify_archive_file(file.view(), stdout, &error, nullptr, directory))
      return fail(a[0] + ": " + error);
    const tv::tvpack::SignatureReport signature = report_signature(file, a[0]);
    // A signature nobody could check is no proof that the bytes are intact.
    if (signature.is_signed && !signature.checked)
      return fail(a[0] + ": the signature cannot be checked: " + signature.note);
    // Only a signature that was checked and found not to match fails here; the check above handles
    // one that could not be checked at all.
    if (signature.checked && !signature.matches)
      return fail(a[0] + ": the signature does not match the image's bytes");
    return 0;
  }, /*populate=*/false);  // the two threads of the sum map their halves themselves
}

int extract(const tv::tvpack::ArchiveFile& file, const std::vector<std::string>& args) {
  std::string error;
  // args[1] is DIR, guaranteed present by with_archive's count of 2.
  return tv::tvpack::extract_archive(file.view(), args[1], &error) ? 0 : fail(args[0] + ": " + error);
}

}  // namespace

int main(int argc, char** argv) {
  // Without a command word there is nothing to dispatch: status 2.
  if (argc < 2) return usage("no command given");
  const std::string command = argv[1];
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(kHelp, stdout);
    return 0;
  }
  const std::vector<std::string> args(argv + 2, argv + argc);
  // Per-command help is looked for before the command's own parsing, so "tvpack sign --help"
  // prints help instead of a usage error.
  for (const CommandHelp& help : kCommandHelp) {
    if (command == help.command && asks_for_help(command, args)) {
      std::fputs(help.text, stdout);
      return 0;
    }
  }
  // customize parses argv itself, so it gets the raw words after the command rather than the
  // copied vector.
  if (command == "customize") return tv::tvpack::run_customize(argc - 2, argv + 2);
  if (command == "pack") return pack(args);
  if (command == "sign") return sign(args);
  // list and extract share with_archive's argument checks and file opening, with every page mapped
  // up front as populate defaults to true.
  if (command == "list") return with_archive(args, 1, "list", list);
  if (command == "verify") return verify(args);
  if (command == "extract") return with_archive(args, 2, "extract", extract);
  // Any other word, including an option given in place of a command, is a usage error.
  return usage("unknown command '" + command + "'");
}
