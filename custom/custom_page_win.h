// The customization page's window (CustomBox): its class, its procedure, and
// how start-up opens it.
#pragma once
#include <windows.h>

namespace tv {
// The customization page's window class name.
constexpr wchar_t kCustomPageClass[] = L"CustomBox";
// Window procedure of the customization page class.
LRESULT CALLBACK custom_page_procedure(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
// Opens the customization page.
void open_custom_page();
}  // namespace tv
