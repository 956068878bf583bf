/*
 * Queues outgoing SMS for the gateway through queueSms, one transaction per batch, and marks
 * received ones read. A greeting batch reads its text from 系统设置 and records the day in that
 * greeting's own table, which greetingSentOn checks so the daily reminder can tell whether the
 * greeting already went out.
 */
#include "ledger/sms.h"

#include "data/connection.h"
#include "data/select.h"
#include "data/values.h"
#include "ledger/refusal.h"
#include "ledger/rows.h"

namespace ledger {

namespace {
// The settings column of the greeting's text and its table of days sent:
// fixed names, never typed text.
QString greetingText(Greeting g) { return g == Greeting::Birthday ? QStringLiteral("生日短信") : QStringLiteral("挽留短信"); }
QString daysSent(Greeting g)
{
    return g == Greeting::Birthday ? QStringLiteral("生日短信发送") : QStringLiteral("挽留短信发送");
}
} // namespace

void checkManualSms(const ManualSms &m)
{
    if (m.text.isEmpty())
        throw Refusal(QStringLiteral("短信内容不能为空！"), Field::Text);
}

void sendManualSms(data::Connection &c, const ManualSms &m)
{
    checkManualSms(m);
    data::Transaction tx(c);
    for (const QString &mobile : m.mobiles)
        if (!mobile.isEmpty())
            queueSms(c, mobile, m.text);
    tx.commit();
}

bool greetingSentOn(data::Connection &c, Greeting greeting, const QDate &day)
{
    // The table name goes in through arg() because a name cannot be bound, and daysSent returns
    // one of only two fixed names.
    return data::anyRow(c, QStringLiteral("SELECT 1 FROM %1 WHERE 日期 = ?").arg(daysSent(greeting)),
                        {data::dateText(day)});
}

void sendGreetings(data::Connection &c, const GreetingBatch &b)
{
    data::Transaction tx(c);
    // A missing settings row or a null text reads as empty text, and each message is then only the
    // recipient's tail.
    const QString text = data::variantText(
        data::firstValue(c, QStringLiteral("SELECT %1 FROM 系统设置").arg(greetingText(b.greeting)))
            .value_or(QVariant()));
    // Checked inside the transaction, so a second batch on the same day adds no second row.
    if (!greetingSentOn(c, b.greeting, b.day))
        c.exec(QStringLiteral("INSERT INTO %1 (日期) VALUES (?)").arg(daysSent(b.greeting)), {data::dateText(b.day)});
    for (const auto &[mobile, tail] : b.recipients)
        if (!mobile.trimmed().isEmpty())
            queueSms(c, mobile, text + tail);
    tx.commit();
}

void markSmsRead(data::Connection &c, qint64 id)
{
    // Exactly one row must change; 0 means the message was deleted meanwhile.
    if (c.exec(QStringLiteral("UPDATE sms_accept SET readed = 1 WHERE id = ?"), {id}) != 1)
        throw Refusal(QStringLiteral("该短信已不存在！")).programBox();
}

} // namespace ledger
