// Where the run log goes: one plain text file that grows by appends and is
// moved aside when it has grown too large.
#pragma once
#include <cstdint>
#include <string_view>

namespace tv {

class LogFile {
 public:
  virtual ~LogFile() = default;
  // The size in bytes of the log file now; 0 when it is absent or unreadable.
  virtual uint64_t size() = 0;
  // Moves the log file aside as the previous log (replacing an older one), so
  // that the next append starts a new file. Failures are ignored.
  virtual void rotate() = 0;
  // Appends the bytes at the end of the log file, creating it when absent;
  // false when they could not be written.
  virtual bool append(std::string_view bytes) = 0;
};

}  // namespace tv
