// The one conversion between the logic's UTF-16 text (char16_t) and the
// Windows API's wide text (wchar_t): on Windows both are the same 16-bit code
// units, so each direction is a view of the same units or a copy of them.
#pragma once
#include <string>
#include <string_view>

namespace tv {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "wide text is UTF-16 on Windows");

// The string's own NUL-terminated units, for an API that takes a string.
inline const wchar_t* wide(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

// The view's units, for an API that takes a pointer and a length (not
// NUL-terminated).
inline const wchar_t* wide_units(std::u16string_view text) {
  return reinterpret_cast<const wchar_t*>(text.data());
}

// The string's units as a buffer the API writes into.
inline wchar_t* wide_buffer(std::u16string& text) { return reinterpret_cast<wchar_t*>(text.data()); }

// A NUL-terminated wide copy of a view, for the API.
inline std::wstring wide_string(std::u16string_view text) {
  return std::wstring(wide_units(text), text.size());
}

// The API's units as the logic's text: a NUL-terminated string, or a view.
inline std::u16string u16(const wchar_t* text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text));
}
inline std::u16string u16(std::wstring_view text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.data()), text.size());
}

}  // namespace tv
