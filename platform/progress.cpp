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

void Progress::setValue(qint64 done)
{
    // Stopped: the dialog has gone and stays gone while the work winds up.
    if (!m_dialog || m_dialog->wasCanceled())
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (m_lastUpdateMs >= 0 && now - m_lastUpdateMs < 100)
        return;
    m_lastUpdateMs = now;
    if (m_total > 0) {
        // setValue shows the dialog once the minimum duration has passed and
        // processes events, so the bar moves while the work runs.
        m_dialog->setValue(int(std::clamp<qint64>(done * kSteps / m_total, 0, kSteps - 1)));
        return;
    }
    // A busy bar: QProgressDialog starts its clock afresh at every value of
    // 0, so it would never appear. Shown here after the same second; events
    // are processed only once it is up and modal, so nothing else can be
    // clicked meanwhile.
    if (!m_dialog->isVisible() && m_clock.elapsed() >= m_dialog->minimumDuration())
        m_dialog->show();
    if (m_dialog->isVisible())
        QCoreApplication::processEvents();
}

} // namespace platform
