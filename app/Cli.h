#pragma once

// The `encore` command line: the window by default, `encore headless` for
// the scripted driver.

namespace encore {

// Parses the arguments and the ENCORE_* environment, runs the chosen
// front-end and returns the exit status (2 for a bad command line).
int RunCommandLine(int argc, char** argv);

}  // namespace encore
