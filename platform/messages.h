// What the program shows the user: modal message boxes.
#pragma once
#include <cstdint>
#include <string_view>

namespace tv {

class Messages {
 public:
  virtual ~Messages() = default;
  // MessageBoxW with the owner chosen by the adapter; returns the answer
  // (mb::kIdOk, mb::kIdYes, mb::kIdNo ...).
  virtual int show(std::u16string_view text, std::u16string_view title, uint32_t style) = 0;
};

}  // namespace tv
