/*
 * Checks the data module's value helpers by calling them directly, with no connection open.
 * Numbers are written with at most fifteen significant digits and read strictly, throwing DbError
 * for text that is not a plain number or whose size reaches 10^12. Dates and times have fixed
 * stored text forms, and stored dates read back exactly as Qt's "yyyy-MM-dd" parser reads them.
 * Database values read by kind, where NULL gives empty text, 0 or false.
 */
#include "data/dberror.h"
#include "data/values.h"

#include <gtest/gtest.h>

TEST(Values, NumbersAreWrittenWithFifteenDigitsAtMost)
{
    // 0.1 + 0.2 is 0.30000000000000004 as a double, and fifteen digits round it to "0.3". -0.0
    // shows as "0" without its sign, and 1/3 gives fifteen 3s.
    const struct {
        double value;
        const char *text;
    } cases[] = {
        {12.5, "12.5"}, {3, "3"}, {-7.25, "-7.25"}, {0.1 + 0.2, "0.3"}, {-0.0, "0"},
        {1.0 / 3, "0.333333333333333"}, {123456789.125, "123456789.125"}, {100000, "100000"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(data::formatNumber(c.value), QString::fromLatin1(c.text)) << c.value;
}

// SQLite would store a non-number silently in a REAL column: typed numbers
// are read strictly.
TEST(Values, TypedNumbersAreReadStrictly)
{
    EXPECT_DOUBLE_EQ(data::toNumber(QStringLiteral("12.5")), 12.5);
    EXPECT_DOUBLE_EQ(data::toNumber(QStringLiteral(" -3 ")), -3);
    EXPECT_DOUBLE_EQ(data::toNumber(QStringLiteral(".5")), 0.5);
    // Hex, inf, nan and a comma decimal are all refused here, and isNumber and toNumber must agree
    // on each of them.
    for (const char *bad : {"", " ", ".", "1.2.3", "abc", "12a", "0x10", "inf", "nan", "1,5", "--1"}) {
        EXPECT_FALSE(data::isNumber(QString::fromLatin1(bad))) << bad;
        EXPECT_THROW(data::toNumber(QString::fromLatin1(bad)), data::DbError) << bad;
    }
    EXPECT_THROW(data::toNumber(QStringLiteral("１２")), data::DbError); // full-width digits
    // Sizes of 10^12 and more: a second recharge of 1e308 would store inf.
    EXPECT_DOUBLE_EQ(data::toNumber(QStringLiteral("999999999999.99")), 999999999999.99);
    EXPECT_DOUBLE_EQ(data::toNumber(QStringLiteral("-999999999999")), -999999999999.0);
    // 999999999999.99 passes but 1000000000000 and "1e12" fail, so the bound holds whichever way a
    // number is written.
    for (const char *huge : {"1000000000000", "1e12", "-1e12", "1e308", "-1e308", "12345678901234567890", "1e400"}) {
        EXPECT_FALSE(data::isNumber(QString::fromLatin1(huge))) << huge;
        EXPECT_THROW(data::toNumber(QString::fromLatin1(huge)), data::DbError) << huge;
    }
    try {
        data::toNumber(QStringLiteral("abc"));
    } catch (const data::DbError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("“abc”不是有效的数字！"));
    }
}

TEST(Values, StoredFormsOfDatesAndTimes)
{
    EXPECT_EQ(data::dateText(QDate(2024, 2, 29)), QStringLiteral("2024-02-29"));
    EXPECT_EQ(data::timeText(QTime(9, 5, 7)), QStringLiteral("09:05:07"));
    EXPECT_EQ(data::dateFromText(QStringLiteral("2024-02-29")), QDate(2024, 2, 29));
    EXPECT_FALSE(data::dateFromText(QStringLiteral("29/02/2024")).isValid());
}

// Dates in the stored form are read without the format parser: the result
// must be the parser's, and a valid one shows as stored.
TEST(Values, StoredDatesReadAsTheParserReadsThem)
{
    for (const char16_t *text : {u"2024-02-29", u"2023-02-29", u"0000-01-01", u"0999-12-31", u"2024-13-01", u"2024-3-05",
                                 u"2024-03-05 10:00", u"abcd-ef-gh", u"2024/03/05", u""}) {
        const QString t = QString::fromUtf16(text);
        SCOPED_TRACE(t.toStdString());
        // The reference parse looks at only the first ten characters, so a time after the date is
        // ignored. Text that fails the parse, such as 2023-02-29, shows unchanged.
        const QDate parsed = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
        EXPECT_EQ(data::dateFromText(t), parsed);
        EXPECT_EQ(data::showDate(t), parsed.isValid() ? parsed.toString(QStringLiteral("yyyy-MM-dd")) : t);
    }
}

TEST(Values, DatabaseValuesReadByKind)
{
    EXPECT_EQ(data::variantText(QVariant()), QString());
    EXPECT_EQ(data::variantText(QVariant(2.5)), QStringLiteral("2.5"));
    EXPECT_EQ(data::variantText(QVariant(0.1 + 0.2)), QStringLiteral("0.3"));
    // A text that is not a number gives 0 here instead of throwing as toNumber does.
    EXPECT_EQ(data::variantNumber(QVariant()), 0);
    EXPECT_EQ(data::variantNumber(QVariant(QStringLiteral("x"))), 0);
    EXPECT_FALSE(data::variantYesNo(QVariant()));
    EXPECT_TRUE(data::variantYesNo(QVariant(1)));
    EXPECT_FALSE(data::variantYesNo(QVariant(0)));
}
