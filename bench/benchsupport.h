#pragma once
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <vector>

#include "bench/shopdata.h"

// What every benchmark over the large shop shares: timing, the program/plain
// counters, a program folder holding the shop, the main window logged in.
namespace bench {

using Clock = std::chrono::steady_clock;
double secondsSince(Clock::time_point t0);
double median(std::vector<double> v);
// The CPU time this thread has used, in seconds (waiting for the disk is not
// counted).
double threadCpuSeconds();

// Program and plain timings of one comparison, plus a raw sync where the
// comparison writes; reported as module_us, plain_us, ratio (and fsync_us,
// fsync_ratio; with CPU times, module_cpu_us, plain_cpu_us, cpu_ratio).
struct Pair {
    std::vector<double> module, plain, sync;
    std::vector<double> moduleCpu, plainCpu;
    void report(benchmark::State &state) const;
};

// Ends the run with `what` on stderr when `ok` is false.
void check(bool ok, const QString &what);

// The resident set of this process, in MB; its highest point since the
// last resetPeakRss().
double rssMb();
double peakRssMb();
void resetPeakRss();

// A fresh program folder whose database is the benchmark shop (generated,
// or copied from the cache); its row counts go into the run's context.
struct ShopFolder {
    QTemporaryDir dir;
    QString folder; // ends with '/'
    QString dbPath;
    explicit ShopFolder(const shop::Size &size = {});
};

// The program on that folder: DM1 connected, `settings` (an UPDATE of
// 系统设置) run, every message logged and answered Yes/OK, operator "0001"
// logged in, the main window shown.
struct Program {
    QStringList messages;
    Program(const ShopFolder &shop, const QString &operatorName, const QString &settings);
    ~Program();
};

// The benchmark's main: the application (offscreen widgets or a plain core
// application), set-up, the benchmarks, tear-down.
int run(int argc, char **argv, bool widgets, const std::function<void()> &setUp,
        const std::function<void()> &tearDown);

} // namespace bench
