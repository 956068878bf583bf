// The sale window over a large shop: the card lookup, the save and the next
// document number, each measured through the real window or the data module
// and, in the same iterations, as plain Qt SQL statements doing the same work.
// Counters: medians in microseconds and the ratio module / plain.
#include "bench/shopdata.h"
#include "data/connection.h"
#include "data/dm1frm.h"
#include "data/dbpassword.h"
#include "data/values.h"
#include "members/cardlookup.h"
#include "platform/environment.h"
#include "platform/messagebox.h"
#include "sales/salecalc.h"
#include "sales/xiaofeijifenfrm.h"
#include "shell/login.h"
#include "shell/mainfrm.h"
#include "shell/startup.h"
#include "shell/style.h"

#include <QApplication>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <random>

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

// Module and plain timings of one comparison, reported as counters.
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

struct Sale {
    QString card, name, mobile, type, introducer;
};

struct Shop {
    QTemporaryDir dir;
    QString dbPath;
    QSqlDatabase plain;
    Txiaofeijifen *window = nullptr;
    std::vector<QString> lookupCards;
    std::vector<Sale> sales;
    std::vector<QString> goods;
    QStringList messages;
};
Shop *shop_ = nullptr;

void check(bool ok, const QString &what)
{
    if (!ok) {
        std::fprintf(stderr, "setup failed: %s\n", qPrintable(what));
        std::exit(1);
    }
}

// ---- plain statements: QSqlQuery on a connection of its own ----

QSqlQuery plainQuery(const QString &sql, const QVariantList &values)
{
    QSqlQuery q(shop_->plain);
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw std::runtime_error(q.lastError().text().toStdString());
    return q;
}

int plainExec(const QString &sql, const QVariantList &values)
{
    QSqlQuery q = plainQuery(sql, values);
    return q.numRowsAffected();
}

// ---- the card lookup's statements ----

// What Edit1KeyPress runs, through the data module.
void lookupThroughDataModule(const QString &card)
{
    benchmark::DoNotOptimize(IsCardReplaced(card));
    data::SharedQuery *q = DM1->ADOall;
    q->setSql(QStringLiteral("SELECT 卡号, 挂失标志 FROM 会员卡信息 WHERE 卡号 = ?"));
    q->addBindValue(card);
    q->open();
    benchmark::DoNotOptimize(q->eof());
    benchmark::DoNotOptimize(q->yesNo(QStringLiteral("挂失标志")));
    q->close();
    q->setSql(QStringLiteral("SELECT * FROM 会员卡信息 WHERE 卡号 = ?"));
    q->addBindValue(card);
    q->open();
    QString type;
    for (const char16_t *f : {u"会员姓名", u"地址", u"固定电话", u"移动电话", u"会员卡类别", u"性别", u"积分", u"会员生日",
                              u"卡内金额", u"加入日期", u"介绍人卡号", u"介绍人姓名", u"照片"}) {
        const QString v = q->text(QString::fromUtf16(f));
        if (f == std::u16string_view(u"会员卡类别"))
            type = v;
        benchmark::DoNotOptimize(v);
    }
    q->close();
    q->setSql(QStringLiteral("SELECT COUNT(*) AS 次数 FROM 流水记录 WHERE 卡号 = ? AND 增减原因 = '购物消费'"));
    q->addBindValue(card);
    q->open();
    benchmark::DoNotOptimize(q->text(QStringLiteral("次数")));
    q->close();
    q->setSql(QStringLiteral("SELECT SUM(消费金额) AS 总金额 FROM 消费记录 WHERE 卡号 = ?"));
    q->addBindValue(card);
    q->open();
    benchmark::DoNotOptimize(q->text(QStringLiteral("总金额")));
    q->close();
    data::SharedQuery *t = DM1->ADO123;
    t->setSql(QStringLiteral("SELECT * FROM 卡类别 WHERE 卡类别 = ?"));
    t->addBindValue(type);
    t->open();
    for (const char16_t *f : {u"积分", u"打折", u"储值", u"需要密码"})
        benchmark::DoNotOptimize(t->yesNo(QString::fromUtf16(f)));
    benchmark::DoNotOptimize(t->number(QStringLiteral("积分比例")));
    benchmark::DoNotOptimize(t->number(QStringLiteral("折扣率")));
    t->close();
}

// The same statements and values as plain QSqlQuery code.
void lookupThroughPlainStatements(const QString &card)
{
    {
        QSqlQuery q = plainQuery(QStringLiteral("SELECT 1 FROM 换卡记录 WHERE 旧卡号 = ? LIMIT 1"), {card});
        benchmark::DoNotOptimize(q.next());
    }
    {
        QSqlQuery q = plainQuery(QStringLiteral("SELECT 卡号, 挂失标志 FROM 会员卡信息 WHERE 卡号 = ?"), {card});
        if (q.next())
            benchmark::DoNotOptimize(q.value(QStringLiteral("挂失标志")).toInt());
    }
    QString type;
    {
        QSqlQuery q = plainQuery(QStringLiteral("SELECT * FROM 会员卡信息 WHERE 卡号 = ?"), {card});
        if (q.next())
            for (const char16_t *f : {u"会员姓名", u"地址", u"固定电话", u"移动电话", u"会员卡类别", u"性别", u"积分",
                                      u"会员生日", u"卡内金额", u"加入日期", u"介绍人卡号", u"介绍人姓名", u"照片"}) {
                const QString v = q.value(QString::fromUtf16(f)).toString();
                if (f == std::u16string_view(u"会员卡类别"))
                    type = v;
                benchmark::DoNotOptimize(v);
            }
    }
    {
        QSqlQuery q = plainQuery(
            QStringLiteral("SELECT COUNT(*) AS 次数 FROM 流水记录 WHERE 卡号 = ? AND 增减原因 = '购物消费'"), {card});
        if (q.next())
            benchmark::DoNotOptimize(q.value(0).toString());
    }
    {
        QSqlQuery q = plainQuery(QStringLiteral("SELECT SUM(消费金额) AS 总金额 FROM 消费记录 WHERE 卡号 = ?"), {card});
        if (q.next())
            benchmark::DoNotOptimize(q.value(0).toString());
    }
    {
        QSqlQuery q = plainQuery(QStringLiteral("SELECT * FROM 卡类别 WHERE 卡类别 = ?"), {type});
        if (q.next()) {
            for (const char16_t *f : {u"积分", u"打折", u"储值", u"需要密码"})
                benchmark::DoNotOptimize(q.value(QString::fromUtf16(f)).toInt());
            benchmark::DoNotOptimize(q.value(QStringLiteral("积分比例")).toDouble());
            benchmark::DoNotOptimize(q.value(QStringLiteral("折扣率")).toDouble());
        }
    }
}

// ---- the save's statements ----

const QString kInsertJournal = QStringLiteral(
    "INSERT INTO 流水记录 (会员卡类型, 备注, 编号, 卡号, 会员姓名, 增减积分, 增减原因, 日期, 时间, 经手人) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
const QString kInsertIntroducer = QStringLiteral(
    "INSERT INTO 流水记录 (会员卡类型, 会员姓名, 备注, 编号, 卡号, 增减积分, 增减原因, 日期, 时间, 经手人) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
const QString kInsertLine = QStringLiteral(
    "INSERT INTO 消费记录 (付款方式, 移动电话, 会员卡类型, 备注, 编号, 卡号, 会员姓名, 商品, 单位, 数量, 消费金额, "
    "增减原因, 日期, 时间, 经手人) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
const QString kInsertTakings =
    QStringLiteral("INSERT INTO 收款记录 (金额, 日期, 时间, 类别, 经手人) VALUES (?, ?, ?, ?, ?)");

struct SaleValues {
    QString date = QStringLiteral("2024-03-05"), time = QStringLiteral("10:30:00"), op = QStringLiteral("收银员");
    double amount = 90, points = 90, share = 9;
};

// What BitBtn1Click runs for a cash sale of three lines with an introducer and
// a card that follows its points, through the data module.
void saveThroughDataModule(const Sale &sale, const SaleValues &v)
{
    data::SharedQuery *s = DM1->ADOall;
    s->setSql(QStringLiteral("SELECT * FROM 系统设置"));
    s->open();
    for (const char16_t *f : {u"发送消费短信", u"消费短信", u"份数", u"端口", u"贡献", u"打印小票"})
        benchmark::DoNotOptimize(s->text(QString::fromUtf16(f)));
    s->close();
    data::SharedQuery *t = DM1->ADO123;
    t->setSql(QStringLiteral("SELECT * FROM 卡类别 WHERE 卡类别 = ?"));
    t->addBindValue(sale.type);
    t->open();
    benchmark::DoNotOptimize(t->yesNo(QStringLiteral("积分")));
    t->close();

    data::Connection &c = *DM1->ADOConnection1;
    data::Transaction tr(c);
    benchmark::DoNotOptimize(memberExists(sale.card));
    const QString doc = ::NextDocumentNumber();
    c.exec(kInsertTakings, {v.amount, v.date, v.time, QStringLiteral("现金"), v.op});
    c.exec(QStringLiteral("UPDATE 会员卡信息 SET 积分 = 积分 + ? WHERE 卡号 = ?"), {v.points, sale.card});
    c.exec(kInsertJournal, {sale.type, QString(), doc, sale.card, sale.name, v.points, QStringLiteral("购物消费"), v.date,
                            v.time, v.op});
    c.exec(QStringLiteral("UPDATE 会员卡信息 SET 积分 = 积分 + ? WHERE 卡号 = ?"), {v.share, sale.introducer});
    s->setSql(QStringLiteral("SELECT 会员卡类别, 会员姓名 FROM 会员卡信息 WHERE 卡号 = ?"));
    s->addBindValue(sale.introducer);
    s->open();
    const QString introType = s->text(QStringLiteral("会员卡类别"));
    const QString introName = s->text(QStringLiteral("会员姓名"));
    s->close();
    c.exec(kInsertIntroducer, {introType, introName, QString(), doc, sale.introducer, v.share,
                               QStringLiteral("团队贡献"), v.date, v.time, v.op});
    for (int k = 0; k < 3; ++k)
        c.exec(kInsertLine, {QStringLiteral("现金"), sale.mobile, sale.type, QString(), doc, sale.card, sale.name,
                             QStringLiteral("商品"), QStringLiteral("件"), 1.0, v.amount / 3, QStringLiteral("购物消费"),
                             v.date, v.time, v.op});
    for (const QString &card : {sale.card, sale.introducer}) {
        s->setSql(QStringLiteral("SELECT 积分, 变卡 FROM 会员卡信息 WHERE 卡号 = ?"));
        s->addBindValue(card);
        s->open();
        const bool follows = s->yesNo(QStringLiteral("变卡"));
        const double points = s->number(QStringLiteral("积分"));
        s->close();
        if (!follows)
            continue;
        QString chosen;
        t->setSql(QStringLiteral("SELECT 卡类别, 积分区间下 FROM 卡类别 ORDER BY 积分区间下"));
        t->open();
        for (; !t->eof(); t->next())
            if (t->number(QStringLiteral("积分区间下")) <= points)
                chosen = t->text(QStringLiteral("卡类别"));
        t->close();
        if (!chosen.isEmpty())
            c.exec(QStringLiteral("UPDATE 会员卡信息 SET 会员卡类别 = ? WHERE 卡号 = ?"), {chosen, card});
    }
    tr.commit();
}

void saveThroughPlainStatements(const Sale &sale, const SaleValues &v)
{
    {
        QSqlQuery q = plainQuery(QStringLiteral("SELECT * FROM 系统设置"), {});
        if (q.next())
            for (const char16_t *f : {u"发送消费短信", u"消费短信", u"份数", u"端口", u"贡献", u"打印小票"})
                benchmark::DoNotOptimize(q.value(QString::fromUtf16(f)).toString());
    }
    {
        QSqlQuery q = plainQuery(QStringLiteral("SELECT * FROM 卡类别 WHERE 卡类别 = ?"), {sale.type});
        if (q.next())
            benchmark::DoNotOptimize(q.value(QStringLiteral("积分")).toInt());
    }
    plainExec(QStringLiteral("BEGIN IMMEDIATE"), {});
    try {
        {
            QSqlQuery q = plainQuery(QStringLiteral("SELECT 1 FROM 会员卡信息 WHERE 卡号 = ? LIMIT 1"), {sale.card});
            benchmark::DoNotOptimize(q.next());
        }
        QString doc;
        {
            QSqlQuery q = plainQuery(QStringLiteral("SELECT MAX(编号) AS 最大编号 FROM 流水记录"), {});
            q.next();
            const QString largest = q.value(0).toString();
            doc = QStringLiteral("%1").arg(largest.left(10).toLongLong() + 1, 10, 10, QLatin1Char('0'));
        }
        plainExec(kInsertTakings, {v.amount, v.date, v.time, QStringLiteral("现金"), v.op});
        plainExec(QStringLiteral("UPDATE 会员卡信息 SET 积分 = 积分 + ? WHERE 卡号 = ?"), {v.points, sale.card});
        plainExec(kInsertJournal, {sale.type, QString(), doc, sale.card, sale.name, v.points, QStringLiteral("购物消费"),
                                   v.date, v.time, v.op});
        plainExec(QStringLiteral("UPDATE 会员卡信息 SET 积分 = 积分 + ? WHERE 卡号 = ?"), {v.share, sale.introducer});
        QString introType, introName;
        {
            QSqlQuery q = plainQuery(QStringLiteral("SELECT 会员卡类别, 会员姓名 FROM 会员卡信息 WHERE 卡号 = ?"),
                                     {sale.introducer});
            if (q.next()) {
                introType = q.value(0).toString();
                introName = q.value(1).toString();
            }
        }
        plainExec(kInsertIntroducer, {introType, introName, QString(), doc, sale.introducer, v.share,
                                      QStringLiteral("团队贡献"), v.date, v.time, v.op});
        for (int k = 0; k < 3; ++k)
            plainExec(kInsertLine, {QStringLiteral("现金"), sale.mobile, sale.type, QString(), doc, sale.card,
                                    sale.name, QStringLiteral("商品"), QStringLiteral("件"), 1.0, v.amount / 3,
                                    QStringLiteral("购物消费"), v.date, v.time, v.op});
        for (const QString &card : {sale.card, sale.introducer}) {
            bool follows = false;
            double points = 0;
            {
                QSqlQuery q = plainQuery(QStringLiteral("SELECT 积分, 变卡 FROM 会员卡信息 WHERE 卡号 = ?"), {card});
                if (q.next()) {
                    points = q.value(0).toDouble();
                    follows = q.value(1).toInt() != 0;
                }
            }
            if (!follows)
                continue;
            QString chosen;
            {
                QSqlQuery q = plainQuery(QStringLiteral("SELECT 卡类别, 积分区间下 FROM 卡类别 ORDER BY 积分区间下"), {});
                while (q.next())
                    if (q.value(1).toDouble() <= points)
                        chosen = q.value(0).toString();
            }
            if (!chosen.isEmpty())
                plainExec(QStringLiteral("UPDATE 会员卡信息 SET 会员卡类别 = ? WHERE 卡号 = ?"), {chosen, card});
        }
        plainExec(QStringLiteral("COMMIT"), {});
    } catch (...) {
        plainExec(QStringLiteral("ROLLBACK"), {});
        throw;
    }
}

QString plainNextDocumentNumber()
{
    QSqlQuery q = plainQuery(QStringLiteral("SELECT MAX(编号) AS 最大编号 FROM 流水记录"), {});
    QString largest = q.next() ? q.value(0).toString() : QString();
    if (largest.isEmpty() || largest == u" ")
        largest = QStringLiteral("0000000000");
    return QStringLiteral("%1").arg(data::toInteger(largest.left(10)) + 1, 10, 10, QLatin1Char('0'));
}

// ---- the window ----

void swipe(const QString &card)
{
    Txiaofeijifen *w = shop_->window;
    w->Edit1->setFocus();
    w->Edit1->setText(card);
    QTest::keyClick(w->Edit1, Qt::Key_Return);
}

void scan(const QString &code)
{
    Txiaofeijifen *w = shop_->window;
    w->Edit6->setFocus();
    w->Edit6->setText(code);
    QTest::keyClick(w->Edit6, Qt::Key_Return);
}

// ---- benchmarks ----

// Enter in the card box to the member on the window (the handler's work).
void BM_CardLookup_Window(benchmark::State &state)
{
    Txiaofeijifen *w = shop_->window;
    std::vector<double> samples;
    size_t i = 0;
    for (auto _ : state) {
        const QString &card = shop_->lookupCards[i++ % shop_->lookupCards.size()];
        w->Edit1->setFocus();
        w->Edit1->setText(card);
        const auto t0 = Clock::now();
        QTest::keyClick(w->Edit1, Qt::Key_Return);
        if (state.range(0))
            QCoreApplication::processEvents(); // layout and paint of the shown member
        const double s = secondsSince(t0);
        state.SetIterationTime(s);
        samples.push_back(s);
        if (w->Edit2->text().isEmpty() || !w->BitBtn1->isEnabled()) {
            state.SkipWithError("member not shown");
            break;
        }
    }
    state.counters["median_us"] = median(samples) * 1e6;
}
BENCHMARK(BM_CardLookup_Window)->ArgName("painted")->Arg(0)->Arg(1)->UseManualTime()->Iterations(1000);

void BM_CardLookup_Queries(benchmark::State &state)
{
    Pair pair;
    size_t i = 0;
    for (auto _ : state) {
        const QString &card = shop_->lookupCards[i++ % shop_->lookupCards.size()];
        // Alternate which goes first, so neither always finds the pages warm.
        const bool moduleFirst = i % 2;
        double m = 0, p = 0;
        for (int k = 0; k < 2; ++k) {
            const auto t0 = Clock::now();
            if ((k == 0) == moduleFirst) {
                lookupThroughDataModule(card);
                m = secondsSince(t0);
            } else {
                lookupThroughPlainStatements(card);
                p = secondsSince(t0);
            }
        }
        pair.module.push_back(m);
        pair.plain.push_back(p);
        state.SetIterationTime(m);
    }
    pair.report(state);
}
BENCHMARK(BM_CardLookup_Queries)->UseManualTime()->Iterations(3000);

// F2 to the saved sale, the window's whole save (success message, reset,
// next number preview included).
void BM_SaleSave_Window(benchmark::State &state)
{
    Txiaofeijifen *w = shop_->window;
    std::vector<double> samples;
    size_t i = 0;
    for (auto _ : state) {
        const Sale &sale = shop_->sales[i++ % shop_->sales.size()];
        swipe(sale.card);
        for (int k = 0; k < 3; ++k)
            scan(shop_->goods[(i * 3 + size_t(k)) % shop_->goods.size()]);
        shop_->messages.clear();
        const auto t0 = Clock::now();
        QTest::keyClick(w->Edit7, Qt::Key_F2);
        const double s = secondsSince(t0);
        state.SetIterationTime(s);
        samples.push_back(s);
        if (shop_->messages != QStringList{QStringLiteral("刷卡消费，增加积分成功！")}) {
            state.SkipWithError(qPrintable(shop_->messages.join(u'|')));
            break;
        }
    }
    state.counters["median_us"] = median(samples) * 1e6;
}
BENCHMARK(BM_SaleSave_Window)->UseManualTime()->Iterations(300);

void BM_SaleSave_Statements(benchmark::State &state)
{
    Pair pair;
    size_t i = 0;
    const SaleValues values;
    for (auto _ : state) {
        const Sale &sale = shop_->sales[i++ % shop_->sales.size()];
        const bool moduleFirst = i % 2;
        double m = 0, p = 0;
        try {
            for (int k = 0; k < 2; ++k) {
                const auto t0 = Clock::now();
                if ((k == 0) == moduleFirst) {
                    saveThroughDataModule(sale, values);
                    m = secondsSince(t0);
                } else {
                    saveThroughPlainStatements(sale, values);
                    p = secondsSince(t0);
                }
            }
        } catch (const std::exception &e) { // platform::Error too
            state.SkipWithError(e.what());
            break;
        }
        pair.module.push_back(m);
        pair.plain.push_back(p);
        state.SetIterationTime(m);
    }
    pair.report(state);
}
BENCHMARK(BM_SaleSave_Statements)->UseManualTime()->Iterations(300);

void BM_NextDocumentNumber(benchmark::State &state)
{
    Pair pair;
    size_t i = 0;
    for (auto _ : state) {
        const bool moduleFirst = ++i % 2;
        double m = 0, p = 0;
        QString a, b;
        for (int k = 0; k < 2; ++k) {
            const auto t0 = Clock::now();
            if ((k == 0) == moduleFirst) {
                a = ::NextDocumentNumber();
                m = secondsSince(t0);
            } else {
                b = plainNextDocumentNumber();
                p = secondsSince(t0);
            }
        }
        if (a != b) {
            state.SkipWithError("numbers differ");
            break;
        }
        pair.module.push_back(m);
        pair.plain.push_back(p);
        state.SetIterationTime(m);
    }
    pair.report(state);
}
BENCHMARK(BM_NextDocumentNumber)->UseManualTime()->Iterations(3000);

// ---- set-up ----

void setUpShop()
{
    shop_ = new Shop;
    check(shop_->dir.isValid(), QStringLiteral("temporary folder"));
    const QString folder = shop_->dir.path() + u'/';
    QDir(folder).mkpath(QStringLiteral("database"));
    shop_->dbPath = folder + QStringLiteral("database/database.mdb");
    const shop::Size size;
    const QStringList counts = shop::prepare(shop_->dbPath, size);
    for (const QString &c : counts) {
        const QStringList parts = c.split(u' ');
        benchmark::AddCustomContext(parts.value(0).toStdString(), parts.value(1).toStdString());
    }
    data::writeDatabasePassword(folder, shop::kPassword);
    platform::setProgramDir(folder);
    platform::setMessageHook([](const platform::Message &m) {
        shop_->messages << m.text;
        return m.buttons == platform::Buttons::YesNo ? platform::Answer::Yes : platform::Answer::Ok;
    });

    DM1 = new TDM1;
    QString why;
    check(DM1->ADOConnection1->open(shop_->dbPath, shop::kPassword, &why), why);
    DM1->ADOConnection1->exec(
        QStringLiteral("UPDATE 系统设置 SET 贡献 = 0.1, 打印小票 = 0, 端口 = '无', 发送消费短信 = 0"));

    shop_->plain = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plain"));
    shop_->plain.setDatabaseName(shop_->dbPath);
    shop_->plain.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    check(shop_->plain.open(), shop_->plain.lastError().text());
    for (const char *p : {"PRAGMA journal_mode=WAL", "PRAGMA busy_timeout=5000", "PRAGMA synchronous=FULL"})
        plainExec(QString::fromLatin1(p), {});

    std::mt19937 rng(7);
    std::uniform_int_distribution<int> member(0, size.members - 1);
    for (int k = 0; k < 5000; ++k)
        shop_->lookupCards.push_back(shop::cardNo(member(rng)));
    for (int g = 0; g < 50; ++g)
        shop_->goods.push_back(shop::goodsCode(g * 37 % size.goods));
    {
        QSqlQuery q = plainQuery(QStringLiteral("SELECT 卡号, 会员姓名, 移动电话, 会员卡类别, 介绍人卡号 FROM 会员卡信息 "
                                                "WHERE 变卡 = 1 AND 介绍人卡号 <> ''"),
                                 {});
        std::vector<Sale> all;
        while (q.next())
            all.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                           q.value(4).toString()});
        check(!all.empty(), QStringLiteral("no member with an introducer who follows points"));
        std::shuffle(all.begin(), all.end(), rng);
        all.resize(std::min<size_t>(all.size(), 2000));
        shop_->sales = std::move(all);
    }

    loginform = new Tloginform;
    loginform->OperatorNo = QStringLiteral("0001");
    loginform->OperatorName = QStringLiteral("收银员");
    MAIN = new TMAIN;
    MAIN->applyRights(QStringLiteral("0001"));
    MAIN->show();
    createRunLongDialogs();
    MAIN->N35->trigger();
    shop_->window = MAIN->findChild<Txiaofeijifen *>();
    check(shop_->window != nullptr, QStringLiteral("sale window"));
    QApplication::setActiveWindow(MAIN);
    QCoreApplication::processEvents();
    check(shop_->messages.isEmpty(), shop_->messages.join(u'|'));
}

void tearDownShop()
{
    delete MAIN;
    MAIN = nullptr;
    delete loginform;
    loginform = nullptr;
    destroyRunLongDialogs();
    delete DM1;
    DM1 = nullptr;
    shop_->plain.close();
    shop_->plain = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("plain"));
    platform::setMessageHook({});
    delete shop_;
    shop_ = nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    applyProgramLook(app);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    try {
        setUpShop();
    } catch (const std::exception &e) { // platform::Error too
        std::fprintf(stderr, "setup failed: %s\n", e.what());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    tearDownShop();
    benchmark::Shutdown();
    return 0;
}
