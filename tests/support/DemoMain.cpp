// The tests' driver: the game's command line with the demo counter added to
// the scene's component types, for the small scenes of tests/data.

#include "app/Cli.h"
#include "tests/support/DemoCounter.h"

int main(int argc, char** argv)
{
    return encore::RunCommandLine(argc, argv, encore::DemoFactory());
}
