#pragma once
#include <QString>
#include <QtGlobal>
#include <memory>

class QProgressDialog;

namespace platform {

// The hourglass of long work (export, backup, restore, import, maintenance):
// a modal progress dialog that appears only when the work lasts longer than a
// second, so quick work shows nothing. It has no cancel button: the work it
// shows is all or nothing. The work itself is the same function tests call;
// it only reports how far it has come.
class Progress {
public:
    // total 0: the amount of work is not known (a busy bar).
    explicit Progress(const QString &label, qint64 total = 0);
    ~Progress();
    Progress(const Progress &) = delete;
    Progress &operator=(const Progress &) = delete;

    void setTotal(qint64 total);
    // Cheap to call per row: the dialog is updated at most every 100 ms.
    void setValue(qint64 done);

private:
    std::unique_ptr<QProgressDialog> m_dialog;
    qint64 m_total = 0;
    qint64 m_lastUpdateMs = -1;
};

} // namespace platform
