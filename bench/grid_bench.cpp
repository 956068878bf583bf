// A list window over 100,000 members: opening the grid, scrolling to its end
// and exporting every row must not depend on building a widget per row.
#include "data/dm1frm.h"
#include "data/schema.h"
#include "data/statements.h"
#include "platform/dbgrideh.h"
#include "platform/gridexport.h"

#include <QApplication>
#include <QBuffer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kMembers = 100000;

// A fresh database in a temporary folder, filled with kMembers cards in one transaction, with a
// shown, footed grid bound to DM1's ADOQuery1. The query only gets its SQL here; each benchmark
// opens it.
struct LargeList {
    QTemporaryDir dir;
    platform::DBGridEh grid;

    LargeList()
    {
        const QString path = dir.filePath(QStringLiteral("database.mdb"));
        data::createDatabaseFile(path, QStringLiteral("bench"));
        DM1 = new TDM1;
        DM1->ADOConnection1->open(path, QStringLiteral("bench"));
        // One transaction around every insert, committed once at the end, so the rows do not each
        // pay for their own commit.
        data::Transaction t(*DM1->ADOConnection1);
        data::Statement q(*DM1->ADOConnection1,
                          QStringLiteral("INSERT INTO 会员卡信息 (卡号, 会员卡类别, 会员姓名, 积分, 卡内金额, 移动电话) "
                                         "VALUES (?, '金卡', ?, ?, ?, ?)"));
        for (int i = 1; i <= kMembers; ++i) {
            // Card numbers are padded to eight digits (i = 42 gives 00000042), points cycle
            // through 0..4999, the balance is i × 0.5, and mobiles are 139 followed by eight
            // digits.
            q.bind({QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')), QStringLiteral("会员%1").arg(i),
                    double(i % 5000), i * 0.5, QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0'))});
            q.run();
        }
        t.commit();
        using platform::GridColumn;
        // A label on column 0, a count on column 1 and sums on points and balance; BM_OpenGrid
        // reads footer 1, the count.
        grid.setColumns({GridColumn(QStringLiteral("卡号")).footerLabel(QStringLiteral("合计")),
                         GridColumn(QStringLiteral("会员卡类别")).footerCount(),
                         GridColumn(QStringLiteral("会员姓名")), GridColumn(QStringLiteral("积分")).footerSum(),
                         GridColumn(QStringLiteral("卡内金额")).footerSum(), GridColumn(QStringLiteral("移动电话"))});
        grid.resize(900, 600);
        grid.show();
        DM1->ADOQuery1->setSql(QStringLiteral("SELECT * FROM 会员卡信息"));
        grid.setSource(DM1->ADOQuery1);
    }
};

LargeList &list()
{
    // A function-local static, so the rows are built once, by the first benchmark that asks, and
    // then shared by all of them.
    static LargeList l;
    return l;
}

// Open (or reopen) the query the grid shows, footers included.
void BM_OpenGrid(benchmark::State &state)
{
    LargeList &l = list();
    for (auto _ : state) {
        DM1->ADOQuery1->open();
        // Lets the grid react to the reopened query before its footer text is read.
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(l.grid.footerText(1));
    }
}
BENCHMARK(BM_OpenGrid)->Unit(benchmark::kMillisecond);

// Drag the scroll bar to the bottom: the last rows show at once.
void BM_ScrollToEnd(benchmark::State &state)
{
    LargeList &l = list();
    for (auto _ : state) {
        DM1->ADOQuery1->open();
        // Jumps straight to the last position; the repaint draws the visible rows inside the timed
        // loop instead of at some later event.
        l.grid.verticalScrollBar()->setValue(l.grid.verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        l.grid.viewport()->repaint();
    }
}
BENCHMARK(BM_ScrollToEnd)->Unit(benchmark::kMillisecond);

void BM_SortByTitle(benchmark::State &state)
{
    LargeList &l = list();
    // Opened once, outside the loop, so only the sort is timed; each iteration sorts column 3
    // descending again.
    DM1->ADOQuery1->open();
    for (auto _ : state)
        l.grid.sortByTitle(3, Qt::DescendingOrder);
}
BENCHMARK(BM_SortByTitle)->Unit(benchmark::kMillisecond);

// The statement's own order: an earlier benchmark's title-click sort would
// otherwise stay through the reopen.
void unsorted()
{
    DM1->ADOQuery1->setSql(QStringLiteral("SELECT * FROM 会员卡信息"));
    DM1->ADOQuery1->open();
}

// The forward pass that exports read, alone.
void BM_ForEachRow(benchmark::State &state)
{
    // Called only so the database exists; the list itself is not used here.
    list();
    unsorted();
    for (auto _ : state) {
        qint64 n = 0;
        DM1->ADOQuery1->forEachRow([&](const QVariantList &) { ++n; });
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_ForEachRow)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Export(benchmark::State &state)
{
    LargeList &l = list();
    unsorted();
    // range(0) carries the format's enum value from the Arg registrations below, so one function
    // times both CSV and XLS.
    const auto format = platform::ExportFormat(state.range(0));
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        // Written to an in-memory buffer to keep the disk out of the timing; bytes holds the size
        // of the last iteration's output.
        platform::writeExport(format, l.grid.exportTable(), &buffer);
        state.counters["bytes"] = double(buffer.size());
    }
}
BENCHMARK(BM_Export)->Arg(int(platform::ExportFormat::Csv))->Arg(int(platform::ExportFormat::Xls))
    ->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    // This must happen before QApplication is built, and a value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
