// The customized copy: the installer's image file read whole, its
// customization block found and rewritten, and the result saved beside it as
// "<name>-custom.exe". Shared by the customization page and `tvpack customize`,
// so both write the same bytes for the same choices.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "custom/block.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/outcome.h"

namespace tv {

// The administrator's choices. An empty server means none was chosen (the
// mode byte is then 10, whatever the lock mode).
struct Customization {
  std::string server;
  std::string documentation;
  uint8_t lock_mode = 0;  // 0, 1 or 2
};

// Longest image or output path the copy accepts (the page's buffers hold 259
// characters and a NUL).
constexpr size_t kMaxCustomPath = 259;

// The copy's name: a final ".exe" (any letter case) replaced by "-custom.exe",
// or "-custom.exe" appended when the path has no such ending.
std::u16string customized_copy_path(std::u16string_view image_path);
std::string customized_copy_path(std::string_view image_path);

// Finds the block in image by the marker and patches it with the choices.
// False, with image unchanged, when there is no block or the choices do not
// fit it (a string over 78 bytes, or holding a NUL, or a lock mode over 2).
bool customize_image(std::span<uint8_t> image, std::span<const uint8_t, kMarkerSize> marker,
                     const Customization& choices);

// The customized copy of a whole image file, in place: customize_image, then
// a signed image's certificate table dropped (pe_certificate.h), since the
// signature no longer matches the patched bytes. Returns the copy's length
// (the image's own when it is not signed: then only the block's bytes
// change), or nullopt, with image unchanged, as customize_image refuses.
std::optional<size_t> make_customized_copy(std::span<uint8_t> image,
                                           std::span<const uint8_t, kMarkerSize> marker,
                                           const Customization& choices);

// How the copy ended: written (exit code 0), or not (kExitCustomizeFailed,
// after a message or, for an image that cannot be read or has no marker,
// silently), with the step and the Windows error that stopped it.
struct CopyResult {
  Outcome outcome;
  std::u16string output_path;  // set when written
  bool written() const { return outcome.exit_code == 0; }
};

// The whole copy, after Next was accepted: reads the image at image_path,
// customizes it and writes it under customized_copy_path, showing each outcome
// ("Completed" on success) through messages and noting for the run log where
// the copy was written, or why it was not. A path over 259 characters is
// refused before anything is read or written; a failed or short write removes
// the partial output, so no half-written file is left behind.
CopyResult write_customized_copy(Files& files, Messages& messages, std::u16string_view image_path,
                                 std::span<const uint8_t, kMarkerSize> marker,
                                 const Customization& choices);

}  // namespace tv
