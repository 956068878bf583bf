/*
 * Builds and runs the INSERT statements that several ledger operations share: a generic insert
 * from a column list, a takings row, a queued SMS row and a new member's card row. insertMember
 * goes through insertRow, with monthDay filling the 生日 column. Each writer issues one statement
 * through the connection it is given.
 */
#include "ledger/rows.h"

#include "data/connection.h"
#include "data/values.h"
#include "ledger/members.h"

#include <QStringList>

namespace ledger {

void insertRow(data::Connection &c, const QString &table, const Columns &columns)
{
    QStringList names;
    QStringList marks;
    QVariantList values;
    // Names, placeholders and values grow in step, so the n-th "?" binds the n-th value; e.g.
    // {{"a",1},{"b",2}} on table t runs "INSERT INTO t (a, b) VALUES (?, ?)" with [1, 2].
    for (const auto &[name, value] : columns) {
        names << name;
        marks << QStringLiteral("?");
        values << value;
    }
    // The table and column names are pasted into the SQL text, and only the values are bound, so
    // the names must come from code, not from input.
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

void insertMember(data::Connection &c, const MemberDetails &m, const MemberOpening &o)
{
    // Flags are written as 1 or 0. The birthday goes in twice: as date text in 会员生日, and as month
    // and day in 生日.
    insertRow(c, QStringLiteral("会员卡信息"),
              {{QStringLiteral("照片"), m.photo},
               {QStringLiteral("备注"), m.notes},
               {QStringLiteral("卡号"), m.card},
               {QStringLiteral("会员卡类别"), m.type},
               {QStringLiteral("会员姓名"), m.name},
               {QStringLiteral("积分"), o.points},
               {QStringLiteral("性别"), m.sex},
               {QStringLiteral("证件类型"), m.idType},
               {QStringLiteral("证件号码"), m.idNumber},
               {QStringLiteral("会员生日"), data::dateText(m.birthday)},
               {QStringLiteral("单位职业"), m.occupation},
               {QStringLiteral("地址"), m.address},
               {QStringLiteral("固定电话"), m.phone},
               {QStringLiteral("移动电话"), m.mobile},
               {QStringLiteral("电子邮件"), m.email},
               {QStringLiteral("介绍人卡号"), o.introducer},
               {QStringLiteral("介绍人姓名"), o.introducerName},
               {QStringLiteral("加入日期"), data::dateText(m.joined)},
               {QStringLiteral("变卡"), m.followsPoints ? 1 : 0},
               {QStringLiteral("卡内金额"), o.balance},
               {QStringLiteral("储值卡密码"), o.password},
               {QStringLiteral("挂失标志"), o.lost ? 1 : 0},
               {QStringLiteral("生日"), monthDay(m.birthday)}});
}

// An invalid or null QDate yields the empty text.
QString monthDay(const QDate &birthday) { return birthday.toString(QStringLiteral("M-d")); }

} // namespace ledger
