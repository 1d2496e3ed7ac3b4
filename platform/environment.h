// The process's surroundings: environment variables, its own image, the user's rights.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace tv {

class Environment {
 public:
  virtual ~Environment() = default;
  // GetEnvironmentVariableW; nullopt when the variable is not set.
  virtual std::optional<std::u16string> variable(std::u16string_view name) = 0;
  // GetModuleFileNameW of the running image, whole (not cut to any buffer).
  virtual std::u16string module_path() = 0;
  // IsUserAnAdmin.
  virtual bool is_user_an_admin() = 0;
};

}  // namespace tv
