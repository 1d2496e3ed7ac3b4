#include "install/install_run.h"

#include <memory>
#include <new>

#include "platform/text.h"
#include "platform/win_types.h"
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

// The working directory of the shortcut is its target cut by this many characters.
constexpr size_t kShortcutTrim = 10;

std::u16string join(std::u16string_view directory, std::u16string_view name) {
  std::u16string path(directory);
  path += u'\\';
  path += name;
  return path;
}

bool is_separator(char16_t c) { return c == u'\\' || c == u'/'; }

void drop_one_separator(std::u16string* path) {
  if (!path->empty() && is_separator(path->back())) path->pop_back();
}

class Run {
 public:
  Run(InstallContext& context, InstallProgress& progress) : c_(context), p_(progress) {}

  RunOutcome execute() {
    if (!accept_directory()) return RunOutcome::kDirectoryRefused;
    c_.view.disable_buttons();
    p_.install_state = 1;
    c_.view.repaint();
    if (!verify()) return fail_with(kCorruptText, kCorruptTitle);
    p_.install_state = 2;
    if (!create_install_directory()) return fail_with(kNoDirectoryText, kNoDirectoryTitle, mb::kOk);
    c_.view.repaint();
    copy_uninstaller();
    if (!c_.no_check && previous_installation(c_.registry)) p_.upgrade = true;
    const int registered = register_this_release();
    if (registered == kRegistryFailure) return failed();
    if (registered != kRegistered) return RunOutcome::kNewerInstalled;
    if (c_.archive.size > kArchiveHeaderSize && !extract()) return RunOutcome::kFailed;
    if (!c_.quiet) show(kCompleteText, kCompleteTitle, mb::kIconWarning);
    return RunOutcome::kCompleted;
  }

 private:
  int show(std::u16string_view text, std::u16string_view title, uint32_t style) {
    return c_.messages.show(text, title, style);
  }

  RunOutcome failed() {
    show(kErrorsText, kErrorsTitle, mb::kIconError);
    return RunOutcome::kFailed;
  }

  RunOutcome fail_with(std::u16string_view text, std::u16string_view title,
                       uint32_t style = mb::kIconError) {
    show(text, title, style);
    return failed();
  }

  // Blank and Windows-directory refusals; leaves the directory without one
  // trailing separator.
  bool accept_directory() {
    directory_ = c_.view.directory_text();
    if (directory_.empty()) {
      show(kBlankText, kInvalidPathTitle, mb::kIconError);
      return false;
    }
    std::optional<std::u16string> windows = c_.environment.variable(u"windir");
    drop_one_separator(&directory_);
    if (windows && !windows->empty()) {
      // A windir set with a trailing separator names the same directory.
      drop_one_separator(&*windows);
      if (ascii_iequal(directory_, *windows)) {
        show(kSystemDirectoryText, kInvalidPathTitle, mb::kIconError);
        return false;
      }
    }
    return true;
  }

  bool verify() {
    return verify_archive(
        c_.archive, [this](uint32_t) { c_.view.repaint(); }, &p_.verification_progress);
  }

  // Existing directories are fine; a missing parent is created with its
  // parents. Other failures go on: the writes that follow report them.
  bool create_install_directory() {
    // Only reachable when the field's text was set past its limit: the paths
    // built on it would not fit, so it is refused rather than cut.
    if (directory_.size() > kMaxInstallDirectory) return false;
    const uint32_t result = c_.files.create_directory(directory_);
    if (result != win_error::kPathNotFound) return true;
    return c_.files.create_directory_tree(directory_) == win_error::kSuccess;
  }

  // The running image copied whole as the uninstaller; no outcome stops the run.
  void copy_uninstaller() {
    const std::u16string image = c_.environment.module_path();
    FileHandle source;
    if (image.empty() || image.size() > kMaxRunPath ||
        c_.files.open_for_read(image, &source) != win_error::kSuccess) {
      show(std::u16string(kOpenSourceText) + image, kOpenErrorTitle, mb::kIconError);
      return;
    }
    copy_from(source);
    c_.files.close(source);
  }

  // Copied through one buffer of at most kCopyChunk bytes, so the image is
  // never held twice in memory. The first chunk is read before the copy is
  // created: an image that cannot be read leaves no copy, as before.
  void copy_from(FileHandle source) {
    uint64_t size = 0;
    if (c_.files.file_size(source, &size) != 0 || size == 0 || size > UINT32_MAX) return;
    const uint32_t length = static_cast<uint32_t>(size);
    const uint32_t chunk = length < kCopyChunk ? length : kCopyChunk;
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[chunk]);
    if (!buffer) {
      show(kUninstallerWriteText, kNotCompleteTitle, mb::kIconInformation);
      return;
    }
    if (!read_chunk(source, buffer.get(), chunk)) return;
    write_uninstaller(source, buffer.get(), chunk, length);
  }

  // Creates the copy and writes the chunk already in buffer and the rest of
  // the image after it.
  void write_uninstaller(FileHandle source, uint8_t* buffer, uint32_t chunk, uint32_t length) {
    const std::u16string path = join(directory_, u"tvsetup.exe");
    FileHandle copy;
    if (c_.files.create_always(path, share::kRead, &copy) != win_error::kSuccess) {
      show(std::u16string(kOpenUninstallerText) + path, kOpenErrorTitle, mb::kIconError);
      return;
    }
    const CopyEnd end = copy_chunks(source, copy, buffer, chunk, length);
    c_.files.close(copy);
    if (end == CopyEnd::kWriteFailed)
      show(kUninstallerWriteText, kNotCompleteTitle, mb::kIconInformation);
    // A later chunk that cannot be read: no copy at all, as when the first
    // cannot, rather than a cut one.
    if (end == CopyEnd::kReadFailed) c_.files.delete_file(path);
  }

  // A short read would copy a partly filled buffer: treated as unreadable.
  bool read_chunk(FileHandle source, uint8_t* buffer, uint32_t count) {
    uint32_t got = 0;
    return c_.files.read(source, buffer, count, &got) == 0 && got == count;
  }

  enum class CopyEnd { kCopied, kReadFailed, kWriteFailed };

  // Writes the chunk already in buffer, then reads and writes the rest.
  CopyEnd copy_chunks(FileHandle source, FileHandle copy, uint8_t* buffer, uint32_t chunk,
                      uint32_t length) {
    uint32_t copied = 0;
    uint32_t count = chunk;
    for (;;) {
      uint32_t put = 0;
      if (c_.files.write(copy, buffer, count, &put) != 0 || put != count)
        return CopyEnd::kWriteFailed;
      copied += count;
      if (copied == length) return CopyEnd::kCopied;
      count = length - copied < chunk ? length - copied : chunk;
      if (!read_chunk(source, buffer, count)) return CopyEnd::kReadFailed;
    }
  }

  int register_this_release() {
    p_.target_path = join(directory_, u"tvmgr.exe");
    const RegistrationInput input{directory_, p_.target_path, c_.block};
    return register_release(c_.registry, c_.registration_messages, input);
  }

  // Walks the records; false once a failure has been reported.
  bool extract() {
    bool ok = true;
    const WalkEnd end = walk_archive(c_.archive, [&](const ArchiveRecord& record) {
      ok = record.kind == ArchiveRecord::Kind::kDirectory ? make_directory(record.name)
                                                          : write_file(record);
      return ok;
    });
    if (end == WalkEnd::kCorrupt) {
      fail_with(kCorruptText, kCorruptTitle);
      return false;
    }
    return end == WalkEnd::kComplete && ok;
  }

  bool make_directory(std::u16string_view name) {
    const std::u16string path = join(directory_, name);
    uint32_t result = win_error::kFilenameExcedRange;
    if (path.size() <= kMaxRunPath) result = c_.files.create_directory(path);
    if (result == win_error::kSuccess || result == win_error::kAlreadyExists) return true;
    fail_with(std::u16string(kCreateDirectoryText) + path, kCreateDirectoryTitle);
    return false;
  }

  bool write_file(const ArchiveRecord& record) {
    p_.target_path = join(directory_, record.name);
    if (p_.file_counter % 13 == 0) c_.view.repaint();
    ++p_.file_counter;
    const uint32_t error = create_and_write(record);
    if (error != win_error::kSuccess) {
      fail_with(u"Unable to create/write file: " + p_.target_path + u"\nError " + decimal(error) +
                    u", Installation aborted.",
                kFileErrorTitle);
      return false;
    }
    if (ascii_iends_with(p_.target_path, u"EXE")) make_shortcut();
    return true;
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

  // The shortcut to the file just written; the target path stays shortened
  // to the working directory, as the status line may show until the next file.
  void make_shortcut() {
    if (c_.all_users_desktop.empty()) return;
    ShortcutSpec spec;
    spec.link_path = join(c_.all_users_desktop, release::kShortcutName);
    spec.target = p_.target_path;
    const size_t size = p_.target_path.size();
    p_.target_path.resize(size > kShortcutTrim ? size - kShortcutTrim : 0);
    spec.working_directory = p_.target_path;
    spec.description = kShortcutDescription;
    c_.shortcuts.save(spec);
  }

  InstallContext& c_;
  InstallProgress& p_;
  std::u16string directory_;
};

}  // namespace

RunOutcome run_installation(InstallContext& context, InstallProgress& progress) {
  return Run(context, progress).execute();
}

}  // namespace tv
