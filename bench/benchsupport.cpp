/*
 * Shared helpers for the benchmarks: wall and thread-CPU timers, medians, the Pair report that
 * turns program and plain timings into benchmark counters, resident-set readings from /proc/self,
 * a temporary program folder holding the shop database, and Program, which sets DM1, the login
 * form and the main window up on that folder. run() builds the application before
 * benchmark::Initialize, then runs set-up, the selected benchmarks and tear-down in that order.
 * Program stores itself in a file-scope pointer so the captureless message hook can append to its
 * messages; a later Program takes that pointer over, and destroying one clears it.
 */
#include "bench/benchsupport.h"

#include "data/connection.h"
#include "data/dbpassword.h"
#include "data/dm1frm.h"
#include "platform/environment.h"
#include "platform/messagebox.h"
#include "shell/login.h"
#include "shell/mainfrm.h"
#include "shell/startup.h"
#include "shell/style.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <time.h>

namespace bench {

double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Takes the samples by value, so sorting leaves the caller's vector alone. An even count averages
// the two middle values: {4,1,3,2} sorts to {1,2,3,4} and gives (2+3)/2 = 2.5; an empty set gives
// 0.
double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Medians are in seconds and are scaled by 1e6 to microseconds. A ratio above 1 means the program
// is slower than the baseline, and a zero plain median reports 0 instead of dividing by zero. The
// fsync and CPU counters appear only when those vectors were filled.
void Pair::report(benchmark::State &state) const
{
    const double m = median(module), p = median(plain);
    state.counters["module_us"] = m * 1e6;
    state.counters["plain_us"] = p * 1e6;
    state.counters["ratio"] = p > 0 ? m / p : 0;
    if (!sync.empty()) {
        const double f = median(sync);
        state.counters["fsync_us"] = f * 1e6;
        state.counters["fsync_ratio"] = f > 0 ? m / f : 0;
    }
    if (!moduleCpu.empty() && !plainCpu.empty()) {
        const double mc = median(moduleCpu), pc = median(plainCpu);
        state.counters["module_cpu_us"] = mc * 1e6;
        state.counters["plain_cpu_us"] = pc * 1e6;
        state.counters["cpu_ratio"] = pc > 0 ? mc / pc : 0;
    }
}

// Exits the whole process with status 1, so a failure skips tear-down and every remaining
// benchmark.
void check(bool ok, const QString &what)
{
    if (!ok) {
        std::fprintf(stderr, "setup failed: %s\n", qPrintable(what));
        std::exit(1);
    }
}

namespace {
// A "Vm…:" line of /proc/self/status, in MB.
double statusMb(const QByteArray &key)
{
    // /proc reports these values in kB, so "VmRSS:   20480 kB" gives 20480 / 1024 = 20 MB. An
    // unreadable file or a missing key gives 0.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}
} // namespace

double rssMb() { return statusMb("VmRSS:"); }

double peakRssMb() { return statusMb("VmHWM:"); }

// On Linux, writing 5 to clear_refs resets VmHWM to the current resident set. If the file cannot
// be opened, the peak stays as it was.
void resetPeakRss()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

ShopFolder::ShopFolder(const shop::Size &size)
{
    // dir is a member constructed before this body runs, so its validity is checked before any
    // path is built on it.
    check(dir.isValid(), QStringLiteral("temporary folder"));
    folder = dir.path() + u'/';
    QDir(folder).mkpath(QStringLiteral("database"));
    dbPath = folder + QStringLiteral("database/database.mdb");
    // Each returned string's first two space-separated words become a context key and value; any
    // further words are dropped.
    for (const QString &c : shop::prepare(dbPath, size)) {
        const QStringList parts = c.split(u' ');
        benchmark::AddCustomContext(parts.value(0).toStdString(), parts.value(1).toStdString());
    }
}

namespace {
Program *program_ = nullptr;
}

Program::Program(const ShopFolder &shop, const QString &operatorName, const QString &settings)
{
    program_ = this;
    // The password file and the program folder are set before DM1 opens the database.
    data::writeDatabasePassword(shop.folder, shop::kPassword);
    platform::setProgramDir(shop.folder);
    // Every message box is recorded and answered without input, Yes for Yes/No and Ok otherwise,
    // so no benchmark blocks on a dialog.
    platform::setMessageHook([](const platform::Message &m) {
        program_->messages << m.text;
        return m.buttons == platform::Buttons::YesNo ? platform::Answer::Yes : platform::Answer::Ok;
    });

    DM1 = new TDM1;
    QString why;
    check(DM1->ADOConnection1->open(shop.dbPath, shop::kPassword, &why), why);
    // The settings run before the main window and the run-long dialogs are built.
    if (!settings.isEmpty())
        DM1->ADOConnection1->exec(settings);

    // The login form is filled by hand and never shown.
    loginform = new Tloginform;
    loginform->OperatorNo = QStringLiteral("0001");
    loginform->OperatorName = operatorName;
    MAIN = new TMAIN;
    MAIN->applyRights(QStringLiteral("0001"));
    MAIN->resize(1366, 768);
    MAIN->show();
    createRunLongDialogs();
    // Activating the window and handling pending events lets the first benchmark start on a
    // settled window.
    QApplication::setActiveWindow(MAIN);
    QCoreApplication::processEvents();
}

Program::~Program()
{
    delete MAIN;
    MAIN = nullptr;
    delete loginform;
    loginform = nullptr;
    destroyRunLongDialogs();
    delete DM1;
    DM1 = nullptr;
    // The hook is cleared before program_ is nulled, so no message can reach the null pointer.
    platform::setMessageHook({});
    program_ = nullptr;
}

int run(int argc, char **argv, bool widgets, const std::function<void()> &setUp,
        const std::function<void()> &tearDown)
{
    std::unique_ptr<QCoreApplication> app;
    if (widgets) {
        // Set only when empty, so a caller's choice wins; offscreen lets widgets exist without a
        // display.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        auto *gui = new QApplication(argc, argv);
        gui->setQuitOnLastWindowClosed(false);
        applyProgramLook(*gui);
        app.reset(gui);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    // Qt has already taken its own options out of argc/argv, benchmark takes its own here, and
    // anything left ends the run with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Only exceptions from setUp are caught; those from the benchmarks or tearDown are not.
    try {
        setUp();
    } catch (const std::exception &e) { // platform::Error too
        std::fprintf(stderr, "setup failed: %s\n", e.what());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    tearDown();
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
