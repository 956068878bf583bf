#include "platform/terminator.h"

#include <QCoreApplication>

namespace platform {

namespace {
bool g_requested = false;
std::function<void()> &hook()
{
    static std::function<void()> h;
    return h;
}
} // namespace

void terminateProgram()
{
    g_requested = true;
    if (hook()) {
        hook()();
        return;
    }
    // exit() leaves every running event loop without sending close events.
    QCoreApplication::exit(0);
}

bool terminationRequested() { return g_requested; }
void setTerminateHook(std::function<void()> h) { hook() = std::move(h); }
void resetTermination() { g_requested = false; }

} // namespace platform
