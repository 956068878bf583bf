/*
 * Describes the sale window's receipt on the three rolls as data for documentReceipt, which builds
 * the report from it. The texts come from a DocumentFields built from the receipt data. The
 * layouts differ in titles, labels, column geometry and how the member and summary pairs are
 * grouped, and the 58 mm one moves the points gained out of the total into the summary. templates
 * returns the three in the order 120, 76, 58 mm.
 */
#include "reports/xiaofeijifenreports.h"

#include "reports/documentreceipt.h"

namespace reports::xiaofeijifen {

using platform::Report;

namespace {

// A goods line: its number, then these.
const QStringList kLineFields = {QStringLiteral("商品"), QStringLiteral("数量"), QStringLiteral("消费金额")};

} // namespace

Report RMReport1(const ReceiptData &d)
{
    const DocumentFields f(d);
    // Each column is given as head, left edge, width and alignment. Every left edge is the
    // previous left plus its width (14 + 51 = 65, 65 + 16 = 81), so the columns abut and end at 81
    // + 24 = 105.
    return documentReceipt(
        Paper::Roll120, d,
        {.title = QStringLiteral("刷卡消费，增加积分"),
         .heading = QStringLiteral("消费积分"),
         .member = {{{QStringLiteral("卡号："), f.cardNo}},
                    {{QStringLiteral("姓名："), f.memberName}, {QStringLiteral("会员类型："), f.cardType}}},
         .columns = {{QStringLiteral("序号"), 0, 14, Qt::AlignHCenter},
                     {QStringLiteral("商品名"), 14, 51, Qt::AlignLeft, LineColumn::Name},
                     {QStringLiteral("数量"), 65, 16, Qt::AlignRight},
                     {QStringLiteral("消费金额"), 81, 24, Qt::AlignRight}},
         .lineFields = kLineFields,
         .total = {{QStringLiteral("合计金额："), f.sum}, {QStringLiteral("增加积分："), f.pointsChange}},
         .summary = {{{QStringLiteral("现有积分："), f.points}, {QStringLiteral("卡内余额："), f.balance}},
                     {{QStringLiteral("历史消费总金额："), f.totalSpent}}}});
}

Report RMReport2(const ReceiptData &d)
{
    const DocumentFields f(d);
    // Same rule on 76 mm: 9 + 27 = 36, 36 + 12 = 48, and the last column ends at 48 + 17 = 65.
    return documentReceipt(
        Paper::Roll76, d,
        {.title = QStringLiteral("增加积分"),
         .heading = QStringLiteral("消费积分"),
         .member = {{{QStringLiteral("卡号"), f.cardNo}},
                    {{QStringLiteral("姓名"), f.memberName}, {QStringLiteral("会员类型"), f.cardType}}},
         .columns = {{QStringLiteral("序号"), 0, 9, Qt::AlignHCenter},
                     {QStringLiteral("商品名"), 9, 27, Qt::AlignLeft, LineColumn::Name},
                     {QStringLiteral("数量"), 36, 12, Qt::AlignRight},
                     {QStringLiteral("消费金额"), 48, 17, Qt::AlignRight}},
         .lineFields = kLineFields,
         .total = {{QStringLiteral("合计："), f.sum}, {QStringLiteral("增加积分："), f.pointsChange}},
         .summary = {{{QStringLiteral("现有积分："), f.points}},
                     {{QStringLiteral("卡内余额："), f.balance}},
                     {{QStringLiteral("历史消费总金额："), f.totalSpent}}}});
}

Report RMReport3(const ReceiptData &d)
{
    const DocumentFields f(d);
    // The columns here end at 33.5 + 17 = 50.5, and the total carries the sum alone.
    return documentReceipt(
        Paper::Roll58, d,
        {.title = QStringLiteral("增加积分"),
         .heading = QStringLiteral("消费凭证"),
         .member = {{{QStringLiteral("会员卡号"), f.cardNo}},
                    {{QStringLiteral("会员姓名"), f.memberName}},
                    {{QStringLiteral("会员类型"), f.cardType}}},
         // The amount's column holds ten characters (100,000.00) in the body font.
         .columns = {{QStringLiteral("序"), 0, 5, Qt::AlignHCenter},
                     {QStringLiteral("商品名"), 5, 19.5, Qt::AlignLeft, LineColumn::Name},
                     {QStringLiteral("数量"), 24.5, 9, Qt::AlignRight},
                     {QStringLiteral("金额"), 33.5, 17, Qt::AlignRight}},
         .lineFields = kLineFields,
         .total = {{QStringLiteral("合计："), f.sum}},
         .summary = {{{QStringLiteral("增加积分："), f.pointsChange}},
                     {{QStringLiteral("现有积分："), f.points}},
                     {{QStringLiteral("卡内余额："), f.balance}},
                     {{QStringLiteral("历史总金额："), f.totalSpent}}}});
}

ReceiptTemplates templates() { return {RMReport1, RMReport2, RMReport3}; }

} // namespace reports::xiaofeijifen
