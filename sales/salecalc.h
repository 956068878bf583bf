#pragma once
#include <QString>

namespace platform {
class AdvStringGrid;
}

// Rounds a value of 0 or more half up to two decimals, on its decimal value:
// the value's 15-digit text is rounded in decimal arithmetic, so 1.005 gives
// 1.01 and 12.995 gives 13. Callers pass the size of a negative value.
double RoundHalfUp2(double x);

// Points for an amount at a points ratio (money per point) under the rule
// "积分规则": "四舍五入" rounds half up to two decimals, any other text drops
// the fraction; a negative amount is rounded by its size.
double pointsForAmount(double amount, double ratio, const QString &rule);

// The next document number: one more than the largest 流水记录.编号 (or
// 礼品使用记录.单据号 still in use), as ten digits with leading zeros. Take it
// inside the save's transaction.
QString NextDocumentNumber();

// Writes the row numbers 1, 2, 3 ... into column 0 of an item grid.
void RenumberItemRows(platform::AdvStringGrid *grid);
