// The one way to SQLite inside the data module: leased statements, the
// binder, the column reader and the footer sum, through every path that
// reads or writes with them.
#include "data/connection.h"
#include "data/dberror.h"
#include "data/dm1frm.h"
#include "data/select.h"
#include "data/sharedquery.h"
#include "data/statements.h"
#include "data/statementticker.h"
#include "data/values.h"
#include "tests/support/datatest.h"

#include <QDate>
#include <QFile>
#include <QTime>
#include <cmath>
#include <functional>

#include <sqlite3.h>

namespace {

// NULL as every reader gives it.
void expectNull(const QVariant &v, const char *where)
{
    EXPECT_TRUE(v.isNull()) << where;
    EXPECT_EQ(v.typeId(), QMetaType::QString) << where;
}

// A sum as the footers keep it: whole millionths.
QString millionths(double x) { return data::formatNumber(std::round(x * 1e6) / 1e6); }

} // namespace

class StatementsTest : public DataTest {
protected:
    data::Connection &c() { return *DM1->ADOConnection1; }
    void addProbeRows(int n)
    {
        data::Transaction t(c());
        for (int i = 0; i < n; ++i)
            exec(QStringLiteral("INSERT INTO probe (x, y) VALUES (NULL, NULL)"));
        t.commit();
    }
};

// A statement is leased whole: two leases of one text step on statements of
// their own. Given back it is reset (its read ends, so another program can
// checkpoint the whole log) and its values cleared, and the next lease of
// the text gets it again.
TEST_F(StatementsTest, LeasesOfOneTextNeverShareAStatementAndComeBackReset)
{
    exec(QStringLiteral("INSERT INTO 会员卡信息 (卡号) VALUES ('A1'), ('A2'), ('A3')"));
    const QString read = QStringLiteral("SELECT 卡号 FROM 会员卡信息 WHERE 卡号 >= ? ORDER BY 卡号");
    sqlite3_stmt *kept = nullptr;
    {
        data::Statement a(c(), read);
        a.bind({QStringLiteral("A1")});
        ASSERT_TRUE(a.next());
        {
            data::Statement b(c(), read);
            EXPECT_NE(b.handle(), a.handle());
            b.bind({QStringLiteral("A3")});
            ASSERT_TRUE(b.next());
            EXPECT_EQ(b.value(0).toString(), QStringLiteral("A3"));
            kept = b.handle();
        }
        ASSERT_TRUE(a.next()) << "the other lease did not touch this one";
        EXPECT_EQ(a.value(0).toString(), QStringLiteral("A2"));
        EXPECT_TRUE(sqlite3_stmt_busy(a.handle()));
    }
    const quint64 prepared = c().statementsPrepared();
    {
        data::Statement again(c(), read);
        EXPECT_EQ(again.handle(), kept);
        EXPECT_FALSE(sqlite3_stmt_busy(again.handle())) << "reset when given back";
        EXPECT_FALSE(again.next()) << "its value cleared: 卡号 >= NULL";
        again.bind({QStringLiteral("A2")});
        ASSERT_TRUE(again.next());
    } // given back in the middle of its rows
    EXPECT_EQ(c().statementsPrepared(), prepared);

    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(databasePath()).constData(), &other, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr), SQLITE_OK);
    int logFrames = -1;
    EXPECT_EQ(sqlite3_wal_checkpoint_v2(other, "main", SQLITE_CHECKPOINT_TRUNCATE, &logFrames, nullptr), SQLITE_OK)
        << sqlite3_errmsg(other);
    EXPECT_EQ(logFrames, 0);
    sqlite3_close(other);
}

// Emptying the cache (a schema change) never finalizes a statement under
// the one who leased it; closing the handle does, and the lease then refuses
// to run instead of touching a finalized statement, and the file is closed
// for real (the last connection's close removes the log).
TEST_F(StatementsTest, ALeaseOutlivesASchemaChangeButNotTheHandle)
{
    exec(QStringLiteral("INSERT INTO 会员卡信息 (卡号) VALUES ('A1')"));
    const QString read = QStringLiteral("SELECT 卡号 FROM 会员卡信息");
    {
        data::Statement st(c(), read);
        exec(QStringLiteral("CREATE TABLE extra (x)"));
        EXPECT_EQ(c().cachedStatements(), 0);
        ASSERT_TRUE(st.next());
        EXPECT_EQ(st.value(0).toString(), QStringLiteral("A1"));
    }
    EXPECT_EQ(c().cachedStatements(), 0) << "a statement of the emptied cache is not kept";

    {
        data::Statement held(c(), read);
        c().close();
        EXPECT_FALSE(QFile::exists(databasePath() + QStringLiteral("-wal")));
        EXPECT_THROW(held.next(), data::DbError);
        EXPECT_THROW(held.bind({}), data::DbError);
    }
    ASSERT_TRUE(c().open(databasePath(), kDatabasePassword));
    EXPECT_THROW(data::Statement(c(), QStringLiteral("SELECT nothing FROM nowhere")), data::DbError);
    EXPECT_EQ(data::selectRows(c(), read).size(), 1u);
}

// One binder for every value, whichever way it goes in: a statement run on
// the connection, a read, a shared query. A null text is NULL and the empty
// text is text; yes-no, unsigned and float values go in as numbers, dates
// and times in their stored forms.
TEST_F(StatementsTest, EveryValueIsBoundOneWay)
{
    exec(QStringLiteral("CREATE TABLE probe (v)"));
    const QVariant null = data::nullValue();
    const struct {
        QVariant value;
        const char *type;
        QVariant back; // as the reader gives it
    } cases[] = {
        {QVariant(true), "integer", qlonglong(1)},
        {QVariant(false), "integer", qlonglong(0)},
        {QVariant(uint(4000000000u)), "integer", qlonglong(4000000000)},
        {QVariant(qint64(-3)), "integer", qlonglong(-3)},
        {QVariant(qulonglong(1) << 63), "real", 9223372036854775808.0},
        {QVariant(2.5f), "real", 2.5},
        {QVariant(0.1), "real", 0.1},
        {QVariant(), "null", null},
        {QVariant(QString()), "null", null},
        {QVariant(QStringLiteral("")), "text", QStringLiteral("")},
        {QVariant(QStringLiteral("会员 1")), "text", QStringLiteral("会员 1")},
        {QVariant(QByteArray()), "null", null},
        {QVariant(QByteArray("a\0b", 3)), "blob", QByteArray("a\0b", 3)},
        {QVariant(QDate(2024, 2, 29)), "text", QStringLiteral("2024-02-29")},
        {QVariant(QTime(8, 5, 3)), "text", QStringLiteral("08:05:03")},
        {QVariant(QDate()), "null", null},
    };
    auto expectBack = [](const QVariant &got, const QVariant &back, const char *where) {
        EXPECT_EQ(got.typeId(), back.typeId()) << where;
        EXPECT_EQ(got.isNull(), back.isNull()) << where;
        if (!back.isNull()) {
            EXPECT_EQ(got, back) << where;
        }
    };
    data::SharedQuery *q = DM1->ADOall;
    for (const auto &k : cases) {
        SCOPED_TRACE(k.value.typeName() ? k.value.typeName() : "invalid");
        SCOPED_TRACE(k.type);
        exec(QStringLiteral("DELETE FROM probe"));
        exec(QStringLiteral("INSERT INTO probe (v) VALUES (?)"), {k.value});
        const auto stored = data::firstRow(c(), QStringLiteral("SELECT typeof(v), v FROM probe"));
        ASSERT_TRUE(stored);
        EXPECT_EQ((*stored)[0].toString(), QString::fromLatin1(k.type));
        expectBack((*stored)[1], k.back, "stored by exec");
        expectBack(data::firstValue(c(), QStringLiteral("SELECT ?"), {k.value}).value(), k.back, "bound to a read");
        q->setSql(QStringLiteral("SELECT typeof(:v) AS t, :v AS v"));
        q->bindValue(QStringLiteral(":v"), k.value);
        q->open();
        EXPECT_EQ(q->text(QStringLiteral("t")), QString::fromLatin1(k.type));
        expectBack(q->value(QStringLiteral("v")), k.back, "bound to a shared query");
    }
    // Every value a statement takes, and no more.
    EXPECT_THROW(exec(QStringLiteral("INSERT INTO probe (v) VALUES (?)"), {}), data::DbError);
    EXPECT_THROW(exec(QStringLiteral("INSERT INTO probe (v) VALUES (?)"), {1, 2}), data::DbError);
    q->setSql(QStringLiteral("SELECT :a AS a"));
    q->bindValue(QStringLiteral(":b"), 1);
    EXPECT_THROW(q->open(), data::DbError);
}

// One reader: every kind of column reads back the same through a read, a
// shared query's held rows, its keyed pages, its copy and its pass, and NULL
// reads as a null text everywhere (so does a keyed row deleted since the open).
TEST_F(StatementsTest, NullAndEveryKindReadTheSameEverywhere)
{
    exec(QStringLiteral("CREATE TABLE probe (k INTEGER PRIMARY KEY, x, y)"));
    exec(QStringLiteral("INSERT INTO probe (k, x, y) VALUES (1, NULL, 1), (2, 7, 2), (3, 2.5, 3), (4, '文字', 4), "
                        "(5, X'0001', 5), (6, '', 6)"));
    const QVariantList expected{data::nullValue(), qlonglong(7), 2.5, QStringLiteral("文字"),
                                QByteArray("\0\1", 2), QStringLiteral("")};
    auto expectRows = [&](const QVariantList &got, const char *where) {
        ASSERT_EQ(got.size(), expected.size()) << where;
        expectNull(got[0], where);
        for (qsizetype i = 1; i < got.size(); ++i) {
            EXPECT_EQ(got[i], expected[i]) << where << " row " << i;
            EXPECT_EQ(got[i].typeId(), expected[i].typeId()) << where << " row " << i;
        }
    };
    const QString ordered = QStringLiteral("SELECT x FROM probe ORDER BY k");
    QVariantList read;
    for (const data::Row &r : data::selectRows(c(), ordered))
        read << r.value(QStringLiteral("x"));
    expectRows(read, "selectRows");
    expectNull(data::firstRow(c(), ordered)->front(), "firstRow");
    expectNull(data::firstValue(c(), ordered).value(), "firstValue");

    data::SharedQuery *q = DM1->ADOQuery1;
    auto shown = [&](const QString &sql, const char *where) {
        SCOPED_TRACE(where);
        q->setSql(sql);
        q->open();
        QVariantList values, passed;
        for (int r = 0; r < expected.size(); ++r)
            values << q->valueAt(r, q->fieldIndex(QStringLiteral("x")));
        expectRows(values, where);
        q->forEachRow([&](const QVariantList &row) {
            if (passed.size() < expected.size())
                passed << row.value(q->fieldIndex(QStringLiteral("x")));
        });
        expectRows(passed, where);
        // A find sees the same values.
        EXPECT_EQ(q->findRow(0, {q->fieldIndex(QStringLiteral("x"))},
                             [](const QVariantList &v) { return v[0].isNull() && v[0].typeId() == QMetaType::QString; }),
                  0);
    };
    shown(QStringLiteral("SELECT * FROM probe ORDER BY k"), "held rows");
    addProbeRows(data::SharedQuery::kPageSize);
    shown(QStringLiteral("SELECT * FROM probe ORDER BY k"), "keyed pages");
    shown(QStringLiteral("SELECT x, k FROM probe ORDER BY k"), "copy");

    q->setSql(QStringLiteral("SELECT * FROM probe ORDER BY k"));
    q->open();
    exec(QStringLiteral("DELETE FROM probe WHERE k = 2"));
    q->forgetPages();
    expectNull(q->valueAt(1, q->fieldIndex(QStringLiteral("y"))), "row deleted since the open");
}

// One footer sum, with SQLite's own conversion of a text in a number column
// (what SUM and CAST AS REAL do: '12abc' is 12, 'abc' is 0), whether the rows
// are held, listed by key or copied, and whether the sum is worked out at the
// open or asked later.
TEST_F(StatementsTest, FooterSumsConvertTextAsSqliteDoes)
{
    const QVariantList values{1.5,
                              QStringLiteral("12abc"),
                              QStringLiteral("abc"),
                              QStringLiteral(" 3.25 "),
                              QStringLiteral("1e2x"),
                              QStringLiteral("-.5"),
                              QStringLiteral("+7"),
                              QStringLiteral("0x10"),
                              QStringLiteral(""),
                              QStringLiteral("１２"),
                              QByteArray("42"),
                              QVariant(),
                              qlonglong(3),
                              0.1};
    for (const QVariant &v : values) {
        SCOPED_TRACE(v.toString().toStdString());
        data::FooterSum sum;
        sum.add(c(), v);
        const QVariant cast = data::firstValue(c(), QStringLiteral("SELECT TOTAL(CAST(? AS REAL))"), {v}).value();
        EXPECT_EQ(millionths(sum.value()), millionths(cast.toDouble()));
    }

    exec(QStringLiteral("CREATE TABLE probe (k INTEGER PRIMARY KEY, x REAL, y REAL)"));
    for (const QVariant &v : values)
        exec(QStringLiteral("INSERT INTO probe (x, y) VALUES (?, ?)"), {v, v});
    ASSERT_EQ(data::firstValue(c(), QStringLiteral("SELECT TOTAL(typeof(x) = 'text') FROM probe"))->toInt(), 6)
        << "the texts stay text in the REAL column";
    const double expected = data::firstValue(c(), QStringLiteral("SELECT TOTAL(x) FROM probe"))->toDouble();
    EXPECT_EQ(millionths(expected), QStringLiteral("168.35"));

    data::SharedQuery *q = DM1->ADOQuery1;
    q->addFooterSums({QStringLiteral("x")});
    auto sums = [&](const QString &sql, const char *where) {
        SCOPED_TRACE(where);
        q->setSql(sql);
        q->open();
        EXPECT_EQ(millionths(q->sumOf(QStringLiteral("x"))), millionths(expected)) << "at the open";
        EXPECT_EQ(millionths(q->sumOf(QStringLiteral("y"))), millionths(expected)) << "asked later";
    };
    sums(QStringLiteral("SELECT * FROM probe"), "held rows");
    addProbeRows(data::SharedQuery::kPageSize);
    sums(QStringLiteral("SELECT * FROM probe"), "keyed");
    sums(QStringLiteral("SELECT * FROM probe ORDER BY k DESC"), "keyed in its own order");
    sums(QStringLiteral("SELECT k, x, y FROM probe"), "copy");
}

// A ticker's tick comes while one long statement runs (the window keeps the
// screen painted from there). A statement of the same connection started
// inside the tick, new or leased before, fails instead of running inside the
// other one, which goes on to its right result; without the ticker no tick
// comes and those statements run.
TEST_F(StatementsTest, TicksComeInsideOneLongStatementWhichNoOtherStatementEnters)
{
    exec(QStringLiteral("INSERT INTO 会员卡信息 (卡号) VALUES ('A1')"));
    const QString longCount = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300000) SELECT COUNT(*) FROM n");
    const QString card = QStringLiteral("SELECT 卡号 FROM 会员卡信息");
    int ticks = 0;
    int refused = 0;
    data::Statement leased(c(), card);
    {
        data::StatementTicker ticker(
            c(),
            [&] {
                ++ticks;
                for (const auto &run : std::initializer_list<std::function<void()>>{
                         [&] { data::firstValue(c(), QStringLiteral("SELECT 卡号 || '?' FROM 会员卡信息")); },
                         [&] { leased.next(); }}) {
                    try {
                        run();
                    } catch (const data::DbError &) {
                        ++refused;
                    }
                }
            },
            0);
        EXPECT_EQ(data::firstValue(c(), longCount)->toLongLong(), 300000);
    }
    EXPECT_GT(ticks, 1);
    EXPECT_EQ(refused, 2 * ticks);
    const int before = ticks;
    EXPECT_EQ(data::firstValue(c(), longCount)->toLongLong(), 300000);
    EXPECT_EQ(ticks, before);
    ASSERT_TRUE(leased.next());
    EXPECT_EQ(leased.value(0).toString(), QStringLiteral("A1"));
}
