#include "platform/host/host_ui.h"

#include "platform/text.h"
#include "platform/win_types.h"

namespace tv {

int RecordedMessages::show(std::u16string_view text, std::u16string_view title, uint32_t style) {
  shown.push_back({std::u16string(text), std::u16string(title), style});
  if (!answers.empty()) {
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  return (style & 0xF) == mb::kYesNo ? mb::kIdYes : mb::kIdOk;
}

std::optional<std::u16string> HostEnvironment::variable(std::u16string_view name) {
  // Environment names are matched without regard to case, as on Windows.
  for (const auto& [key, value] : variables)
    if (ascii_iequal(key, name)) return value;
  return std::nullopt;
}

uint32_t HostShortcuts::save(const ShortcutSpec& spec) {
  saved.push_back(spec);
  FileHandle file;
  if (const uint32_t error = files_.create_always(spec.link_path, share::kRead, &file)) return error;
  const std::string body = to_utf8(spec.target) + "\n" + to_utf8(spec.working_directory) + "\n" +
                           to_utf8(spec.description) + "\n";
  uint32_t done = 0;
  uint32_t error = files_.write(file, body.data(), static_cast<uint32_t>(body.size()), &done);
  files_.close(file);
  // A short write that reports no error is what a full disk does.
  if (error == win_error::kSuccess && done != body.size()) error = win_error::kDiskFull;
  return error;
}

}  // namespace tv
