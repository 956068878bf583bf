#include "platform/progress.h"

#include "platform/modal.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QProgressDialog>
#include <QThread>
#include <QWindow>
#include <algorithm>

namespace platform {

namespace {
// The dialog's bar has int steps; large totals are scaled down to this.
constexpr int kSteps = 1000;
int t_running = 0;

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
    ++t_running;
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

Progress::~Progress() { --t_running; }

bool Progress::running() { return t_running > 0; }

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

// Whether `last` (a time in ms) is 100 ms ago, and then now; never after
// "取消" (the dialog has gone and stays gone while the work winds up).
bool Progress::due(qint64 &last)
{
    if (!m_dialog || m_dialog->wasCanceled())
        return false;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (last >= 0 && now - last < 100)
        return false;
    last = now;
    return true;
}

void Progress::setValue(qint64 done)
{
    if (!due(m_lastUpdateMs))
        return;
    // QProgressDialog shows itself by its own estimate, and processes events
    // once it has; it restarts its clock at every value of 0, so work of
    // unknown length, or a value that stays, would never show it.
    if (m_total > 0)
        m_dialog->setValue(int(std::clamp<qint64>(done * kSteps / m_total, 0, kSteps - 1)));
    showAfterASecond();
    // Events only once it is up and modal, so nothing else can be clicked meanwhile.
    if (m_dialog->isVisible())
        QCoreApplication::processEvents();
}

void Progress::keepPainted()
{
    if (!due(m_lastPaintMs))
        return;
    showAfterASecond();
    // Until the modal dialog is up, only what paints the screen again (where
    // a question just closed): no click reaches the windows meanwhile.
    QCoreApplication::processEvents(m_dialog->isVisible() ? QEventLoop::AllEvents
                                                          : QEventLoop::ExcludeUserInputEvents);
}

void Progress::showAfterASecond()
{
    if (m_dialog->isVisible() || m_clock.elapsed() < m_dialog->minimumDuration())
        return;
    m_dialog->show();
    // The window system maps it a moment later: wait for that, a tenth of a
    // second at most, so it is drawn before the work goes on, perhaps into a
    // step that gives no chance to paint.
    QElapsedTimer waited;
    waited.start();
    while (!(m_dialog->windowHandle() && m_dialog->windowHandle()->isExposed()) && waited.elapsed() < 100) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(5);
    }
}

} // namespace platform
