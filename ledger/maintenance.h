#pragma once
#include <QDate>
#include <QString>
#include <functional>

namespace data {
class Connection;
}

// The administrator's maintenance steps. Each runs in one write transaction:
// it is done whole or not at all, and the administrator "0001" and the
// settings row exist after every outcome. Failures raise data::DbError,
// refusals of what the administrator chose ledger::Refusal.
namespace ledger {

// Reports how much of the step is done, of how much (statements, or rows).
using StepProgress = std::function<void(qint64 done, qint64 total)>;

// Empties every table of the program except 口头挂失记录, writes the
// administrator "0001" (no password) and the default settings row, sets
// 现金比例 to 1 in its rows and starts the document numbers again.
void initialiseData(data::Connection &c, const StepProgress &progress = {});

// Sets every member's points to 0; the journal stays.
void clearPoints(data::Connection &c);

// The histories the clearing can delete, each with its tables.
struct HistoryChoice {
    bool recharges = false;    // 充值记录
    bool swipes = false;       // 储值卡刷卡记录
    bool lossReports = false;  // 挂失记录 (by 挂失日期)
    bool replacements = false; // 换卡记录
    bool giftUses = false;     // 礼品使用记录
    bool sales = false;        // 消费记录, then 流水记录
    bool takings = false;      // 收款记录
    bool any() const { return recharges || swipes || lossReports || replacements || giftUses || sales || takings; }
};

// At least one history chosen ("至少要选择一种要删除的数据！"). The window asks
// it before its question.
void checkHistoryClearing(const HistoryChoice &choice);

// Deletes the chosen histories' rows dated before `before` (rows of that
// day stay), after checkHistoryClearing. Document numbers are not given out
// again afterwards. Progress counts the rows deleted.
void clearHistory(data::Connection &c, const HistoryChoice &choice, const QDate &before,
                  const StepProgress &progress = {});

} // namespace ledger
