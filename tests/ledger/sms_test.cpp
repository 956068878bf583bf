#include "data/connection.h"
#include "data/dberror.h"
#include "ledger/sms.h"
#include "tests/ledger/ledgertest.h"
#include "tests/support/otherconnection.h"

namespace {
const QDate kToday(2024, 3, 5);
} // namespace

// The manual SMS: a text is needed; every number given gets it, an empty cell nothing.
TEST_F(LedgerTest, ManualSms)
{
    const ledger::ManualSms noText{u""_s, {u"13800000001"_s}};
    EXPECT_EQ(refusalOf([&] { ledger::checkManualSms(noText); }), (Refused{u"短信内容不能为空！"_s, ledger::Field::Text}));
    EXPECT_EQ(refusalOf([&] { ledger::sendManualSms(db(), noText); }), (Refused{u"短信内容不能为空！"_s, ledger::Field::Text}));
    EXPECT_EQ(count(u"sms_send"_s), 0);

    ASSERT_NO_THROW(ledger::sendManualSms(db(), {u"店庆"_s, {u"13800000001"_s, u""_s, u" "_s, u"13800000002"_s}}));
    // A blank is a number as far as this window goes.
    EXPECT_EQ(rows(u"SELECT mobile, msg FROM sms_send ORDER BY id"_s),
              (QStringList{u"13800000001|店庆"_s, u" |店庆"_s, u"13800000002|店庆"_s}));
}

// A greeting batch: the settings' text before each recipient's own, nobody
// without a number, and the day marked once however often it is sent.
TEST_F(LedgerTest, GreetingBatches)
{
    exec(u"UPDATE 系统设置 SET 生日短信 = '生日快乐', 挽留短信 = '好久不见'"_s);
    EXPECT_FALSE(ledger::greetingSentOn(db(), ledger::Greeting::Birthday, kToday));
    const ledger::GreetingBatch birthdays{ledger::Greeting::Birthday, kToday,
                                          {{u"13800000001"_s, u"：张三。"_s}, {u" "_s, u"：李四。"_s}}};
    ASSERT_NO_THROW(ledger::sendGreetings(db(), birthdays));
    ASSERT_NO_THROW(ledger::sendGreetings(db(), birthdays));
    EXPECT_TRUE(ledger::greetingSentOn(db(), ledger::Greeting::Birthday, kToday));
    EXPECT_FALSE(ledger::greetingSentOn(db(), ledger::Greeting::Birthday, kToday.addDays(1)));
    EXPECT_FALSE(ledger::greetingSentOn(db(), ledger::Greeting::Retention, kToday));
    EXPECT_EQ(rows(u"SELECT 日期 FROM 生日短信发送"_s), QStringList{u"2024-03-05"_s});
    EXPECT_EQ(rows(u"SELECT mobile, msg FROM sms_send ORDER BY id"_s),
              (QStringList{u"13800000001|生日快乐：张三。"_s, u"13800000001|生日快乐：张三。"_s}));

    // Nobody to greet: the day counts as sent all the same.
    ASSERT_NO_THROW(ledger::sendGreetings(db(), {ledger::Greeting::Retention, kToday, {}}));
    EXPECT_EQ(rows(u"SELECT 日期 FROM 挽留短信发送"_s), QStringList{u"2024-03-05"_s});
    ASSERT_NO_THROW(ledger::sendGreetings(db(), {ledger::Greeting::Retention, kToday, {{u"139"_s, u"：王五。"_s}}}));
    EXPECT_EQ(rows(u"SELECT msg FROM sms_send ORDER BY id DESC LIMIT 1"_s), QStringList{u"好久不见：王五。"_s});
}

// The gateway holding the write lock: the batch waits, then fails whole, so a
// day is never counted as sent without its messages.
TEST_F(LedgerTest, SmsQueuedBesideALockingGatewayIsAllOrNothing)
{
    exec(u"PRAGMA busy_timeout = 50"_s);
    {
        OtherConnection gateway(databasePath());
        ASSERT_TRUE(gateway.isOpen());
        ASSERT_TRUE(gateway.exec(u"BEGIN IMMEDIATE"_s));
        EXPECT_THROW(ledger::sendGreetings(db(), {ledger::Greeting::Birthday, kToday, {{u"138"_s, u"：张三。"_s}}}),
                     data::DbError);
        EXPECT_THROW(ledger::sendManualSms(db(), {u"店庆"_s, {u"138"_s}}), data::DbError);
        gateway.exec(u"ROLLBACK"_s);
    }
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(count(u"sms_send"_s), 0);
    EXPECT_EQ(count(u"生日短信发送"_s), 0);
}

// Opening a received SMS marks it read; one the gateway deleted meanwhile is refused.
TEST_F(LedgerTest, ReceivedSmsMarkedRead)
{
    build::Row(u"sms_accept"_s).set(u"mobile"_s, u"138"_s).set(u"msg"_s, u"你好"_s).set(u"readed"_s, 0).add();
    const qint64 id = scalar(u"SELECT id FROM sms_accept"_s).toLongLong();
    ASSERT_NO_THROW(ledger::markSmsRead(db(), id));
    EXPECT_EQ(rows(u"SELECT readed FROM sms_accept"_s), QStringList{u"1"_s});
    EXPECT_EQ(refusalOf([&] { ledger::markSmsRead(db(), id + 1); }), (Refused{u"该短信已不存在！"_s, {}, false, false, -1, {}, true}));
}
