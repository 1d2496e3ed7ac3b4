// Authenticode signing of an installer through Debian's osslsigncode, and the
// report of an image's signature. The program run is "osslsigncode", or the
// one named by $TVPACK_OSSLSIGNCODE (tests put a recording stub there).
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tv::tvpack {

// The signer's key: a PEM certificate and key, or a PKCS#12 file; a password
// file for an encrypted key; an RFC 3161 time-stamp server.
struct SignOptions {
  std::string cert, key, pkcs12, pass_file, timestamp_url;
  bool any() const { return !cert.empty() || !key.empty() || !pkcs12.empty(); }
};

// "" when the options name one complete key (cert and key, or pkcs12, not
// both); otherwise why not.
std::string sign_options_problem(const SignOptions& options);

// The arguments after the program name that sign in into out with SHA-256.
std::vector<std::string> sign_arguments(const SignOptions& options, const std::string& in,
                                        const std::string& out);

// Signs the file in and writes the signed image to out (which may be in):
// through a temporary file beside out, renamed over it only when signing
// succeeded, so a failure leaves out as it was. False with a one-line reason.
bool sign_file(const SignOptions& options, const std::string& in, const std::string& out,
               std::string* error);

struct SignatureReport {
  bool is_pe = false;
  bool is_signed = false;
  bool checked = false;   // osslsigncode ran and gave both digests
  bool matches = false;   // the signed digest equals the image's own
  std::string signer;     // the signer certificate's subject
  std::string note;       // why it could not be checked
};

// Reads the security directory of image; for a signed image at path, asks
// osslsigncode for the signer and compares the signed digest with the image's.
SignatureReport check_signature(const std::string& path, std::span<const uint8_t> image);

// One line: "signature: none", "signature: signed by SUBJECT, matches its
// bytes" (or "DOES NOT match its bytes: Windows reports the file as damaged"),
// or "signature: present, not checked (NOTE)".
std::string describe_signature(const SignatureReport& report);

}  // namespace tv::tvpack
