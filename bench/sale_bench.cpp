// The sale window over a large shop: the card lookup, the save and the next
// document number, each measured through the program (the window's handler,
// the ledger's sale) and, in the same iterations, as the plain baseline.
//
// The plain baseline is written by hand against SQLite's own API and VFS,
// each statement prepared once on a connection of its own. For the lookup it
// is the fewest statements that read what the window shows. For the save it
// is the smallest save that does the sale's whole job: inside one
// transaction the document counter advanced by UPDATE ... RETURNING (which
// also reads the settings), one UPDATE ... RETURNING per card (the points by
// the books' decimal sum, the card's existence, and the type its points
// reach), one multi-row INSERT for the journal rows and one for the goods
// lines; nothing is read outside the transaction but what the window already
// holds from its lookup. The set-up saves one sale through the ledger and the
// same sale through the plain save and checks that both wrote the same rows.
// It is not a copy of the program's statements, so a ratio above 1 is work
// the program does beyond what the task needs.
//
// Counters: medians in microseconds and the ratio program / plain. The
// lookup is timed twice: its statements alone (the reads the window's Enter
// runs, through the program's own functions) and the whole handler, whose
// ratio also holds the widgets' work. The painted lookup also reports shown_us,
// Enter to the member painted on the window. The saves also report the CPU
// time each took (module_cpu_us, plain_cpu_us, cpu_ratio: the work without
// the wait for the disk) and time one raw disk sync of a page (fsync_us,
// fsync_ratio = save / sync), as information. In WAL mode a commit syncs the
// -wal file, not the main file: the main file stays clean, so an fdatasync
// of it costs next to nothing and says nothing. Writing into the live -wal
// to dirty it could corrupt the log, and syncing it after the program's
// commit finds it already clean. So the raw sync is a 4 KB block rewritten in
// place in a scratch file beside the database (same file system, size never
// changes) followed by fdatasync: one page reaching the disk.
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
#include <QTest>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <random>
#include <sqlite3.h>
#include <string_view>
#include <unistd.h>

namespace {

using namespace bench;

struct Sale {
    QString card, name, mobile, type, introducer;
};

// ---- the plain baseline: SQLite's own API, each statement prepared once ----

// The books' rule for a relative change of a card's points or balance,
// written again here for the plain save: the decimal sum of the two values as
// shown (15 significant digits), read back as the nearest double.
std::string_view shownText(double v, char (&text)[64])
{
    const char *end = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 15).ptr;
    return {text, size_t(end - text)};
}

double shownValue(double v)
{
    char text[64];
    const std::string_view s = shownText(v, text);
    double back = 0;
    std::from_chars(s.data(), s.data() + s.size(), back);
    return back;
}

int placesShown(double v)
{
    char text[64];
    std::string_view mantissa = shownText(v, text);
    int exponent = 0;
    if (const size_t e = mantissa.find('e'); e != mantissa.npos) {
        const size_t digits = e + 1 + (mantissa[e + 1] == '+' ? 1 : 0);
        std::from_chars(mantissa.data() + digits, mantissa.data() + mantissa.size(), exponent);
        mantissa = mantissa.substr(0, e);
    }
    const size_t dot = mantissa.find('.');
    const int fraction = dot == mantissa.npos ? 0 : int(mantissa.size() - dot - 1);
    return std::clamp(fraction - exponent, 0, 30);
}

double shownSum(double a, double b)
{
    if (!std::isfinite(a) || !std::isfinite(b))
        return a + b;
    const int places = std::max(placesShown(a), placesShown(b));
    char text[400];
    const char *end =
        std::to_chars(text, text + sizeof text, shownValue(a) + shownValue(b), std::chars_format::fixed, places).ptr;
    double sum = 0;
    std::from_chars(text, end, sum);
    sum = shownValue(sum);
    return sum == 0 ? 0.0 : sum;
}

// shown_sum(value, change) for the plain save's UPDATE: NULL stays NULL.
void shownSumSql(sqlite3_context *cx, int, sqlite3_value **v)
{
    if (sqlite3_value_type(v[0]) == SQLITE_NULL)
        sqlite3_result_null(cx);
    else
        sqlite3_result_double(cx, shownSum(sqlite3_value_double(v[0]), sqlite3_value_double(v[1])));
}

void bindValue(sqlite3_stmt *st, int i, const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::UnknownType: sqlite3_bind_null(st, i); return;
    case QMetaType::Double: sqlite3_bind_double(st, i, v.toDouble()); return;
    case QMetaType::Int:
    case QMetaType::LongLong: sqlite3_bind_int64(st, i, v.toLongLong()); return;
    default: {
        const QString t = v.toString();
        sqlite3_bind_text16(st, i, t.utf16(), int(t.size() * 2), SQLITE_TRANSIENT);
    }
    }
}

// A row as typed text, for comparing what two saves wrote.
QString rowText(sqlite3_stmt *st)
{
    QStringList values;
    for (int c = 0; c < sqlite3_column_count(st); ++c) {
        switch (sqlite3_column_type(st, c)) {
        case SQLITE_NULL: values << QStringLiteral("NULL"); break;
        case SQLITE_INTEGER: values << QStringLiteral("i:%1").arg(sqlite3_column_int64(st, c)); break;
        case SQLITE_FLOAT: values << QStringLiteral("r:") + QString::number(sqlite3_column_double(st, c), 'g', 17); break;
        case SQLITE_BLOB: values << QStringLiteral("b:%1").arg(sqlite3_column_bytes(st, c)); break;
        default:
            values << QStringLiteral("t:")
                          + QString::fromUtf16(static_cast<const char16_t *>(sqlite3_column_text16(st, c)),
                                               sqlite3_column_bytes16(st, c) / 2);
        }
    }
    return values.join(u'|');
}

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
        if (sqlite3_create_function(m_db, "shown_sum", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, shownSumSql,
                                    nullptr, nullptr)
            != SQLITE_OK)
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

    // Binds the values (parameter i + 1 gets values[i]; a null QVariant is
    // NULL), steps to the end and resets; `row` sees each row.
    template <typename Row = void (*)(sqlite3_stmt *)>
    void run(const char *sql, std::initializer_list<QVariant> values, Row row = [](sqlite3_stmt *) {})
    {
        sqlite3_stmt *st = statement(sql);
        int i = 0;
        for (const QVariant &v : values)
            bindValue(st, ++i, v);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            row(st);
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        if (rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(m_db));
    }

    // Every row of a statement prepared for this one run, as typed text.
    QStringList dump(const QString &sql, const QVariantList &values = {})
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare16_v2(m_db, sql.utf16(), -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        for (int i = 0; i < values.size(); ++i)
            bindValue(st, i + 1, values[i]);
        QStringList rows;
        while (sqlite3_step(st) == SQLITE_ROW)
            rows << rowText(st);
        sqlite3_finalize(st);
        return rows;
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
    std::map<const char *, sqlite3_stmt *> m_statements; // keyed by the literals below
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

// The benchmark's sale: 90 in cash for three goods lines of 30, earning 90
// points on a type with points (as the window's lookup showed it), with an
// introducer who gets the settings' share (贡献), on cards that follow their
// points.
constexpr double kAmount = 90, kPoints = 90, kLineAmount = 30;
constexpr int kLines = 3;
const QString kOperator = QStringLiteral("收银员");

// A card's points changed by the books' decimal sum, in one statement that
// also says whether the card exists and returns its type, name, whether it
// follows its points and the type its new points reach.
const char *const kPlainCard =
    "UPDATE 会员卡信息 SET 积分 = shown_sum(积分, ?) WHERE 卡号 = ? "
    "RETURNING 会员卡类别, 会员姓名, 变卡, "
    "(SELECT 卡类别 FROM 卡类别 WHERE 积分区间下 <= 会员卡信息.积分 ORDER BY 积分区间下 DESC, 卡类别 LIMIT 1)";

struct PlainCard {
    bool found = false;
    QString type, name, reached;
    bool follows = false;
};

PlainCard plainCard(const QString &card, double points)
{
    PlainCard c;
    shop_->plain.run(kPlainCard, {points, card}, [&](sqlite3_stmt *st) {
        c.found = true;
        c.type = textAt(st, 0);
        c.name = textAt(st, 1);
        c.follows = sqlite3_column_int(st, 2) != 0;
        c.reached = textAt(st, 3);
    });
    return c;
}

// The minimal save of the benchmark's sale (see the header); the window's
// save also shows the next number afterwards (`shownNext`). Returns the
// document number.
QString plainSale(const Sale &sale, const QString &date, const QString &time, bool shownNext)
{
    Plain &p = shop_->plain;
    const QVariant note; // none typed: NULL
    p.run("BEGIN IMMEDIATE", {});
    QString doc;
    try {
        double contribution = 0;
        bool sms = true;
        p.run("UPDATE docnumber SET last = last + 1 WHERE id = 1 "
              "RETURNING last, (SELECT 贡献 FROM 系统设置), (SELECT 发送消费短信 FROM 系统设置)",
              {}, [&](sqlite3_stmt *st) {
                  doc = documentText(sqlite3_column_int64(st, 0));
                  contribution = sqlite3_column_double(st, 1);
                  sms = sqlite3_column_int(st, 2) != 0;
              });
        if (doc.isEmpty() || sms || !(contribution > 0))
            throw std::runtime_error("the plain save expects a counter, no sale SMS and an introducer's share");
        const PlainCard member = plainCard(sale.card, kPoints);
        if (!member.found)
            throw std::runtime_error("card gone");
        p.run("INSERT INTO 收款记录 (金额, 日期, 时间, 类别, 经手人) VALUES (?, ?, ?, '现金', ?)",
              {kAmount, date, time, kOperator});
        const double share = kPoints * contribution;
        const PlainCard intro = plainCard(sale.introducer, share);
        p.run("INSERT INTO 流水记录 (会员卡类型, 会员姓名, 备注, 编号, 卡号, 增减积分, 增减原因, 日期, 时间, 经手人) "
              "VALUES (?1, ?2, ?3, ?4, ?5, ?6, '购物消费', ?7, ?8, ?9), (?10, ?11, ?3, ?4, ?12, ?13, '团队贡献', ?7, ?8, ?9)",
              {sale.type, sale.name, note, doc, sale.card, kPoints, date, time, kOperator, intro.type, intro.name,
               sale.introducer, share});
        static_assert(kLines == 3);
        const QString goods = QStringLiteral("商品"), unit = QStringLiteral("件");
        p.run("INSERT INTO 消费记录 (付款方式, 移动电话, 会员卡类型, 备注, 编号, 卡号, 会员姓名, 商品, 单位, 数量, 消费金额, "
              "增减原因, 日期, 时间, 经手人) VALUES "
              "('现金', ?1, ?2, ?3, ?4, ?5, ?6, ?10, ?11, ?12, ?13, '购物消费', ?7, ?8, ?9), "
              "('现金', ?1, ?2, ?3, ?4, ?5, ?6, ?14, ?15, ?16, ?17, '购物消费', ?7, ?8, ?9), "
              "('现金', ?1, ?2, ?3, ?4, ?5, ?6, ?18, ?19, ?20, ?21, '购物消费', ?7, ?8, ?9)",
              {sale.mobile, sale.type, note, doc, sale.card, sale.name, date, time, kOperator, goods, unit, 1.0,
               kLineAmount, goods, unit, 1.0, kLineAmount, goods, unit, 1.0, kLineAmount});
        for (const auto &[card, held] : {std::pair{sale.card, member}, std::pair{sale.introducer, intro}})
            if (held.follows && !held.reached.isEmpty() && held.reached != held.type)
                p.run("UPDATE 会员卡信息 SET 会员卡类别 = ? WHERE 卡号 = ?", {held.reached, card});
        p.run("COMMIT", {});
    } catch (...) {
        p.run("ROLLBACK", {});
        throw;
    }
    if (shownNext)
        benchmark::DoNotOptimize(plainNextDocumentNumber());
    return doc;
}

// The same sale as the ledger takes it.
ledger::Sale ledgerSale(const Sale &sale)
{
    ledger::Sale in;
    in.card = sale.card;
    in.memberName = sale.name;
    in.mobile = sale.mobile;
    in.cardType = sale.type;
    in.introducer = sale.introducer;
    in.amount = data::formatNumber(kAmount);
    in.points = data::formatNumber(kPoints);
    in.operatorName = kOperator;
    for (int k = 0; k < kLines; ++k)
        in.lines.push_back({QStringLiteral("类别"), QStringLiteral("690"), QStringLiteral("商品"), QStringLiteral("件"),
                            QStringLiteral("1"), data::formatNumber(kLineAmount)});
    return in;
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

// One timed run of a save: its wall time and its CPU time.
template <typename Save>
void timeSave(std::vector<double> &wall, std::vector<double> &cpu, Save save)
{
    const double c0 = threadCpuSeconds();
    const auto t0 = Clock::now();
    save();
    wall.push_back(secondsSince(t0));
    cpu.push_back(threadCpuSeconds() - c0);
}

// F2 to the saved sale, the window's whole save (success message, reset,
// next number preview included), against the plain save of another card
// followed by the next number. The two take turns at going first, after the
// window's sale is entered (card swiped, three goods scanned).
void BM_SaleSave_Window(benchmark::State &state)
{
    Txiaofeijifen *w = shop_->window;
    Pair pair;
    size_t i = 0;
    const QString date = data::dateText(platform::today());
    const QString time = data::timeText(platform::now().time());
    for (auto _ : state) {
        const Sale &sale = shop_->sales[i++ % shop_->sales.size()];
        const Sale &other = shop_->sales[(i + shop_->sales.size() / 2) % shop_->sales.size()];
        swipe(sale.card);
        for (int k = 0; k < kLines; ++k)
            scan(shop_->goods[(i * kLines + size_t(k)) % shop_->goods.size()]);
        shop_->program->messages.clear();
        const bool windowFirst = i % 2;
        try {
            for (int k = 0; k < 2; ++k) {
                if ((k == 0) == windowFirst)
                    timeSave(pair.module, pair.moduleCpu, [&] { QTest::keyClick(w->Edit7, Qt::Key_F2); });
                else
                    timeSave(pair.plain, pair.plainCpu, [&] { plainSale(other, date, time, true); });
            }
        } catch (const std::exception &e) {
            state.SkipWithError(e.what());
            break;
        }
        if (shop_->program->messages != QStringList{QStringLiteral("刷卡消费，增加积分成功！")}) {
            state.SkipWithError(qPrintable(shop_->program->messages.join(u'|')));
            break;
        }
        pair.sync.push_back(timeSync());
        state.SetIterationTime(pair.module.back());
    }
    pair.report(state);
    state.counters["median_us"] = median(pair.module) * 1e6;
}
BENCHMARK(BM_SaleSave_Window)->UseManualTime()->Iterations(300);

// The ledger's sale alone: the same sale as the plain save, without the
// window's lookups and messages, the two taking turns at going first.
void BM_SaleSave_Ledger(benchmark::State &state)
{
    Pair pair;
    size_t i = 0;
    const QString date = data::dateText(platform::today());
    const QString time = data::timeText(platform::now().time());
    data::Connection &c = *DM1->ADOConnection1;
    for (auto _ : state) {
        const Sale &sale = shop_->sales[i++ % shop_->sales.size()];
        const ledger::Sale in = ledgerSale(sale);
        const bool ledgerFirst = i % 2;
        try {
            for (int k = 0; k < 2; ++k) {
                if ((k == 0) == ledgerFirst)
                    timeSave(pair.module, pair.moduleCpu, [&] { benchmark::DoNotOptimize(ledger::recordSale(c, in)); });
                else
                    timeSave(pair.plain, pair.plainCpu, [&] { plainSale(sale, date, time, false); });
            }
        } catch (const std::exception &e) { // platform::Error too
            state.SkipWithError(e.what());
            break;
        }
        pair.sync.push_back(timeSync());
        state.SetIterationTime(pair.module.back());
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

// The plain save must do the ledger's whole job: the same sale is saved once
// by each, from the same cards, and every row either wrote (the document
// number aside) must be the same.
void checkSameRows()
{
    Plain &p = shop_->plain;
    const Sale &sale = shop_->sales.front();
    const QVariantList cards = {sale.card, sale.introducer};
    const QStringList tables = {QStringLiteral("收款记录"), QStringLiteral("流水记录"), QStringLiteral("消费记录"),
                                QStringLiteral("储值卡刷卡记录")};
    auto saved = [&](const std::function<QString()> &save) {
        std::map<QString, QString> last;
        for (const QString &t : tables)
            last[t] = p.dump(QStringLiteral("SELECT max(rowid) FROM %1").arg(t)).value(0).mid(2);
        const QString smsBefore = p.dump(QStringLiteral("SELECT max(rowid) FROM sms_send")).value(0).mid(2);
        const QString document = save();
        QStringList rows;
        for (const QString &t : tables)
            for (const QString &r : p.dump(QStringLiteral("SELECT * FROM %1 WHERE rowid > ?").arg(t), {last[t].toLongLong()}))
                rows << t + u' ' + r;
        for (const QString &r : p.dump(QStringLiteral("SELECT mobile, msg, state FROM sms_send WHERE rowid > ?"),
                                       {smsBefore.toLongLong()}))
            rows << QStringLiteral("sms_send ") + r;
        for (const QString &r : p.dump(QStringLiteral("SELECT * FROM 会员卡信息 WHERE 卡号 IN (?, ?) ORDER BY 卡号"), cards))
            rows << QStringLiteral("会员卡信息 ") + r;
        return rows.replaceInStrings(QStringLiteral("t:") + document, QStringLiteral("t:DOC"));
    };
    const QStringList heldCards =
        p.dump(QStringLiteral("SELECT 卡号, 积分, 会员卡类别 FROM 会员卡信息 WHERE 卡号 IN (?, ?)"), cards);

    QString date, time;
    const QStringList byLedger = saved([&] {
        const QString document = ledger::recordSale(*DM1->ADOConnection1, ledgerSale(sale));
        const QStringList taken = p.dump(QStringLiteral("SELECT 日期, 时间 FROM 收款记录 ORDER BY rowid DESC LIMIT 1"));
        const QStringList dayAndTime = taken.value(0).split(u'|');
        date = dayAndTime.value(0).mid(2);
        time = dayAndTime.value(1).mid(2);
        return document;
    });
    // The cards as they were before, for the plain save.
    for (const QString &held : heldCards) {
        const QStringList v = held.split(u'|');
        p.dump(QStringLiteral("UPDATE 会员卡信息 SET 积分 = ?, 会员卡类别 = ? WHERE 卡号 = ?"),
               {v.value(1).mid(2).toDouble(), v.value(2).mid(2), v.value(0).mid(2)});
    }
    const QStringList byPlain = saved([&] { return plainSale(sale, date, time, false); });
    check(!byLedger.isEmpty() && byLedger == byPlain,
          QStringLiteral("the plain save writes other rows than the ledger's:\nledger:\n%1\nplain:\n%2")
              .arg(byLedger.join(u'\n'), byPlain.join(u'\n')));
}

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
                         "WHERE 变卡 = 1 AND 介绍人卡号 <> '' AND 介绍人卡号 <> 卡号",
                         {}, [&](sqlite3_stmt *st) {
                             all.push_back({textAt(st, 0), textAt(st, 1), textAt(st, 2), textAt(st, 3), textAt(st, 4)});
                         });
        check(!all.empty(), QStringLiteral("no member with an introducer who follows points"));
        std::shuffle(all.begin(), all.end(), rng);
        all.resize(std::min<size_t>(all.size(), 2000));
        shop_->sales = std::move(all);
    }

    shop_->program = std::make_unique<Program>(
        shop_->files, kOperator,
        QStringLiteral("UPDATE 系统设置 SET 贡献 = 0.1, 打印小票 = 0, 端口 = '无', 发送消费短信 = 0"));
    checkSameRows();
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
