/*
 * Makes a customized copy of an installer image. write_customized_copy derives the output name,
 * refuses overlong paths, reads the whole image into memory, passes it to make_customized_copy and
 * writes the result beside the original. make_customized_copy limits the marker search to the
 * bytes before the PE certificate table, patches the block through customize_image, and lets
 * drop_certificate_table decide the copy's final length. Every early end goes through stopped,
 * which logs kExitCustomizeFailed with the step and error; failed shows a message box first.
 */
#include "custom/custom_copy.h"

#include <cstring>
#include <memory>
#include <new>

#include "custom/custom_page.h"
#include "custom/pe_certificate.h"
#include "platform/text.h"
#include "platform/whole_file.h"
#include "platform/win_types.h"
#include "product/exit_codes.h"

namespace tv {

namespace {

constexpr std::u16string_view kErrorCustomizing = u"Error Customizing";

// Works for both char16_t and char paths. A trailing ".exe" in any letter case is replaced and any
// other name is extended: "C:\dl\tvsetup.EXE" becomes "C:\dl\tvsetup-custom.exe", and "setup.bin"
// becomes "setup.bin-custom.exe".
template <typename Text>
Text copy_path_of(std::basic_string_view<typename Text::value_type> image_path) {
  using Char = typename Text::value_type;
  constexpr Char kExe[] = {'.', 'e', 'x', 'e'};
  constexpr Char kSuffix[] = {'-', 'c', 'u', 's', 't', 'o', 'm', '.', 'e', 'x', 'e'};
  Text out(image_path);
  if (out.size() >= 4) {
    bool exe = true;
    for (size_t i = 0; i < 4; ++i)
      exe = exe && ascii_lower(out[out.size() - 4 + i]) == kExe[i];
    if (exe) out.resize(out.size() - 4);
  }
  out.append(kSuffix, sizeof kSuffix / sizeof kSuffix[0]);
  return out;
}

// patch_block relies on the caller for these checks. A NUL inside a string would end it early when
// the block is read back, and lock_mode must be 0, 1 or 2.
bool fits_block(const Customization& choices) {
  const auto no_nul = [](std::string_view s) { return s.find('\0') == std::string_view::npos; };
  return choices.server.size() <= kMaxCustomText && choices.documentation.size() <= kMaxCustomText &&
         no_nul(choices.server) && no_nul(choices.documentation) && choices.lock_mode <= 2;
}

// A copy that stopped at step, with the Windows error that stopped it (0: none);
// the log's last word on the copy says so.
CopyResult stopped(Messages& messages, std::u16string_view step,
                   uint32_t error = win_error::kSuccess) {
  // The outcome holds the exit code, the Windows error and the step; the output path is left
  // empty.
  const CopyResult result{{kExitCustomizeFailed, error, step}, {}};
  messages.note(u"customized copy: not written: " + outcome_note(result.outcome));
  return result;
}

CopyResult failed(Messages& messages, std::u16string_view text, std::u16string_view title,
                  std::u16string_view step, uint32_t error = win_error::kSuccess) {
  messages.show(text, title, mb::kIconError);
  return stopped(messages, step, error);
}

// Refuses paths that the page's 260-character buffers could not hold.
std::optional<CopyResult> paths_fit(Messages& messages, std::u16string_view image_path,
                                    std::u16string_view output_path) {
  // The image path is checked first, so when both paths are too long only the image path is
  // reported.
  if (image_path.size() > kMaxCustomPath)
    return failed(messages,
                  u"The install program's path " + std::u16string(image_path) +
                      u" is too long: a customized copy can only be made from a path of at most "
                      u"259 characters.",
                  kErrorCustomizing, u"the image path is too long");
  if (output_path.size() > kMaxCustomPath)
    return failed(messages,
                  u"The customized output file name " + std::u16string(output_path) +
                      u" would be too long: it must be at most 259 characters. Move the install "
                      u"program to a folder with a shorter path.",
                  kErrorCustomizing, u"the output path is too long");
  return std::nullopt;
}

}  // namespace

std::u16string customized_copy_path(std::u16string_view image_path) {
  return copy_path_of<std::u16string>(image_path);
}

std::string customized_copy_path(std::string_view image_path) {
  return copy_path_of<std::string>(image_path);
}

bool customize_image(std::span<uint8_t> image, std::span<const uint8_t, kMarkerSize> marker,
                     const Customization& choices) {
  if (!fits_block(choices)) return false;
  const std::optional<size_t> at = find_block(image, marker);
  if (!at) return false;
  patch_block(image, *at, choices.server, choices.documentation, choices.lock_mode);
  return true;
}

std::optional<size_t> make_customized_copy(std::span<uint8_t> image,
                                           std::span<const uint8_t, kMarkerSize> marker,
                                           const Customization& choices) {
  // The block is looked for only before a certificate table.
  const std::optional<PeLayout> layout = pe_layout(image);
  std::span<uint8_t> searched = image;
  // A table_offset of 0 means no table. An offset past the end of the image is ignored, and then
  // the whole image is searched.
  if (layout && layout->table_offset != 0 && layout->table_offset <= image.size())
    searched = image.first(layout->table_offset);
  if (!customize_image(searched, marker, choices)) return std::nullopt;
  // The length returned is what gets written, so any bytes beyond it are left out of the copy.
  return drop_certificate_table(image);
}

CopyResult write_customized_copy(Files& files, Messages& messages, std::u16string_view image_path,
                                 std::span<const uint8_t, kMarkerSize> marker,
                                 const Customization& choices) {
  const std::u16string output_path = customized_copy_path(image_path);
  if (auto refused = paths_fit(messages, image_path, output_path)) return *refused;

  FileHandle input;
  if (const uint32_t error = files.open_for_read(image_path, &input); error != 0)
    return failed(messages,
                  u"Could not open executable file " + std::u16string(image_path) +
                      u" for reading, errno " + decimal(static_cast<int32_t>(error)),
                  kErrorCustomizing, u"the image cannot be opened", error);
  std::unique_ptr<uint8_t[]> image;
  uint32_t size = 0;
  const uint32_t read = read_whole_file(files, input, UINT32_MAX, &image, &size);
  files.close(input);
  // Only running out of memory gets a message box; any other read failure ends with just the log
  // note below.
  if (read == win_error::kNotEnoughMemory)
    return failed(messages, u"Could not allocate memory to create copy", u"Customization Error",
                  u"no memory for the image", read);
  // An unreadable or empty image, or one without the marker, ends without a message.
  if (read != win_error::kSuccess) return stopped(messages, u"the image cannot be read", read);
  if (size == 0) return stopped(messages, u"the image is empty");
  const std::optional<size_t> length = make_customized_copy(std::span(image.get(), size), marker, choices);
  if (!length) return stopped(messages, u"the image holds no customization block");
  size = static_cast<uint32_t>(*length);

  FileHandle output;
  // share::kRead lets other processes read the file while it is still being written.
  if (const uint32_t error = files.create_always(output_path, share::kRead, &output))
    return failed(messages,
                  u"Unable to open " + output_path +
                      u" file for writing.  Check that you have permission to write into that "
                      u"location.",
                  u"Error opening file", u"the copy cannot be created", error);
  uint32_t written = 0;
  uint32_t error = files.write(output, image.get(), size, &written);
  // A short write that reports no error is what a full disk does.
  if (error == win_error::kSuccess && written != size) error = win_error::kDiskFull;
  // The handle is closed before a failed copy is deleted, so a partly written installer is not
  // left behind.
  files.close(output);
  if (error != win_error::kSuccess) {
    files.delete_file(output_path);
    return failed(messages, u"Unable to write customized file", u"File IO error",
                  u"the copy cannot be written", error);
  }
  messages.note(u"customized copy: written to " + output_path);
  messages.show(u"Customized output file " + output_path +
                    u" has now been created. Copy this file to the location you need.",
                u"Completed", mb::kIconInformation);
  // Success carries the default outcome together with the path that was written.
  return {{}, output_path};
}

}  // namespace tv
