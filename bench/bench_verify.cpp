// Times the archive verification in process against a memory copy of the
// same bytes (and the plain byte-by-byte loop, for reference). Prints every
// sample and the medians as raw records (bench/bench_lib.sh) and a summary.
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
double time_ms(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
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
  // The three are timed in turn within each round, so a change in the
  // machine's load falls on all of them alike.
  std::vector<double> verify_t, copy_t, scalar_t;
  for (int i = 0; i < runs; ++i) {
    verify_t.push_back(time_ms([&] {
      points = 0;
      ok = tv::verify_archive(view, [&](uint32_t) { ++points; }, &progress) && ok;
    }));
    copy_t.push_back(time_ms([&] {
      std::memcpy(copy.data(), bytes.data(), bytes.size());
      sink = sink + copy[bytes.size() / 2];
    }));
    scalar_t.push_back(time_ms([&] { sink = tv::add_bytes_scalar(0, bytes.data() + 5, bytes.size() - 5); }));
  }
  if (!ok) return std::fprintf(stderr, "bench_verify: the archive does not verify\n"), 1;
  // Raw records, seconds (the format of bench/bench_lib.sh).
  for (int i = 0; i < runs; ++i) {
    std::printf("sample verify-mem verify %d %.6f\n", i + 1, verify_t[i] / 1000);
    std::printf("sample verify-mem memcpy %d %.6f\n", i + 1, copy_t[i] / 1000);
    std::printf("sample verify-mem byte-loop %d %.6f\n", i + 1, scalar_t[i] / 1000);
  }
  const double verify = median(verify_t), copy_ms = median(copy_t), scalar = median(scalar_t);
  std::printf("median verify-mem verify %.6f\nmedian verify-mem memcpy %.6f\nmedian verify-mem byte-loop %.6f\n",
              verify / 1000, copy_ms / 1000, scalar / 1000);
  std::printf("# verify in process: %.2f ms for %zu bytes, %zu progress points; memcpy %.2f ms; "
              "byte-by-byte sum %.2f ms; ratio to memcpy %.2f (goal <= 1.0)\n",
              verify, bytes.size(), points, copy_ms, scalar, verify / copy_ms);
  return 0;
}
