// A till doing one kind of work over and over until it is killed: the
// program's own backup, restore, data initialisation or a plain save, on the
// program folder given as the argument.
//
// Usage: maintenance_child PROGRAM_FOLDER backup TARGET
//        maintenance_child PROGRAM_FOLDER restore SOURCE...   (in turn)
//        maintenance_child PROGRAM_FOLDER restore-cut SOURCE  (once; see below)
//        maintenance_child PROGRAM_FOLDER backup-limited TARGET BYTES  (once)
//        maintenance_child PROGRAM_FOLDER initialise          (once)
//        maintenance_child PROGRAM_FOLDER save INTERVAL_MS    (a takings row)
// Prints "ready" once connected, "copied" when a restore has committed every
// page (its checkpoint follows), then "done N" after each finished step, or
// "error: ..." and ends. restore-cut may not make its database file any longer
// once every page is committed: the system ends it (SIGXFSZ) on the
// checkpoint's first write past the old end, as a kill in the middle of the
// checkpoint would. backup-limited may write no file past BYTES, as on a full
// disk: a write past it fails.
#include "data/backup.h"
#include "data/connection.h"
#include "data/dbpassword.h"
#include "ledger/maintenance.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>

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
    const QString database = folder + QStringLiteral("database/database.mdb");
    const bool cut = mode == QStringLiteral("restore-cut");
    auto copied = [&](qint64 done, qint64 total) {
        if (total == 0 || done < total)
            return;
        std::printf("copied\n");
        std::fflush(stdout);
        if (cut) {
            const rlim_t size = rlim_t(QFileInfo(database).size());
            const rlimit limit{size, size};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
    };
    try {
        for (long n = 0;; ++n) {
            if (mode == QStringLiteral("backup")) {
                data::backupDatabase(c, args.value(3));
            } else if (mode == QStringLiteral("backup-limited")) {
                std::signal(SIGXFSZ, SIG_IGN);
                const rlim_t size = rlim_t(args.value(4).toULongLong());
                const rlimit limit{size, size};
                setrlimit(RLIMIT_FSIZE, &limit);
                data::backupDatabase(c, args.value(3));
                return 0;
            } else if (mode == QStringLiteral("restore") || cut) {
                data::restoreDatabase(c, args.value(3 + int(n % (args.size() - 3))),
                                      data::readDatabasePassword(folder), copied);
            } else if (mode == QStringLiteral("save")) {
                data::Transaction t(c);
                c.exec(QStringLiteral("INSERT INTO 收款记录 (金额, 类别) VALUES (?, '子程序')"), {double(n)});
                t.commit();
            } else {
                ledger::initialiseData(c);
            }
            std::printf("done %ld\n", n);
            std::fflush(stdout);
            if (mode == QStringLiteral("initialise"))
                return 0;
            if (cut)
                QThread::sleep(3600);
            // Reported first: a kill right after the report finds it between saves.
            if (mode == QStringLiteral("save"))
                QThread::msleep(args.value(3).toULong());
        }
    } catch (const data::DbError &e) {
        std::printf("error: %s\n", qPrintable(e.text()));
        return 4;
    }
}
