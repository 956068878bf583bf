/*
 * Keeps the run's Workspace in one pointer, null until setWorkspace.
 */
#include "frame/workspace.h"

namespace frame {

namespace {
Workspace *g_workspace = nullptr;
}

Workspace *workspace() { return g_workspace; }
void setWorkspace(Workspace *current) { g_workspace = current; }

} // namespace frame
