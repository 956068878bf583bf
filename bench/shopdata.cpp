/*
 * Fills a benchmark SQLite database with repeatable shop data: card types, goods, members (some
 * with an earlier member as introducer), card replacement and loss records, then sales. Each sale
 * writes its goods lines, one or two journal rows, and either a cash takings row or a stored-value
 * swipe row. generate does all of this in one transaction through the Insert helper. cacheKey
 * hashes the schema SQL together with the Size and the generator version. prepare either generates
 * straight into the path or fills a cache file named by that key and copies it in, returning
 * "table count" lines either way.
 */
#include "bench/shopdata.h"

#include "data/schema.h"
#include "data/statements.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>
#include <random>
#include <sqlite3.h>
#include <stdexcept>
#include <string>

namespace shop {

namespace {

// Bump when the generated rows change.
constexpr int kGeneratorVersion = 1;

[[noreturn]] void fail(sqlite3 *db, const std::string &what)
{
    // With a null handle there is no SQLite message to read, so the text "no database" is used
    // instead.
    throw std::runtime_error(what + ": " + (db ? sqlite3_errmsg(db) : "no database"));
}

void run(sqlite3 *db, const char *sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        // sqlite3_exec may leave err null even on failure, so "?" stands in for the message.
        const std::string text = err ? err : "?";
        sqlite3_free(err);
        throw std::runtime_error(std::string(sql) + ": " + text);
    }
}

// One prepared INSERT, bound by position and run once per row.
class Insert {
public:
    Insert(sqlite3 *db, const char *sql) : m_db(db)
    {
        // The statement is prepared once and reused for every row, so SQLITE_PREPARE_PERSISTENT
        // tells SQLite it will live long.
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr) != SQLITE_OK)
            fail(db, sql);
    }
    ~Insert() { sqlite3_finalize(m_stmt); }
    Insert(const Insert &) = delete;
    Insert &operator=(const Insert &) = delete;

    // Each bind call advances m_col, so chained calls must follow the order of the ? placeholders
    // exactly.
    Insert &text(const std::string &v)
    {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so temporaries such as "sp" + number may
        // die before step().
        sqlite3_bind_text(m_stmt, ++m_col, v.data(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Insert &real(double v)
    {
        sqlite3_bind_double(m_stmt, ++m_col, v);
        return *this;
    }
    Insert &integer(qint64 v)
    {
        sqlite3_bind_int64(m_stmt, ++m_col, v);
        return *this;
    }
    Insert &null()
    {
        sqlite3_bind_null(m_stmt, ++m_col);
        return *this;
    }
    void step()
    {
        if (sqlite3_step(m_stmt) != SQLITE_DONE)
            fail(m_db, "insert");
        // Reset and cleared bindings, with m_col back to 0, let the next row bind again from
        // column 1.
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        m_col = 0;
    }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
    int m_col = 0;
};

std::string utf8(const QString &s) { return s.toStdString(); }

std::string padded(qint64 n)
{
    char buf[32];
    // Zero-padded to ten digits, so text order matches number order: 42 becomes "0000000042".
    std::snprintf(buf, sizeof buf, "%010lld", static_cast<long long>(n));
    return buf;
}

std::string timeOfDay(int seconds)
{
    char buf[16];
    // Seconds since midnight to hh:mm:ss; 45296 gives 12:34:56.
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return buf;
}

// Rounds to two decimals: 1.234 becomes round(123.4)/100 = 1.23.
double cents(double v) { return std::round(v * 100.0) / 100.0; }

struct CardType {
    const char *name;
    double lower, upper, factor;
    bool discount;
};
const CardType kTypes[] = {
    {"普通卡", 0, 999, 1, false},
    {"银卡", 1000, 4999, 0.95, true},
    {"金卡", 5000, 19999, 0.9, true},
    {"钻石卡", 20000, 1e9, 0.85, true},
};

int typeForPoints(double points)
{
    int t = 0;
    // Only lower bounds are compared, and they ascend, so the last type reached wins: 1500 points
    // passes 0 and 1000 and gives index 1, while 999.5 stays at 0.
    for (int i = 0; i < 4; ++i)
        if (kTypes[i].lower <= points)
            t = i;
    return t;
}

struct Member {
    std::string card, name, mobile;
    int type = 0;
    int introducer = -1;
};

struct Goods {
    std::string code, name, unit, category;
    double price = 0;
};

qint64 countRows(sqlite3 *db, const char *table)
{
    sqlite3_stmt *s = nullptr;
    const std::string sql = std::string("SELECT COUNT(*) FROM ") + table;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK)
        fail(db, sql);
    qint64 n = 0;
    if (sqlite3_step(s) == SQLITE_ROW)
        n = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    return n;
}

} // namespace

// Member 5 gets card "1000005".
QString cardNo(int member) { return QString::number(1000000 + member); }
QString goodsCode(int goods) { return QString::number(6900000 + goods); }

QStringList generate(const QString &path, const Size &size)
{
    data::createDatabaseFile(path, kPassword);
    QElapsedTimer clock;
    clock.start();

    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // A failed open can still allocate a handle, which must be closed.
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + path.toStdString());
    }
    // Closes the handle on every exit, including throws from run, Insert or fail.
    struct Closer {
        sqlite3 *db;
        ~Closer() { sqlite3_close(db); }
    } closer{db};

    // A throw-away bulk load: no journal, no syncs, the indexes kept in memory.
    run(db, "PRAGMA journal_mode=OFF");
    run(db, "PRAGMA synchronous=OFF");
    // A negative cache_size is in KiB, so this asks for about 2 GB of page cache.
    run(db, "PRAGMA cache_size=-2000000");
    run(db, "PRAGMA temp_store=MEMORY");
    run(db, "BEGIN");

    // A fixed seed makes the same Size produce the same rows, which lets cacheKey stand for the
    // file's content.
    std::mt19937_64 rng(20240305);
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };

    const QDate firstDay(2021, 1, 1);
    constexpr int kDays = 1100;
    std::vector<std::string> days;
    // kDays + 1 dates, so any index from 0 to kDays is valid.
    for (int d = 0; d <= kDays; ++d)
        days.push_back(utf8(firstDay.addDays(d).toString(QStringLiteral("yyyy-MM-dd"))));

    {
        Insert type(db, "INSERT INTO 卡类别 (卡类别, 积分, 打折, 储值, 积分比例, 折扣率, 需要密码, 积分区间下, 积分区间上, "
                        "允许兑换礼品, 允许返现金) VALUES (?, 1, ?, 1, 1, ?, 0, ?, ?, 1, 1)");
        for (const CardType &t : kTypes)
            type.text(t.name).integer(t.discount).real(t.factor).real(t.lower).real(t.upper).step();
    }

    std::vector<Goods> goods;
    {
        const char *units[] = {"件", "斤", "盒", "瓶"};
        const char *categories[] = {"食品", "日用", "饮料", "水果"};
        Insert ins(db, "INSERT INTO 商品档案 (商品编号, 商品名称, 拼音编码, 单位, 所属类别, 预设单价) VALUES (?, ?, ?, ?, ?, ?)");
        for (int g = 0; g < size.goods; ++g) {
            Goods x{utf8(goodsCode(g)), "商品" + std::to_string(g), units[g % 4], categories[(g / 4) % 4],
                    double(uniform(100, 20000)) / 100.0};
            ins.text(x.code).text(x.name).text("sp" + std::to_string(g)).text(x.unit).text(x.category).real(x.price).step();
            goods.push_back(std::move(x));
        }
    }

    std::vector<Member> members;
    members.reserve(size_t(size.members));
    {
        Insert ins(db, "INSERT INTO 会员卡信息 (卡号, 会员卡类别, 会员姓名, 积分, 性别, 证件类型, 证件号码, 会员生日, 地址, "
                       "移动电话, 介绍人卡号, 介绍人姓名, 加入日期, 变卡, 卡内金额, 储值卡密码, 生日, 挂失标志) "
                       "VALUES (?, ?, ?, ?, ?, '身份证', ?, ?, ?, ?, ?, ?, ?, ?, ?, '', ?, 0)");
        std::lognormal_distribution<double> pointsDist(6.5, 1.6);
        for (int i = 0; i < size.members; ++i) {
            Member m;
            m.card = utf8(cardNo(i));
            m.name = "会员" + std::to_string(i);
            char mobile[16];
            std::snprintf(mobile, sizeof mobile, "13%09d", uniform(0, 999999999));
            m.mobile = mobile;
            // The lognormal draw is capped at 60000 and rounded to cents before it picks the card
            // type.
            const double points = cents(std::min(pointsDist(rng), 60000.0));
            m.type = typeForPoints(points);
            // An introducer is always an earlier member, so members[introducer] already exists
            // when it is bound below.
            if (i > 0 && chance(0.3))
                m.introducer = uniform(0, i - 1);
            const QDate birthday = QDate(1950, 1, 1).addDays(uniform(0, 365 * 55));
            ins.text(m.card)
                .text(kTypes[m.type].name)
                .text(m.name)
                .real(points)
                .text(chance(0.5) ? "男" : "女")
                .text("3301" + std::to_string(100000000000LL + i))
                .text(utf8(birthday.toString(QStringLiteral("yyyy-MM-dd"))))
                .text("某市某路" + std::to_string(uniform(1, 999)) + "号")
                .text(m.mobile);
            if (m.introducer >= 0)
                ins.text(members[size_t(m.introducer)].card).text(members[size_t(m.introducer)].name);
            else
                ins.null().null();
            ins.text(days[size_t(uniform(0, kDays))])
                .integer(chance(0.5))
                .real(cents(uniform(0, 300000) / 100.0))
                .text(std::to_string(birthday.month()) + "-" + std::to_string(birthday.day()))
                .step();
            members.push_back(std::move(m));
        }
    }

    {
        Insert replaced(db, "INSERT INTO 换卡记录 (原有金额, 旧卡号, 新卡号, 会员姓名, 原有积分, 日期, 时间, 经手人) "
                            "VALUES (0, ?, ?, ?, 0, ?, '10:00:00', '收银员')");
        for (int k = 0; k < size.replacedCards; ++k) {
            const Member &m = members[size_t(uniform(0, size.members - 1))];
            replaced.text(std::to_string(900000 + k)).text(m.card).text(m.name).text(days[size_t(uniform(0, kDays))]).step();
        }
        Insert lost(db, "INSERT INTO 挂失记录 (卡号, 会员姓名, 挂失日期, 挂失时间, 挂失经手人, 取消挂失日期, 取消挂失时间, "
                        "取消挂失经手人) VALUES (?, ?, ?, '11:00:00', '收银员', ?, '12:00:00', '收银员')");
        for (int k = 0; k < size.replacedCards / 2; ++k) {
            const Member &m = members[size_t(uniform(0, size.members - 1))];
            // The day is drawn up to kDays - 1 so that day + 1, the cancel date, stays inside
            // days.
            const int day = uniform(0, kDays - 1);
            lost.text(m.card).text(m.name).text(days[size_t(day)]).text(days[size_t(day + 1)]).step();
        }
    }

    Insert journal(db, "INSERT INTO 流水记录 (会员卡类型, 备注, 编号, 卡号, 会员姓名, 增减积分, 增减原因, 日期, 时间, 经手人) "
                       "VALUES (?, '', ?, ?, ?, ?, ?, ?, ?, '收银员')");
    Insert line(db, "INSERT INTO 消费记录 (付款方式, 移动电话, 会员卡类型, 备注, 编号, 卡号, 会员姓名, 商品, 单位, 数量, "
                    "消费金额, 增减原因, 日期, 时间, 经手人) VALUES (?, ?, ?, '', ?, ?, ?, ?, ?, ?, ?, '购物消费', ?, ?, '收银员')");
    Insert takings(db, "INSERT INTO 收款记录 (金额, 日期, 时间, 类别, 经手人) VALUES (?, ?, ?, '现金', '收银员')");
    Insert swipe(db, "INSERT INTO 储值卡刷卡记录 (时间, 备注, 编号, 卡号, 会员姓名, 总金额, 日期, 经手人) "
                     "VALUES (?, '', ?, ?, ?, ?, ?, '收银员')");

    // Sales in document order, spread over the days; about one sales line per
    // journal row (a sale with an introducer has two journal rows).
    const double expectedDocuments = double(size.journalRows) / 1.3;
    qint64 journalRows = 0, lines = 0, swipes = 0, document = 0;
    while (journalRows < size.journalRows) {
        ++document;
        // Sales spread evenly over the days: with 2,000,000 journal rows, expectedDocuments is
        // about 1,538,462, so document 769,231 lands on day 550. The min keeps the last sales on
        // day kDays.
        const int day = std::min(kDays, int(double(document) * kDays / expectedDocuments));
        const std::string &date = days[size_t(day)];
        // Times start at 09:00 and wrap within twelve hours: document 1 gives 32400 + 7919 =
        // 40319, which is 11:11:59.
        const std::string time = timeOfDay(9 * 3600 + int(document * 7919 % (12 * 3600)));
        const std::string doc = padded(document);
        const Member &m = members[size_t(uniform(0, size.members - 1))];
        const CardType &type = kTypes[m.type];
        // A swipe is only chosen while the swipe budget lasts, so swipes never exceed size.swipes.
        const bool cash = !(swipes < size.swipes && chance(0.34));
        const char *payment = cash ? "现金" : "储值卡";

        // Two journal rows are written only if both fit, so journalRows stops exactly at
        // size.journalRows.
        const bool withIntroducer = m.introducer >= 0 && journalRows + 2 <= size.journalRows;
        const qint64 journalHere = withIntroducer ? 2 : 1;
        // Keep the lines level with the journal rows: at most three per sale.
        const qint64 owed = journalRows + journalHere - lines;
        qint64 count = journalRows + journalHere >= size.journalRows ? owed : owed + uniform(-1, 1);
        count = std::clamp<qint64>(count, 1, 3);

        double amount = 0;
        for (qint64 k = 0; k < count; ++k) {
            const Goods &g = goods[size_t(uniform(0, size.goods - 1))];
            const int quantity = uniform(1, 3);
            // The card type's factor discounts each line before rounding, so the sale amount is a
            // sum of rounded lines, rounded again.
            const double lineAmount = cents(g.price * quantity * type.factor);
            amount += lineAmount;
            line.text(payment).text(m.mobile).text(type.name).text(doc).text(m.card).text(m.name).text(g.name)
                .text(g.unit).real(quantity).real(lineAmount).text(date).text(time).step();
        }
        amount = cents(amount);
        lines += count;

        journal.text(type.name).text(doc).text(m.card).text(m.name).real(amount).text("购物消费").text(date).text(time).step();
        if (withIntroducer) {
            const Member &intro = members[size_t(m.introducer)];
            // The introducer's row credits a tenth of the sale amount under the introducer's own
            // card type.
            journal.text(kTypes[intro.type].name).text(doc).text(intro.card).text(intro.name).real(amount * 0.1)
                .text("团队贡献").text(date).text(time).step();
        }
        journalRows += journalHere;

        if (cash) {
            takings.real(amount).text(date).text(time).step();
        } else {
            swipe.text(time).text(doc).text(m.card).text(m.name).real(amount).text(date).step();
            ++swipes;
        }
        // Progress goes to stderr every 200,000 sales, with the elapsed seconds.
        if (document % 200000 == 0)
            std::fprintf(stderr, "  ... %lld sales (%.0f s)\n", static_cast<long long>(document),
                         double(clock.elapsed()) / 1000.0);
    }

    // The numbers the generated bills took are taken.
    run(db, "UPDATE docnumber SET last = (SELECT MAX(CAST(编号 AS INTEGER)) FROM 流水记录)");
    // The commit comes only after the document-number update, so both land together.
    run(db, "COMMIT");
    // Switched to WAL only after the bulk load, which ran without a journal.
    run(db, "PRAGMA journal_mode=WAL");

    QStringList counts;
    for (const char *t : {"会员卡信息", "流水记录", "消费记录", "储值卡刷卡记录", "收款记录", "商品档案", "换卡记录"})
        counts << QStringLiteral("%1 %2").arg(QString::fromUtf8(t)).arg(countRows(db, t));
    std::fprintf(stderr, "  generated in %.1f s\n", double(clock.elapsed()) / 1000.0);
    return counts;
}

QString cacheKey(const Size &size)
{
    // A fresh schema is built in a temporary folder so the key follows the schema code as it is
    // now, not any existing file.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("schema.mdb"));
    data::createDatabaseFile(path, kPassword);
    QByteArray schema;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        // Ordered by name, so the dump, and thus the hash, does not depend on creation order.
        data::Statement q(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY name"));
        while (q.next())
            schema += q.value(0).toString().toUtf8() + '\n';
    }
    sqlite3_close(db);
    schema += QStringLiteral("v%1 %2 %3 %4 %5 %6")
                  .arg(kGeneratorVersion)
                  .arg(size.members)
                  .arg(size.journalRows)
                  .arg(size.swipes)
                  .arg(size.goods)
                  .arg(size.replacedCards)
                  .toUtf8();
    // The first 16 hex digits of the SHA-1 become the file-name key.
    return QString::fromLatin1(QCryptographicHash::hash(schema, QCryptographicHash::Sha1).toHex().left(16));
}

QStringList prepare(const QString &path, const Size &size)
{
    const QString cacheDir = qEnvironmentVariable("HUIYUAN_BENCH_CACHE");
    if (cacheDir.isEmpty()) {
        std::fprintf(stderr, "Generating the shop (set HUIYUAN_BENCH_CACHE to a folder to keep it) ...\n");
        return generate(path, size);
    }
    QDir().mkpath(cacheDir);
    // The file name carries the key, so a different schema or Size never matches an old file.
    const QString cached = QDir(cacheDir).filePath(QStringLiteral("shop-%1.mdb").arg(cacheKey(size)));
    if (!QFileInfo::exists(cached)) {
        std::fprintf(stderr, "Generating the shop into %s ...\n", qPrintable(cached));
        // The database is generated under a .part name and renamed only when complete, so a killed
        // run never leaves a partial file under the cached name.
        const QString partial = cached + QStringLiteral(".part");
        // Any stale .part file from an earlier run is removed before generating.
        QFile::remove(partial);
        generate(partial, size);
        if (!QFile::rename(partial, cached))
            throw std::runtime_error("cannot keep " + cached.toStdString());
    }
    std::fprintf(stderr, "Copying the shop from %s ...\n", qPrintable(cached));
    if (!QFile::copy(cached, path))
        throw std::runtime_error("cannot copy " + cached.toStdString());
    // The copied file is set to owner read/write, whatever permissions the cache file had.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    sqlite3 *db = nullptr;
    QStringList counts;
    // If the read-only open fails, the returned list is simply empty.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
        for (const char *t : {"会员卡信息", "流水记录", "消费记录", "储值卡刷卡记录", "收款记录", "商品档案", "换卡记录"})
            counts << QStringLiteral("%1 %2").arg(QString::fromUtf8(t)).arg(countRows(db, t));
    sqlite3_close(db);
    return counts;
}

} // namespace shop
