// Window procedure of the location page class (LocationBox).
#pragma once
#include <windows.h>

namespace tv {
LRESULT CALLBACK location_page_procedure(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
}  // namespace tv
