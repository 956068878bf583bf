#pragma once
#include "data/statementticker.h"
#include "ledger/maintenance.h"
#include "platform/progress.h"

#include <QObject>
#include <QString>

class TMAIN;

namespace platform {
class FileDialog;
}

// The progress dialog of a maintenance step on DM1's connection. The screen
// stays painted also while one of the step's statements runs long (years of
// history deleted at once).
class MaintenanceProgress {
public:
    MaintenanceProgress(const QString &caption, const QString &label);
    // What the step reports its progress to.
    ledger::StepProgress steps();

private:
    platform::Progress m_progress;
    data::StatementTicker m_ticker;
};

// The exit backup of today: backup/yyyy-MM-dd.bak under the program folder.
QString ExitBackupPath();

// The main window's maintenance entries: backups, restore, initialisation,
// points clearing, history clearing and help.
class TMaintenance : public QObject {
    Q_OBJECT
public:
    explicit TMaintenance(TMAIN *main);

    platform::FileDialog *SaveDialog1;
    platform::FileDialog *OpenDialog1;

    // The exit backup and the second-copy question (the main window closes).
    void FormClose();
    void N3Click();
    void N12Click();
    void N4Click();
    void N5Click();
    void N6Click();
    void N27Click();

private:
    TMAIN *m_main;
    bool m_saveNamed = false;
};
