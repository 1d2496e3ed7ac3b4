/*
 * Answers message boxes for LoggedMessages. Each box's title and text are logged first. Then it is
 * either shown and answered by the screen, or, when the window station is not visible, answered at
 * once from its button style. answer_name turns the answer into the words the log shows.
 */
#include "platform/logged_messages.h"

#include <string>

#include "platform/text.h"
#include "platform/win_types.h"

namespace tv {

namespace {
constexpr uint32_t kButtonsMask = 0xF;
constexpr uint32_t kYesNoCancel = 0x3;
}  // namespace

int unattended_answer(uint32_t style) {
  // Only the low four bits choose the buttons, so the icon and default-button bits above them
  // never change the unattended answer.
  const uint32_t buttons = style & kButtonsMask;
  return buttons == mb::kYesNo || buttons == kYesNoCancel ? mb::kIdYes : mb::kIdOk;
}

std::u16string answer_name(int answer) {
  switch (answer) {
    case mb::kIdOk: return u"OK";
    case mb::kIdCancel: return u"Cancel";
    case mb::kIdYes: return u"YES";
    case mb::kIdNo: return u"NO";
  }
  return decimal(answer);
}

int LoggedMessages::show(std::u16string_view text, std::u16string_view title, uint32_t style) {
  std::u16string entry = u"message \"";
  entry.append(title).append(u"\": ").append(text);
  // Written before the box, so a run that never ends still says where it stopped.
  log_.line(entry);
  if (!visible_) {
    const int answer = unattended_answer(style);
    log_.line(u"answer: " + answer_name(answer) + u" (not shown: the window station is not visible)");
    return answer;
  }
  const int answer = screen_.show(text, title, style);
  log_.line(u"answer: " + answer_name(answer));
  return answer;
}

}  // namespace tv
