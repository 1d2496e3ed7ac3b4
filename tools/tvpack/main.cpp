#include <cstdio>
#include <cstring>

#include "tools/tvpack/customize_command.h"

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "customize") == 0)
    return tv::tvpack::run_customize(argc - 2, argv + 2);
  std::fprintf(stderr, "tvpack: usage: tvpack pack|list|verify|extract|customize ...\n");
  return 2;
}
