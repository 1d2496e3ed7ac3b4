#include "tools/tvpack/two_core_sum.h"

#include <sys/mman.h>
#include <unistd.h>

#include <functional>
#include <system_error>
#include <thread>

#include "payload/checksum.h"

namespace tv::tvpack {
namespace {

// Maps the pages of [data, data + size) ahead of the sum in one call rather
// than fault by fault. Only a hint: on a kernel without MADV_POPULATE_READ,
// or memory that is not a mapping, the sum faults the pages in itself.
void map_ahead(const uint8_t* data, size_t size) {
#ifdef MADV_POPULATE_READ
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t begin = reinterpret_cast<uintptr_t>(data) & ~(page - 1);
  const uintptr_t end = reinterpret_cast<uintptr_t>(data) + size;
  madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_READ);
#else
  (void)data;
  (void)size;
#endif
}

uint32_t mapped_sum(const uint8_t* data, size_t size) {
  map_ahead(data, size);
  return add_bytes(0, data, size);
}

}  // namespace

uint32_t add_bytes_on_two_cores(const uint8_t* data, size_t size) {
  return add_bytes_on_two_cores(data, size, 1, 2, nullptr);
}

uint32_t add_bytes_on_two_cores(const uint8_t* data, size_t size, size_t front_parts, size_t parts,
                                const std::function<void()>& meanwhile) {
  if (size < kTwoCoreSumMinimum || parts == 0 || front_parts > parts) {
    const uint32_t sum = add_bytes(0, data, size);
    if (meanwhile) meanwhile();
    return sum;
  }
  const size_t front_size = size / parts * front_parts;
  uint32_t back = 0;
  std::thread helper;
  try {
    helper = std::thread([&] { back = mapped_sum(data + front_size, size - front_size); });
  } catch (const std::system_error&) {
    const uint32_t sum = mapped_sum(data, size);
    if (meanwhile) meanwhile();
    return sum;
  }
  const uint32_t front = mapped_sum(data, front_size);
  if (meanwhile) meanwhile();
  helper.join();
  return front + back;
}

}  // namespace tv::tvpack
