#include "tools/tvpack/customize_command.h"

#include <cstdio>

namespace tv::tvpack {
int run_customize(int, char**) {
  std::fprintf(stderr, "tvpack: customize is not available in this build\n");
  return 2;
}
}  // namespace tv::tvpack
