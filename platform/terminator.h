#pragma once
#include <functional>

namespace platform {

// "The program ends itself": no exit question, no exit backup, no close
// handlers that write. Leaves the event loop (all nested loops too) and
// makes start-up stop if the loop has not started yet.
void terminateProgram();
bool terminationRequested();

// Test seam: called instead of leaving the event loop.
void setTerminateHook(std::function<void()> hook);
void resetTermination();

} // namespace platform
