#include "tools/tvpack/pack.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>

#include "payload/archive_name.h"
#include "payload/checksum.h"
#include "platform/text.h"
#include "tools/tvpack/background_writer.h"
#include "tools/tvpack/pack_names.h"

namespace tv::tvpack {
namespace {

constexpr uint64_t kMaxFileSize = 0xFFFFFFFFull;     // the data length field is 32 bits
constexpr uint64_t kMaxArchiveSize = 0xFFFFFFFFull;  // a resource's size is 32 bits
// 1 MiB writes: 2 MiB ones, at 2 MiB offsets, leave the archive's cached
// pages in 2 MiB pieces that a later verify maps faster (6.4 ms against 7.8
// on the shipped shape), but made packing itself about 5% slower (README).
constexpr size_t kBufferSize = size_t{1} << 20;

struct Entry {
  std::string path;  // on disk
  std::string name;  // in the archive: 8-bit, "\" separated
  bool directory = false;
  uint64_t size = 0;
};

std::string errno_text(const std::string& path) { return path + ": " + std::strerror(errno); }

class Scanner {
 public:
  std::vector<Entry> entries;
  std::string error;
  // The existing output archive, if it lies in the tree: never packed into itself.
  dev_t out_device = 0;
  ino_t out_inode = 0;

  // Adds everything under dir_path (whose archive name is prefix) to entries.
  bool scan(const std::string& dir_path, const std::string& prefix) {
    DIR* dir = opendir(dir_path.c_str());
    if (!dir) return fail(errno_text(dir_path));
    std::vector<std::string> names;
    while (dirent* e = readdir(dir))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
    closedir(dir);
    std::sort(names.begin(), names.end());
    std::map<std::string, std::string> folded;  // Windows sees names without case
    for (const std::string& disk_name : names) {
      const std::string path = dir_path + "/" + disk_name;
      std::string component;
      if (!to_archive_bytes(disk_name, &component))
        return fail(path + ": name has characters that an 8-bit archive name cannot hold");
      if (std::string why = component_problem(component); !why.empty()) return fail(path + ": name " + why);
      // The installer writes its own copy there as the uninstaller before the payload.
      if (prefix.empty() && ascii_iequal(component, std::string_view("tvsetup.exe")))
        return fail(path + ": would overwrite the uninstaller, which the installer writes as tvsetup.exe");
      auto [it, fresh] = folded.emplace(fold_case(component), disk_name);
      if (!fresh) return fail(path + ": name differs only in case from " + it->second);
      if (!add(path, prefix.empty() ? component : prefix + "\\" + component)) return false;
    }
    return true;
  }

 private:
  bool fail(std::string why) {
    error = std::move(why);
    return false;
  }

  bool add(const std::string& path, const std::string& name) {
    if (std::string why = length_problem(name); !why.empty()) return fail(path + ": " + why);
    if (!archive_name_is_safe(name, false)) return fail(path + ": name is not safe to install");
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return fail(errno_text(path));
    if (S_ISLNK(st.st_mode)) return fail(path + ": is a symbolic link; pack its target instead");
    if (out_inode != 0 && st.st_dev == out_device && st.st_ino == out_inode)
      return fail(path + ": is the output archive; write it outside the tree");
    if (S_ISDIR(st.st_mode)) {
      entries.push_back({path, name, true, 0});
      return scan(path, name);
    }
    if (!S_ISREG(st.st_mode)) return fail(path + ": is not a regular file or directory");
    if (static_cast<uint64_t>(st.st_size) > kMaxFileSize)
      return fail(path + ": file is 4 GiB or more, which the archive cannot hold");
    entries.push_back({path, name, false, static_cast<uint64_t>(st.st_size)});
    return true;
  }
};

bool is_top_level_file(const Entry& e) { return !e.directory && e.name.find('\\') == std::string::npos; }

// Moves the files that go last to the end; entries is sorted by name.
bool order_last(std::vector<Entry>& entries, const std::vector<std::string>& last, std::string* error) {
  if (last.empty()) {
    std::stable_partition(entries.begin(), entries.end(), [](const Entry& e) {
      return !(is_top_level_file(e) && ascii_iends_with(widen(e.name), u".exe"));
    });
    return true;
  }
  std::vector<Entry> tail;
  for (const std::string& wanted : last) {
    std::string name;
    to_archive_bytes(wanted, &name);
    auto it = std::find_if(entries.begin(), entries.end(),
                           [&](const Entry& e) { return is_top_level_file(e) && e.name == name; });
    if (it == entries.end()) {
      *error = wanted + ": --last names no top-level file of the tree";
      return false;
    }
    tail.push_back(std::move(*it));
    entries.erase(it);
  }
  for (Entry& e : tail) entries.push_back(std::move(e));
  return true;
}

uint64_t record_size(const Entry& e) {
  return e.directory ? e.name.size() + 4 : e.name.size() + 8 + e.size;
}

// Buffered output that keeps the running sum of everything after the header.
// Two buffers: while one is written out on the background thread, the next
// is filled from the inputs and summed.
class Writer {
 public:
  Writer(int fd, std::string path)
      : path_(std::move(path)), buffer_(kBufferSize), spare_(kBufferSize), background_(fd) {}

  bool put(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
      if (used_ == buffer_.size() && !flush()) return false;
      const size_t n = std::min(size, buffer_.size() - used_);
      std::memcpy(buffer_.data() + used_, p, n);
      used_ += n;
      p += n;
      size -= n;
    }
    return true;
  }
  bool put_u16(uint32_t v) {
    const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    return put(b, 2);
  }
  bool put_u32(uint32_t v) {
    const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                          static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
    return put(b, 4);
  }

  // Reads exactly size bytes of `in` straight into the buffer.
  bool put_file(int in, uint64_t size, const std::string& in_path) {
    while (size > 0) {
      if (used_ == buffer_.size() && !flush()) return false;
      const size_t want = static_cast<size_t>(std::min<uint64_t>(size, buffer_.size() - used_));
      const ssize_t got = read(in, buffer_.data() + used_, want);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return fail(errno_text(in_path));
      if (got == 0) return fail(in_path + ": file shrank while being packed");
      used_ += static_cast<size_t>(got);
      size -= static_cast<uint64_t>(got);
    }
    return true;
  }

  bool flush() {
    size_t from = 0;
    if (!header_done_) from = 5;  // the header is written last, once the sum is known
    sum_ = add_bytes(sum_, buffer_.data() + from, used_ - from);
    header_done_ = true;
    if (!background_.submit(buffer_.data(), used_)) return write_failed();
    buffer_.swap(spare_);  // the one written before is free again
    used_ = 0;
    return true;
  }

  // Writes what is buffered and waits until every byte is in the file.
  bool finish() { return flush() && (background_.wait() || write_failed()); }

  // Waits for the write in flight, if any; before the file is closed on
  // any path, so that no write can reach a closed (or reused) descriptor.
  void settle() { background_.wait(); }

  uint32_t sum() const { return sum_; }
  std::string error;

 private:
  bool fail(std::string why) {
    error = std::move(why);
    return false;
  }
  bool write_failed() {
    errno = background_.errno_value();
    return fail(errno_text(path_));
  }
  std::string path_;
  std::vector<uint8_t> buffer_;
  std::vector<uint8_t> spare_;
  BackgroundWriter background_;
  size_t used_ = 0;
  uint32_t sum_ = 0;
  bool header_done_ = false;
};

class Progress {
 public:
  Progress(bool on, size_t files, uint64_t bytes) : on_(on && bytes >= (16u << 20)), files_(files), bytes_(bytes) {}
  void update(size_t files, uint64_t bytes) {
    if (!on_) return;
    const auto now = std::chrono::steady_clock::now();
    if (files < files_ && now - last_ < std::chrono::milliseconds(200)) return;
    last_ = now;
    std::fprintf(stderr, "\rtvpack: packed %zu of %zu files, %llu of %llu MiB", files, files_,
                 static_cast<unsigned long long>(bytes >> 20), static_cast<unsigned long long>(bytes_ >> 20));
    if (files == files_) std::fputc('\n', stderr);
  }

 private:
  bool on_;
  size_t files_;
  uint64_t bytes_;
  std::chrono::steady_clock::time_point last_{};
};

bool write_records(Writer& w, const std::vector<Entry>& entries, Progress& progress, std::string* error) {
  const uint8_t header[5] = {3, 0, 0, 0, 0};
  if (!w.put(header, 5)) return *error = w.error, false;
  size_t files = 0;
  uint64_t bytes = 0;
  for (const Entry& e : entries) {
    bool ok = true;
    if (e.directory) {
      ok = w.put("\3", 1) && w.put_u16(static_cast<uint32_t>(e.name.size() + 4)) &&
           w.put(e.name.data(), e.name.size()) && w.put("", 1);
    } else {
      const int in = open(e.path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
      struct stat st {};
      if (in < 0) return *error = errno_text(e.path), false;
      if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) != e.size) {
        close(in);
        return *error = e.path + ": file changed while being packed", false;
      }
      ok = w.put("\1", 1) && w.put_u16(static_cast<uint32_t>(e.name.size() + 8)) &&
           w.put_u32(static_cast<uint32_t>(e.size)) && w.put(e.name.data(), e.name.size()) &&
           w.put("", 1) && w.put_file(in, e.size, e.path);
      close(in);
      progress.update(++files, bytes += e.size);
    }
    if (!ok) return *error = w.error, false;
  }
  if (!w.finish()) return *error = w.error, false;
  return true;
}

bool write_header(int fd, uint32_t sum, const std::string& path, std::string* error) {
  const uint8_t header[5] = {3, static_cast<uint8_t>(sum), static_cast<uint8_t>(sum >> 8),
                             static_cast<uint8_t>(sum >> 16), static_cast<uint8_t>(sum >> 24)};
  if (pwrite(fd, header, 5, 0) != 5) return *error = errno_text(path), false;
  return true;
}

// Gives the temporary file the mode a newly created file would get.
void set_default_mode(int fd) {
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
}

}  // namespace

bool pack_tree(const std::string& dir, const std::string& out, const PackOptions& options,
               std::string* error, PackStats* stats) {
  struct stat st {};
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return *error = dir + ": not a directory", false;
  Scanner scanner;
  if (struct stat out_st {}; stat(out.c_str(), &out_st) == 0) {
    scanner.out_device = out_st.st_dev;
    scanner.out_inode = out_st.st_ino;
  }
  if (!scanner.scan(dir, "")) return *error = scanner.error, false;
  std::vector<Entry>& entries = scanner.entries;
  // Bytewise order puts every directory before everything inside it, since a
  // name sorts before the longer names it begins.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  if (!order_last(entries, options.last, error)) return false;

  PackStats s;
  s.archive_bytes = 5;
  for (const Entry& e : entries) {
    s.archive_bytes += record_size(e);
    (e.directory ? s.directories : s.files) += 1;
    s.data_bytes += e.size;
  }
  if (s.archive_bytes > kMaxArchiveSize)
    return *error = out + ": the archive would be " + std::to_string(s.archive_bytes) +
                    " bytes, over the 4 GiB an archive can hold", false;

  std::string temp = out + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return *error = errno_text(out), false;
  set_default_mode(fd);
  Writer writer(fd, temp);
  Progress progress(options.progress, s.files, s.data_bytes);
  bool ok = write_records(writer, entries, progress, error) && write_header(fd, writer.sum(), temp, error);
  writer.settle();
  if (close(fd) != 0 && ok) ok = (*error = errno_text(temp), false);
  if (ok && rename(temp.c_str(), out.c_str()) != 0) ok = (*error = errno_text(out), false);
  if (!ok) unlink(temp.c_str());
  if (ok && stats) *stats = s;
  return ok;
}

}  // namespace tv::tvpack
