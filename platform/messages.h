// What the program tells people: modal message boxes for the user at the
// screen, and notes for the run log that an administrator reads afterwards.
#pragma once
#include <cstdint>
#include <string_view>

namespace tv {

class Messages {
 public:
  virtual ~Messages() = default;
  // MessageBoxW with the owner chosen by the adapter; returns the answer
  // (mb::kIdOk, mb::kIdYes, mb::kIdNo ...). Where nobody can see the screen
  // the adapter answers without showing the box (see LoggedMessages).
  virtual int show(std::u16string_view text, std::u16string_view title, uint32_t style) = 0;
  // Adds one line to the run log; nothing is shown. Without a log it does nothing.
  virtual void note(std::u16string_view) {}
};

}  // namespace tv
