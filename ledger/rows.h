#pragma once
#include <QDate>
#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

namespace data {
class Connection;
}

// Writers for the rows that several of the books' operations write alike.
namespace ledger {

struct MemberDetails;

// One INSERT naming only the given columns, in the given order: a column left
// out stays NULL, as the statements written per window did.
using Columns = std::vector<std::pair<QString, QVariant>>;
void insertRow(data::Connection &c, const QString &table, const Columns &columns);

// A takings row (收款记录): money taken in cash or through a top-up.
void addTakings(data::Connection &c, double amount, const QString &date, const QString &time, const QString &kind,
                const QString &operatorName);

// An outgoing SMS for the gateway (sms_send).
void queueSms(data::Connection &c, const QString &mobile, const QString &text);

// 生日, the birthday as the reminders match it: month and day without
// leading zeros ("6-9").
QString monthDay(const QDate &birthday);

// What a new member's row holds besides the details of the member forms; a
// new member and the import fill it each in their way.
struct MemberOpening {
    double points = 0;
    double balance = 0; // 卡内金额
    QString password;   // 储值卡密码
    QString introducer, introducerName;
    bool lost = false;  // 挂失标志: a lost card moved to another shop stays lost
};
// A new member's row (会员卡信息): the details, the opening values and the
// birthday's month and day (生日) the reminders match.
void insertMember(data::Connection &c, const MemberDetails &m, const MemberOpening &o);

} // namespace ledger
