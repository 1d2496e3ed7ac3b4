// Writes filled buffers to a file on a second thread, so that reading the
// next input into another buffer (on the caller's thread) and writing the
// last one (the kernel's copy into the output's pages) take both cores.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

namespace tv::tvpack {

class BackgroundWriter {
 public:
  // Writes to fd from its current offset on. When no thread can be started,
  // every write is made on the caller's thread instead.
  explicit BackgroundWriter(int fd);
  // Waits for the write in flight (its result is then lost: call wait() first
  // to learn it) and ends the thread.
  ~BackgroundWriter();
  BackgroundWriter(const BackgroundWriter&) = delete;
  BackgroundWriter& operator=(const BackgroundWriter&) = delete;

  // Waits for the previous write, then starts writing [data, data + size),
  // which the caller leaves untouched until the next submit() or wait()
  // returns. Returns false, writing nothing more, once a write has failed
  // (errno_value() says why).
  bool submit(const uint8_t* data, size_t size);
  // Waits for the write in flight; false if any write failed.
  bool wait();
  // The errno of the first failed write; 0 while none failed.
  int errno_value() const { return error_; }

 private:
  void run();

  int fd_;
  std::mutex mutex_;
  std::condition_variable changed_;
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  bool busy_ = false;
  bool stopping_ = false;
  int error_ = 0;
  std::thread thread_;
};

}  // namespace tv::tvpack
