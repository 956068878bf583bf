#include "ledger/docnumber.h"

#include "data/connection.h"
#include "data/dberror.h"
#include "data/select.h"

namespace ledger {

namespace {

QString documentText(qint64 n)
{
    // Ten digits with leading zeros; past 9999999999 the number just grows.
    return QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0'));
}

qint64 lastNumber(data::Connection &c)
{
    return data::firstValue(c, QStringLiteral("SELECT last FROM docnumber WHERE id = 1")).value_or(0).toLongLong();
}

} // namespace

QString nextDocumentNumber(data::Connection &c)
{
    // Shown on a repaint or an activation: no error may escape from there.
    try {
        return documentText(lastNumber(c) + 1);
    } catch (const data::DbError &) {
        return QString();
    }
}

QString takeDocumentNumber(data::Connection &c)
{
    // The counter moves inside the save's transaction: a save rolled back
    // gives its number back, a committed one keeps it for ever.
    if (!c.inTransaction())
        throw data::DbError(QStringLiteral("单据号只能在保存的事务中取得"));
    const auto last =
        data::firstValue(c, QStringLiteral("UPDATE docnumber SET last = last + 1 WHERE id = 1 RETURNING last"));
    if (!last)
        throw data::DbError(QStringLiteral("单据号计数器丢失"));
    return documentText(last->toLongLong());
}

} // namespace ledger
