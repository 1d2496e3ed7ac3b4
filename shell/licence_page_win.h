// The licence page's window (LicenseBox): its class, its procedure, and how
// start-up and the location page open it.
#pragma once
#include <windows.h>

#include <string_view>

namespace tv {
// The licence page's window class name.
constexpr wchar_t kLicencePageClass[] = L"LicenseBox";
// Window procedure of the licence page class.
LRESULT CALLBACK licence_page_procedure(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
// Opens a licence page with the given title (start-up and Back use different ones).
void open_licence_page(std::u16string_view title);
}  // namespace tv
