// The member hub over 100,000 members: opening it, filtering as the operator
// types and the footer (count and two sums, from the database) must stay
// without a visible pause.
#include "data/dm1frm.h"
#include "data/schema.h"
#include "data/statements.h"
#include "members/xinhuiyuanfrm.h"
#include "platform/dbgrideh.h"
#include "shell/login.h"
#include "shell/mainfrm.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kMembers = 100000;

// Same pattern as the list benchmark: a temporary database, 100,000 members in one transaction,
// then a hand-filled login form and a shown main window. The hub itself is opened by the
// benchmarks through the menu.
struct LargeHub {
    QTemporaryDir dir;

    LargeHub()
    {
        const QString path = dir.filePath(QStringLiteral("database.mdb"));
        data::createDatabaseFile(path, QStringLiteral("bench"));
        DM1 = new TDM1;
        DM1->ADOConnection1->open(path, QStringLiteral("bench"));
        data::Transaction t(*DM1->ADOConnection1);
        data::Statement q(*DM1->ADOConnection1, QStringLiteral(
            "INSERT INTO 会员卡信息 (卡号, 会员卡类别, 会员姓名, 积分, 卡内金额, 性别, 证件类型, 证件号码, 会员生日, "
            "单位职业, 地址, 固定电话, 移动电话, 电子邮件, 介绍人卡号, 介绍人姓名, 加入日期, 变卡, 储值卡密码, 生日) "
            "VALUES (?, '金卡', ?, ?, ?, ?, '身份证', ?, '1980-06-09', ?, ?, ?, ?, ?, '', '', '2020-01-02', 0, 'pw', '6-9')"));
        const QString jobs[] = {QStringLiteral("教师"), QStringLiteral("医生"), QStringLiteral("工程师"),
                                QStringLiteral("个体"), QStringLiteral("学生")};
        for (int i = 1; i <= kMembers; ++i) {
            // Sex alternates (odd i is 男), ID numbers repeat every 10,000, jobs cycle through
            // five, and mobiles are 13 followed by i*7919 mod 10^9 padded to nine digits, so i = 1
            // gives 13000007919.
            q.bind({QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')), QStringLiteral("会员%1").arg(i),
                    double(i % 5000), i * 0.5, i % 2 ? QStringLiteral("男") : QStringLiteral("女"),
                    QStringLiteral("11010119800609%1").arg(i % 10000, 4, 10, QLatin1Char('0')), jobs[i % 5],
                    QStringLiteral("幸福路%1号").arg(i), QStringLiteral("010-%1").arg(i, 8, 10, QLatin1Char('0')),
                    QStringLiteral("13%1").arg(i * 7919 % 1000000000, 9, 10, QLatin1Char('0')),
                    QStringLiteral("m%1@example.com").arg(i)});
            q.run();
        }
        t.commit();
        loginform = new Tloginform;
        loginform->OperatorNo = QStringLiteral("0001");
        loginform->OperatorName = QStringLiteral("bench");
        MAIN = new TMAIN;
        MAIN->resize(1200, 800);
        MAIN->show();
    }
};

LargeHub &large()
{
    static LargeHub h;
    return h;
}

// Searches MAIN's children; returns null when no hub is open.
Txinhuiyuan *hub() { return MAIN->findChild<Txinhuiyuan *>(); }

// Menu entry to a shown hub with every member and its footer.
void BM_OpenHub(benchmark::State &state)
{
    large();
    for (auto _ : state) {
        MAIN->N29->trigger();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(hub()->DBGridEh1->footerText(1));
        // Closing and deletion are untimed. Flushing DeferredDelete removes the closed hub, so
        // hub() on the next pass cannot return it.
        state.PauseTiming();
        hub()->closeForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenHub)->Unit(benchmark::kMillisecond);

// One keystroke in the filter box on each of the seven columns: the grid is
// filtered and its footer worked out again.
void BM_FilterKeystroke(benchmark::State &state)
{
    large();
    // Opened before the timed loop; only the typing is measured.
    MAIN->N29->trigger();
    Txinhuiyuan *h = hub();
    // DenseRange(0, 6) passes 0..6, which picks both the combo entry and texts[column]; the two
    // must stay paired.
    const int column = int(state.range(0));
    const QString texts[] = {QStringLiteral("0012"), QStringLiteral("会员12"), QStringLiteral("女"),
                             QStringLiteral("0609"), QStringLiteral("教"), QStringLiteral("010-0001"),
                             QStringLiteral("139")};
    h->ComboBox1->setCurrentIndex(column);
    const QString text = texts[column];
    for (auto _ : state) {
        // Types one character at a time: "0012" becomes 0, 00, 001 and 0012, four filters, each
        // followed by processEvents.
        for (int i = 1; i <= text.size(); ++i) {
            h->Edit1->setText(text.left(i));
            QCoreApplication::processEvents();
        }
        state.PauseTiming();
        // rows records what the full text left. The clear is untimed, so each pass starts again
        // from every member.
        state.counters["rows"] = double(DM1->ADOQuery1->totalRows());
        h->Edit1->clear();
        state.ResumeTiming();
    }
    // Counts keystrokes as items: iterations times the text's length.
    state.SetItemsProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_FilterKeystroke)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
