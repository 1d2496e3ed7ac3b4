#include "tools/tvpack/customize_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "custom/block_text.h"
#include "custom/custom_copy.h"
#include "custom/custom_page.h"
#include "platform/text.h"
#include "platform/whole_file.h"
#include "tools/tvpack/signing.h"

namespace tv::tvpack {

namespace {

// The marker of an installer that has not been customized yet. tvpack is a
// separate program, so this copy never lands in an installer image.
constexpr char kMarker[] = "0123456789SERVERNAMEHEREXXXXXX";
static_assert(sizeof kMarker == kMarkerSize + 1);

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitAlreadyCustomized = 4;  // as tvsetup.exe /custom on such an image

struct Arguments {
  std::string installer;
  std::optional<std::string> server;
  std::optional<std::string> lock;
  std::optional<std::string> documentation;
  std::optional<std::string> output;
  std::optional<std::string> sign_cert, sign_key, sign_pkcs12, sign_pass_file, timestamp;
};

int fail(int code, const std::string& text) {
  std::fprintf(stderr, "tvpack customize: %s\n", text.c_str());
  return code;
}

int usage(const std::string& why) {
  return fail(kExitUsage, why +
                              " (usage: tvpack customize INSTALLER [--server NAME [--lock 0|1|2]] "
                              "[--doc PATH] [-o OUT])");
}

SignOptions sign_options(const Arguments& a) {
  return {a.sign_cert.value_or(""), a.sign_key.value_or(""), a.sign_pkcs12.value_or(""),
          a.sign_pass_file.value_or(""), a.timestamp.value_or("")};
}

// Parses the words after "customize"; nullopt with *error on a bad one.
std::optional<Arguments> parse(int argc, char** argv, std::string* error) {
  Arguments args;
  for (int i = 0; i < argc; ++i) {
    const std::string word = argv[i];
    std::optional<std::string>* slot = word == "--server" ? &args.server
                                       : word == "--lock" ? &args.lock
                                       : word == "--doc"  ? &args.documentation
                                       : word == "-o"     ? &args.output
                                       : word == "--sign-cert"      ? &args.sign_cert
                                       : word == "--sign-key"       ? &args.sign_key
                                       : word == "--sign-pkcs12"    ? &args.sign_pkcs12
                                       : word == "--sign-pass-file" ? &args.sign_pass_file
                                       : word == "--timestamp"      ? &args.timestamp
                                                          : nullptr;
    if (slot == nullptr) {
      if (!word.empty() && word[0] == '-') return *error = "unknown option " + word, std::nullopt;
      if (!args.installer.empty()) return *error = "more than one installer given", std::nullopt;
      args.installer = word;
      continue;
    }
    if (slot->has_value()) return *error = word + " given twice", std::nullopt;
    if (i + 1 >= argc) return *error = word + " needs a value", std::nullopt;
    *slot = std::string(argv[++i]);
  }
  if (args.installer.empty()) return *error = "no installer given", std::nullopt;
  const SignOptions signing = sign_options(args);
  if ((signing.any() || args.sign_pass_file || args.timestamp))
    if (std::string why = sign_options_problem(signing); !why.empty()) return *error = why, std::nullopt;
  if (args.lock && !args.server) return *error = "--lock needs --server", std::nullopt;
  if (args.lock && (args.lock->size() != 1 || (*args.lock)[0] < '0' || (*args.lock)[0] > '2'))
    return *error = "--lock takes 0, 1 or 2", std::nullopt;
  return args;
}

// The installer read whole by the program's one rule (platform/whole_file.h):
// a regular file of at most 4 GiB - 1 bytes, read to its size, a read cut
// short by a signal taken up again.
bool read_file(const std::string& path, std::vector<uint8_t>* bytes, std::string* error) {
  constexpr uint32_t kEndedEarly = UINT32_MAX;  // no errno has this value
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return *error = std::strerror(errno), false;
  struct stat st {};
  uint32_t result = 0;
  if (::fstat(fd, &st) != 0) result = static_cast<uint32_t>(errno);
  else if (!S_ISREG(st.st_mode)) result = EINVAL;
  else if (static_cast<uint64_t>(st.st_size) > UINT32_MAX) result = EFBIG;
  if (result == 0) {
    bytes->resize(static_cast<size_t>(st.st_size));
    result = read_exactly(bytes->data(), bytes->size(), kEndedEarly,
                          [fd](uint8_t* at, uint32_t count, uint32_t* got) -> uint32_t {
                            ssize_t n;
                            while ((n = ::read(fd, at, count)) < 0 && errno == EINTR) {
                            }
                            if (n < 0) return static_cast<uint32_t>(errno);
                            *got = static_cast<uint32_t>(n);
                            return 0;
                          });
  }
  ::close(fd);
  if (result == 0) return true;
  *error = result == kEndedEarly ? "the file ended before its size"
           : result == EINVAL    ? "not a regular file"
                                 : std::strerror(static_cast<int>(result));
  return false;
}

// Writes the whole copy; on any failure the partial file is removed.
bool write_file(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return *error = std::strerror(errno), false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (!ok) *error = std::strerror(errno);
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    *error = std::strerror(errno);
  }
  // Only a file of our own making goes: never a device named by -o.
  std::error_code ignored;
  if (!ok && std::filesystem::is_regular_file(path, ignored)) std::remove(path.c_str());
  return ok;
}

}  // namespace

int run_customize(int argc, char** argv) {
  std::string error;
  const std::optional<Arguments> args = parse(argc, argv, &error);
  if (!args) return usage(error);

  // The arguments are UTF-8; the block holds Latin-1, as the page converts.
  for (const auto& [option, text] : {std::pair{"--doc", args->documentation}, std::pair{"--server", args->server}})
    if (text && to_utf8(from_utf8(*text)) != *text)
      return fail(kExitUsage, std::string(option) + " is not valid UTF-8 text");
  const std::u16string documentation = from_utf8(args->documentation.value_or(""));
  const std::u16string server = from_utf8(args->server.value_or(""));

  // The page's checks, in the page's order and with its texts.
  if (const auto refusal = check_customization(args->documentation.has_value(), documentation,
                                               args->server.has_value(), server))
    return fail(kExitUsage, to_utf8(refusal->text));

  Customization choices;
  choices.server = to_block_bytes(server);
  choices.documentation = to_block_bytes(documentation);
  choices.lock_mode = static_cast<uint8_t>(args->lock.value_or("0")[0] - '0');

  std::vector<uint8_t> image;
  if (!read_file(args->installer, &image, &error))
    return fail(kExitFailed, "cannot read " + args->installer + ": " + error);
  const std::span<const uint8_t, kMarkerSize> marker(reinterpret_cast<const uint8_t*>(kMarker),
                                                     kMarkerSize);
  const std::optional<size_t> length = make_customized_copy(image, marker, choices);
  if (!length)
    return fail(kExitAlreadyCustomized,
                args->installer +
                    " has no customization block: it has already been customized (or is not a "
                    "Lexor installer) and may not be used to create another customized version");

  image.resize(*length);
  const std::string output = args->output.value_or(customized_copy_path(args->installer));
  if (!write_file(output, image, &error))
    return fail(kExitFailed, "cannot write " + output + ": " + error);
  // Re-signed with the organisation's own key; an unsigned copy is not left
  // where a signed one was asked for.
  if (const SignOptions signing = sign_options(*args); signing.any() && !sign_file(signing, output, output, &error)) {
    std::remove(output.c_str());
    return fail(kExitFailed, "cannot sign " + output + ": " + error);
  }
  std::printf("%s\n", output.c_str());
  return 0;
}

}  // namespace tv::tvpack
