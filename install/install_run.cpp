#include "install/install_run.h"

#include <memory>
#include <new>

#include "install/location_refusal.h"
#include "location/place_rule.h"
#include "platform/text.h"
#include "platform/win_types.h"
#include "product/exit_codes.h"
#include "product/release.h"
#include "registry/registration.h"

namespace tv {

namespace {

constexpr std::u16string_view kInvalidPathTitle = u"Invalid Path";
constexpr std::u16string_view kBlankText =
    u"The installation directory must not be blank and should represent the location you wish "
    u"to install the Lexor system on this station.";
constexpr std::u16string_view kSystemDirectoryText =
    u"You are not permitted to install into a system directory.";
constexpr std::u16string_view kCorruptTitle = u"Install";
constexpr std::u16string_view kCorruptText =
    u"The data contained in this archive appears to be corrupted\nPlease obtain a new copy and "
    u"try this installation again.";
constexpr std::u16string_view kErrorsTitle = u"Installation Errors";
constexpr std::u16string_view kErrorsText =
    u"Errors have occured during the installation process.  The Lexor software has not been "
    u"correctly installed.  Please correct the issues and try again";
constexpr std::u16string_view kNoDirectoryTitle = u"Installation Error";
constexpr std::u16string_view kNoDirectoryText =
    u"The directory specified for installation could not be created. Check the path you "
    u"specified and ensure that it contains a driveletter and full path to the location you "
    u"wish to install in";
constexpr std::u16string_view kOpenErrorTitle = u"Error opening file";
constexpr std::u16string_view kOpenSourceText = u"Unable to open the source path ";
constexpr std::u16string_view kOpenUninstallerText =
    u"Unable to open the uninstall program for writing.  Check that you have permission to "
    u"write into: ";
constexpr std::u16string_view kNotCompleteTitle = u"Installation not complete";
constexpr std::u16string_view kUninstallerWriteText = u"Unable to write uninstall program.";
constexpr std::u16string_view kCreateDirectoryTitle = u"Create Directory Error";
constexpr std::u16string_view kCreateDirectoryText = u"Unable to create directory: ";
constexpr std::u16string_view kFileErrorTitle = u"Install Error";
constexpr std::u16string_view kCompleteTitle = u"Installation Complete";
constexpr std::u16string_view kCompleteText =
    u"The Lexor system has been installed, click on the desktop icon to begin using it.";
constexpr std::u16string_view kShortcutDescription = u"Shortcut to tvmgr.exe";

// The uninstaller copy goes through a buffer of this size: large enough that
// the calls per chunk cost nothing beside the bytes, small enough to stay in
// the cache and never to double the image in memory.
constexpr uint32_t kCopyChunk = 1u << 20;

// Every path of the run is formed as tvpack checks it before a release ships.
std::u16string join(std::u16string_view directory, std::u16string_view name) {
  return install_path(directory, name);
}

// The bytes of the payload's files, as the installed-programs list counts them.
uint64_t payload_bytes(ArchiveView archive) {
  uint64_t bytes = 0;
  walk_archive(archive, [&](const ArchiveRecord& record) {
    if (record.kind == ArchiveRecord::Kind::kFile) bytes += record.data_size;
    return true;
  });
  return bytes;
}

// Whole KiB, rounded up; a size past what a REG_DWORD holds stays at its top.
uint32_t size_in_kib(uint64_t bytes) {
  const uint64_t kib = (bytes + 1023) / 1024;
  return kib > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(kib);
}

// Registration's line in the run log, with the number it has always shown.
std::u16string registration_note(const Outcome& outcome) {
  const std::u16string code = u" (" + decimal(registration_code(outcome)) + u")";
  if (outcome.exit_code == kExitOk) return u"registered" + code;
  if (outcome.exit_code == kExitNewerInstalled) return u"a newer release is registered" + code;
  return u"registry failure" + code + u": " + outcome_note(outcome);
}

Outcome stopped_at(std::u16string_view step, uint32_t error = win_error::kSuccess) {
  return {kExitInstallFailed, error, step};
}

class Run {
 public:
  Run(InstallContext& context, InstallProgress& progress) : c_(context), p_(progress) {}

  // The run, and the log's last word on where it stopped.
  Outcome execute() {
    const Outcome outcome = steps();
    const bool noted = outcome.step.empty() || outcome.step == install_step::kDirectoryRefused ||
                       outcome.step == install_step::kUninstallerCopy;
    if (!noted) note(u"installation stopped: " + outcome_note(outcome));
    return outcome;
  }

 private:
  Outcome steps() {
    if (!accept_directory()) return stopped_at(install_step::kDirectoryRefused);
    note(u"install directory: " + directory_);
    c_.view.disable_buttons();
    p_.install_state = 1;
    c_.view.repaint();
    if (!verify()) return fail_with(kCorruptText, kCorruptTitle, stopped_at(install_step::kCorrupt));
    note(u"verify: the archive is whole (" + decimal(c_.archive.size) + u" bytes)");
    p_.install_state = 2;
    if (const uint32_t e = create_install_directory())
      return fail_with(kNoDirectoryText, kNoDirectoryTitle,
                       stopped_at(install_step::kInstallDirectory, e), mb::kOk);
    note(u"directory: " + directory_ + u" is there");
    c_.view.repaint();
    const bool uninstaller_whole = copy_uninstaller();
    if (!c_.no_check && previous_installation(c_.registry)) p_.upgrade = true;
    note(c_.no_check ? u"previous installation: not looked for"
                     : p_.upgrade ? u"previous installation: found" : u"previous installation: none");
    const Outcome registered = register_this_release();
    if (registered.exit_code == kExitInstallFailed) return failed(registered);
    if (registered.exit_code != kExitOk) return registered;
    if (c_.archive.size > kArchiveHeaderSize) {
      const Outcome extracted = extract();
      if (extracted.exit_code != kExitOk) return extracted;
    }
    note_files_written();
    if (!c_.quiet) show(kCompleteText, kCompleteTitle, mb::kIconWarning);
    if (!uninstaller_whole) {
      note(u"installation complete without its uninstaller copy: it cannot be removed with its "
           u"uninstall command");
      return stopped_at(install_step::kUninstallerCopy, uninstaller_error_);
    }
    return {};
  }

  int show(std::u16string_view text, std::u16string_view title, uint32_t style) {
    return c_.messages.show(text, title, style);
  }

  void note(std::u16string_view line) { c_.messages.note(line); }

  // How far the payload got: at the end of the extraction, or, when it
  // stopped, before the messages that say why.
  void note_files_written() { note(u"files written: " + decimal(files_written_)); }

  // "Installation Errors", which every failure ends with.
  Outcome failed(const Outcome& outcome) {
    show(kErrorsText, kErrorsTitle, mb::kIconError);
    return outcome;
  }

  Outcome fail_with(std::u16string_view text, std::u16string_view title, const Outcome& outcome,
                    uint32_t style = mb::kIconError) {
    show(text, title, style);
    return failed(outcome);
  }

  // Blank and Windows-directory refusals, then every place the uninstaller
  // would refuse to empty; leaves the directory without one trailing separator.
  bool accept_directory() {
    const std::u16string text = c_.view.directory_text();
    if (text.empty()) {
      show(kBlankText, kInvalidPathTitle, mb::kIconError);
      return false;
    }
    const std::u16string& typed = text;
    directory_ = install_directory_from_text(text);
    const std::optional<std::u16string> windows = c_.environment.variable(u"windir");
    if (windows && !windows->empty()) {
      // A windir set with a trailing separator names the same directory.
      if (ascii_iequal(directory_, install_directory_from_text(*windows))) {
        show(kSystemDirectoryText, kInvalidPathTitle, mb::kIconError);
        return false;
      }
    }
    // The text as typed names the place in the message ("C:\" is a root, where
    // "C:" would only be a drive-relative path); what is registered must pass too.
    const ProtectedPlaces refused = refused_places(c_.places, c_.all_users_desktop);
    const PlaceDecision place = decide_place({typed, directory_}, c_.places, refused);
    if (place.verdict == PlaceVerdict::kAllowed) return true;
    show(location_refusal_text(typed, place), kInvalidPathTitle, mb::kIconError);
    return false;
  }

  bool verify() {
    return verify_archive(
        c_.archive, [this](uint32_t) { c_.view.repaint(); }, &p_.verification_progress);
  }

  // Existing directories are fine; a missing parent is created with its
  // parents. Other failures go on: the writes that follow report them.
  // 0, or the error that leaves no install directory.
  uint32_t create_install_directory() {
    // Only reachable when the field's text was set past its limit: the paths
    // built on it would not fit, so it is refused rather than cut.
    if (directory_.size() > kMaxInstallDirectory) return win_error::kFilenameExcedRange;
    const uint32_t result = c_.files.create_directory(directory_);
    if (result != win_error::kPathNotFound) return win_error::kSuccess;
    return c_.files.create_directory_tree(directory_);
  }

  // The running image copied whole as the uninstaller; no outcome stops the
  // run. True when the copy was written whole; otherwise the log says why.
  bool copy_uninstaller() {
    const std::u16string image = c_.environment.module_path();
    FileHandle source;
    // A path the run cannot use is refused before any call: no Windows error.
    const bool usable = !image.empty() && image.size() <= kMaxRunPath;
    const uint32_t opened = usable ? c_.files.open_for_read(image, &source) : win_error::kSuccess;
    if (!usable || opened != win_error::kSuccess) {
      show(std::u16string(kOpenSourceText) + image, kOpenErrorTitle, mb::kIconError);
      return uninstaller_missing(u"the running image " + image + u" cannot be opened", opened);
    }
    const bool whole = copy_from(source);
    c_.files.close(source);
    if (whole) note(u"uninstaller copy: written whole (" + decimal(uninstaller_bytes_) + u" bytes)");
    return whole;
  }

  // Notes why there is no whole copy, with the error that stopped it (0: none known).
  bool uninstaller_missing(std::u16string_view why, uint32_t error) {
    uninstaller_error_ = error;
    std::u16string line = u"uninstaller copy: not written: " + std::u16string(why);
    if (error != win_error::kSuccess) line += u", error " + decimal(error);
    note(line);
    return false;
  }

  // Copied through one buffer of at most kCopyChunk bytes, so the image is
  // never held twice in memory. The first chunk is read before the copy is
  // created: an image that cannot be read leaves no copy, as before.
  bool copy_from(FileHandle source) {
    uint64_t size = 0;
    if (const uint32_t e = c_.files.file_size(source, &size))
      return uninstaller_missing(u"its size is unknown", e);
    if (size == 0 || size > UINT32_MAX)
      return uninstaller_missing(u"the running image is empty or 4 GiB or larger", win_error::kSuccess);
    const uint32_t length = static_cast<uint32_t>(size);
    const uint32_t chunk = length < kCopyChunk ? length : kCopyChunk;
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[chunk]);
    if (!buffer) {
      show(kUninstallerWriteText, kNotCompleteTitle, mb::kIconInformation);
      return uninstaller_missing(u"no memory for the copy", win_error::kNotEnoughMemory);
    }
    if (const uint32_t e = read_chunk(source, buffer.get(), chunk))
      return uninstaller_missing(u"the running image cannot be read", e);
    return write_uninstaller(source, buffer.get(), chunk, length);
  }

  // Creates the copy and writes the chunk already in buffer and the rest of
  // the image after it.
  bool write_uninstaller(FileHandle source, uint8_t* buffer, uint32_t chunk, uint32_t length) {
    const std::u16string path = join(directory_, u"tvsetup.exe");
    FileHandle copy;
    if (uint32_t e = c_.files.create_always(path, share::kRead, &copy)) {
      show(std::u16string(kOpenUninstallerText) + path, kOpenErrorTitle, mb::kIconError);
      return uninstaller_missing(path + u" cannot be created", e);
    }
    uint32_t error = 0;
    const CopyEnd end = copy_chunks(source, copy, buffer, chunk, length, &error);
    c_.files.close(copy);
    if (end == CopyEnd::kWriteFailed) {
      show(kUninstallerWriteText, kNotCompleteTitle, mb::kIconInformation);
      return uninstaller_missing(path + u" cannot be written", error);
    }
    if (end == CopyEnd::kReadFailed) {
      // No copy at all, as when the first chunk cannot be read, rather than a cut one.
      c_.files.delete_file(path);
      return uninstaller_missing(u"the running image cannot be read", error);
    }
    uninstaller_bytes_ = length;
    return true;
  }

  // A short read would copy a partly filled buffer: treated as unreadable.
  // 0, or the read's error (kHandleEof for a short one).
  uint32_t read_chunk(FileHandle source, uint8_t* buffer, uint32_t count) {
    uint32_t got = 0;
    if (const uint32_t e = c_.files.read(source, buffer, count, &got)) return e;
    return got == count ? win_error::kSuccess : win_error::kHandleEof;
  }

  enum class CopyEnd { kCopied, kReadFailed, kWriteFailed };

  // Writes the chunk already in buffer, then reads and writes the rest; a
  // failed write or read leaves its error in *error.
  CopyEnd copy_chunks(FileHandle source, FileHandle copy, uint8_t* buffer, uint32_t chunk,
                      uint32_t length, uint32_t* error) {
    uint32_t copied = 0;
    uint32_t count = chunk;
    for (;;) {
      uint32_t put = 0;
      const uint32_t result = c_.files.write(copy, buffer, count, &put);
      if (result != 0 || put != count) {
        // A short write that reports no error is what a full disk does.
        *error = result != 0 ? result : win_error::kDiskFull;
        return CopyEnd::kWriteFailed;
      }
      copied += count;
      if (copied == length) return CopyEnd::kCopied;
      count = length - copied < chunk ? length - copied : chunk;
      if ((*error = read_chunk(source, buffer, count)) != win_error::kSuccess)
        return CopyEnd::kReadFailed;
    }
  }

  Outcome register_this_release() {
    p_.target_path = join(directory_, u"tvmgr.exe");
    const RegistrationInput input{directory_, p_.target_path, c_.block,
                                  size_in_kib(payload_bytes(c_.archive) + uninstaller_bytes_)};
    const Outcome result = register_release(c_.registry, c_.registration_messages, input);
    note(u"registration: " + registration_note(result));
    return result;
  }

  // Walks the records; the first failure ends it, reported.
  Outcome extract() {
    uint32_t error = win_error::kSuccess;
    const WalkEnd end = walk_archive(c_.archive, [&](const ArchiveRecord& record) {
      error = record.kind == ArchiveRecord::Kind::kDirectory ? make_directory(record.name)
                                                             : write_file(record);
      return error == win_error::kSuccess;
    });
    if (end == WalkEnd::kCorrupt) {
      note_files_written();
      return fail_with(kCorruptText, kCorruptTitle, stopped_at(install_step::kCorrupt));
    }
    if (end == WalkEnd::kComplete && error == win_error::kSuccess) return {};
    return stopped_at(install_step::kPayload, error);
  }

  // 0, or the error after its failure was reported.
  uint32_t make_directory(std::u16string_view name) {
    const std::u16string path = join(directory_, name);
    uint32_t result = win_error::kFilenameExcedRange;
    if (path.size() <= kMaxRunPath) result = c_.files.create_directory(path);
    if (result == win_error::kSuccess || result == win_error::kAlreadyExists)
      return win_error::kSuccess;
    note_files_written();
    fail_with(std::u16string(kCreateDirectoryText) + path, kCreateDirectoryTitle,
              stopped_at(install_step::kPayload, result));
    return result;
  }

  // 0, or the error after its failure was reported.
  uint32_t write_file(const ArchiveRecord& record) {
    p_.target_path = join(directory_, record.name);
    if (p_.file_counter % 13 == 0) c_.view.repaint();
    ++p_.file_counter;
    const uint32_t error = create_and_write(record);
    if (error != win_error::kSuccess) {
      note_files_written();
      fail_with(u"Unable to create/write file: " + p_.target_path + u"\nError " + decimal(error) +
                    u", Installation aborted.",
                kFileErrorTitle, stopped_at(install_step::kPayload, error));
      return error;
    }
    ++files_written_;
    if (ascii_iends_with(p_.target_path, u"EXE")) make_shortcut();
    return win_error::kSuccess;
  }

  // One write of the whole data straight from the archive; 0 or the error.
  uint32_t create_and_write(const ArchiveRecord& record) {
    if (p_.target_path.size() > kMaxRunPath) return win_error::kFilenameExcedRange;
    FileHandle file;
    const uint32_t created =
        c_.files.create_always(p_.target_path, share::kRead | share::kWrite, &file);
    if (created != win_error::kSuccess) return created;
    uint32_t put = 0;
    uint32_t result = c_.files.write(file, record.data, record.data_size, &put);
    c_.files.close(file);
    // A short write that reports no error is what a full disk does.
    if (result == win_error::kSuccess && put != record.data_size) result = win_error::kDiskFull;
    return result;
  }

  // The shortcut to the file just written, working in the folder that holds
  // it (archive names may separate folders with "/" as well as "\"); the
  // target path stays shortened to that folder, as the status line may show
  // until the next file. A shortcut that cannot be written stops nothing and
  // shows nothing: only the log says so.
  void make_shortcut() {
    if (c_.all_users_desktop.empty()) return;
    ShortcutSpec spec;
    spec.link_path = join(c_.all_users_desktop, release::kShortcutName);
    spec.target = p_.target_path;
    const size_t folder_end = p_.target_path.find_last_of(u"\\/");
    p_.target_path.resize(folder_end == std::u16string::npos ? 0 : folder_end);
    spec.working_directory = p_.target_path;
    spec.description = kShortcutDescription;
    const std::u16string link = spec.link_path + u" to " + spec.target;
    if (const uint32_t error = c_.shortcuts.save(spec))
      note(u"shortcut: not written: " + link + u", error " + decimal(error));
    else
      note(u"shortcut: " + link);
  }

  InstallContext& c_;
  InstallProgress& p_;
  std::u16string directory_;
  uint32_t uninstaller_bytes_ = 0;  // of a copy written whole
  uint32_t uninstaller_error_ = 0;  // what stopped the copy, when it is not whole
  uint32_t files_written_ = 0;
};

}  // namespace

Outcome run_installation(InstallContext& context, InstallProgress& progress) {
  return Run(context, progress).execute();
}

}  // namespace tv
