// Sales beside a second writer (the SMS gateway), and tills killed in the
// middle of saving: no sale may fail, and no sale may be left half written.
#include "data/dm1frm.h"
#include "data/select.h"
#include "platform/messagebox.h"
#include "sales/xiaofeijifenfrm.h"
#include "shell/mainfrm.h"
#include "tests/support/builders.h"
#include "tests/support/otherconnection.h"
#include "tests/support/saleloop.h"
#include "tests/support/testapp.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kSuccess = QStringLiteral("刷卡消费，增加积分成功！");

struct Member {
    QString card, type, introducer;
    bool follows;
    double points, balance;
};

// Sorted by card number, as the sale loop reads them.
const Member kMembers[] = {
    {QStringLiteral("8001"), QStringLiteral("普通卡"), QString(), true, 900, 1e6},
    {QStringLiteral("8002"), QStringLiteral("普通卡"), QStringLiteral("8001"), true, 950, 1e6},
    {QStringLiteral("8003"), QStringLiteral("银卡"), QStringLiteral("8002"), false, 4900, 1e6},
    {QStringLiteral("8004"), QStringLiteral("普通卡"), QStringLiteral("8003"), true, 0, 1e6},
    {QStringLiteral("8005"), QStringLiteral("金卡"), QString(), true, 5000, 1e6},
};
constexpr int kMemberCount = int(std::size(kMembers));

QString typeForPoints(double points)
{
    return points >= 5000 ? QStringLiteral("金卡") : points >= 1000 ? QStringLiteral("银卡") : QStringLiteral("普通卡");
}

// Reads lines until `wanted` comes; false when the process ends or time runs out.
bool waitForLine(QProcess &p, const QByteArray &wanted, int ms)
{
    QDeadlineTimer deadline(ms);
    for (;;) {
        while (p.canReadLine())
            if (p.readLine().trimmed() == wanted)
                return true;
        if (p.state() == QProcess::NotRunning || deadline.hasExpired())
            return false;
        p.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    }
}

// Whether this process holds a lock on the file, as the system sees it: SQLite
// keeps a shared lock on the database file for as long as a connection in WAL
// mode is open, and another program's SQLite takes that as "still in use".
bool holdsLockOn(const QString &path)
{
    struct stat st {};
    QFile locks(QStringLiteral("/proc/locks"));
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !locks.open(QIODevice::ReadOnly))
        return false;
    const QString pid = QString::number(::getpid());
    const QString inode = u':' + QString::number(st.st_ino);
    for (const QString &line : QString::fromLatin1(locks.readAll()).split(u'\n')) {
        const QStringList f = line.simplified().split(u' ');
        if (f.size() >= 6 && f[1] != QStringLiteral("->") && f[4] == pid && f[5].endsWith(inode))
            return true;
    }
    return false;
}

} // namespace

class ReliabilityTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        for (const auto &[name, lower] : {std::pair{u"普通卡", 0}, {u"银卡", 1000}, {u"金卡", 5000}})
            build::CardType(QString::fromUtf16(name)).points(true).discount(false).stored(true).ratio(1).factor(1)
                .password(false).range(lower, lower + 999).add();
        int k = 0;
        for (const Member &m : kMembers) {
            ++k;
            build::Member(m.card).name(QStringLiteral("会员%1").arg(k)).type(m.type).points(m.points)
                .balance(m.balance).introducer(m.introducer).follows(m.follows)
                .mobile(QStringLiteral("1380000000%1").arg(k)).add();
        }
        const QString names[] = {QStringLiteral("苹果"), QStringLiteral("香蕉"), QStringLiteral("牛奶")};
        for (int g = 0; g < 3; ++g)
            build::Goods(saleloop::kGoods[g]).name(names[g]).unit(QStringLiteral("件")).category(QStringLiteral("食品"))
                .price(saleloop::kPrices[g]).add();
        exec(QStringLiteral("UPDATE 系统设置 SET 贡献 = 0.1, 发送消费短信 = 1"));
    }

    Txiaofeijifen *openSaleWindow()
    {
        createMain(QStringLiteral("0001"), QStringLiteral("收银员"));
        MAIN->N35->trigger();
        auto *w = MAIN->findChild<Txiaofeijifen *>();
        QApplication::setActiveWindow(MAIN);
        return w;
    }

    void sell(Txiaofeijifen *w, const QString &card, int lines, bool byCard)
    {
        w->Edit1->setFocus();
        w->Edit1->setText(card);
        pressKey(w->Edit1, Qt::Key_Return);
        for (int k = 0; k < lines; ++k) {
            w->Edit6->setFocus();
            w->Edit6->setText(saleloop::kGoods[k]);
            pressKey(w->Edit6, Qt::Key_Return);
        }
        (byCard ? w->RadioStoredValue : w->RadioCash)->click();
        pressKey(w->Edit7, Qt::Key_F2);
    }

    std::vector<QVariantList> rows(const QString &sql, const QVariantList &values = {})
    {
        std::vector<QVariantList> out;
        for (const data::Row &row : data::selectRows(*DM1->ADOConnection1, sql, values)) {
            QVariantList r;
            for (int i = 0; i < row.size(); ++i)
                r << row.value(i);
            out.push_back(r);
        }
        return out;
    }
};

// The gateway commits a row every 2 ms on its own connection; every sale must
// wait for it and go through, and the gateway must never give up either.
TEST_F(ReliabilityTest, SalesSaveBesideABusySmsGateway)
{
    QProcess gateway;
    gateway.start(QStringLiteral(SMS_GATEWAY_STANDIN), {databasePath(), QStringLiteral("2")});
    ASSERT_TRUE(waitForLine(gateway, "ready", 30000)) << gateway.readAllStandardError().toStdString();

    Txiaofeijifen *w = openSaleWindow();
    ASSERT_NE(w, nullptr);
    for (int i = 0; i < 300; ++i)
        sell(w, kMembers[i % kMemberCount].card, 1 + i % 3, i % 2 == 1);

    gateway.terminate();
    ASSERT_TRUE(gateway.waitForFinished(10000));
    long committed = -1, failed = -1;
    std::sscanf(gateway.readAllStandardOutput().constData(), "committed %ld failed %ld", &committed, &failed);

    QStringList others = messageTexts();
    others.removeAll(kSuccess);
    EXPECT_EQ(messageTexts().size(), 300);
    EXPECT_TRUE(others.isEmpty()) << others.join(u'\n').toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 流水记录 WHERE 增减原因 = '购物消费'")).toInt(), 300);
    EXPECT_EQ(failed, 0) << gateway.readAllStandardError().toStdString();
    // A loaded machine slows the gateway down; a few dozen commits still mean contention.
    EXPECT_GT(committed, 20) << "the gateway hardly wrote: the test saw no contention";
    // The gateway's rows and the sales' SMS rows are all there.
    EXPECT_EQ(scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM sms_send) + (SELECT COUNT(*) FROM sms_accept)")).toLongLong(),
              committed + 300);
}

// Another program opens the database, reads and closes it between the
// program's saves: the gateway ending normally, or the sqlite3 shell. Taking
// itself for the last user, it would checkpoint and delete the log under the
// program if the program had lost its locks (a descriptor of the file closed
// outside SQLite drops them all), and the program's later sales would go into
// a deleted log: seen by nobody else, lost at the next crash.
TEST_F(ReliabilityTest, AnotherProgramOpeningAndClosingTheFileSeesEverySaleAfterwards)
{
    struct Other {
        const char *name;
        std::function<long()> outbox; // opens, reads the sales' SMS queue, closes
    };
    const QString queued = QStringLiteral("SELECT count(*) FROM sms_send WHERE msg NOT LIKE '网关消息%'");
    const Other others[] = {
        {"gateway",
         [&] {
             QProcess gateway;
             gateway.start(QStringLiteral(SMS_GATEWAY_STANDIN), {databasePath(), QStringLiteral("1"), QStringLiteral("3")});
             EXPECT_TRUE(gateway.waitForFinished(30000)) << gateway.readAllStandardError().toStdString();
             const QRegularExpressionMatch m =
                 QRegularExpression(QStringLiteral("outbox (\\d+)")).match(QString::fromLatin1(gateway.readAllStandardOutput()));
             return m.hasMatch() ? m.captured(1).toLong() : -1L;
         }},
        {"sqlite3 shell",
         [&] {
             QProcess shell;
             shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), databasePath(), queued});
             EXPECT_TRUE(shell.waitForFinished(30000)) << shell.readAllStandardError().toStdString();
             bool ok = false;
             const long n = QString::fromLatin1(shell.readAllStandardOutput()).trimmed().toLong(&ok);
             return ok ? n : -1L;
         }},
    };
    Txiaofeijifen *w = openSaleWindow();
    ASSERT_NE(w, nullptr);
    long sales = 0;
    for (const Other &other : others) {
        SCOPED_TRACE(other.name);
        sell(w, kMembers[0].card, 1, false);
        ++sales;
        EXPECT_TRUE(holdsLockOn(databasePath())) << "the save kept the program's locks";
        EXPECT_EQ(other.outbox(), sales);
        EXPECT_TRUE(holdsLockOn(databasePath()));
        EXPECT_TRUE(QFile::exists(databasePath() + QStringLiteral("-wal"))) << "the program's log is still there";
        for (int i = 0; i < 2; ++i) {
            sell(w, kMembers[1].card, 2, i == 0);
            ++sales;
        }
        EXPECT_TRUE(holdsLockOn(databasePath()));
        EXPECT_EQ(other.outbox(), sales) << "the other program sees every sale";
        EXPECT_TRUE(QFile::exists(databasePath() + QStringLiteral("-wal")));
    }
    QStringList unexpected = messageTexts();
    unexpected.removeAll(kSuccess);
    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join(u'\n').toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM 流水记录 WHERE 增减原因 = '购物消费'")).toLongLong(), sales);
}

// A message box shown while the sale holds the write lock would hold up the
// SMS gateway for as long as the operator takes to read it.
TEST_F(ReliabilityTest, NoMessageIsShownWhileTheSaleHoldsTheWriteLock)
{
    exec(QStringLiteral("UPDATE 会员卡信息 SET 卡内金额 = 10 WHERE 卡号 = '8001'"));
    QStringList shownWhileLocked, shown;
    {
        OtherConnection gateway(databasePath(), OtherConnection::ReadWrite, 0);
        ASSERT_TRUE(gateway.isOpen());
        platform::setMessageHook([&](const platform::Message &m) {
            shown << m.text;
            if (gateway.exec(QStringLiteral("BEGIN IMMEDIATE")))
                gateway.exec(QStringLiteral("ROLLBACK"));
            else
                shownWhileLocked << m.text;
            return platform::Answer::Ok;
        });
        Txiaofeijifen *w = openSaleWindow();
        sell(w, QStringLiteral("8001"), 1, true); // 30 from a balance of 10
        sell(w, QStringLiteral("8001"), 1, false);
    }
    EXPECT_EQ(shown, (QStringList{QStringLiteral("卡内金额不足，请先充值再继续使用！"), kSuccess}));
    EXPECT_TRUE(shownWhileLocked.isEmpty()) << shownWhileLocked.join(u'\n').toStdString();
}

// A till killed at random moments while saving, 50 times: the file stays
// sound, each sale is whole or absent, and the members' points and balances
// are their starting values plus the sales that were committed.
TEST_F(ReliabilityTest, KilledTillsLeaveWholeSalesAndBooksThatAgree)
{
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    std::set<qint64> reported;
    for (int run = 0; run < 50; ++run) {
        QProcess till;
        till.start(QStringLiteral(SALE_LOOP), {folder()});
        ASSERT_TRUE(waitForLine(till, "ready", 60000)) << till.readAllStandardError().toStdString();
        QThread::msleep(std::uniform_int_distribution<unsigned long>(20, 200)(rng));
        till.kill();
        ASSERT_TRUE(till.waitForFinished(10000));
        ASSERT_EQ(till.exitStatus(), QProcess::CrashExit) << "the till ended by itself: "
                                                         << till.readAllStandardOutput().toStdString();
        for (const QByteArray &line : till.readAllStandardOutput().split('\n')) {
            ASSERT_FALSE(line.startsWith("error")) << line.toStdString();
            if (line.startsWith("saved "))
                reported.insert(line.mid(6).toLongLong());
        }
    }

    EXPECT_EQ(scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));

    auto stamp = [](qint64 doc) { return saleloop::clockFor(doc).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); };
    auto memberOf = [](qint64 doc) -> const Member & { return kMembers[saleloop::memberFor(doc, kMemberCount)]; };

    // The members' journal rows: one per sale, numbered 1, 2, 3 ... without a gap.
    std::set<qint64> sales;
    for (const QVariantList &r : rows(QStringLiteral("SELECT 编号, 卡号, 增减积分, 日期 || ' ' || 时间 FROM 流水记录 "
                                                     "WHERE 增减原因 = '购物消费'"))) {
        const qint64 doc = r[0].toLongLong();
        EXPECT_TRUE(sales.insert(doc).second) << "number taken twice: " << doc;
        EXPECT_EQ(r[1].toString(), memberOf(doc).card) << doc;
        EXPECT_DOUBLE_EQ(r[2].toDouble(), saleloop::amountFor(doc)) << doc;
        EXPECT_EQ(r[3].toString(), stamp(doc)) << doc;
    }
    ASSERT_FALSE(sales.empty());
    EXPECT_EQ(qint64(sales.size()), *sales.rbegin());
    EXPECT_GE(sales.size(), 20u) << "the tills hardly saved anything";
    for (qint64 doc : reported)
        EXPECT_TRUE(sales.count(doc)) << "reported saved but lost: " << doc;

    // The introducers' rows.
    std::set<qint64> shares;
    for (const QVariantList &r :
         rows(QStringLiteral("SELECT 编号, 卡号, 增减积分 FROM 流水记录 WHERE 增减原因 = '团队贡献'"))) {
        const qint64 doc = r[0].toLongLong();
        shares.insert(doc);
        EXPECT_TRUE(sales.count(doc)) << "share of a missing sale: " << doc;
        EXPECT_EQ(r[1].toString(), memberOf(doc).introducer) << doc;
        EXPECT_NEAR(r[2].toDouble(), saleloop::amountFor(doc) * 0.1, 1e-9) << doc;
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 流水记录")).toLongLong(),
              qint64(sales.size() + shares.size()));

    // Sales lines, swipes and takings, each of a sale in the journal.
    size_t lineGroups = 0, swipes = 0, takings = 0;
    for (const QVariantList &r : rows(QStringLiteral("SELECT 编号, COUNT(*), SUM(消费金额), MIN(日期 || ' ' || 时间), "
                                                     "MAX(日期 || ' ' || 时间) FROM 消费记录 GROUP BY 编号"))) {
        const qint64 doc = r[0].toLongLong();
        ++lineGroups;
        EXPECT_TRUE(sales.count(doc)) << "lines of a missing sale: " << doc;
        EXPECT_EQ(r[1].toInt(), saleloop::linesFor(doc)) << doc;
        EXPECT_DOUBLE_EQ(r[2].toDouble(), saleloop::amountFor(doc)) << doc;
        EXPECT_EQ(r[3].toString(), stamp(doc)) << doc;
        EXPECT_EQ(r[4].toString(), stamp(doc)) << doc;
    }
    for (const QVariantList &r :
         rows(QStringLiteral("SELECT 编号, 卡号, 总金额, 日期 || ' ' || 时间 FROM 储值卡刷卡记录"))) {
        const qint64 doc = r[0].toLongLong();
        ++swipes;
        EXPECT_TRUE(sales.count(doc) && saleloop::paidByCard(doc)) << "swipe of no card sale: " << doc;
        EXPECT_EQ(r[1].toString(), memberOf(doc).card) << doc;
        EXPECT_DOUBLE_EQ(r[2].toDouble(), saleloop::amountFor(doc)) << doc;
        EXPECT_EQ(r[3].toString(), stamp(doc)) << doc;
    }
    const QDateTime base = saleloop::clockFor(0);
    for (const QVariantList &r : rows(QStringLiteral("SELECT 日期 || ' ' || 时间, 金额 FROM 收款记录"))) {
        const qint64 doc = base.secsTo(QDateTime::fromString(r[0].toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        ++takings;
        EXPECT_TRUE(sales.count(doc) && !saleloop::paidByCard(doc)) << "takings of no cash sale: " << doc;
        EXPECT_DOUBLE_EQ(r[1].toDouble(), saleloop::amountFor(doc)) << doc;
    }
    const size_t byCard = size_t(std::count_if(sales.begin(), sales.end(), saleloop::paidByCard));
    EXPECT_EQ(lineGroups, sales.size());
    EXPECT_EQ(swipes, byCard);
    EXPECT_EQ(takings, sales.size() - byCard);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM sms_send")).toLongLong(), qint64(sales.size()));

    // Points and balances: the starting values plus the committed sales.
    for (const Member &m : kMembers) {
        double points = m.points, balance = m.balance;
        for (qint64 doc : sales) {
            if (memberOf(doc).card == m.card) {
                points += saleloop::amountFor(doc);
                if (saleloop::paidByCard(doc))
                    balance -= saleloop::amountFor(doc);
            }
            if (memberOf(doc).introducer == m.card)
                points += saleloop::amountFor(doc) * 0.1;
        }
        const QVariantList stored =
            rows(QStringLiteral("SELECT 积分, 卡内金额, 会员卡类别 FROM 会员卡信息 WHERE 卡号 = ?"), {m.card}).at(0);
        EXPECT_NEAR(stored[0].toDouble(), points, 1e-6) << m.card.toStdString();
        EXPECT_NEAR(stored[1].toDouble(), balance, 1e-6) << m.card.toStdString();
        EXPECT_EQ(stored[2].toString(), m.follows ? typeForPoints(points) : m.type) << m.card.toStdString();
    }
}
