// Writes the benchmark shop (the same generator as the benchmarks) into a
// program folder, so the program can be tried by hand on years of data:
//
//   makeshop FOLDER [members] [rows]
//
// FOLDER/database/database.mdb must not exist yet; the database password
// setting is written beside it.
#include "bench/shopdata.h"
#include "data/dbpassword.h"

#include <QCoreApplication>
#include <algorithm>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.size() > 3) {
        std::fprintf(stderr, "usage: makeshop FOLDER [members] [rows]\n"
                             "  members: member cards (default 100000)\n"
                             "  rows: journal rows, and as many sales lines (default 2000000)\n");
        return 2;
    }
    shop::Size size;
    bool ok = true;
    if (args.size() > 1)
        size.members = args[1].toInt(&ok);
    if (ok && args.size() > 2)
        size.journalRows = args[2].toLongLong(&ok);
    if (!ok || size.members < 1 || size.journalRows < 1) {
        std::fprintf(stderr, "makeshop: members and rows must be whole numbers above 0\n");
        return 2;
    }
    size.swipes = std::max<qint64>(1, size.journalRows / 4);
    size.replacedCards = std::max(1, std::min(size.replacedCards, size.members / 50));
    size.goods = std::min(size.goods, std::max(10, size.members));

    const QString folder = QDir(args[0]).absolutePath() + u'/';
    const QString path = folder + QStringLiteral("database/database.mdb");
    if (QFileInfo::exists(path)) {
        std::fprintf(stderr, "makeshop: %s exists already\n", qPrintable(path));
        return 1;
    }
    if (!QDir().mkpath(folder + QStringLiteral("database"))) {
        std::fprintf(stderr, "makeshop: cannot create %sdatabase\n", qPrintable(folder));
        return 1;
    }
    try {
        for (const QString &line : shop::generate(path, size))
            std::printf("%s\n", qPrintable(line));
        data::writeDatabasePassword(folder, shop::kPassword);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "makeshop: %s\n", e.what());
        return 1;
    }
    std::printf("%s\n", qPrintable(path));
    return 0;
}
