// Window procedure of the customization page class (CustomBox).
#pragma once
#include <windows.h>

namespace tv {
LRESULT CALLBACK custom_page_procedure(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
}  // namespace tv
