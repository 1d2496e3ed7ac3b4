// `tvpack customize INSTALLER [--server NAME [--lock 0|1|2]] [--doc PATH] [-o OUT]`
#pragma once

namespace tv::tvpack {
// args are the words after "customize". Prints a one-line error and returns
// non-zero on failure.
int run_customize(int argc, char** argv);
}  // namespace tv::tvpack
