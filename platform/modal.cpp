/*
 * Sends every modal dialog through runModal. If a hook is set, the hook takes the dialog;
 * otherwise the dialog runs its own event loop with exec(). keepFromMinimising gives the dialog a
 * filter object parented to it, so the filter is destroyed with the dialog. On a minimise, the
 * filter restores and reactivates the window through a queued call.
 */
#include "platform/modal.h"

#include <QDialog>
#include <QEvent>
#include <QMetaObject>
#include <QWidget>

namespace platform {

namespace {
// A function-local static, so the hook is constructed on first use whatever the order of static
// initialisation.
ModalHook &hook()
{
    static ModalHook h;
    return h;
}

class KeepFromMinimising : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *w = qobject_cast<QWidget *>(watched);
        if (w && event->type() == QEvent::WindowStateChange && (w->windowState() & Qt::WindowMinimized))
            // After the window manager has done: undoing it inside the event is lost.
            QMetaObject::invokeMethod(
                w,
                [w] {
                    w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
                    w->show();
                    w->raise();
                    w->activateWindow();
                },
                Qt::QueuedConnection);
        // Always returns false: the state change still reaches the dialog, and the filter only
        // schedules the undo.
        return false;
    }
};
} // namespace

void setModalHook(ModalHook h) { hook() = std::move(h); }

int runModal(QDialog *dialog)
{
    if (hook())
        return hook()(dialog);
    return dialog->exec();
}

void keepFromMinimising(QWidget *dialog) { dialog->installEventFilter(new KeepFromMinimising(dialog)); }

} // namespace platform
