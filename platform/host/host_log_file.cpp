/*
 * In-memory LogFile: rotation moves the text into previous, and refuse makes appends fail.
 */
#include "platform/host/host_log_file.h"

namespace tv {

void HostLogFile::rotate() {
  previous = std::move(text);
  text.clear();
  ++rotations;
}

bool HostLogFile::append(std::string_view bytes) {
  if (refuse) return false;
  text.append(bytes);
  return true;
}

}  // namespace tv
