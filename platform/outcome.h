// How a flow ended, in the one shape every flow returns: the process exit
// code it gives and, when a step stopped it on a failed Windows call, that
// call's error and the step. The messages, the run log's lines about the end
// and the exit code are all taken from it (after the shape of a process exit
// result that carries both the exit code and the Windows error).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tv {

struct Outcome {
  int exit_code = 0;
  // The error of the Windows call that stopped the step; 0 when the flow went
  // to its end, or stopped for a reason of its own (a refusal, corrupt data).
  uint32_t windows_error = 0;
  // What stopped the flow or left it incomplete, a fixed text the run log
  // shows; empty when it went to its end.
  std::u16string_view step;

  bool operator==(const Outcome&) const = default;
};

// The run log's words for where a flow stopped: "<step>, error N", or the step
// alone when no Windows error is known; "completed" for an empty step.
std::u16string outcome_note(const Outcome& outcome);

}  // namespace tv
