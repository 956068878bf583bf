#include "platform/progress.h"

#include <QApplication>
#include <QDateTime>
#include <QProgressDialog>
#include <algorithm>

namespace platform {

namespace {
// The dialog's bar has int steps; large totals are scaled down to this.
constexpr int kSteps = 1000;
} // namespace

Progress::Progress(const QString &label, qint64 total)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    m_dialog = std::make_unique<QProgressDialog>(label, QString(), 0, kSteps, QApplication::activeWindow());
    m_dialog->setWindowTitle(QString());
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setMinimumDuration(1000);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    setTotal(total);
    m_dialog->setValue(0);
}

Progress::~Progress() = default;

void Progress::setTotal(qint64 total)
{
    m_total = total;
    if (m_dialog)
        m_dialog->setMaximum(total > 0 ? kSteps : 0);
}

void Progress::setValue(qint64 done)
{
    if (!m_dialog)
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (m_lastUpdateMs >= 0 && now - m_lastUpdateMs < 100)
        return;
    m_lastUpdateMs = now;
    // setValue shows the dialog once the minimum duration has passed and
    // processes events, so the bar moves while the work runs.
    if (m_total > 0)
        m_dialog->setValue(int(std::clamp<qint64>(done * kSteps / m_total, 0, kSteps - 1)));
    else
        m_dialog->setValue(0);
}

} // namespace platform
