#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>

// The clock and the program's folder: widget-free, so the books can use them.
namespace platform {

// The clock: today and now; tests fix it.
QDateTime now();
QDate today();
void setFixedNow(const QDateTime &when); // an invalid value goes back to the system clock
bool clockIsFixed();
// Waits without freezing the windows; returns at once while the clock is fixed.
void waitMs(int ms);

// The program's folder, with its trailing separator.
QString programDir();
void setProgramDir(const QString &dir);

} // namespace platform
