// Records every platform call a flow makes and fails exactly one chosen call:
// the n-th call (from 1) of one kind of file or registry operation, with a
// Windows error code, or the n-th write cut short with no error (what a full
// disk does). A sweep first runs a flow clean to count its calls, then fails
// each one in turn.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/host/host_files.h"
#include "platform/host/host_registry.h"
#include "platform/text.h"
#include "tests/unit/tree_listing.h"

namespace tv::testing {

inline const char* op_name(FileOp op) {
  static const char* const kNames[] = {"create_directory", "create_directory_tree",
                                       "open_for_read",    "create_always",
                                       "file_size",        "read",
                                       "write",            "list_directory",
                                       "delete_file",      "remove_directory"};
  return kNames[static_cast<int>(op)];
}

inline const char* op_name(RegOp op) {
  static const char* const kNames[] = {"open_key",  "create_key", "subkey_count", "enum_key",
                                       "query",     "set_value",  "delete_value", "delete_key"};
  return kNames[static_cast<int>(op)];
}

// One file call. Handle operations (size, read, write) carry the path of the
// file most recently opened or created, which is the one they work on in
// every flow swept here.
struct FileCall {
  FileOp op;
  std::u16string path;
};

// One registry call: the key's full path and the sub-key or value name.
struct RegCall {
  RegOp op;
  std::u16string key;
  std::u16string name;
};

struct FileFault {
  FileOp op;
  int nth;                    // from 1
  uint32_t code;              // the error returned; 0 with short_write
  bool short_write = false;   // the write takes half its bytes and reports success
};

struct RegFault {
  RegOp op;
  int nth;
  uint32_t code;
};

class CallRecorder {
 public:
  std::vector<FileCall> file_calls;
  std::vector<RegCall> reg_calls;
  std::optional<FileCall> failed_file;  // the call that was made to fail
  std::optional<RegCall> failed_reg;
  int failed_nth = 0;                   // its ordinal among calls of its kind
  size_t failed_index = 0;              // its place among all calls recorded

  void attach(HostFiles& files, std::optional<FileFault> fault = std::nullopt) {
    auto counts = std::make_shared<std::map<FileOp, int>>();
    files.fault = [this, counts, fault](FileOp op, std::u16string_view path) -> uint32_t {
      const FileCall call{op, handle_op(op) ? handle_path_ : std::u16string(path)};
      if (op == FileOp::kOpenForRead || op == FileOp::kCreate) handle_path_ = std::u16string(path);
      file_calls.push_back(call);
      const int n = ++(*counts)[op];
      if (!fault || fault->short_write || fault->op != op || fault->nth != n) return 0;
      failed_file = call;
      failed_nth = n;
      failed_index = file_calls.size() - 1;
      return fault->code;
    };
    if (!fault || !fault->short_write) return;
    auto writes = std::make_shared<int>(0);
    files.write_limit = [this, writes, fault](uint32_t requested) -> uint32_t {
      if (++*writes != fault->nth) return requested;
      failed_file = FileCall{FileOp::kWrite, handle_path_};
      failed_nth = *writes;
      failed_index = file_calls.size() - 1;  // the write that the fault seam just recorded
      return requested / 2;
    };
  }

  void attach(HostRegistry& registry, std::optional<RegFault> fault = std::nullopt) {
    auto counts = std::make_shared<std::map<RegOp, int>>();
    registry.fault = [this, counts, fault](RegOp op, std::u16string_view key,
                                           std::u16string_view name) -> uint32_t {
      const RegCall call{op, std::u16string(key), std::u16string(name)};
      reg_calls.push_back(call);
      const int n = ++(*counts)[op];
      if (!fault || fault->op != op || fault->nth != n) return 0;
      failed_reg = call;
      failed_nth = n;
      failed_index = reg_calls.size() - 1;
      return fault->code;
    };
  }

  int count(FileOp op) const {
    int n = 0;
    for (const FileCall& c : file_calls) n += c.op == op;
    return n;
  }
  int count(RegOp op) const {
    int n = 0;
    for (const RegCall& c : reg_calls) n += c.op == op;
    return n;
  }

 private:
  static bool handle_op(FileOp op) {
    return op == FileOp::kSize || op == FileOp::kRead || op == FileOp::kWrite;
  }
  std::u16string handle_path_;
};

inline std::string describe(const FileFault& f, const std::optional<FileCall>& hit) {
  std::string s = std::string(f.short_write ? "short write" : op_name(f.op)) + " #" +
                  std::to_string(f.nth) + " code " + std::to_string(f.code);
  if (hit) s += " on " + to_utf8(hit->path);
  return s;
}

inline std::string describe(const RegFault& f, const std::optional<RegCall>& hit) {
  std::string s = std::string(op_name(f.op)) + " #" + std::to_string(f.nth) + " code " +
                  std::to_string(f.code);
  if (hit) s += " on " + to_utf8(hit->key) + " : " + to_utf8(hit->name);
  return s;
}

// The loop every fault sweep shares: each kind of failure at each call of
// its kind that the clean run made (the 1st, the 2nd, ...), one fresh run
// checked by one(kind, n); op_of(kind) names the call. Returns the number of
// failure points run.
template <typename Kind, size_t N, typename OpOf, typename One>
int for_each_failure_point(const CallRecorder& clean, const Kind (&kinds)[N], OpOf op_of, One one) {
  int points = 0;
  for (const Kind& kind : kinds)
    for (int n = 1; n <= clean.count(op_of(kind)); ++n, ++points) one(kind, n);
  return points;
}

// Every entry under a root with its kind and content (see tree_listing.h).
inline std::map<std::string, std::string> listing(const std::filesystem::path& root) {
  return tree_listing(root);
}

// The entries that differ between two listings (added, removed or changed)
// and lie outside every allowed prefix ("C/Program Files/Tavrine" allows that
// entry and everything under it).
inline std::vector<std::string> changes_outside(const std::map<std::string, std::string>& before,
                                                const std::map<std::string, std::string>& after,
                                                const std::vector<std::string>& allowed) {
  const auto inside = [&](const std::string& name) {
    for (const std::string& prefix : allowed)
      if (name == prefix || name.starts_with(prefix + "/")) return true;
    return false;
  };
  std::vector<std::string> out;
  for (const auto& [name, content] : before) {
    const auto it = after.find(name);
    if ((it == after.end() || it->second != content) && !inside(name)) out.push_back(name);
  }
  for (const auto& [name, content] : after)
    if (!before.count(name) && !inside(name)) out.push_back(name);
  return out;
}

}  // namespace tv::testing
