// The location page's window (LocationBox): its class, its procedure, and how
// the licence page opens it.
#pragma once
#include <windows.h>

namespace tv {
// The location page's window class name.
constexpr wchar_t kLocationPageClass[] = L"LocationBox";
// Window procedure of the location page class.
LRESULT CALLBACK location_page_procedure(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
// Opens the location page; in quiet mode the installation runs inside this
// call and the page is gone when it returns.
void open_location_page();
}  // namespace tv
