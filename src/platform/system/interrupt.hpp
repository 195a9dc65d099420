#pragma once
// Ctrl-C and SIGTERM: the first one asks the program to quit, which the frame loop and long jobs
// (a scene load) check; a program still running a second later (busy in one long picture, say)
// ends the default way, as it does at another signal a second or more after the first (one sent
// twice at the same moment, as `timeout` does to a process group, still asks only once).

namespace vel {

// Installs the handlers (once; later calls do nothing).
void installInterruptHandlers();
// True once SIGINT or SIGTERM has arrived (or requestInterrupt was called).
bool interruptRequested();
// As if a signal had arrived; clearInterrupt forgets it (tests).
void requestInterrupt();
void clearInterrupt();

}  // namespace vel
