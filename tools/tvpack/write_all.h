// Writing a whole buffer to a file descriptor, the one way tvpack does it.
#pragma once
#include <cstddef>
#include <cstdint>

namespace tv::tvpack {

// Writes [data, data + size) to fd from its current offset, taking up short
// writes and retrying writes cut short by a signal. Returns 0, or the errno of
// the failed write (EIO when a write makes no progress, which would otherwise
// repeat for ever).
int write_all(int fd, const uint8_t* data, size_t size);

}  // namespace tv::tvpack
