// The sale window over a large shop: the card lookup, the save and the next
// document number, each measured through the program (the window's handler,
// the ledger's sale) and, in the same iterations, as the plain baseline.
//
// The plain baseline is written by hand against SQLite's own API, each
// statement prepared once on a connection of its own: the fewest statements
// that read what the window shows (the lookup) or read and write what the
// window saves (the sale), each row read once. It is not a copy of the
// program's statements, so a ratio above 1 is work the program does beyond
// what the task needs.
//
// Counters: medians in microseconds and the ratio program / plain. The
// lookup is timed twice: its statements alone (the reads the window's Enter
// runs, through the program's own functions) and the whole handler, whose
// ratio also holds the widgets' work. The painted lookup also reports shown_us, Enter to the member painted on the
// window. The saves also time one raw disk sync of a page (fsync_us,
// fsync_ratio = save / sync: how many syncs' worth one save costs). In WAL
// mode a commit syncs the -wal file, not the main file: the main file stays
// clean, so an fdatasync of it costs next to nothing and says nothing. Writing
// into the live -wal to dirty it could corrupt the log, and syncing it after
// the program's commit finds it already clean. So the raw sync is a 4 KB
// block rewritten in place in a scratch file beside the database (same file
// system, size never changes) followed by fdatasync: one page reaching the disk.
#include "bench/benchsupport.h"
#include "data/connection.h"
#include "data/dm1frm.h"
#include "data/values.h"
#include "ledger/cardtype.h"
#include "ledger/docnumber.h"
#include "ledger/sale.h"
#include "platform/environment.h"
#include "platform/messagebox.h"
#include "members/cardlookup.h"
#include "sales/xiaofeijifenfrm.h"
#include "shell/mainfrm.h"

#include <QApplication>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <random>
#include <sqlite3.h>
#include <unistd.h>

namespace {

using namespace bench;

struct Sale {
    QString card, name, mobile, type, introducer;
};

// ---- the plain baseline: SQLite's own API, each statement prepared once ----

class Plain {
public:
    bool open(const QString &path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            return false;
        sqlite3_busy_timeout(m_db, 5000);
        for (const char *p : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL"})
            if (sqlite3_exec(m_db, p, nullptr, nullptr, nullptr) != SQLITE_OK)
                return false;
        // The scratch page for the raw sync, allocated and synced once here so
        // every timed sync rewrites a block the file already has.
        const QByteArray scratch = (path + QStringLiteral(".syncpage")).toUtf8();
        m_fd = ::open(scratch.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (m_fd < 0)
            return false;
        std::memset(m_page, 0x5a, sizeof m_page);
        return ::pwrite(m_fd, m_page, sizeof m_page, 0) == ssize_t(sizeof m_page) && ::fsync(m_fd) == 0;
    }
    void close()
    {
        for (auto &[sql, stmt] : m_statements)
            sqlite3_finalize(stmt);
        m_statements.clear();
        sqlite3_close(m_db);
        if (m_fd >= 0)
            ::close(m_fd);
    }

    // Binds the values, steps to the end and resets; `row` sees each row.
    template <typename Row = void (*)(sqlite3_stmt *)>
    void run(const char *sql, std::initializer_list<QVariant> values, Row row = [](sqlite3_stmt *) {})
    {
        sqlite3_stmt *st = statement(sql);
        int i = 0;
        for (const QVariant &v : values) {
            ++i;
            if (v.typeId() == QMetaType::Double)
                sqlite3_bind_double(st, i, v.toDouble());
            else if (v.isNull())
                sqlite3_bind_null(st, i);
            else {
                const QString t = v.toString();
                sqlite3_bind_text16(st, i, t.utf16(), int(t.size() * 2), SQLITE_TRANSIENT);
            }
        }
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            row(st);
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        if (rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(m_db));
    }

    // One page written and synced: what a commit in WAL mode with
    // synchronous=FULL pays at least once (see the header).
    void sync()
    {
        ++m_page[0];
        if (::pwrite(m_fd, m_page, sizeof m_page, 0) != ssize_t(sizeof m_page) || ::fdatasync(m_fd) != 0)
            throw std::runtime_error("scratch page sync");
    }

private:
    sqlite3_stmt *statement(const char *sql)
    {
        auto it = m_statements.find(sql);
        if (it != m_statements.end())
            return it->second;
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        m_statements.emplace(sql, st);
        return st;
    }

    sqlite3 *m_db = nullptr;
    int m_fd = -1;
    unsigned char m_page[4096];
    std::map<const char *, sqlite3_stmt *> m_statements;
};

QString textAt(sqlite3_stmt *st, int column)
{
    const void *p = sqlite3_column_text16(st, column);
    return p ? QString::fromUtf16(static_cast<const char16_t *>(p), sqlite3_column_bytes16(st, column) / 2) : QString();
}

struct Shop {
    ShopFolder files;
    std::unique_ptr<Program> program;
    Plain plain;
    Txiaofeijifen *window = nullptr;
    std::vector<QString> lookupCards;
    std::vector<Sale> sales;
    std::vector<QString> goods;
};
Shop *shop_ = nullptr;

// What the lookup shows: whether the number is retired, the card's state and
// the fields on the panel, its purchase count and total, and its type's
// discount and points rule.
void plainLookup(const QString &card)
{
    Plain &p = shop_->plain;
    bool retired = false;
    p.run("SELECT 1 FROM 换卡记录 WHERE 旧卡号 = ? LIMIT 1", {card}, [&](sqlite3_stmt *) { retired = true; });
    benchmark::DoNotOptimize(retired);
    QString type;
    p.run("SELECT 挂失标志, 会员姓名, 地址, 固定电话, 移动电话, 会员卡类别, 性别, 积分, 会员生日, 卡内金额, 加入日期, "
          "介绍人卡号, 介绍人姓名, 照片 FROM 会员卡信息 WHERE 卡号 = ?",
          {card}, [&](sqlite3_stmt *st) {
              for (int c = 0; c < 14; ++c)
                  benchmark::DoNotOptimize(textAt(st, c));
              type = textAt(st, 5);
          });
    p.run("SELECT COUNT(*) FROM 流水记录 WHERE 卡号 = ? AND 增减原因 = '购物消费'", {card},
          [](sqlite3_stmt *st) { benchmark::DoNotOptimize(sqlite3_column_int64(st, 0)); });
    p.run("SELECT SUM(消费金额) FROM 消费记录 WHERE 卡号 = ?", {card},
          [](sqlite3_stmt *st) { benchmark::DoNotOptimize(sqlite3_column_double(st, 0)); });
    p.run("SELECT 打折, 折扣率, 积分, 积分比例 FROM 卡类别 WHERE 卡类别 = ?", {type}, [](sqlite3_stmt *st) {
        benchmark::DoNotOptimize(sqlite3_column_double(st, 1));
        benchmark::DoNotOptimize(sqlite3_column_double(st, 3));
    });
}

QString documentText(qint64 n) { return QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0')); }

// The next document number as the program keeps it: the docnumber counter.
QString plainNextDocumentNumber()
{
    QString doc;
    shop_->plain.run("SELECT last FROM docnumber WHERE id = 1", {},
                     [&](sqlite3_stmt *st) { doc = documentText(sqlite3_column_int64(st, 0) + 1); });
    return doc;
}

// What a cash sale of three lines with an introducer and cards that follow
// their points reads and writes: the settings row and the card type once
// before the transaction; inside it each card row read once (the member's
// read is also the check that the card still exists), the counter taken,
// the takings, points, journal and sales rows written, and a card's type
// changed when its points moved it. The window's save also shows the next
// number afterwards (`shownNext`).
void plainSale(const Sale &sale, const QString &date, const QString &time, bool shownNext)
{
    Plain &p = shop_->plain;
    const QString op = QStringLiteral("收银员");
    const QString note;
    const double amount = 90, points = 90;
    double contribution = 0;
    p.run("SELECT 发送消费短信, 消费短信, 贡献, 打印小票, 打印机, 份数, 票尾1, 端口 FROM 系统设置", {},
          [&](sqlite3_stmt *st) {
              for (int c = 0; c < 8; ++c)
                  benchmark::DoNotOptimize(textAt(st, c));
              contribution = sqlite3_column_double(st, 2);
          });
    p.run("SELECT 积分, 储值, 需要密码 FROM 卡类别 WHERE 卡类别 = ?", {sale.type},
          [](sqlite3_stmt *st) { benchmark::DoNotOptimize(sqlite3_column_int(st, 0)); });
    p.run("BEGIN IMMEDIATE", {});
    try {
        struct Card {
            bool found = false;
            double points = 0;
            bool follows = false;
            QString type, name;
        };
        auto readCard = [&](const char *sql, const QString &card) {
            Card c;
            p.run(sql, {card}, [&](sqlite3_stmt *st) {
                c.found = true;
                c.points = sqlite3_column_double(st, 0);
                c.follows = sqlite3_column_int(st, 1) != 0;
                c.type = textAt(st, 2);
                if (sqlite3_column_count(st) > 3)
                    c.name = textAt(st, 3);
            });
            return c;
        };
        Card member = readCard("SELECT 积分, 变卡, 会员卡类别 FROM 会员卡信息 WHERE 卡号 = ?", sale.card);
        if (!member.found)
            throw std::runtime_error("card gone");
        QString doc;
        p.run("UPDATE docnumber SET last = last + 1 WHERE id = 1 RETURNING last", {},
              [&](sqlite3_stmt *st) { doc = documentText(sqlite3_column_int64(st, 0)); });
        p.run("INSERT INTO 收款记录 (金额, 日期, 时间, 类别, 经手人) VALUES (?, ?, ?, '现金', ?)", {amount, date, time, op});
        p.run("UPDATE 会员卡信息 SET 积分 = 积分 + ? WHERE 卡号 = ?", {points, sale.card});
        member.points += points;
        const char *journal = "INSERT INTO 流水记录 (会员卡类型, 备注, 编号, 卡号, 会员姓名, 增减积分, 增减原因, 日期, 时间, 经手人) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
        p.run(journal, {sale.type, note, doc, sale.card, sale.name, points, QStringLiteral("购物消费"), date, time, op});
        Card intro = readCard("SELECT 积分, 变卡, 会员卡类别, 会员姓名 FROM 会员卡信息 WHERE 卡号 = ?", sale.introducer);
        const double share = points * contribution;
        p.run("UPDATE 会员卡信息 SET 积分 = 积分 + ? WHERE 卡号 = ?", {share, sale.introducer});
        intro.points += share;
        p.run(journal, {intro.type, note, doc, sale.introducer, intro.name, share, QStringLiteral("团队贡献"), date, time, op});
        for (int k = 0; k < 3; ++k)
            p.run("INSERT INTO 消费记录 (付款方式, 移动电话, 会员卡类型, 备注, 编号, 卡号, 会员姓名, 商品, 单位, 数量, "
                  "消费金额, 增减原因, 日期, 时间, 经手人) "
                  "VALUES ('现金', ?, ?, ?, ?, ?, ?, '商品', '件', 1.0, ?, '购物消费', ?, ?, ?)",
                  {sale.mobile, sale.type, note, doc, sale.card, sale.name, amount / 3, date, time, op});
        for (const auto &[card, held] : {std::pair{sale.card, member}, std::pair{sale.introducer, intro}}) {
            if (!held.follows)
                continue;
            QString chosen;
            p.run("SELECT 卡类别 FROM 卡类别 WHERE 积分区间下 <= ? ORDER BY 积分区间下 DESC, 卡类别 LIMIT 1",
                  {held.points}, [&](sqlite3_stmt *st) { chosen = textAt(st, 0); });
            if (!chosen.isEmpty() && chosen != held.type)
                p.run("UPDATE 会员卡信息 SET 会员卡类别 = ? WHERE 卡号 = ?", {chosen, card});
        }
        p.run("COMMIT", {});
    } catch (...) {
        p.run("ROLLBACK", {});
        throw;
    }
    if (shownNext)
        benchmark::DoNotOptimize(plainNextDocumentNumber());
}

double timeSync()
{
    const auto t0 = Clock::now();
    shop_->plain.sync();
    return secondsSince(t0);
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

// Each card looked up by the program (`program` times its own part and says
// whether the member was found) and by the plain statements, taking turns at
// going first so that neither always finds the pages warm.
template <typename Program>
void timeLookups(benchmark::State &state, Program program)
{
    Pair pair;
    size_t i = 0;
    for (auto _ : state) {
        const QString &card = shop_->lookupCards[i++ % shop_->lookupCards.size()];
        const bool programFirst = i % 2;
        double m = 0, p = 0;
        bool found = true;
        for (int k = 0; k < 2; ++k) {
            if ((k == 0) == programFirst) {
                found = program(card, m);
            } else {
                const auto t0 = Clock::now();
                plainLookup(card);
                p = secondsSince(t0);
            }
        }
        state.SetIterationTime(m);
        pair.module.push_back(m);
        pair.plain.push_back(p);
        if (!found) {
            state.SkipWithError("member not shown");
            break;
        }
    }
    pair.report(state);
}

// The lookup's statements through the program's functions, in the order the
// window's Enter runs them, without the widgets.
void BM_CardLookup_Statements(benchmark::State &state)
{
    timeLookups(state, [](const QString &card, double &m) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(IsCardReplaced(card));
        const Txiaofeijifen::MemberRow member = Txiaofeijifen::readMember(card);
        benchmark::DoNotOptimize(purchaseCountText(card));
        benchmark::DoNotOptimize(totalSpentText(card));
        benchmark::DoNotOptimize(ledger::readCardType(*DM1->ADOConnection1, member.type));
        m = secondsSince(t0);
        return member.found;
    });
}
BENCHMARK(BM_CardLookup_Statements)->UseManualTime()->Iterations(3000);

// Enter in the card box to the member on the window (the handler's work, and
// with painted:1 the repaint), against the plain statements reading what it
// shows.
void BM_CardLookup_Window(benchmark::State &state)
{
    Txiaofeijifen *w = shop_->window;
    const bool painted = state.range(0);
    timeLookups(state, [&](const QString &card, double &m) {
        w->Edit1->setFocus();
        w->Edit1->setText(card);
        const auto t0 = Clock::now();
        QTest::keyClick(w->Edit1, Qt::Key_Return);
        if (painted)
            QCoreApplication::processEvents(); // layout and paint of the shown member
        m = secondsSince(t0);
        return !w->Edit2->text().isEmpty() && w->BitBtn1->isEnabled();
    });
    if (painted)
        state.counters["shown_us"] = state.counters["module_us"];
}
BENCHMARK(BM_CardLookup_Window)->ArgName("painted")->Arg(0)->Arg(1)->UseManualTime()->Iterations(1000);

// F2 to the saved sale, the window's whole save (success message, reset,
// next number preview included).
void BM_SaleSave_Window(benchmark::State &state)
{
    Txiaofeijifen *w = shop_->window;
    Pair pair;
    size_t i = 0;
    const QString date = data::dateText(platform::today());
    const QString time = data::timeText(platform::now().time());
    for (auto _ : state) {
        const Sale &sale = shop_->sales[i++ % shop_->sales.size()];
        swipe(sale.card);
        for (int k = 0; k < 3; ++k)
            scan(shop_->goods[(i * 3 + size_t(k)) % shop_->goods.size()]);
        shop_->program->messages.clear();
        auto t0 = Clock::now();
        QTest::keyClick(w->Edit7, Qt::Key_F2);
        const double m = secondsSince(t0);
        if (shop_->program->messages != QStringList{QStringLiteral("刷卡消费，增加积分成功！")}) {
            state.SkipWithError(qPrintable(shop_->program->messages.join(u'|')));
            break;
        }
        t0 = Clock::now();
        try {
            plainSale(shop_->sales[(i + shop_->sales.size() / 2) % shop_->sales.size()], date, time, true);
        } catch (const std::exception &e) {
            state.SkipWithError(e.what());
            break;
        }
        pair.plain.push_back(secondsSince(t0));
        pair.sync.push_back(timeSync());
        pair.module.push_back(m);
        state.SetIterationTime(m);
    }
    pair.report(state);
    state.counters["median_us"] = median(pair.module) * 1e6;
}
BENCHMARK(BM_SaleSave_Window)->UseManualTime()->Iterations(300);

// The ledger's sale alone: the same sale as the window saves, without the
// window's lookups and messages.
void BM_SaleSave_Ledger(benchmark::State &state)
{
    Pair pair;
    size_t i = 0;
    const QString date = data::dateText(platform::today());
    const QString time = data::timeText(platform::now().time());
    data::Connection &c = *DM1->ADOConnection1;
    for (auto _ : state) {
        const Sale &sale = shop_->sales[i++ % shop_->sales.size()];
        ledger::Sale in;
        in.card = sale.card;
        in.memberName = sale.name;
        in.mobile = sale.mobile;
        in.cardType = sale.type;
        in.introducer = sale.introducer;
        in.amount = QStringLiteral("90");
        in.points = QStringLiteral("90");
        in.operatorName = QStringLiteral("收银员");
        for (int k = 0; k < 3; ++k)
            in.lines.push_back({QStringLiteral("类别"), QStringLiteral("690"), QStringLiteral("商品"),
                                QStringLiteral("件"), QStringLiteral("1"), QStringLiteral("30")});
        const bool ledgerFirst = i % 2;
        double m = 0, p = 0;
        try {
            for (int k = 0; k < 2; ++k) {
                const auto t0 = Clock::now();
                if ((k == 0) == ledgerFirst) {
                    benchmark::DoNotOptimize(ledger::recordSale(c, in));
                    m = secondsSince(t0);
                } else {
                    plainSale(sale, date, time, false);
                    p = secondsSince(t0);
                }
            }
        } catch (const std::exception &e) { // platform::Error too
            state.SkipWithError(e.what());
            break;
        }
        pair.module.push_back(m);
        pair.plain.push_back(p);
        pair.sync.push_back(timeSync());
        state.SetIterationTime(m);
    }
    pair.report(state);
}
BENCHMARK(BM_SaleSave_Ledger)->UseManualTime()->Iterations(300);

// The number the window previews after each save and on activation.
void BM_NextDocumentNumber(benchmark::State &state)
{
    Pair pair;
    size_t i = 0;
    data::Connection &c = *DM1->ADOConnection1;
    for (auto _ : state) {
        const bool moduleFirst = ++i % 2;
        double m = 0, p = 0;
        QString a, b;
        for (int k = 0; k < 2; ++k) {
            const auto t0 = Clock::now();
            if ((k == 0) == moduleFirst) {
                a = ledger::nextDocumentNumber(c);
                m = secondsSince(t0);
            } else {
                b = plainNextDocumentNumber();
                p = secondsSince(t0);
            }
        }
        if (a.size() != 10 || b.size() != 10) {
            state.SkipWithError("no number");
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
    const shop::Size size;
    check(shop_->plain.open(shop_->files.dbPath), QStringLiteral("plain connection"));

    std::mt19937 rng(7);
    std::uniform_int_distribution<int> member(0, size.members - 1);
    for (int k = 0; k < 5000; ++k)
        shop_->lookupCards.push_back(shop::cardNo(member(rng)));
    for (int g = 0; g < 50; ++g)
        shop_->goods.push_back(shop::goodsCode(g * 37 % size.goods));
    {
        std::vector<Sale> all;
        shop_->plain.run("SELECT 卡号, 会员姓名, 移动电话, 会员卡类别, 介绍人卡号 FROM 会员卡信息 "
                         "WHERE 变卡 = 1 AND 介绍人卡号 <> ''",
                         {}, [&](sqlite3_stmt *st) {
                             all.push_back({textAt(st, 0), textAt(st, 1), textAt(st, 2), textAt(st, 3), textAt(st, 4)});
                         });
        check(!all.empty(), QStringLiteral("no member with an introducer who follows points"));
        std::shuffle(all.begin(), all.end(), rng);
        all.resize(std::min<size_t>(all.size(), 2000));
        shop_->sales = std::move(all);
    }

    shop_->program = std::make_unique<Program>(
        shop_->files, QStringLiteral("收银员"),
        QStringLiteral("UPDATE 系统设置 SET 贡献 = 0.1, 打印小票 = 0, 端口 = '无', 发送消费短信 = 0"));
    MAIN->N35->trigger();
    shop_->window = MAIN->findChild<Txiaofeijifen *>();
    check(shop_->window != nullptr, QStringLiteral("sale window"));
    QApplication::setActiveWindow(MAIN);
    QCoreApplication::processEvents();
    check(shop_->program->messages.isEmpty(), shop_->program->messages.join(u'|'));
}

void tearDownShop()
{
    shop_->program.reset();
    shop_->plain.close();
    delete shop_;
    shop_ = nullptr;
}

} // namespace

int main(int argc, char **argv) { return bench::run(argc, argv, true, setUpShop, tearDownShop); }
