#pragma once
#include <QElapsedTimer>
#include <QString>
#include <QtGlobal>
#include <memory>

class QProgressDialog;

namespace platform {

// The hourglass of long work (export, backup, restore, import, maintenance):
// a modal progress dialog that appears only when the work lasts longer than a
// second, so quick work shows nothing. It has a caption of its own and no
// close, minimise or maximise box. Only work that can stop safely (nothing
// of it stays done) offers "取消"; the rest is all or nothing and runs to its
// end. The work itself is the same function tests call; it only reports how
// far it has come.
class Progress {
public:
    enum class Cancel { No, Yes };

    // total 0: the amount of work is not known (a busy bar).
    Progress(const QString &caption, const QString &label, qint64 total = 0, Cancel cancel = Cancel::No);
    ~Progress();
    Progress(const Progress &) = delete;
    Progress &operator=(const Progress &) = delete;

    void setTotal(qint64 total);
    void setLabel(const QString &label);
    // Cheap to call per row: the dialog is updated at most every 100 ms.
    void setValue(qint64 done);
    // Where the work goes on without a new value (inside one long
    // statement, between steps): the dialog appears after the same second,
    // and the screen is painted also before it does. Cheap to call often.
    void keepPainted();
    // The operator pressed "取消" (always false without it).
    bool wasCanceled() const;
    // Some long work is running: the program must not close under it (before
    // its dialog is up, a close request would still reach the main window).
    static bool running();

    // Test seam: tests press "取消" through this.
    QProgressDialog *dialog() const { return m_dialog.get(); }

private:
    bool due(qint64 &last);
    void showAfterASecond();

    std::unique_ptr<QProgressDialog> m_dialog;
    qint64 m_total = 0;
    qint64 m_lastUpdateMs = -1;
    qint64 m_lastPaintMs = -1;
    QElapsedTimer m_clock;
};

} // namespace platform
