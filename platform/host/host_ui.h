// Host stand-ins for what the program shows and where it runs: recorded
// message boxes with scripted answers, a scripted environment, and shortcuts
// written as small text files so that tests can read them back.
#pragma once
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/environment.h"
#include "platform/host/host_files.h"
#include "platform/messages.h"
#include "platform/shortcut.h"

namespace tv {

struct RecordedMessage {
  std::u16string text;
  std::u16string title;
  uint32_t style = 0;
  bool operator==(const RecordedMessage&) const = default;
};

class RecordedMessages : public Messages {
 public:
  // Answers are taken in order; when none is left a box answers IDOK
  // (IDYES for a yes/no box).
  std::deque<int> answers;
  std::vector<RecordedMessage> shown;
  std::vector<std::u16string> notes;  // the run-log lines, in order
  int show(std::u16string_view text, std::u16string_view title, uint32_t style) override;
  void note(std::u16string_view line) override { notes.emplace_back(line); }
};

class HostEnvironment : public Environment {
 public:
  std::map<std::u16string, std::u16string> variables;  // exact names
  std::u16string image_path = u"C:\\dl\\tvsetup.exe";
  bool admin = true;
  std::optional<std::u16string> variable(std::u16string_view name) override;
  std::u16string module_path() override { return image_path; }
  bool is_user_an_admin() override { return admin; }
};

// Writes each shortcut as a text file at its link path (under the files' root)
// holding the four fields, one per line, and records it.
class HostShortcuts : public Shortcuts {
 public:
  explicit HostShortcuts(HostFiles& files) : files_(files) {}
  std::vector<ShortcutSpec> saved;  // every shortcut asked for, written or not
  uint32_t save(const ShortcutSpec& spec) override;

 private:
  HostFiles& files_;
};

}  // namespace tv
