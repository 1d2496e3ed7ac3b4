// The run log's words for an outcome: the step that stopped a flow, with the
// Windows error when one is known.
#include "platform/outcome.h"

#include <gtest/gtest.h>

#include "platform/text.h"

namespace tv {
namespace {

TEST(OutcomeNote, NamesTheStepAndItsWindowsError) {
  const struct {
    Outcome outcome;
    std::u16string_view note;
  } kCases[] = {
      {Outcome{}, u"completed"},
      {Outcome{3, 5, u"the uninstall entry cannot be deleted"},
       u"the uninstall entry cannot be deleted, error 5"},
      {Outcome{1, 0, u"the archive is corrupt"}, u"the archive is corrupt"},
      {Outcome{1, 0xFFFFFFFFu, u"x"}, u"x, error 4294967295"},  // never read as negative
  };
  for (const auto& c : kCases) EXPECT_EQ(outcome_note(c.outcome), c.note) << to_utf8(c.note);
}

}  // namespace
}  // namespace tv
