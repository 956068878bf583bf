/*
 * Keeps the run's Session in one pointer; the free functions answer empty texts or false while it
 * is null.
 */
#include "frame/session.h"

namespace frame {

namespace {
Session *g_session = nullptr;
}

Session *session() { return g_session; }
void setSession(Session *current) { g_session = current; }

QString operatorNo() { return g_session ? g_session->operatorNo() : QString(); }
QString operatorName() { return g_session ? g_session->operatorName() : QString(); }
bool isAdministrator() { return g_session && g_session->operatorNo() == kAdministratorNo; }
// The administrator passes without holdsRight being asked.
bool mayUse(const QString &right) { return g_session && (isAdministrator() || g_session->holdsRight(right)); }

} // namespace frame
