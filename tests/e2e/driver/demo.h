// A small window of known controls that the harness's own tests drive, so
// every driver command is checked against a program whose answers are known.
#pragma once

namespace tv::driver {

// `driver.exe --demo`: a top-level window of class DriverDemo titled "Driver
// demo" at (10, 10, 300, 200) with a check box (101), an edit "start" (102),
// a list "one" "two" "three" (103), a button (104) that asks "Demo question"
// / "Go on?\nSecond line" (Yes/No) and writes "yes" or "no" into the edit,
// a disabled button (105), and two labels "first" and "second" that share the
// id 106. Closing it ends the process with code 7.
int run_demo();

}  // namespace tv::driver
