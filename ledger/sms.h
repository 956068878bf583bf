#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

namespace data {
class Connection;
}

// The SMS the windows hand to the gateway (sms_send) and the received ones
// they mark read (sms_accept). The gateway is another program on the same
// database: what it is to send is queued in one transaction.
namespace ledger {

// The manual SMS: one text to every number in the window's grid.
struct ManualSms {
    QString text = {};
    QStringList mobiles = {}; // an empty cell sends nothing
};
// A text to send ("短信内容不能为空！", Field::Text).
void checkManualSms(const ManualSms &m);
// Queues the text for each number, after checkManualSms.
void sendManualSms(data::Connection &c, const ManualSms &m);

// The daily reminder's two greetings, each with its text in the settings
// (生日短信, 挽留短信) and its table of days sent (生日短信发送, 挽留短信发送).
enum class Greeting { Birthday, Retention };

// Whether the greeting was sent on `day`.
bool greetingSentOn(data::Connection &c, Greeting greeting, const QDate &day);

struct GreetingBatch {
    Greeting greeting = Greeting::Birthday;
    QDate day;                                    // today
    QList<std::pair<QString, QString>> recipients = {}; // mobile, the text after the settings' text
};
// Queues the settings' text followed by each recipient's own for every
// recipient with a number (one without would give the gateway a message it
// cannot send), and marks the day sent unless it is already: one
// transaction, so a batch stopped by an error does not count as sent.
void sendGreetings(data::Connection &c, const GreetingBatch &b);

// Marks a received SMS read. One deleted meanwhile is refused (the plain box
// of a failed save).
void markSmsRead(data::Connection &c, qint64 id);

} // namespace ledger
