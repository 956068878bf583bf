#include "ledger/docnumber.h"

#include "data/connection.h"
#include "data/values.h"

#include <QSqlQuery>

namespace ledger {

QString nextDocumentNumber(data::Connection &c)
{
    // A reversed redemption leaves its gift-use rows under its number: the
    // number is not given out again, or they would join another document.
    QSqlQuery q(c.database());
    q.setForwardOnly(true);
    q.exec(QStringLiteral("SELECT MAX(m) FROM (SELECT MAX(编号) AS m FROM 流水记录 "
                          "UNION ALL SELECT MAX(单据号) FROM 礼品使用记录)"));
    QString largest = q.next() ? q.value(0).toString() : QString();
    q.finish();
    if (largest.isEmpty() || largest == u" ")
        largest = QStringLiteral("0000000000");
    // Numbers have ten digits: a longer text is read by its first ten.
    const qint64 next = data::toInteger(largest.left(10)) + 1;
    return QStringLiteral("%1").arg(next, 10, 10, QLatin1Char('0'));
}

QString takeDocumentNumber(data::Connection &c)
{
    return nextDocumentNumber(c);
}

} // namespace ledger
