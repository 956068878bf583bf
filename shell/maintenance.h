#pragma once
#include <QObject>
#include <QString>

class TMAIN;

namespace data {
class Connection;
}
namespace platform {
class FileDialog;
}

// Writes a consistent copy of the open database to `target` through SQLite
// (never a file copy of the live database), readable by its owner only,
// replacing a file of that name. Throws platform::Error on failure.
void BackupDatabase(data::Connection &conn, const QString &target);

// The exit backup of today: backup/yyyy-MM-dd.bak under the program folder.
QString ExitBackupPath();

// Replaces the database file at `databasePath` by the backup `source`. The
// backup must open with `password`; `conn` is closed for the swap and, when
// the restore fails, reopened on the database as it was. False with the
// reason in `why` (and `notOurs` set when the file was refused: not a
// database, not ours, another password, or damaged).
bool RestoreDatabase(data::Connection &conn, const QString &databasePath, const QString &password,
                     const QString &source, QString *why, bool *notOurs);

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
