// The backup and the restore over a large shop, through the program's own
// functions (SQLite's online backup API on the live connection, the restore's
// checks included) and, in the same iterations, a plain `cp` of the same file
// followed by an fsync of the copy.
// Counters: medians in microseconds and the ratio module / plain.
#include "bench/shopdata.h"
#include "data/backup.h"
#include "data/connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Pair {
    std::vector<double> module, plain;
    void report(benchmark::State &state) const
    {
        const double m = median(module), p = median(plain);
        state.counters["module_us"] = m * 1e6;
        state.counters["plain_us"] = p * 1e6;
        state.counters["ratio"] = p > 0 ? m / p : 0;
    }
};

struct Shop {
    QTemporaryDir dir;
    QString dbPath;
    QString backupPath;
    QString plainPath;
    data::Connection conn{QStringLiteral("bench")};
};
Shop *shop_ = nullptr;

void check(bool ok, const QString &what)
{
    if (!ok) {
        std::fprintf(stderr, "setup failed: %s\n", qPrintable(what));
        std::exit(1);
    }
}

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
        pair.plain.push_back(plainCopy(shop_->dbPath, shop_->plainPath));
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

void setUpShop()
{
    shop_ = new Shop;
    check(shop_->dir.isValid(), QStringLiteral("temporary folder"));
    const QString folder = shop_->dir.path() + u'/';
    QDir(folder).mkpath(QStringLiteral("database"));
    QDir(folder).mkpath(QStringLiteral("backup"));
    shop_->dbPath = folder + QStringLiteral("database/database.mdb");
    shop_->backupPath = folder + QStringLiteral("backup/shop.bak");
    shop_->plainPath = folder + QStringLiteral("backup/plain.bak");
    const QStringList counts = shop::prepare(shop_->dbPath, shop::Size{});
    for (const QString &c : counts) {
        const QStringList parts = c.split(u' ');
        benchmark::AddCustomContext(parts.value(0).toStdString(), parts.value(1).toStdString());
    }
    QString why;
    check(shop_->conn.open(shop_->dbPath, shop::kPassword, &why), why);
    benchmark::AddCustomContext("database_mb", std::to_string(QFileInfo(shop_->dbPath).size() >> 20));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    setUpShop();
    benchmark::RunSpecifiedBenchmarks();
    shop_->conn.close();
    delete shop_;
    benchmark::Shutdown();
    return 0;
}
