// A till doing one kind of maintenance over and over until it is killed: the
// program's own backup, restore or data initialisation on the program folder
// given as the argument.
//
// Usage: maintenance_child PROGRAM_FOLDER backup TARGET
//        maintenance_child PROGRAM_FOLDER restore SOURCE...   (in turn)
//        maintenance_child PROGRAM_FOLDER initialise          (once)
// Prints "ready" once connected, then "done N" after each finished step, or
// "error: ..." and ends.
#include "data/backup.h"
#include "data/connection.h"
#include "data/dbpassword.h"
#include "ledger/maintenance.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

extern "C" const char *__asan_default_options() { return "detect_leaks=0"; }

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::printf("error: usage\n");
        return 2;
    }
    const QString folder = args[1] + u'/';
    const QString mode = args[2];
    data::Connection c(QStringLiteral("child"));
    QString why;
    if (!c.open(folder + QStringLiteral("database/database.mdb"), data::readDatabasePassword(folder), &why)) {
        std::printf("error: %s\n", qPrintable(why));
        return 3;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    try {
        for (long n = 0;; ++n) {
            if (mode == QStringLiteral("backup"))
                data::backupDatabase(c, args.value(3));
            else if (mode == QStringLiteral("restore"))
                data::restoreDatabase(c, args.value(3 + int(n % (args.size() - 3))),
                                      data::readDatabasePassword(folder));
            else
                ledger::initialiseData(c);
            std::printf("done %ld\n", n);
            std::fflush(stdout);
            if (mode == QStringLiteral("initialise"))
                return 0;
        }
    } catch (const data::DbError &e) {
        std::printf("error: %s\n", qPrintable(e.text()));
        return 4;
    }
}
