// Times the archive verification in process against a memory copy of the
// same bytes (and the plain byte-by-byte loop, for reference). Prints the
// medians in milliseconds and the ratio to the copy.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "payload/archive.h"
#include "payload/checksum.h"

namespace {

template <typename F>
double median_ms(int runs, F&& f) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    f();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_verify ARCHIVE [RUNS]\n");
    return 2;
  }
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  if (bytes.size() < 5) return std::fprintf(stderr, "bench_verify: %s is not an archive\n", argv[1]), 1;
  std::vector<uint8_t> copy(bytes.size(), 1);  // touched, so the copy measures no page faults

  const tv::ArchiveView view{bytes.data(), bytes.size()};
  size_t points = 0;
  int32_t progress = 0;
  bool ok = true;
  volatile uint32_t sink = 0;
  const double verify = median_ms(runs, [&] {
    points = 0;
    ok = tv::verify_archive(view, [&](uint32_t) { ++points; }, &progress) && ok;
  });
  const double copy_ms = median_ms(runs, [&] {
    std::memcpy(copy.data(), bytes.data(), bytes.size());
    sink = sink + copy[bytes.size() / 2];
  });
  const double scalar = median_ms(runs, [&] { sink = tv::add_bytes_scalar(0, bytes.data() + 5, bytes.size() - 5); });
  if (!ok) return std::fprintf(stderr, "bench_verify: the archive does not verify\n"), 1;
  std::printf("verify (in process): %.2f ms for %zu bytes, %zu progress points\n", verify, bytes.size(), points);
  std::printf("memcpy of the same bytes: %.2f ms\n", copy_ms);
  std::printf("byte-by-byte sum: %.2f ms\n", scalar);
  std::printf("ratio verify/memcpy: %.2f (goal <= 1.2)\n", verify / copy_ms);
  std::printf("ratio verify/byte loop: %.2f\n", verify / scalar);
  return 0;
}
