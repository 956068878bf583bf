/*
 * Tests the window captioned 每日提醒. It shows a birthday list and a list of members whose last
 * purchase lies before a cutoff, and has buttons that queue greeting or retention texts into
 * sms_send, print the lists and store the start-up choice. Both lists are computed when the window
 * opens, so tests that change the clock or a setting close it and open it again. The clock reads
 * 2024-03-05 unless a test sets it, and the group titles show defaults of 3 days and 6 months.
 * open() and close() wrap the N42 action and SpeedButton5, and smsRows() reads the queue as
 * "mobile|msg".
 */
#include "data/dm1frm.h"
#include "data/sharedquery.h"
#include "data/values.h"
#include "messaging/tixingfrm.h"
#include "platform/environment.h"
#include "platform/reportprinter.h"
#include "shell/mainfrm.h"
#include "tests/support/builders.h"
#include "tests/support/testapp.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QTimer>
#include <QtTest/QTest>
#include <algorithm>

namespace {
// The lists have no order of their own: compare them sorted.
QList<QStringList> sortedRows(platform::DBGridEh *grid)
{
    // std::sort orders the rows by their cell texts, first column first, which is the card.
    QList<QStringList> rows = shownRows(grid);
    std::sort(rows.begin(), rows.end());
    return rows;
}

QStringList cards(platform::DBGridEh *grid)
{
    QStringList list;
    // value(0) is the first column, the card; an empty row gives an empty string.
    for (const QStringList &row : sortedRows(grid))
        list << row.value(0);
    return list;
}
} // namespace

class TixingTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        createMain();
        QApplication::setActiveWindow(MAIN);
    }
    void member(const QString &card, const QString &name, const QString &md, const QString &mobile,
                const QString &born = QStringLiteral("1990-01-01"))
    {
        // The month-day and the full birthday are set separately, so a test can give the month-day
        // an unusual form, such as "03-06".
        build::Member(card).name(name).birthdayMonthDay(md).mobile(mobile).birthday(born).add();
    }
    void sale(const QString &card, const QString &name, const QString &mobile, const QString &day)
    {
        // build::Sale writes one sales line. The lapsed list is built from these lines, not from
        // the members.
        build::Sale().card(card).name(name).mobile(mobile).date(day).add();
    }
    Ttixing *open()
    {
        MAIN->N42->trigger();
        QMdiSubWindow *sub = MAIN->findChildWindow(QStringLiteral("每日提醒"));
        return sub ? qobject_cast<Ttixing *>(sub->widget()) : nullptr;
    }
    void close(Ttixing *w)
    {
        // The deferred deletes must run so that the window is really gone. Otherwise the next
        // open() could find the old window with its old lists.
        w->SpeedButton5->click();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(MAIN->findChildWindow(QStringLiteral("每日提醒")), nullptr);
    }
    QStringList smsRows()
    {
        QStringList rows;
        data::SharedQuery q(QStringLiteral("check"), *DM1->ADOConnection1);
        q.setSql(QStringLiteral("SELECT mobile, msg FROM sms_send ORDER BY id"));
        q.open();
        q.forEachRow([&](const QVariantList &r) { rows << r.value(0).toString() + u'|' + r.value(1).toString(); });
        return rows;
    }
};

TEST_F(TixingTest, ShowsBirthdaysAheadAndSettingsCaptions)
{
    member(QStringLiteral("A"), QStringLiteral("甲"), QStringLiteral("3-5"), QStringLiteral("131"));
    member(QStringLiteral("B"), QStringLiteral("乙"), QStringLiteral("3-8"), QStringLiteral("132"));
    member(QStringLiteral("C"), QStringLiteral("丙"), QStringLiteral("3-9"), QStringLiteral("133"));
    // D's month-day is zero-padded and D is not listed, although 3-6 is in range, so a match needs
    // the unpadded form. E is listed by its month-day, and its row shows the full birthday.
    member(QStringLiteral("D"), QStringLiteral("丁"), QStringLiteral("03-06"), QStringLiteral("134"));
    member(QStringLiteral("E"), QStringLiteral("戊"), QStringLiteral("3-6"), QStringLiteral("135"),
           QStringLiteral("1988-03-06"));
    Ttixing *w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->GroupBox1->title(), QStringLiteral("3天以内过生日的会员列表"));
    EXPECT_EQ(w->GroupBox2->title(), QStringLiteral("已经超过6个月未在本店消费的会员列表"));
    EXPECT_TRUE(w->CheckBox1->isChecked());
    EXPECT_EQ(w->RzPageControl1->currentWidget(), w->TabSheet1);
    // Today 3-5 plus 3 days covers 3-5 to 3-8, so A, B and E are listed. C, on 3-9, is not.
    EXPECT_EQ(cards(w->DBGridEh1), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("E")}));
    // The birthday list's columns are card, name, birthday and number.
    EXPECT_EQ(sortedRows(w->DBGridEh1).last(),
              (QStringList{QStringLiteral("E"), QStringLiteral("戊"), QStringLiteral("1988-03-06"), QStringLiteral("135")}));
    EXPECT_TRUE(messages().empty());
}

TEST_F(TixingTest, BirthdaysAheadAcrossYearEndAndLeapDay)
{
    member(QStringLiteral("1230"), QStringLiteral("a"), QStringLiteral("12-30"), QStringLiteral("1"));
    member(QStringLiteral("1231"), QStringLiteral("b"), QStringLiteral("12-31"), QStringLiteral("1"));
    member(QStringLiteral("0101"), QStringLiteral("c"), QStringLiteral("1-1"), QStringLiteral("1"));
    member(QStringLiteral("0102"), QStringLiteral("d"), QStringLiteral("1-2"), QStringLiteral("1"));
    member(QStringLiteral("0103"), QStringLiteral("e"), QStringLiteral("1-3"), QStringLiteral("1"));
    member(QStringLiteral("0228"), QStringLiteral("f"), QStringLiteral("2-28"), QStringLiteral("1"));
    member(QStringLiteral("0229"), QStringLiteral("g"), QStringLiteral("2-29"), QStringLiteral("1"));
    member(QStringLiteral("0301"), QStringLiteral("h"), QStringLiteral("3-1"), QStringLiteral("1"));
    struct Case {
        QDate today;
        int days;
        QStringList expected;
    };
    // Each case lists today through today plus days. For example, 12-30 plus 3 reaches 1-2 of the
    // next year, so 1-1 and 1-2 join 12-30 and 12-31 while 1-3 stays out. Sorted by card, the
    // January cards come first.
    const QList<Case> cases{
        {QDate(2023, 12, 30), 3,
         {QStringLiteral("0101"), QStringLiteral("0102"), QStringLiteral("1230"), QStringLiteral("1231")}},
        {QDate(2023, 12, 31), 0, {QStringLiteral("1231")}},
        // A common year: the leap-day member is reminded with those of 28 February.
        {QDate(2023, 2, 27), 1, {QStringLiteral("0228"), QStringLiteral("0229")}},
        {QDate(2023, 3, 1), 0, {QStringLiteral("0301")}},
        // A leap year: 29 February is a day of its own.
        {QDate(2024, 2, 28), 0, {QStringLiteral("0228")}},
        {QDate(2024, 2, 29), 0, {QStringLiteral("0229")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString());
        platform::setFixedNow(QDateTime(c.today, QTime(9, 0)));
        // 生日 is the day range the window reads when it opens.
        exec(QStringLiteral("UPDATE 系统设置 SET 生日 = ?"), {c.days});
        Ttixing *w = open();
        ASSERT_TRUE(w);
        EXPECT_EQ(cards(w->DBGridEh1), c.expected);
        // Closing before the next case makes the next open() compute the list from the new clock
        // and setting.
        close(w);
    }
}

TEST_F(TixingTest, LapsedListGroupsSalesByCardNameAndNumber)
{
    // Six months before 2024-03-05: a last purchase before 2023-09-05 is lapsed.
    sale(QStringLiteral("L1"), QStringLiteral("甲"), QStringLiteral("131"), QStringLiteral("2023-08-01"));
    // L1's last purchase, on 2023-09-04, is one day before the cutoff, so L1 is listed with that
    // date. L2's purchase on the cutoff itself is not listed, so the test is strict.
    sale(QStringLiteral("L1"), QStringLiteral("甲"), QStringLiteral("131"), QStringLiteral("2023-09-04"));
    sale(QStringLiteral("L2"), QStringLiteral("乙"), QStringLiteral("132"), QStringLiteral("2023-09-05"));
    sale(QStringLiteral("L3"), QStringLiteral("丙"), QStringLiteral("133"), QStringLiteral("2023-01-10"));
    // L3 bought under two numbers, so it gets one row per number, each with its own last date.
    sale(QStringLiteral("L3"), QStringLiteral("丙"), QStringLiteral("139"), QStringLiteral("2023-05-20"));
    sale(QStringLiteral("L4"), QStringLiteral("丁"), QStringLiteral("134"), QStringLiteral("2022-01-01"));
    // L4's recent purchase lifts its group's last date above the cutoff, so its old purchase from
    // 2022 does not list it.
    sale(QStringLiteral("L4"), QStringLiteral("丁"), QStringLiteral("134"), QStringLiteral("2024-03-01"));
    member(QStringLiteral("L5"), QStringLiteral("戊"), QStringLiteral("1-1"), QStringLiteral("135")); // never bought
    Ttixing *w = open();
    ASSERT_TRUE(w);
    // The columns are card, name, number and last purchase date. L5 is absent because it has no
    // sales.
    EXPECT_EQ(sortedRows(w->DBGridEh2),
              (QList<QStringList>{
                  {QStringLiteral("L1"), QStringLiteral("甲"), QStringLiteral("131"), QStringLiteral("2023-09-04")},
                  {QStringLiteral("L3"), QStringLiteral("丙"), QStringLiteral("133"), QStringLiteral("2023-01-10")},
                  {QStringLiteral("L3"), QStringLiteral("丙"), QStringLiteral("139"), QStringLiteral("2023-05-20")}}));
}

// The list reads the kept last purchases; it shows, in the same order, what
// grouping every sales line at each opening showed.
TEST_F(TixingTest, LapsedListIsTheGroupingOfTheSalesLines)
{
    // The cutoff is 2023-09-05.
    sale(QStringLiteral("A1"), QStringLiteral("甲"), QStringLiteral("131"), QStringLiteral("2023-08-01"));
    // A1 spreads over several groups: 甲/131, 甲/139, 甲乙/131 and 甲 with no number. Each group is
    // judged on its own, so 甲乙's purchase in October leaves 甲/131 lapsed at 2023-08-01.
    sale(QStringLiteral("A1"), QStringLiteral("甲"), QStringLiteral("139"), QStringLiteral("2023-01-01"));
    sale(QStringLiteral("A1"), QStringLiteral("甲乙"), QStringLiteral("131"), QStringLiteral("2023-10-01"));
    // No mobile is set, so this group is shown with an empty number.
    build::Sale().card(QStringLiteral("A1")).name(QStringLiteral("甲")).date(QStringLiteral("2023-02-02")).add();
    sale(QStringLiteral("B2"), QStringLiteral("乙"), QStringLiteral("132"), QStringLiteral("2022-01-01"));
    sale(QStringLiteral("B2"), QStringLiteral("乙"), QStringLiteral("132"), QStringLiteral("2024-03-01"));
    // C3 bought on the cutoff and stays out; C4 bought one day earlier and is listed.
    sale(QStringLiteral("C3"), QStringLiteral("丙"), QStringLiteral("133"), QStringLiteral("2023-09-05"));
    sale(QStringLiteral("C4"), QStringLiteral("丙"), QStringLiteral("134"), QStringLiteral("2023-09-04"));
    member(QStringLiteral("D5"), QStringLiteral("丁"), QStringLiteral("1-1"), QStringLiteral("135"));
    // A card deleted from the members since.
    member(QStringLiteral("E6"), QStringLiteral("戊"), QStringLiteral("1-1"), QStringLiteral("136"));
    sale(QStringLiteral("E6"), QStringLiteral("戊"), QStringLiteral("136"), QStringLiteral("2021-06-30"));
    // E6 is removed from the members but keeps its sale, and it is still listed.
    exec(QStringLiteral("DELETE FROM 会员卡信息 WHERE 卡号 = 'E6'"));

    data::SharedQuery before(QStringLiteral("before"), *DM1->ADOConnection1);
    // Groups 消费记录 on its own, with the cutoff bound as the parameter. variantText and showDate
    // turn its cells into text the way the grid shows them, so both results can be compared with
    // one expected list.
    before.setSql(QStringLiteral("SELECT 卡号, 会员姓名, 移动电话, MAX(日期) AS 最大日期 FROM 消费记录 "
                                 "GROUP BY 卡号, 会员姓名, 移动电话 HAVING MAX(日期) < ?"));
    before.addBindValue(QStringLiteral("2023-09-05"));
    before.open();
    QList<QStringList> grouped;
    before.forEachRow([&](const QVariantList &r) {
        grouped << QStringList{data::variantText(r.value(0)), data::variantText(r.value(1)),
                               data::variantText(r.value(2)), data::showDate(data::variantText(r.value(3)))};
    });

    Ttixing *w = open();
    ASSERT_TRUE(w);
    const QList<QStringList> expected{
        {QStringLiteral("A1"), QStringLiteral("甲"), QString(), QStringLiteral("2023-02-02")},
        {QStringLiteral("A1"), QStringLiteral("甲"), QStringLiteral("131"), QStringLiteral("2023-08-01")},
        {QStringLiteral("A1"), QStringLiteral("甲"), QStringLiteral("139"), QStringLiteral("2023-01-01")},
        {QStringLiteral("C4"), QStringLiteral("丙"), QStringLiteral("134"), QStringLiteral("2023-09-04")},
        {QStringLiteral("E6"), QStringLiteral("戊"), QStringLiteral("136"), QStringLiteral("2021-06-30")}};
    // The rows are compared unsorted: the grid must keep the grouping's row order, here with the
    // no-number A1 group first.
    EXPECT_EQ(shownRows(w->DBGridEh2), expected);
    EXPECT_EQ(grouped, expected);
}

TEST_F(TixingTest, BirthdaySmsQueuedOncePerDay)
{
    member(QStringLiteral("A"), QStringLiteral("甲"), QStringLiteral("3-5"), QStringLiteral("131"),
           QStringLiteral("1990-03-05"));
    member(QStringLiteral("B"), QStringLiteral("乙"), QStringLiteral("3-5"), QStringLiteral("132"),
           QStringLiteral("1985-03-05"));
    // C has no number and D's birthday is tomorrow, so neither gets a text. The greeting goes only
    // to today's birthdays, not to the three-day list.
    member(QStringLiteral("C"), QStringLiteral("丙"), QStringLiteral("3-5"), QString()); // no number
    member(QStringLiteral("D"), QStringLiteral("丁"), QStringLiteral("3-6"), QStringLiteral("134"));
    Ttixing *w = open();
    ASSERT_TRUE(w);
    w->SpeedButton2->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("生日祝福短信发送完毕！"));
    // Each text carries the card, the name and the full birthday.
    const QStringList first{
        QStringLiteral("131|墨川软件祝您生日快乐！：会员卡号.A.会员姓名.甲.生日.1990-03-05。"),
        QStringLiteral("132|墨川软件祝您生日快乐！：会员卡号.B.会员姓名.乙.生日.1985-03-05。")};
    EXPECT_EQ(smsRows(), first);
    // One row with today's date in 生日短信发送 marks the day's batch as sent.
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(日期) FROM 生日短信发送")).toString(),
              QStringLiteral("2024-03-05"));

    // Again the same day: asked, and No writes nothing.
    clearMessages();
    answer(platform::Answer::No);
    w->SpeedButton2->click();
    // Only the question is shown: No stops before any insert or completion message.
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].text, QStringLiteral("您今天已经发送过生日祝福短信了,您确定还要再次发送吗?"));
    EXPECT_EQ(messages()[0].caption, QStringLiteral("询问"));
    EXPECT_EQ(smsRows(), first);

    // Yes queues the batch again without a second day row.
    answer(platform::Answer::Yes);
    w->SpeedButton2->click();
    EXPECT_EQ(smsRows(), first + first);
    // Yes queues both greetings again, but there is still only one day row.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 生日短信发送")).toInt(), 1);

    // The next day is a new day.
    platform::setFixedNow(QDateTime(QDate(2024, 3, 6), QTime(9, 0)));
    clearMessages();
    w->SpeedButton2->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("生日祝福短信发送完毕！"));
    // On 3-6 only D is greeted, giving 2 + 2 + 1 = 5 rows and a second day row. The day is new, so
    // no question comes first.
    EXPECT_EQ(smsRows().size(), 5);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 生日短信发送")).toInt(), 2);
}

TEST_F(TixingTest, LeapDayMemberGreetedOn28FebruaryOfCommonYear)
{
    member(QStringLiteral("G"), QStringLiteral("闰"), QStringLiteral("2-29"), QStringLiteral("139"),
           QStringLiteral("2000-02-29"));
    // 2023 has no 29 February, so the member born on that day is greeted on the 28th.
    platform::setFixedNow(QDateTime(QDate(2023, 2, 28), QTime(9, 0)));
    Ttixing *w = open();
    ASSERT_TRUE(w);
    w->SpeedButton2->click();
    EXPECT_EQ(smsRows().size(), 1);
}

TEST_F(TixingTest, BatchStoppedByAnErrorIsNotCountedAsSent)
{
    member(QStringLiteral("A"), QStringLiteral("甲"), QStringLiteral("3-5"), QStringLiteral("131"));
    // The trigger refuses 'bad'. A's row from the same batch is gone too, and no day row is
    // written, so the day does not count as sent.
    member(QStringLiteral("B"), QStringLiteral("乙"), QStringLiteral("3-5"), QStringLiteral("bad"));
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON sms_send WHEN NEW.mobile = 'bad' "
                        "BEGIN SELECT RAISE(ABORT, 'gateway refuses'); END"));
    Ttixing *w = open();
    ASSERT_TRUE(w);
    w->SpeedButton2->click();
    EXPECT_TRUE(lastMessage().contains(QStringLiteral("gateway refuses")));
    EXPECT_TRUE(smsRows().isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 生日短信发送")).toInt(), 0);
}

TEST_F(TixingTest, RetentionSmsForMembersCrossingTheLineToday)
{
    // The cutoff is 2023-09-05. R1's last purchase falls on it, so R1 crosses the line today and
    // gets a text. R2 crossed a day earlier and is not texted, and R3 bought later and is not
    // lapsed.
    sale(QStringLiteral("R1"), QStringLiteral("甲"), QStringLiteral("131"), QStringLiteral("2023-09-05"));
    sale(QStringLiteral("R2"), QStringLiteral("乙"), QStringLiteral("132"), QStringLiteral("2023-09-04"));
    sale(QStringLiteral("R3"), QStringLiteral("丙"), QStringLiteral("133"), QStringLiteral("2023-09-05"));
    sale(QStringLiteral("R3"), QStringLiteral("丙"), QStringLiteral("133"), QStringLiteral("2023-12-05"));
    Ttixing *w = open();
    ASSERT_TRUE(w);
    w->SpeedButton3->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("挽留短信发送完毕！"));
    // The text carries the card, the name and the last purchase date.
    const QStringList sent{QStringLiteral("131|诚挚邀请您再次光临本店！：会员卡号.R1.会员姓名.甲.上次消费日期.2023-09-05。")};
    EXPECT_EQ(smsRows(), sent);
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(日期) FROM 挽留短信发送")).toString(),
              QStringLiteral("2024-03-05"));
    // As with greetings, today's row in 挽留短信发送 makes a second click ask first, and No queues
    // nothing.
    answer(platform::Answer::No);
    w->SpeedButton3->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("您今天已经发送过挽留短信了,您确定还要再次发送吗?"));
    EXPECT_EQ(smsRows(), sent);
}

TEST_F(TixingTest, RetentionAtMonthEndSkipsNoDayAndRepeatsNone)
{
    // 流失 = 1 moves the line to one month back. Card and number are both the sale day, so each
    // queued number names its member.
    exec(QStringLiteral("UPDATE 系统设置 SET 流失 = 1"));
    // 01-30 and 01-31 have no same-numbered day in February 2024, yet the expected list still
    // holds every date exactly once.
    for (const QString &day : {QStringLiteral("2024-01-29"), QStringLiteral("2024-01-30"), QStringLiteral("2024-01-31"),
                               QStringLiteral("2024-02-01"), QStringLiteral("2024-02-29")})
        sale(day, QStringLiteral("x"), day, day);
    Ttixing *w = open();
    ASSERT_TRUE(w);
    // Day by day from 29 February to 31 March, each member exactly once.
    QStringList numbers;
    // The window stays open while setFixedNow moves the clock, so each click must work from the
    // current date, not from the list built at opening. For example, the 2024-02-29 member is only
    // due on 03-29.
    for (QDate d(2024, 2, 29); d <= QDate(2024, 3, 31); d = d.addDays(1)) {
        platform::setFixedNow(QDateTime(d, QTime(9, 0)));
        w->SpeedButton3->click();
    }
    data::SharedQuery q(QStringLiteral("check"), *DM1->ADOConnection1);
    // Sorting by number makes the result independent of the day each member was texted.
    q.setSql(QStringLiteral("SELECT mobile FROM sms_send ORDER BY mobile"));
    q.open();
    q.forEachRow([&](const QVariantList &r) { numbers << r.value(0).toString(); });
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("2024-01-29"), QStringLiteral("2024-01-30"),
                                    QStringLiteral("2024-01-31"), QStringLiteral("2024-02-01"),
                                    QStringLiteral("2024-02-29")}));
}

TEST_F(TixingTest, PrintsListsAndIgnoresEmptyOnes)
{
    // A's birthday is tomorrow, inside the three-day list. There are no sales, so the lapsed list
    // is empty.
    member(QStringLiteral("A"), QStringLiteral("甲"), QStringLiteral("3-6"), QStringLiteral("131"),
           QStringLiteral("1990-03-06"));
    Ttixing *w = open();
    ASSERT_TRUE(w);
    w->SpeedButton4->click(); // no lapsed member: nothing
    EXPECT_EQ(pendingModals(), 0);
    platform::Report shown;
    int previews = 0;
    // The handler records the report of a ReportPreview and returns 0 for any dialog.
    onModal([&](QDialog *d) {
        if (auto *p = qobject_cast<platform::ReportPreview *>(d)) {
            shown = p->report();
            ++previews;
        }
        return 0;
    });
    w->SpeedButton1->click();
    ASSERT_EQ(previews, 1);
    EXPECT_EQ(shown.title, QStringLiteral("会员生日提醒"));
    EXPECT_EQ(shown.texts(platform::BandKind::Title), QStringList{QStringLiteral("3日内过生日的会员列表")});
    // The line band holds a row number, then card, name, number and birthday. This order differs
    // from the grid's.
    EXPECT_EQ(shown.texts(platform::BandKind::Line),
              (QStringList{QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("甲"), QStringLiteral("131"),
                           QStringLiteral("1990-03-06")}));
}

TEST_F(TixingTest, StartUpTimerOpensTheReminderWhenChosen)
{
    // A zero interval fires at once. The loop then waits up to 200 × 10 ms for the window, since
    // the fixture never opened it and CheckBox1 starts checked.
    MAIN->Timer1->start(0);
    for (int i = 0; i < 200 && !MAIN->findChildWindow(QStringLiteral("每日提醒")); ++i)
        QTest::qWait(10);
    EXPECT_NE(MAIN->findChildWindow(QStringLiteral("每日提醒")), nullptr);
}

TEST_F(TixingTest, ClosingStoresTheStartUpChoice)
{
    Ttixing *w = open();
    ASSERT_TRUE(w);
    // Closing saves the choice: unchecked writes 否 and checked writes 是, and the next opening
    // reads it back into CheckBox1.
    w->CheckBox1->setChecked(false);
    close(w);
    EXPECT_EQ(scalar(QStringLiteral("SELECT 每日提醒 FROM 系统设置")).toString(), QStringLiteral("否"));
    EXPECT_EQ(MAIN->findChildWindow(QStringLiteral("每日提醒")), nullptr);
    w = open();
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->CheckBox1->isChecked());
    w->CheckBox1->setChecked(true);
    close(w);
    EXPECT_EQ(scalar(QStringLiteral("SELECT 每日提醒 FROM 系统设置")).toString(), QStringLiteral("是"));
}
