/*
 * Turns an Outcome into the run log's closing words, adding the Windows error only when one is
 * known.
 */
#include "platform/outcome.h"

#include "platform/text.h"

namespace tv {

std::u16string outcome_note(const Outcome& outcome) {
  if (outcome.step.empty()) return u"completed";
  std::u16string note(outcome.step);
  if (outcome.windows_error != 0)
    note += u", error " + decimal(static_cast<int64_t>(outcome.windows_error));
  return note;
}

}  // namespace tv
