// Signing through osslsigncode, the signature report of list and verify, and
// the customized copy of a signed installer, with a throwaway certificate
// made by openssl in the test itself.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "custom/block.h"
#include "custom/pe_certificate.h"
#include "tests/unit/archive_bytes.h"
#include "tests/unit/pe_image.h"
#include "tests/unit/temp_dir.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

struct ShellRun {
  // The exit code when the shell exits normally, otherwise -1.
  int status = -1;
  std::string out, err;
};

// Returns the whole file as bytes; a missing file reads as an empty string.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Creates or truncates the file and writes the bytes in binary mode.
void put(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Each test gets a fresh temporary directory, removed afterwards along with everything the
// commands wrote into it.
class TvpackSign : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = test::make_temp_dir("tv_tvpack_sign_"); }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs a shell command line in the test's directory; tvpack is $TVPACK.
  ShellRun sh(const std::string& line) {
    // Runs from inside the test directory with TVPACK set to the built tool and sends stdout and
    // stderr to out.txt and err.txt, which every call overwrites.
    const std::string command = "cd '" + dir_ + "' && TVPACK='" TV_BINARY_DIR "/tvpack' && " + line +
                                " >out.txt 2>err.txt";
    const int raw = std::system(command.c_str());
    // std::system returns a wait status, so the exit code is taken only after a normal exit.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(dir_ + "/out.txt"), slurp(dir_ + "/err.txt")};
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  // An installer-like PE image: the payload as resource 500 and the block.
  void make_installer(const std::string& name) {
    const std::string payload = test::archive(test::dir_record("d") + test::file_record("d\\f", "hello"));
    // The 300-byte resource of 'r' bytes lies outside the payload, so the tamper step later can
    // change it without breaking the archive.
    std::vector<uint8_t> image = test::build_image({{500, 500, 1033, payload}, {10, 1, 1033, std::string(300, 'r')}});
    const Block own = own_block();
    image.insert(image.end(), own.begin(), own.end());
    // Zero-pads to a multiple of 512 with at least 64 bytes of room: 1000 bytes becomes (1000 + 64
    // + 511) / 512 * 512 = 1536.
    image.resize((image.size() + 64 + 511) / 512 * 512, 0);
    put(path(name), std::string(image.begin(), image.end()));
  }

  // A throwaway self-signed code-signing certificate and its key.
  void make_certificate() {
    // -nodes leaves the key without a passphrase and the key lasts two days; the subject given
    // here is what verify must later print as the signer.
    const ShellRun r = sh("openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem -days 2 "
                     "-subj '/CN=Lexor Test Signer/O=Tavrine Test'");
    ASSERT_EQ(r.status, 0) << r.err;
  }

  std::string dir_;
};

TEST_F(TvpackSign, PassesTheKeyAndTimeStampServerToOsslsigncode) {
  make_installer("setup.exe");
  // A stub that records its arguments and copies -in to -out.
  put(path("stub.sh"),
      "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args.txt\"\n"
      "while [ $# -gt 0 ]; do case $1 in -in) in=$2;; -out) out=$2;; esac; shift; done\ncp \"$in\" \"$out\"\n");
  // Makes the stub executable for its owner.
  fs::permissions(path("stub.sh"), fs::perms::owner_all);
  // Both cases always pass -h sha256; -ts appears only with --timestamp, and the signer writes to
  // the output name plus ".signing".
  const struct {
    std::string args;
    std::string expected;  // the stub's arguments, one per line
  } kCases[] = {
      {"--cert c.pem --key k.pem -o out.exe",
       "sign\n-certs\nc.pem\n-key\nk.pem\n-h\nsha256\n-in\nsetup.exe\n-out\nout.exe.signing\n"},
      {"--pkcs12 org.p12 --pass-file pw.txt --timestamp http://ts.example/rfc3161 -o out.exe",
       "sign\n-pkcs12\norg.p12\n-readpass\npw.txt\n-h\nsha256\n-ts\nhttp://ts.example/rfc3161\n-in\nsetup.exe\n"
       "-out\nout.exe.signing\n"},
  };
  for (const auto& c : kCases) {
    // Removing out.exe first shows that each case writes it anew.
    fs::remove(path("out.exe"));
    // TVPACK_OSSLSIGNCODE replaces the signing program with the stub.
    const ShellRun r = sh("TVPACK_OSSLSIGNCODE=./stub.sh \"$TVPACK\" sign setup.exe " + c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(path("args.txt")), c.expected);
    // The output holds the stub's copy and the ".signing" file is gone, so tvpack moves the
    // finished file into place.
    EXPECT_EQ(slurp(path("out.exe")), slurp(path("setup.exe")));
    EXPECT_FALSE(fs::exists(path("out.exe.signing")));
  }
  // customize passes the same options on for its copy.
  const ShellRun r = sh("TVPACK_OSSLSIGNCODE=./stub.sh \"$TVPACK\" customize setup.exe --server srv01 "
                   "--sign-cert c.pem --sign-key k.pem --timestamp http://ts.example/");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(slurp(path("args.txt")),
            "sign\n-certs\nc.pem\n-key\nk.pem\n-h\nsha256\n-ts\nhttp://ts.example/\n-in\nsetup-custom.exe\n"
            "-out\nsetup-custom.exe.signing\n");
}

TEST_F(TvpackSign, FailuresLeaveNoOutputAndNameTheCause) {
  make_installer("setup.exe");
  // Stands in for a signer that prints an error and exits 1.
  put(path("fail.sh"), "#!/bin/sh\necho 'Failed to read key' >&2\nexit 1\n");
  fs::permissions(path("fail.sh"), fs::perms::owner_all);
  // A prior out.exe that every case must leave untouched.
  put(path("out.exe"), "earlier");
  const struct {
    std::string line;
    int status;
    std::string error;
  } kCases[] = {
      {"TVPACK_OSSLSIGNCODE=./fail.sh \"$TVPACK\" sign setup.exe --cert c --key k -o out.exe", 1,
       "tvpack: sign: setup.exe: signing failed: Failed to read key\n"},
      {"TVPACK_OSSLSIGNCODE=./none \"$TVPACK\" sign setup.exe --cert c --key k -o out.exe", 1,
       "tvpack: sign: setup.exe: cannot run ./none (install osslsigncode)\n"},
      {"\"$TVPACK\" sign setup.exe --cert c -o out.exe", 2, "tvpack: sign: a signing certificate needs its key"},
      {"\"$TVPACK\" sign setup.exe --cert c --key k --pkcs12 p -o out.exe", 2,
       "tvpack: sign: give either a certificate and its key or a PKCS#12 file, not both"},
      {"TVPACK_OSSLSIGNCODE=./fail.sh \"$TVPACK\" customize setup.exe --server s --sign-cert c --sign-key k", 1,
       "tvpack customize: cannot sign " + path("setup-custom.exe").substr(dir_.size() + 1) +
           ": signing failed: Failed to read key\n"},
      {"\"$TVPACK\" customize setup.exe --server s --sign-key k", 2, "tvpack customize: a signing key needs its certificate"},
  };
  for (const auto& c : kCases) {
    const ShellRun r = sh(c.line);
    EXPECT_EQ(r.status, c.status) << c.line;
    // Only the start of stderr is compared, so text after the expected message does not matter.
    EXPECT_EQ(r.err.substr(0, c.error.size()), c.error) << c.line;
    EXPECT_EQ(slurp(path("out.exe")), "earlier") << c.line;
    EXPECT_FALSE(fs::exists(path("out.exe.signing"))) << c.line;
    // A failed customize must also remove its unsigned copy.
    EXPECT_FALSE(fs::exists(path("setup-custom.exe"))) << c.line;
  }
}

TEST_F(TvpackSign, SignedInstallerIsReportedAndItsCopyIsPlainUnsigned) {
  make_installer("setup.exe");
  make_certificate();
  // An unsigned image verifies with status 0 and reports no signature.
  ShellRun r = sh("\"$TVPACK\" verify setup.exe");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("signature: none\n"), std::string::npos) << r.out;

  r = sh("\"$TVPACK\" sign setup.exe --cert cert.pem --key key.pem -o signed.exe");
  ASSERT_EQ(r.status, 0) << r.err;
  // verify and list print the same signature line for a good signature.
  for (const char* command : {"verify", "list"}) {
    r = sh(std::string("\"$TVPACK\" ") + command + " signed.exe");
    EXPECT_EQ(r.status, 0) << command << r.err;
    EXPECT_NE(r.out.find("signature: signed by /CN=Lexor Test Signer/O=Tavrine Test, matches its bytes\n"),
              std::string::npos)
        << command << ": " << r.out;
  }

  // A byte changed outside the payload: the signature no longer matches.
  std::string tampered = slurp(path("signed.exe"));
  // Changes a byte inside the 'r' resource, outside the payload, so the archive stays valid and
  // only the signature fails.
  tampered[tampered.find(std::string(300, 'r')) + 7] = 's';
  put(path("tampered.exe"), tampered);
  r = sh("\"$TVPACK\" verify tampered.exe");
  // verify fails on the mismatch while list, below, reports it and still exits 0.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("DOES NOT match its bytes"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "tvpack: tampered.exe: the signature does not match the image's bytes\n");
  r = sh("\"$TVPACK\" list tampered.exe");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("DOES NOT match its bytes"), std::string::npos) << r.out;

  // The customized copy of the signed image is a plain unsigned file: the
  // same bytes as the copy of the image with its signature removed by
  // osslsigncode itself, block aside.
  r = sh("\"$TVPACK\" customize signed.exe --server srv01 -o copy.exe && "
         "osslsigncode remove-signature -in signed.exe -out removed.exe && "
         "\"$TVPACK\" customize removed.exe --server srv01 -o removed-copy.exe && \"$TVPACK\" verify copy.exe");
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_NE(r.out.find("signature: none\n"), std::string::npos) << r.out;
  const std::string copy = slurp(path("copy.exe")), removed_copy = slurp(path("removed-copy.exe"));
  std::vector<uint8_t> bytes(copy.begin(), copy.end());
  // A certificate table offset of 0 means the copy carries no signature, and its stored checksum
  // must equal the one recomputed over its bytes.
  const PeLayout layout = *pe_layout(bytes);
  EXPECT_EQ(layout.table_offset, 0u);
  EXPECT_EQ(test::u32(bytes, layout.checksum_offset), pe_checksum(bytes, layout.checksum_offset));
  // osslsigncode's copy carries the checksum of the unpatched bytes.
  EXPECT_EQ(copy.size(), removed_copy.size());
  // Apart from the 4 checksum bytes, the customized copy equals the copy made from osslsigncode's
  // unsigned image.
  EXPECT_EQ(copy.substr(0, layout.checksum_offset), removed_copy.substr(0, layout.checksum_offset));
  EXPECT_EQ(copy.substr(layout.checksum_offset + 4), removed_copy.substr(layout.checksum_offset + 4));
  EXPECT_EQ(slurp(path("removed.exe")).size(), copy.size());

  // Re-signed with the organisation's own key.
  r = sh("\"$TVPACK\" customize signed.exe --doc '\\\\host\\docs' -o resigned.exe --sign-cert cert.pem "
         "--sign-key key.pem && \"$TVPACK\" verify resigned.exe");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("signature: signed by /CN=Lexor Test Signer/O=Tavrine Test, matches its bytes\n"),
            std::string::npos)
      << r.out;
}

TEST_F(TvpackSign, SignsWithAPasswordProtectedPkcs12File) {
  make_installer("setup.exe");
  make_certificate();
  // The same password is used to export the PKCS#12 file, while wrong.txt holds a different one.
  put(path("pw.txt"), "correct horse\n");
  put(path("wrong.txt"), "wrong horse\n");
  ShellRun r = sh("openssl pkcs12 -export -in cert.pem -inkey key.pem -out org.p12 -passout file:pw.txt");
  ASSERT_EQ(r.status, 0) << r.err;

  r = sh("\"$TVPACK\" sign setup.exe --pkcs12 org.p12 --pass-file pw.txt -o signed.exe");
  ASSERT_EQ(r.status, 0) << r.err;
  r = sh("\"$TVPACK\" verify signed.exe");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("signature: signed by /CN=Lexor Test Signer/O=Tavrine Test, matches its bytes\n"),
            std::string::npos)
      << r.out;
  // osslsigncode agrees, trusting the throwaway certificate alone.
  r = sh("osslsigncode verify -CAfile cert.pem -in signed.exe");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Signature verification: ok"), std::string::npos) << r.out;

  // The wrong password signs nothing and leaves no output behind.
  r = sh("\"$TVPACK\" sign setup.exe --pkcs12 org.p12 --pass-file wrong.txt -o other.exe");
  EXPECT_EQ(r.status, 1);
  // rfind(prefix, 0) == 0 tests that stderr starts with the prefix; the rest comes from the
  // signer.
  EXPECT_EQ(r.err.rfind("tvpack: sign: setup.exe: signing failed: ", 0), 0u) << r.err;
  EXPECT_FALSE(fs::exists(path("other.exe")));
  EXPECT_FALSE(fs::exists(path("other.exe.signing")));
}

TEST_F(TvpackSign, SignatureThatCannotBeCheckedFailsVerify) {
  make_installer("setup.exe");
  make_certificate();
  ShellRun r = sh("\"$TVPACK\" sign setup.exe --cert cert.pem --key key.pem -o signed.exe");
  ASSERT_EQ(r.status, 0) << r.err;
  // No osslsigncode on this PATH: the signature is there but nobody can check it.
  r = sh("PATH=/nonexistent \"$TVPACK\" verify signed.exe");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("signature: present, not checked (osslsigncode is not installed)\n"), std::string::npos)
      << r.out;
  EXPECT_EQ(r.err, "tvpack: signed.exe: the signature cannot be checked: osslsigncode is not installed\n");
  // list only reports it; an unsigned image needs no osslsigncode at all.
  r = sh("PATH=/nonexistent \"$TVPACK\" list signed.exe");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("signature: present, not checked (osslsigncode is not installed)\n"), std::string::npos)
      << r.out;
  // An unsigned image needs no signature check, so verify still succeeds.
  r = sh("PATH=/nonexistent \"$TVPACK\" verify setup.exe");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("signature: none\n"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace tv
