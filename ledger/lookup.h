#pragma once
#include "data/connection.h"
#include "data/dberror.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

// Single-value reads for the checks the books make under the write lock.
namespace ledger::lookup {

// The first column of the first row; an invalid value when there is none.
// The statement is finished at once (no read stays open on the file).
inline QVariant firstValue(data::Connection &c, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(c.database());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw data::DbError(q.lastError().databaseText().isEmpty() ? q.lastError().text() : q.lastError().databaseText());
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw data::DbError(q.lastError().databaseText().isEmpty() ? q.lastError().text() : q.lastError().databaseText());
    QVariant value = q.next() ? q.value(0) : QVariant();
    q.finish();
    return value;
}

inline bool anyRow(data::Connection &c, const QString &sql, const QVariantList &values)
{
    return firstValue(c, sql, values).isValid();
}

inline bool memberHolds(data::Connection &c, const QString &card)
{
    return anyRow(c, QStringLiteral("SELECT 1 FROM 会员卡信息 WHERE 卡号 = ?"), {card});
}

// A number in 换卡记录.旧卡号 is retired.
inline bool isRetired(data::Connection &c, const QString &card)
{
    return anyRow(c, QStringLiteral("SELECT 1 FROM 换卡记录 WHERE 旧卡号 = ?"), {card});
}

} // namespace ledger::lookup
