#include "ledger/maintenance.h"

#include "data/connection.h"
#include "data/schema.h"
#include "data/select.h"
#include "data/values.h"
#include "ledger/refusal.h"

#include <QStringList>
#include <utility>
#include <vector>

namespace ledger {

namespace {
// Rows a history clearing deletes per statement: a few tenths of a second.
constexpr int kRowsPerSlice = 10000;
} // namespace

void initialiseData(data::Connection &c, const StepProgress &progress)
{
    // The order of the statements the original ran one by one; here they
    // commit together, so an error or a kill leaves the data as it was.
    const QStringList emptied = {
        QStringLiteral("sms_accept"), QStringLiteral("sms_send"),     QStringLiteral("操作员"),
        QStringLiteral("充值记录"),   QStringLiteral("储值卡刷卡记录"), QStringLiteral("挂失记录"),
        QStringLiteral("换卡记录"),   QStringLiteral("生日短信发送"),   QStringLiteral("收款记录"),
        QStringLiteral("团队"),       QStringLiteral("挽留短信发送"),   QStringLiteral("系统设置"),
        QStringLiteral("消费记录"),   QStringLiteral("会员卡信息"),     QStringLiteral("卡类别"),
        QStringLiteral("礼品"),       QStringLiteral("礼品使用记录"),   QStringLiteral("流水记录"),
        QStringLiteral("权限清单"),   QStringLiteral("商品档案"),
    };
    const int total = int(emptied.size()) + 2;
    data::Transaction t(c);
    int done = 0;
    data::deleteSalesInBulk(c, [&] {
        for (const QString &table : emptied) {
            c.exec(QStringLiteral("DELETE FROM %1").arg(table));
            if (progress)
                progress(++done, total);
        }
    });
    // The administrator, the default settings row and 现金比例 = 1.
    data::writeInitialData(c);
    c.exec(QStringLiteral("UPDATE 现金比例 SET 现金比例 = 1"));
    // Only the initialisation starts the numbers again: no bill is left.
    c.exec(QStringLiteral("UPDATE docnumber SET last = 0 WHERE id = 1"));
    if (progress)
        progress(++done, total);
    t.commit();
    if (progress)
        progress(total, total);
}

void clearPoints(data::Connection &c)
{
    data::Transaction t(c);
    c.exec(QStringLiteral("UPDATE 会员卡信息 SET 积分 = 0"));
    t.commit();
}

void checkHistoryClearing(const HistoryChoice &choice)
{
    if (!choice.any())
        throw Refusal(QStringLiteral("至少要选择一种要删除的数据！"));
}

void clearHistory(data::Connection &c, const HistoryChoice &choice, const QDate &before, const StepProgress &progress)
{
    checkHistoryClearing(choice);
    // Each choice with its tables and the date column compared; names are fixed here.
    const std::pair<bool, std::vector<std::pair<const char16_t *, const char16_t *>>> plan[] = {
        {choice.recharges, {{u"充值记录", u"日期"}}},
        {choice.swipes, {{u"储值卡刷卡记录", u"日期"}}},
        {choice.lossReports, {{u"挂失记录", u"挂失日期"}}},
        {choice.replacements, {{u"换卡记录", u"日期"}}},
        {choice.giftUses, {{u"礼品使用记录", u"日期"}}},
        {choice.sales, {{u"消费记录", u"日期"}, {u"流水记录", u"日期"}}},
        {choice.takings, {{u"收款记录", u"日期"}}},
    };
    std::vector<std::pair<QString, QString>> tables;
    for (const auto &[chosen, its] : plan)
        if (chosen)
            for (const auto &[table, column] : its)
                tables.emplace_back(QString::fromUtf16(table), QString::fromUtf16(column));
    // Stored dates are yyyy-MM-dd text: rows of the day itself stay.
    const QString day = data::dateText(before);
    data::Transaction t(c);
    // The rows to go, counted first (each through its date index), so the
    // progress can follow the rows: a shop's years of sales take a while.
    qint64 total = 0;
    for (const auto &[table, column] : tables)
        total += data::firstValue(c, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 < ?").arg(table, column), {day})
                     ->toLongLong();
    qint64 done = 0;
    auto clear = [&] {
        for (const auto &[table, column] : tables) {
            // In slices, all inside the one transaction, so the progress
            // moves between them.
            const QString slice = QStringLiteral("DELETE FROM %1 WHERE _rowid_ IN "
                                                 "(SELECT _rowid_ FROM %1 WHERE %2 < ? LIMIT %3)")
                                      .arg(table, column)
                                      .arg(kRowsPerSlice);
            for (int deleted = kRowsPerSlice; deleted == kRowsPerSlice;) {
                deleted = c.exec(slice, {day});
                done += deleted;
                if (progress)
                    progress(done, total);
            }
        }
    };
    if (choice.sales)
        data::deleteSalesInBulk(c, clear);
    else
        clear();
    t.commit();
}

} // namespace ledger
