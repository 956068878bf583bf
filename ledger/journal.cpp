/*
 * Writes one 流水记录 journal row or one 储值卡刷卡记录 swipe row through insertRow, turning the row structs
 * into column lists.
 */
#include "ledger/journal.h"

#include "ledger/rows.h"

namespace ledger {

namespace {
// Text that is stored as the empty text where the value is missing.
QString orEmpty(const QString &s) { return s.isNull() ? QStringLiteral("") : s; }
} // namespace

void addJournal(data::Connection &c, const JournalRow &row)
{
    // orEmpty maps a null card type or member name to the empty text, so these two columns get ''
    // rather than NULL; a non-null text passes through as it is.
    Columns columns = {{QStringLiteral("会员卡类型"), orEmpty(row.cardType)},
                       {QStringLiteral("会员姓名"), orEmpty(row.memberName)}};
    // Each optional column is appended only when it holds a value; an unset one is left out of the
    // insert entirely, so its column stays NULL.
    if (row.note)
        columns.emplace_back(QStringLiteral("备注"), *row.note);
    columns.emplace_back(QStringLiteral("编号"), row.document);
    columns.emplace_back(QStringLiteral("卡号"), row.card);
    if (row.goods)
        columns.emplace_back(QStringLiteral("商品"), *row.goods);
    if (row.gifts)
        columns.emplace_back(QStringLiteral("兑换礼品"), *row.gifts);
    if (row.cashBack)
        columns.emplace_back(QStringLiteral("返现金"), *row.cashBack);
    columns.emplace_back(QStringLiteral("增减积分"), row.points);
    columns.emplace_back(QStringLiteral("增减原因"), row.reason);
    columns.emplace_back(QStringLiteral("日期"), row.date);
    columns.emplace_back(QStringLiteral("时间"), row.time);
    columns.emplace_back(QStringLiteral("经手人"), row.operatorName);
    insertRow(c, QStringLiteral("流水记录"), columns);
}

void addSwipe(data::Connection &c, const SwipeRow &row)
{
    // Unlike the journal, the swipe row names all eight columns every time, so each field is
    // written as given and none is left out.
    insertRow(c, QStringLiteral("储值卡刷卡记录"),
              {{QStringLiteral("时间"), row.time},
               {QStringLiteral("备注"), row.note},
               {QStringLiteral("编号"), row.document},
               {QStringLiteral("卡号"), row.card},
               {QStringLiteral("会员姓名"), row.memberName},
               {QStringLiteral("总金额"), row.amount},
               {QStringLiteral("日期"), row.date},
               {QStringLiteral("经手人"), row.operatorName}});
}

} // namespace ledger
