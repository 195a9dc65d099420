#pragma once

namespace vel::app {
// Parses the command line and runs the game; returns the process exit status.
int runProgram(int argc, char** argv);
}  // namespace vel::app
