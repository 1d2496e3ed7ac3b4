// The host's log file: held in memory, with the previous file it was rotated
// into, and a switch that makes every append fail as a full or locked disk would.
#pragma once
#include <cstdint>
#include <string>

#include "platform/log_file.h"

namespace tv {

class HostLogFile : public LogFile {
 public:
  std::string text;      // the current file's bytes
  std::string previous;  // what the last rotation moved aside
  int rotations = 0;
  bool refuse = false;   // appends fail and write nothing

  uint64_t size() override { return text.size(); }
  void rotate() override;
  bool append(std::string_view bytes) override;
};

}  // namespace tv
