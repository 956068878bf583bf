#include "ledger/rows.h"

#include "data/connection.h"

#include <QStringList>

namespace ledger {

void insertRow(data::Connection &c, const QString &table, const Columns &columns)
{
    QStringList names;
    QStringList marks;
    QVariantList values;
    for (const auto &[name, value] : columns) {
        names << name;
        marks << QStringLiteral("?");
        values << value;
    }
    c.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(QStringLiteral(", ")),
                                                                 marks.join(QStringLiteral(", "))),
           values);
}

void addTakings(data::Connection &c, double amount, const QString &date, const QString &time, const QString &kind,
                const QString &operatorName)
{
    c.exec(QStringLiteral("INSERT INTO 收款记录 (金额, 日期, 时间, 类别, 经手人) VALUES (?, ?, ?, ?, ?)"),
           {amount, date, time, kind, operatorName});
}

void queueSms(data::Connection &c, const QString &mobile, const QString &text)
{
    c.exec(QStringLiteral("INSERT INTO sms_send (mobile, msg) VALUES (?, ?)"), {mobile, text});
}

} // namespace ledger
