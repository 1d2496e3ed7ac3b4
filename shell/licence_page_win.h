// Window procedure of the licence page class (LicenseBox).
#pragma once
#include <windows.h>

namespace tv {
LRESULT CALLBACK licence_page_procedure(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
}  // namespace tv
