/*
 * Unit checks of the sale arithmetic: two-place half-up rounding, points earned for an amount
 * under a rounding rule, and the renumbering of an item grid's line rows.
 */
#include "data/dm1frm.h"
#include "platform/advstringgrid.h"
#include "sales/salecalc.h"
#include "tests/support/testapp.h"

// Cases such as 1.005, 0.045 and 30.45 / 10 sit next to a half in binary yet are expected to round
// up, so the result must follow the decimal value rather than the raw double.
TEST(RoundHalfUp2, RoundsTheDecimalValueHalfUp)
{
    const struct {
        double in, out;
    } cases[] = {
        {12.345, 12.35}, {12.3449, 12.34}, {12.995, 13}, {0.995, 1}, {99.995, 100}, {0.395, 0.4},
        {0.045, 0.05}, {1.005, 1.01}, {1.015, 1.02}, {3.000001, 3}, {7, 7}, {0, 0}, {0.004, 0},
        {2.345, 2.35}, {0.00001, 0}, {123456.785, 123456.79}, {30.45 / 10, 3.05},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RoundHalfUp2(c.in), c.out) << c.in;
}

// Points are amount / ratio: 10 / 3 gives 3.33 under 四舍五入 and 3 under 取整 or an empty rule; a
// negative amount keeps its sign, -12.345 giving -12.35 and -12.
TEST(PointsForAmount, RuleAndSignOfTheAmount)
{
    const struct {
        double amount, ratio;
        const char16_t *rule;
        double points;
    } cases[] = {
        {10, 3, u"四舍五入", 3.33}, {10, 3, u"取整", 3}, {10, 3, u"", 3},
        {-12.345, 1, u"四舍五入", -12.35}, {-123.45, 10, u"四舍五入", -12.35}, {-12.345, 1, u"取整", -12},
        {30.45, 10, u"四舍五入", 3.05}, {45, 1, u"四舍五入", 45}, {0, 5, u"四舍五入", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pointsForAmount(c.amount, c.ratio, QString::fromUtf16(c.rule)), c.points)
            << c.amount << " / " << c.ratio;
}

TEST(RenumberItemRows, NumbersEveryLineRow)
{
    platform::AdvStringGrid grid;
    grid.setRowCount(4);
    grid.setTitles({QStringLiteral("序号"), QStringLiteral("商品")});
    grid.setCell(0, 2, QStringLiteral("x"));
    // Cells are addressed (column, row). After one row is removed and five are added, 8 rows
    // remain: the title row, then 7 line rows numbered 1..7, with the stale x overwritten.
    grid.removeRow(1);
    grid.setRowCount(grid.rowCount() + 5);
    RenumberItemRows(&grid);
    ASSERT_EQ(grid.rowCount(), 8);
    for (int r = 1; r < 8; ++r)
        EXPECT_EQ(grid.cell(0, r), QString::number(r));
    EXPECT_EQ(grid.cell(0, 0), QStringLiteral("序号"));
}
