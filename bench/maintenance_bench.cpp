// The backup and the restore over a large shop, through the program's own
// functions (SQLite's online backup API on the live connection, the restore's
// checks included) and, in the same iterations, a plain `cp` of the same file
// followed by an fsync of the copy. Last, the history clearing of the sales
// before a day in the middle of the history, against the same DELETEs alone
// (without the upkeep of the last-purchase table) rolled back.
// Counters: medians in microseconds and the ratio module / plain.
#include "bench/benchsupport.h"
#include "data/backup.h"
#include "data/connection.h"
#include "ledger/maintenance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace bench;

struct Shop {
    ShopFolder files;
    QString backupPath;
    QString plainPath;
    data::Connection conn{QStringLiteral("bench")};
};
Shop *shop_ = nullptr;

// The baseline: cp of the file, then the copy synced to the disk.
double plainCopy(const QString &from, const QString &to)
{
    QFile::remove(to);
    const auto t0 = Clock::now();
    check(QProcess::execute(QStringLiteral("cp"), {from, to}) == 0, QStringLiteral("cp"));
    const int fd = ::open(QFile::encodeName(to).constData(), O_RDONLY);
    check(fd >= 0 && ::fsync(fd) == 0, QStringLiteral("fsync"));
    ::close(fd);
    return secondsSince(t0);
}

void BM_Backup(benchmark::State &state)
{
    Pair pair;
    for (auto _ : state) {
        QFile::remove(shop_->backupPath);
        auto t0 = Clock::now();
        data::backupDatabase(shop_->conn, shop_->backupPath);
        const double m = secondsSince(t0);
        pair.module.push_back(m);
        pair.plain.push_back(plainCopy(shop_->files.dbPath, shop_->plainPath));
        state.SetIterationTime(m);
    }
    pair.report(state);
}
BENCHMARK(BM_Backup)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_Restore(benchmark::State &state)
{
    if (!QFile::exists(shop_->backupPath))
        data::backupDatabase(shop_->conn, shop_->backupPath);
    Pair pair;
    for (auto _ : state) {
        auto t0 = Clock::now();
        data::restoreDatabase(shop_->conn, shop_->backupPath, shop::kPassword);
        const double m = secondsSince(t0);
        pair.module.push_back(m);
        pair.plain.push_back(plainCopy(shop_->backupPath, shop_->plainPath));
        state.SetIterationTime(m);
    }
    pair.report(state);
}
BENCHMARK(BM_Restore)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Run last: it deletes half the history of the shop's copy.
void BM_ClearSalesHistory(benchmark::State &state)
{
    const QDate before(2022, 7, 1);
    Pair pair;
    for (auto _ : state) {
        auto run = [&](const QString &sql) { shop_->conn.exec(sql); };
        auto t0 = Clock::now();
        run(QStringLiteral("BEGIN IMMEDIATE"));
        run(QStringLiteral("DROP TRIGGER lastsale_delete"));
        run(QStringLiteral("DELETE FROM 消费记录 WHERE 日期 < '2022-07-01'"));
        run(QStringLiteral("DELETE FROM 流水记录 WHERE 日期 < '2022-07-01'"));
        pair.plain.push_back(secondsSince(t0));
        run(QStringLiteral("ROLLBACK"));
        ledger::HistoryChoice sales;
        sales.sales = true;
        t0 = Clock::now();
        ledger::clearHistory(shop_->conn, sales, before);
        const double m = secondsSince(t0);
        pair.module.push_back(m);
        state.SetIterationTime(m);
    }
    pair.report(state);
}
BENCHMARK(BM_ClearSalesHistory)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void setUpShop()
{
    shop_ = new Shop;
    QDir(shop_->files.folder).mkpath(QStringLiteral("backup"));
    shop_->backupPath = shop_->files.folder + QStringLiteral("backup/shop.bak");
    shop_->plainPath = shop_->files.folder + QStringLiteral("backup/plain.bak");
    QString why;
    check(shop_->conn.open(shop_->files.dbPath, shop::kPassword, &why), why);
    benchmark::AddCustomContext("database_mb", std::to_string(QFileInfo(shop_->files.dbPath).size() >> 20));
}

void tearDownShop()
{
    shop_->conn.close();
    delete shop_;
    shop_ = nullptr;
}

} // namespace

int main(int argc, char **argv) { return bench::run(argc, argv, false, setUpShop, tearDownShop); }
