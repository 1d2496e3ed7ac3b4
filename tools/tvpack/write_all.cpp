/*
 * Calls write until every byte is out, so a caller sees either 0 or one errno that describes the
 * failing write.
 */
#include "tools/tvpack/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace tv::tvpack {

int write_all(int fd, const uint8_t* data, size_t size) {
  for (size_t done = 0; done < size;) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    done += static_cast<size_t>(n);
  }
  return 0;
}

}  // namespace tv::tvpack
