// The member import's workbook reading: the reader process and the program's
// side together, as the import runs them, over generated workbooks.
// XLSDUMP_PROGRAM runs them against another build of the reader.
#include "platform/xlsreader.h"
#include "tests/support/workbook.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

// What a reading came to: 0 read, else the failure's number plus one.
double outcome(const QString &path, QString *text = nullptr)
{
    try {
        platform::XlsSheet sheet(path, QStringLiteral("sheet1"));
        return 0;
    } catch (const platform::XlsError &e) {
        if (text)
            *text = e.text();
        return double(int(e.failure) + 1);
    }
}

// A sound sheet far past the cell limit: 65,536 rows of 128 numbers (about
// 51 MB). Goal: the too-big message (failure 4, TooLarge) within a second.
void BM_BigSheetIsTooBig(benchmark::State &state)
{
    static const QString path = build::Workbook()
                                    .numberSheet(QStringLiteral("sheet1"), 65536, 128)
                                    .write(folder().filePath(QStringLiteral("big.xls")));
    QString text;
    for (auto _ : state)
        state.counters["failure"] = outcome(path, &text);
    state.SetLabel(text.section(u'\n', 1).toStdString());
}
BENCHMARK(BM_BigSheetIsTooBig)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// 1,280,000 numbers shown through one number format of 65,535 characters:
// the format is read once, not once a cell. Goal: as fast as without it.
void BM_LongNumberFormat(benchmark::State &state)
{
    build::Workbook book;
    book.numberSheet(QStringLiteral("sheet1"), 10000, 128);
    if (state.range(0))
        book.numberFormat(QString(65535, u'0'));
    const QString path = book.write(folder().filePath(QStringLiteral("format%1.xls").arg(state.range(0))));
    for (auto _ : state)
        state.counters["failure"] = outcome(path);
}
BENCHMARK(BM_LongNumberFormat)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// One row of 256 text cells of n Chinese characters each (7.5 to 22 MB as
// the reader sends it): the time per MB stays the same as the row grows.
void BM_LongRow(benchmark::State &state)
{
    const int n = int(state.range(0));
    std::vector<build::Workbook::Cell> cells;
    for (int c = 0; c < 256; ++c)
        cells.push_back({0, c, QString(n, QChar(u'会' + c % 26))});
    const QString path =
        build::Workbook().sheet(QStringLiteral("sheet1"), std::move(cells)).write(folder().filePath(QStringLiteral("row.xls")));
    const double mb = 3.0 * 256 * n / (1 << 20);
    for (auto _ : state)
        state.counters["failure"] = outcome(path);
    state.counters["MB"] = mb;
    state.counters["s_per_MB"] =
        benchmark::Counter(mb * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LongRow)->Arg(10000)->Arg(20000)->Arg(30000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString other = qEnvironmentVariable("XLSDUMP_PROGRAM");
    platform::XlsSheet::setReaderProgram(other.isEmpty() ? QString::fromUtf8(XLSDUMP) : other);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
