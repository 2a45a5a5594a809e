#pragma once

// The `encore` command line: the window by default, `encore headless` for
// the scripted driver.

namespace encore {

class ComponentFactory;

// Parses the arguments and the ENCORE_* environment, runs the chosen
// front-end and returns the exit status (2 for a bad command line).
int RunCommandLine(int argc, char** argv);
// The same, with the scenes read through `factory` (the tests' driver adds
// a controller of their own to the game's).
int RunCommandLine(int argc, char** argv, const ComponentFactory& factory);

}  // namespace encore
