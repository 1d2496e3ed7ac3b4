// Which archive names are safe to create under the install directory. Names
// are 8-bit, one byte to one character; "\" and "/" both separate components,
// since Windows accepts either.
#pragma once
#include <string_view>

namespace tv {

// True when name stays inside the install directory: no leading separator,
// no ":" (drives, streams), no empty component, and no component that
// Windows reads as the directory itself, its parent or a device (".", "..",
// any run of dots and spaces, CON, NUL, COM1 ...). Only a directory may have
// the empty name, which names the install directory itself.
bool archive_name_is_safe(std::string_view name, bool is_directory);

// True when component (one path component, 8-bit) is a name Windows reserves
// for a device, with or without an extension: CON, PRN, AUX, NUL, CONIN$,
// CONOUT$, COM0-9 and LPT0-9 (also with a superscript digit), any case.
bool is_reserved_device_name(std::string_view component);

}  // namespace tv
