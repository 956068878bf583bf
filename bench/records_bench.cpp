// Years of history on the benchmark shop: the record windows, the points
// journal, the member export and the daily reminder, each timed through the
// program and, in the same run, as the plain statements doing the same work.
// Counters: module_us, plain_us, ratio (module / plain); vs_first_page (a
// jump against the program's own first page); rss_growth_mb and
// rss_peak_growth_mb (the highest point during the export); login_idle_ms.
#include "bench/benchsupport.h"
#include "data/connection.h"
#include "data/dm1frm.h"
#include "data/sharedquery.h"
#include "data/statements.h"
#include "members/xinhuiyuanfrm.h"
#include "messaging/tixingfrm.h"
#include "platform/dbgrideh.h"
#include "platform/environment.h"
#include "platform/filedialog.h"
#include "platform/messagebox.h"
#include "sales/xiangxijilufrm.h"
#include "sales/xiaofeijilufrm.h"
#include "shell/login.h"
#include "shell/mainfrm.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <functional>
#include <sqlite3.h>

namespace {

using namespace bench;

struct Shop {
    ShopFolder files;
    std::unique_ptr<Program> program;
    sqlite3 *plain = nullptr; // a connection of its own, beside the program's
};
Shop *shop_ = nullptr;

// Runs a statement on the plain connection and reads `rows` rows (all: -1).
qint64 plainRead(const QString &sql, qint64 rows = -1)
{
    data::Statement q(shop_->plain, sql);
    const int n = q.columns();
    qint64 read = 0;
    while ((rows < 0 || read < rows) && q.next()) {
        for (int i = 0; i < n; ++i)
            benchmark::DoNotOptimize(q.value(i));
        ++read;
    }
    return read;
}

void settle() { QCoreApplication::processEvents(); }

// The window's search with every date and every condition, first page painted.
template <typename W>
W *searchAll(W *w)
{
    w->CheckBox1->setChecked(true);
    w->CheckBox2->setChecked(true);
    w->SpeedButton1->click();
    w->DBGridEh1->viewport()->repaint();
    settle();
    return w;
}

Txiaofeijilu *salesWindow()
{
    return MAIN->openChild<Txiaofeijilu>(QStringLiteral("查询会员消费记录"));
}

Txiangxijilu *journalWindow()
{
    MAIN->N39->trigger();
    settle();
    return MAIN->findChild<Txiangxijilu *>();
}

// ---- opening the records with all dates and conditions ----
// Against the plain first page and the plain footer aggregate. One of each
// runs untimed first, and the two take turns at going first, so neither
// always reads the pages the other has just brought in. cpu_ratio: the same
// on this thread's CPU time, which other builds on the machine do not stretch.

double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

void openPair(benchmark::State &state, const std::function<void()> &module, const std::function<void()> &plain)
{
    module();
    plain();
    Pair pair;
    std::vector<double> moduleCpu, plainCpu;
    auto timed = [](const std::function<void()> &fn, std::vector<double> &wall, std::vector<double> &cpu) {
        const double c0 = threadCpuSeconds();
        const auto t0 = Clock::now();
        fn();
        wall.push_back(secondsSince(t0));
        cpu.push_back(threadCpuSeconds() - c0);
    };
    int k = 0;
    for (auto _ : state) {
        if (k++ % 2 == 0) {
            timed(module, pair.module, moduleCpu);
            timed(plain, pair.plain, plainCpu);
        } else {
            timed(plain, pair.plain, plainCpu);
            timed(module, pair.module, moduleCpu);
        }
    }
    pair.report(state);
    state.counters["cpu_ratio"] = median(moduleCpu) / median(plainCpu);
}

void BM_OpenSalesRecords(benchmark::State &state)
{
    Txiaofeijilu *w = salesWindow();
    openPair(
        state,
        [w] {
            searchAll(w);
            benchmark::DoNotOptimize(w->DBGridEh1->footerText(8));
        },
        [] {
            plainRead(QStringLiteral("SELECT * FROM 消费记录 LIMIT 256"));
            plainRead(QStringLiteral("SELECT COUNT(*), TOTAL(消费金额) FROM 消费记录"));
        });
}
BENCHMARK(BM_OpenSalesRecords)->Unit(benchmark::kMillisecond)->Iterations(6);

void BM_OpenPointsJournal(benchmark::State &state)
{
    Txiangxijilu *w = journalWindow();
    openPair(
        state,
        [w] {
            searchAll(w);
            benchmark::DoNotOptimize(w->DBGridEh1->footerText(6));
        },
        [] {
            plainRead(QStringLiteral("SELECT * FROM 流水记录 LIMIT 256"));
            plainRead(QStringLiteral("SELECT COUNT(*), TOTAL(返现金), TOTAL(增减积分) FROM 流水记录"));
        });
}
BENCHMARK(BM_OpenPointsJournal)->Unit(benchmark::kMillisecond)->Iterations(6);

// ---- jumps: Ctrl+End and the middle, against the plain first page ----
// vs_first_page: the jump against the program's own first page, read afresh
// by the same steps (select the row, show it, paint): a page at the end must
// cost what a page at the start does.

void showRow(platform::DBGridEh *g, int row)
{
    g->setCurrentRow(row);
    g->scrollTo(g->currentIndex());
    g->viewport()->repaint();
    benchmark::DoNotOptimize(g->currentText(QStringLiteral("编号")));
}

void jump(benchmark::State &state, bool toEnd)
{
    Txiaofeijilu *w = searchAll(salesWindow());
    platform::DBGridEh *g = w->DBGridEh1;
    auto *q = dynamic_cast<data::SharedQuery *>(g->source());
    check(q != nullptr, QStringLiteral("the sales records' query"));
    const int rows = g->model()->rowCount();
    Pair pair;
    std::vector<double> first;
    int k = 0;
    for (auto _ : state) {
        // A different page each time, never one already held.
        const int row = toEnd ? rows - 1 - (k % 2) * 40 * data::SharedQuery::kPageSize
                              : rows / 2 + (k - 5) * 40 * data::SharedQuery::kPageSize;
        ++k;
        q->forgetPages();
        auto t0 = Clock::now();
        showRow(g, 0);
        first.push_back(secondsSince(t0));
        q->forgetPages();
        t0 = Clock::now();
        showRow(g, row);
        pair.module.push_back(secondsSince(t0));
        t0 = Clock::now();
        plainRead(QStringLiteral("SELECT * FROM 消费记录 LIMIT 256"));
        pair.plain.push_back(secondsSince(t0));
    }
    pair.report(state);
    state.counters["first_page_us"] = median(first) * 1e6;
    state.counters["vs_first_page"] = median(pair.module) / median(first);
}
void BM_LastPage(benchmark::State &state) { jump(state, true); }
BENCHMARK(BM_LastPage)->Unit(benchmark::kMillisecond)->Iterations(10);
void BM_MiddlePage(benchmark::State &state) { jump(state, false); }
BENCHMARK(BM_MiddlePage)->Unit(benchmark::kMillisecond)->Iterations(10);

// Every row of the sales records scrolled through: memory stays a window.
void BM_ScrollEveryRow(benchmark::State &state)
{
    Txiaofeijilu *w = searchAll(salesWindow());
    platform::DBGridEh *g = w->DBGridEh1;
    const int rows = g->model()->rowCount();
    for (auto _ : state) {
        const double before = rssMb();
        double peak = before;
        for (int row = 0; row < rows; row += data::SharedQuery::kPageSize / 2) {
            g->scrollTo(g->model()->index(row, 0), QAbstractItemView::PositionAtTop);
            g->viewport()->repaint();
            if (row % (64 * data::SharedQuery::kPageSize) == 0)
                peak = std::max(peak, rssMb());
        }
        peak = std::max(peak, rssMb());
        state.counters["rss_growth_mb"] = peak - before;
        state.counters["rows"] = rows;
    }
}
BENCHMARK(BM_ScrollEveryRow)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- a title-click sort, then 10,000 rows ----

void BM_SortThenScroll(benchmark::State &state)
{
    Txiangxijilu *w = searchAll(journalWindow());
    platform::DBGridEh *g = w->DBGridEh1;
    Pair pair;
    for (auto _ : state) {
        auto t0 = Clock::now();
        g->sortByTitle(3, Qt::AscendingOrder); // 会员姓名
        for (int row = 0; row < 10000; row += 32) {
            g->scrollTo(g->model()->index(row, 0), QAbstractItemView::PositionAtTop);
            g->viewport()->repaint();
        }
        pair.module.push_back(secondsSince(t0));
        t0 = Clock::now();
        plainRead(QStringLiteral("SELECT * FROM 流水记录 ORDER BY 会员姓名"), 10000);
        pair.plain.push_back(secondsSince(t0));
        g->sortByTitle(3, Qt::DescendingOrder);
    }
    pair.report(state);
}
BENCHMARK(BM_SortThenScroll)->Unit(benchmark::kMillisecond)->Iterations(2);

// ---- a second title clicked: its column decides, the first orders its ties ----
// Against the plain read of every row's rowid in that order (the 日期 index
// lets SQLite hand out the first rows of it at once, where a sort of the
// whole result needs them all).

void BM_SortByTwoTitlesThenScroll(benchmark::State &state)
{
    Txiangxijilu *w = searchAll(journalWindow());
    platform::DBGridEh *g = w->DBGridEh1;
    Pair pair;
    for (auto _ : state) {
        g->sortByTitle(3, Qt::AscendingOrder); // 会员姓名
        auto t0 = Clock::now();
        g->sortByTitle(8, Qt::AscendingOrder); // 日期, then 会员姓名
        for (int row = 0; row < 10000; row += 32) {
            g->scrollTo(g->model()->index(row, 0), QAbstractItemView::PositionAtTop);
            g->viewport()->repaint();
        }
        pair.module.push_back(secondsSince(t0));
        t0 = Clock::now();
        plainRead(QStringLiteral("SELECT _rowid_ FROM 流水记录 ORDER BY 日期, 会员姓名"));
        pair.plain.push_back(secondsSince(t0));
    }
    pair.report(state);
}
BENCHMARK(BM_SortByTwoTitlesThenScroll)->Unit(benchmark::kMillisecond)->Iterations(2);

// ---- a find over every row of the points journal ----
// The grid's find of a name that no row carries, so it goes through every
// row, in the statement's order and after a title-click sort, against the
// plain read of that column over every row.

void BM_FindInJournal(benchmark::State &state)
{
    Txiangxijilu *w = searchAll(journalWindow());
    platform::DBGridEh *g = w->DBGridEh1;
    auto *q = dynamic_cast<data::SharedQuery *>(g->source());
    check(q != nullptr, QStringLiteral("the points journal's query"));
    if (state.range(0) != 0)
        g->sortByTitle(3, Qt::AscendingOrder); // 会员姓名
    const int column = q->fieldIndex(QStringLiteral("会员姓名"));
    const QString wanted = QStringLiteral("没有这个人");
    Pair pair;
    for (auto _ : state) {
        auto t0 = Clock::now();
        const int row = q->findRow(0, {column}, [&](const QVariantList &v) { return v[0].toString() == wanted; });
        pair.module.push_back(secondsSince(t0));
        check(row == -1, QStringLiteral("no row matches"));
        t0 = Clock::now();
        plainRead(QStringLiteral("SELECT 会员姓名 FROM 流水记录"));
        pair.plain.push_back(secondsSince(t0));
    }
    pair.report(state);
}
BENCHMARK(BM_FindInJournal)->ArgName("sorted")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- the member export, against sqlite3 -csv of the same columns ----

// The peak resident set since the last reset, in MB (VmHWM; writing 5 to
// clear_refs starts it again from the current set).
const char *const kHubColumns = "卡号, 会员卡类别, 会员姓名, 积分, 卡内金额, 性别, 证件类型, 证件号码, 会员生日, 单位职业, "
                                "地址, 固定电话, 移动电话, 电子邮件, 介绍人卡号, 介绍人姓名, 加入日期, 挂失标志, 变卡";

void exportMembers(benchmark::State &state, int filterIndex, bool plain)
{
    MAIN->N29->trigger();
    settle();
    auto *hub = MAIN->findChild<Txinhuiyuan *>();
    check(hub != nullptr, QStringLiteral("member hub"));
    const QString name = shop_->files.folder + QStringLiteral("members");
    Pair pair;
    for (auto _ : state) {
        platform::setFileDialogHook([&](platform::FileDialogRequest &r) {
            r.fileName = name;
            r.filterIndex = filterIndex;
            return true;
        });
        const double before = rssMb();
        resetPeakRss();
        auto t0 = Clock::now();
        hub->SpeedButton7->click();
        pair.module.push_back(secondsSince(t0));
        state.counters["rss_growth_mb"] = rssMb() - before;
        state.counters["rss_peak_growth_mb"] = peakRssMb() - before;
        if (plain) {
            t0 = Clock::now();
            QProcess p;
            p.setStandardOutputFile(shop_->files.folder + QStringLiteral("members.plain.csv"));
            p.start(QStringLiteral("sqlite3"),
                    {QStringLiteral("-csv"), QStringLiteral("-header"), shop_->files.dbPath,
                     QStringLiteral("SELECT %1 FROM 会员卡信息").arg(QString::fromUtf8(kHubColumns))});
            check(p.waitForFinished(600000) && p.exitCode() == 0, QStringLiteral("sqlite3 -csv"));
            pair.plain.push_back(secondsSince(t0));
        }
    }
    platform::setFileDialogHook({});
    if (plain)
        pair.report(state);
    else
        state.counters["module_us"] = median(pair.module) * 1e6;
}
void BM_ExportMembersCsv(benchmark::State &state) { exportMembers(state, 2, true); }
BENCHMARK(BM_ExportMembersCsv)->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_ExportMembersXls(benchmark::State &state) { exportMembers(state, 5, false); }
BENCHMARK(BM_ExportMembersXls)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- login to an idle main window with the daily reminder open ----

void BM_LoginToIdleWithReminder(benchmark::State &state)
{
    std::vector<double> login, birthday, lapsed;
    for (auto _ : state) {
        // Close the sub-window itself: closing the form alone leaves it behind,
        // and the menu entry would only raise it without building the lists.
        for (auto *w : MAIN->findChildren<Ttixing *>())
            w->closeForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle();
        check(MAIN->findChild<Ttixing *>() == nullptr, QStringLiteral("daily reminder closed"));
        auto t0 = Clock::now();
        MAIN->applyRights(QStringLiteral("0001"));
        MAIN->N42->trigger(); // what the start-up timer does when the reminder is on
        settle();
        login.push_back(secondsSince(t0));
        // The two lists alone.
        auto *w = MAIN->findChild<Ttixing *>();
        check(w != nullptr, QStringLiteral("daily reminder"));
        data::SharedQuery *q8 = DM1->ADOQuery8;
        t0 = Clock::now();
        q8->reopen();
        birthday.push_back(secondsSince(t0));
        data::SharedQuery *q12 = DM1->ADOQuery12;
        t0 = Clock::now();
        q12->reopen();
        lapsed.push_back(secondsSince(t0));
        state.counters["lapsed_rows"] = double(q12->totalRows());
    }
    state.counters["login_idle_ms"] = median(login) * 1e3;
    state.counters["birthday_list_ms"] = median(birthday) * 1e3;
    state.counters["lapsed_list_ms"] = median(lapsed) * 1e3;
}
BENCHMARK(BM_LoginToIdleWithReminder)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- set-up ----

void setUpShop()
{
    shop_ = new Shop;
    const QByteArray path = QFile::encodeName(shop_->files.dbPath);
    const int rc = sqlite3_open_v2(path.constData(), &shop_->plain, SQLITE_OPEN_READWRITE, nullptr);
    check(rc == SQLITE_OK, QString::fromUtf8(sqlite3_errmsg(shop_->plain)));
    sqlite3_busy_timeout(shop_->plain, 5000);
    shop_->program = std::make_unique<Program>(shop_->files, QStringLiteral("店长"),
                                               QStringLiteral("UPDATE 系统设置 SET 每日提醒 = '是', 生日 = 3, 流失 = 6"));
}

void tearDownShop()
{
    shop_->program.reset();
    sqlite3_close(shop_->plain);
    delete shop_;
    shop_ = nullptr;
}

} // namespace

int main(int argc, char **argv) { return bench::run(argc, argv, true, setUpShop, tearDownShop); }
