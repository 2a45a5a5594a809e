/*
 * Hands the process arguments to RunCommandLine and returns its result as exit code.
 */
#include "app/Cli.h"

int main(int argc, char** argv)
{
    return encore::RunCommandLine(argc, argv);
}
