// Messages that nobody waits on: each one is logged with its title and text,
// shown and waited for when someone can see the window station, and
// otherwise answered at once as if OK (YES for a question) had been pressed.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/messages.h"
#include "platform/run_log.h"

namespace tv {

// The answer given for a box that nobody can see: YES for a yes/no (or
// yes/no/cancel) question, OK for every other box.
int unattended_answer(uint32_t style);

// "OK", "Cancel", "YES", "NO", or the number of another answer.
std::u16string answer_name(int answer);

class LoggedMessages : public Messages {
 public:
  // screen shows a box and waits for its answer; station_visible says whether
  // this process's window station can be seen (WSF_VISIBLE).
  LoggedMessages(Messages& screen, RunLog& log, bool station_visible)
      : screen_(screen), log_(log), visible_(station_visible) {}

  // Logs 'message "<title>": <text>' before the box, then the answer.
  int show(std::u16string_view text, std::u16string_view title, uint32_t style) override;
  void note(std::u16string_view line) override { log_.line(line); }

 private:
  Messages& screen_;
  RunLog& log_;
  bool visible_;
};

}  // namespace tv
