#include "data/connection.h"
#include "data/dberror.h"
#include "data/dm1frm.h"
#include "data/select.h"
#include "data/sqlfunction.h"
#include "tests/support/datatest.h"

using namespace Qt::StringLiterals;

namespace {

int calls = 0;

// Describes its arguments as the function sees them: type and value.
QVariant describe(const QVariantList &a)
{
    ++calls;
    QStringList parts;
    for (const QVariant &v : a)
        parts << (v.isNull() ? QStringLiteral("null") : QString::fromLatin1(v.typeName()) + u':' + v.toString());
    return parts.join(u' ');
}

QVariant half(const QVariantList &a) { return a.at(0).isNull() ? QVariant() : QVariant(a.at(0).toDouble() / 2); }

// The first value of a statement run through the connection, or its error.
QString firstValueOrError(const QString &sql)
{
    try {
        const auto v = data::firstValue(*DM1->ADOConnection1, sql);
        return v ? (v->isNull() ? u"NULL"_s : v->toString()) : u"no row"_s;
    } catch (const data::DbError &e) {
        return u"error: "_s + e.text();
    }
}

} // namespace

using SqlFunctionTest = DataTest;

TEST_F(SqlFunctionTest, GetsValuesAsTheColumnReaderGivesThemAndReturnsTyped)
{
    data::Connection &c = *DM1->ADOConnection1;
    data::defineFunction(c, "describe", 4, describe);
    data::defineFunction(c, "half", 1, half);
    EXPECT_EQ(firstValueOrError(u"SELECT describe(NULL, 3, 2.5, '12abc')"_s),
              u"null qlonglong:3 double:2.5 QString:12abc"_s);
    EXPECT_EQ(firstValueOrError(u"SELECT typeof(half(5)) || ' ' || half(5)"_s), u"real 2.5"_s);
    EXPECT_EQ(firstValueOrError(u"SELECT half(NULL)"_s), u"NULL"_s);

    // Never from the file's own schema: a view or trigger of another program
    // cannot call into the program.
    exec(u"CREATE VIEW halves AS SELECT half(4) AS h"_s);
    EXPECT_TRUE(firstValueOrError(u"SELECT h FROM halves"_s).startsWith(u"error: "_s));
}

TEST_F(SqlFunctionTest, DefinedOncePerHandleAndAgainAfterAReopen)
{
    data::Connection &c = *DM1->ADOConnection1;
    calls = 0;
    data::defineFunction(c, "describe", 1, describe);
    data::defineFunction(c, "describe", 1, describe); // a lookup: prepared statements stay valid
    EXPECT_EQ(firstValueOrError(u"SELECT describe(1)"_s), u"qlonglong:1"_s);

    // A new handle (perhaps at the same address) starts without it.
    for (int i = 0; i < 3; ++i) {
        c.close();
        ASSERT_TRUE(c.open(databasePath(), kDatabasePassword));
        EXPECT_TRUE(firstValueOrError(u"SELECT describe(1)"_s).startsWith(u"error: "_s));
        data::defineFunction(c, "describe", 1, describe);
        EXPECT_EQ(firstValueOrError(u"SELECT describe(2)"_s), u"qlonglong:2"_s);
    }
    EXPECT_EQ(calls, 4);

    c.close();
    EXPECT_THROW(data::defineFunction(c, "describe", 1, describe), data::DbError);
}
