/*
 * Keeps a settable fixed time and the program folder in function-local statics. While the fixed
 * time is valid, now(), today() and waitMs() follow it instead of the system clock. The folder
 * falls back to the application's directory when it is empty.
 */
#include "platform/clock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace platform {

namespace {
QDateTime &fixedNow()
{
    static QDateTime t;
    return t;
}
QString &folder()
{
    static QString f;
    return f;
}
} // namespace

QDateTime now() { return fixedNow().isValid() ? fixedNow() : QDateTime::currentDateTime(); }
QDate today() { return now().date(); }
void setFixedNow(const QDateTime &when) { fixedNow() = when; }
bool clockIsFixed() { return fixedNow().isValid(); }

void waitMs(int ms)
{
    // A fixed clock makes every wait return at once, so scripted runs never sleep; a zero or
    // negative wait does the same.
    if (clockIsFixed() || ms <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

QString programDir()
{
    if (folder().isEmpty())
        folder() = QCoreApplication::applicationDirPath();
    QString f = folder();
    if (!f.endsWith(u'/'))
        f += u'/';
    return f;
}

void setProgramDir(const QString &dir) { folder() = dir; }

} // namespace platform
