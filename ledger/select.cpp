#include "ledger/select.h"

#include "data/connection.h"
#include "data/dberror.h"
#include "data/values.h"

#include <QSqlError>
#include <QSqlQuery>

namespace ledger {

namespace {
QString errorText(const QSqlError &e)
{
    return e.databaseText().isEmpty() ? e.text() : e.databaseText();
}
} // namespace

std::vector<QSqlRecord> selectRows(data::Connection &c, const QString &sql, const QVariantList &values)
{
    if (!c.isOpen())
        throw data::DbError(QStringLiteral("数据库没有连接"));
    QSqlQuery q(c.database());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw data::DbError(errorText(q.lastError()));
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw data::DbError(errorText(q.lastError()));
    std::vector<QSqlRecord> rows;
    while (q.next())
        rows.push_back(q.record());
    q.finish();
    return rows;
}

bool cardExists(data::Connection &c, const QString &card)
{
    return !selectRows(c, QStringLiteral("SELECT 1 FROM 会员卡信息 WHERE 卡号 = ? LIMIT 1"), {card}).empty();
}

QString textOf(const QSqlRecord &r, const QString &field) { return data::variantText(r.value(field)); }
double numberOf(const QSqlRecord &r, const QString &field) { return data::variantNumber(r.value(field)); }
bool yesNoOf(const QSqlRecord &r, const QString &field) { return data::variantYesNo(r.value(field)); }

} // namespace ledger
