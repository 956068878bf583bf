/*
 * Builds the three redemption receipts by filling a DocumentReceipt and handing it to
 * documentReceipt with the paper. Each reads the member's values through DocumentFields and prints
 * one numbered line per gift with its name and quantity. None has a total, so documentReceipt
 * closes the lines with a rule alone. The 120 mm layout uses labels with colons and puts points
 * and total spent on one summary line; the 76 and 58 mm layouts share narrowReceipt and differ
 * only in their columns.
 */
#include "reports/duihuanreports.h"

#include "reports/documentreceipt.h"

namespace reports::duihuan {

using platform::Report;

namespace {

const QString kTitle = QStringLiteral("积分兑换");
const QString kHeading = QStringLiteral("兑换积分");
// A gift line: its number, then these.
const QStringList kLineFields = {QStringLiteral("礼品名称"), QStringLiteral("数量")};

// The 76 and the 58 mm receipts print the same fields (58 mm one under the
// other) over their own columns.
DocumentReceipt narrowReceipt(const ReceiptData &d, const QList<LineColumn> &columns)
{
    // Each member entry is a line of one or two fields; on 58 mm fieldLines splits every pair into
    // two lines.
    const DocumentFields f(d);
    return {.title = kTitle,
            .heading = kHeading,
            .member = {{{QStringLiteral("会员卡号"), f.cardNo}},
                       {{QStringLiteral("会员姓名"), f.memberName}, {QStringLiteral("会员类型"), f.cardType}},
                       {{QStringLiteral("兑换积分"), f.pointsChange}, {QStringLiteral("兑换现金"), f.cash}}},
            .columns = columns,
            .lineFields = kLineFields,
            .total = {},
            .summary = {{{QStringLiteral("现有积分："), f.points}}, {{QStringLiteral("历史总金额："), f.totalSpent}}}};
}

} // namespace

Report RMReport1(const ReceiptData &d)
{
    // Columns fill 105, the 115 page less 5 on each side: the number 0 to 14, the wrapping gift
    // name 14 to 81, the quantity 81 to 105.
    const DocumentFields f(d);
    return documentReceipt(
        Paper::Roll120, d,
        {.title = kTitle,
         .heading = kHeading,
         .member = {{{QStringLiteral("会员卡号："), f.cardNo}},
                    {{QStringLiteral("会员姓名："), f.memberName}, {QStringLiteral("会员类型："), f.cardType}},
                    {{QStringLiteral("兑换积分:"), f.pointsChange}, {QStringLiteral("兑换现金:"), f.cash}}},
         .columns = {{QStringLiteral("序号"), 0, 14, Qt::AlignHCenter},
                     {QStringLiteral("礼品名称"), 14, 67, Qt::AlignLeft, LineColumn::Name},
                     {QStringLiteral("数量"), 81, 24, Qt::AlignRight}},
         .lineFields = kLineFields,
         .total = {},
         .summary = {{{QStringLiteral("现有积分："), f.points}, {QStringLiteral("历史消费总金额："), f.totalSpent}}}});
}

Report RMReport2(const ReceiptData &d)
{
    // Columns end at 50 + 15 = 65, the 76 page less 5.5 on each side.
    return documentReceipt(Paper::Roll76, d,
                           narrowReceipt(d, {{QStringLiteral("序号"), 0, 9, Qt::AlignHCenter},
                                             {QStringLiteral("礼品名称"), 9, 41, Qt::AlignLeft, LineColumn::Name},
                                             {QStringLiteral("数量"), 50, 15, Qt::AlignRight}}));
}

Report RMReport3(const ReceiptData &d)
{
    // Columns end at 38.5 + 12 = 50.5, the 58 page less its 2 and 5.5 side margins.
    return documentReceipt(Paper::Roll58, d,
                           narrowReceipt(d, {{QStringLiteral("序"), 0, 6, Qt::AlignHCenter},
                                             {QStringLiteral("礼品名称"), 6, 32.5, Qt::AlignLeft, LineColumn::Name},
                                             {QStringLiteral("数量"), 38.5, 12, Qt::AlignRight}}));
}

// The order matches the struct: RMReport1, RMReport2, RMReport3 for 120, 76 and 58.
ReceiptTemplates templates() { return {RMReport1, RMReport2, RMReport3}; }

} // namespace reports::duihuan
