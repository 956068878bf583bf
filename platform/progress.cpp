#include "platform/progress.h"

#include "platform/modal.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QProgressDialog>
#include <algorithm>

namespace platform {

namespace {
// The dialog's bar has int steps; large totals are scaled down to this.
constexpr int kSteps = 1000;

// A window manager that draws a close box whatever the dialog asks for
// (openbox does) reaches closeEvent: it cancels where "取消" is offered, and
// does nothing where the work cannot stop. Esc likewise.
class ProgressDialog : public QProgressDialog {
public:
    ProgressDialog(const QString &label, bool cancellable, QWidget *parent)
        : QProgressDialog(label, cancellable ? QStringLiteral("取消") : QString(), 0, kSteps, parent,
                          Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
          m_cancellable(cancellable)
    {
    }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        if (m_cancellable)
            cancel();
        event->ignore();
    }
    void reject() override
    {
        if (m_cancellable)
            cancel();
    }

private:
    bool m_cancellable;
};
} // namespace

Progress::Progress(const QString &caption, const QString &label, qint64 total, Cancel cancel)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    m_dialog = std::make_unique<ProgressDialog>(label, cancel == Cancel::Yes, QApplication::activeWindow());
    m_dialog->setWindowTitle(caption);
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setMinimumDuration(1000);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    keepFromMinimising(m_dialog.get());
    setTotal(total);
    m_dialog->setValue(0);
    m_clock.start();
}

Progress::~Progress() = default;

void Progress::setTotal(qint64 total)
{
    m_total = total;
    if (m_dialog)
        m_dialog->setMaximum(total > 0 ? kSteps : 0);
}

void Progress::setLabel(const QString &label)
{
    if (m_dialog)
        m_dialog->setLabelText(label);
}

bool Progress::wasCanceled() const { return m_dialog && m_dialog->wasCanceled(); }

// Whether the dialog is to be updated now: at most every 100 ms, and not
// after "取消" (the dialog has gone and stays gone while the work winds up).
bool Progress::due()
{
    if (!m_dialog || m_dialog->wasCanceled())
        return false;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (m_lastUpdateMs >= 0 && now - m_lastUpdateMs < 100)
        return false;
    m_lastUpdateMs = now;
    return true;
}

void Progress::setValue(qint64 done)
{
    if (!due())
        return;
    if (m_total > 0) {
        // setValue shows the dialog once the minimum duration has passed and
        // processes events, so the bar moves while the work runs.
        m_dialog->setValue(int(std::clamp<qint64>(done * kSteps / m_total, 0, kSteps - 1)));
        return;
    }
    // A busy bar: QProgressDialog starts its clock afresh at every value of
    // 0, so it would never appear.
    showAfterASecond();
    if (m_dialog->isVisible())
        QCoreApplication::processEvents();
}

void Progress::keepPainted()
{
    if (!due())
        return;
    // QProgressDialog shows itself only when its value changes.
    showAfterASecond();
    // Until the modal dialog is up, only what paints the screen again (where
    // a question just closed): no click reaches the windows meanwhile.
    QCoreApplication::processEvents(m_dialog->isVisible() ? QEventLoop::AllEvents
                                                          : QEventLoop::ExcludeUserInputEvents);
}

void Progress::showAfterASecond()
{
    if (!m_dialog->isVisible() && m_clock.elapsed() >= m_dialog->minimumDuration())
        m_dialog->show();
}

} // namespace platform
