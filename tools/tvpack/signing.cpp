/*
 * Signs installer images and checks their signatures by running an external program: osslsigncode,
 * or the one named in TVPACK_OSSLSIGNCODE. The program gets argument vectors built here, and its
 * stdout and stderr are captured together. sign_file validates the options, builds the "sign"
 * arguments and writes to a temporary file that is renamed over the output only on success.
 * check_signature reads the PE layout itself and runs "verify" only for an image with a
 * certificate table, then takes the two digests and the subject from the output.
 * describe_signature turns the resulting report into one line.
 */
#include "tools/tvpack/signing.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "custom/pe_certificate.h"

extern char** environ;

namespace tv::tvpack {
namespace {

std::string program() {
  // An unset and an empty variable both fall back to the default name, which posix_spawnp looks up
  // in PATH.
  const char* chosen = std::getenv("TVPACK_OSSLSIGNCODE");
  return chosen && *chosen ? chosen : "osslsigncode";
}

struct Ran {
  bool started = false;
  // Stays -1 when the child never started or did not exit normally, such as when a signal killed
  // it.
  int status = -1;
  std::string output;  // stdout and stderr together
};

// Runs program() with args, its output captured; never through a shell.
Ran run(const std::vector<std::string>& args) {
  Ran ran;
  std::vector<std::string> words = {program()};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into words, so words must not change or be destroyed before posix_spawnp returns.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  int pipe_fds[2];
  // O_CLOEXEC keeps both pipe ends out of the child; the dup2 copies onto 1 and 2 do not carry the
  // flag, so only those reach it.
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return ran;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must be closed before reading, or read never sees end of file once the
  // child exits.
  close(pipe_fds[1]);
  if (spawned == 0) {
    char chunk[4096];
    ssize_t got = 0;
    // All output is drained before waitpid, so a child that writes more than the pipe holds cannot
    // block; a read interrupted by a signal is retried.
    while ((got = read(pipe_fds[0], chunk, sizeof chunk)) > 0 || (got < 0 && errno == EINTR))
      if (got > 0) ran.output.append(chunk, static_cast<size_t>(got));
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ran.started = true;
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  close(pipe_fds[0]);
  return ran;
}

// The value after "label" on its line of osslsigncode's output, trimmed.
std::string value_after(const std::string& text, const std::string& label) {
  // Only the first occurrence of label counts. For "Subject: X \r\n" the result is "X".
  const size_t at = text.find(label);
  if (at == std::string::npos) return {};
  size_t begin = at + label.size();
  const size_t end = text.find('\n', begin);
  std::string value = text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\r' || value.back() == '\t')) value.pop_back();
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.erase(value.begin());
  return value;
}

std::string last_line(const std::string& text) {
  std::string t = text;
  while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
  const size_t nl = t.rfind('\n');
  return nl == std::string::npos ? t : t.substr(nl + 1);
}

}  // namespace

std::string sign_options_problem(const SignOptions& o) {
  if (!o.pkcs12.empty() && (!o.cert.empty() || !o.key.empty()))
    return "give either a certificate and its key or a PKCS#12 file, not both";
  // Only cert gives "a signing certificate needs its key"; nothing at all gives "a signing key
  // needs its certificate".
  if (o.pkcs12.empty() && (o.cert.empty() || o.key.empty()))
    return o.cert.empty() ? "a signing key needs its certificate" : "a signing certificate needs its key";
  return {};
}

std::vector<std::string> sign_arguments(const SignOptions& o, const std::string& in,
                                        const std::string& out) {
  std::vector<std::string> args = {"sign"};
  if (!o.pkcs12.empty()) args.insert(args.end(), {"-pkcs12", o.pkcs12});
  else args.insert(args.end(), {"-certs", o.cert, "-key", o.key});
  if (!o.pass_file.empty()) args.insert(args.end(), {"-readpass", o.pass_file});
  args.insert(args.end(), {"-h", "sha256"});
  if (!o.timestamp_url.empty()) args.insert(args.end(), {"-ts", o.timestamp_url});
  args.insert(args.end(), {"-in", in, "-out", out});
  return args;
}

bool sign_file(const SignOptions& options, const std::string& in, const std::string& out,
               std::string* error) {
  // error must not be null: every failure stores a reason through it, and the comma expression
  // then yields false.
  if (std::string why = sign_options_problem(options); !why.empty()) return *error = why, false;
  // Any leftover from an earlier run is removed first. Because the signer writes only the
  // temporary file, out may be the same file as in.
  const std::string temporary = out + ".signing";
  std::error_code ignored;
  std::filesystem::remove(temporary, ignored);
  const Ran ran = run(sign_arguments(options, in, temporary));
  if (!ran.started || ran.status != 0) {
    std::filesystem::remove(temporary, ignored);
    if (!ran.started) return *error = "cannot run " + program() + " (install osslsigncode)", false;
    return *error = "signing failed: " + last_line(ran.output), false;
  }
  std::error_code renamed;
  // The rename happens only after a zero exit status, so a failed signing never replaces out.
  std::filesystem::rename(temporary, out, renamed);
  if (renamed) {
    std::filesystem::remove(temporary, ignored);
    return *error = "cannot write " + out + ": " + renamed.message(), false;
  }
  return true;
}

SignatureReport check_signature(const std::string& path, std::span<const uint8_t> image) {
  SignatureReport report;
  const std::optional<PeLayout> layout = pe_layout(image);
  report.is_pe = layout.has_value();
  // A non-PE image, or one with a zero certificate table offset and size, is reported unsigned
  // without running the program.
  if (!layout || (layout->table_offset == 0 && layout->table_size == 0)) return report;
  report.is_signed = true;
  const Ran ran = run({"verify", "-in", path});
  if (!ran.started) {
    report.note = program() == "osslsigncode" ? "osslsigncode is not installed"
                                              : "cannot run " + program() + " (install osslsigncode)";
    return report;
  }
  const std::string current = value_after(ran.output, "Current message digest    :");
  const std::string calculated = value_after(ran.output, "Calculated message digest :");
  report.signer = value_after(ran.output, "Subject:");
  // A missing digest means the output was not a verification report, so checked and matches both
  // stay false.
  if (current.empty() || calculated.empty()) {
    report.note = "osslsigncode cannot read it: " + last_line(ran.output);
    return report;
  }
  report.checked = true;
  report.matches = current == calculated;
  return report;
}

std::string describe_signature(const SignatureReport& r) {
  if (!r.is_signed) return "signature: none";
  if (!r.checked) return "signature: present, not checked (" + r.note + ")";
  return "signature: signed by " + (r.signer.empty() ? std::string("an unnamed signer") : r.signer) +
         (r.matches ? ", matches its bytes"
                    : ", DOES NOT match its bytes: Windows reports the file as damaged");
}

}  // namespace tv::tvpack
