#pragma once
#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

namespace data {
class Connection;
}

// Writers for the rows that several of the books' operations write alike.
namespace ledger {

// One INSERT naming only the given columns, in the given order: a column left
// out stays NULL, as the statements written per window did.
using Columns = std::vector<std::pair<QString, QVariant>>;
void insertRow(data::Connection &c, const QString &table, const Columns &columns);

// A takings row (收款记录): money taken in cash or through a top-up.
void addTakings(data::Connection &c, double amount, const QString &date, const QString &time, const QString &kind,
                const QString &operatorName);

// An outgoing SMS for the gateway (sms_send).
void queueSms(data::Connection &c, const QString &mobile, const QString &text);

} // namespace ledger
