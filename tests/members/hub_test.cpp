/*
 * Exercises Txinhuiyuan, the member hub opened by N29, on four members: three with every column
 * filled and 2001 with its optional columns missing. The grid shows DM1->ADOQuery1. A typed filter
 * runs once FilterTimer stops, and a recharge or an edit runs the list again. HubDeleteTest adds
 * bills, journals, loss reports, replacements, recharges, card payments, gift uses and team links,
 * so a delete can be checked for which tables lose rows and which keep them. HubEditTest drives
 * the modal Txiugaihuiyuan edit through onModal scripts, and rights are checked by opening the hub
 * as a restricted operator.
 */
#include "data/dm1frm.h"
#include "members/xinhuiyuanfrm.h"
#include "members/guashifrm.h"
#include "members/huankafrm.h"
#include "members/huiyuanchaxunfrm.h"
#include "members/leibiefrm.h"
#include "members/quanbuhuiyuanfrm.h"
#include "members/tuanduifrm.h"
#include "members/xiugaihuiyuanfrm.h"
#include "members/xinzenghuiyuanfrm.h"
#include "platform/guard.h"
#include "platform/dbgrideh.h"
#include <QSignalSpy>
#include <QTest>
#include "sales/chongzhifrm.h"
#include "sales/xiangxijilufrm.h"
#include "shell/login.h"
#include "shell/mainfrm.h"
#include "tests/support/builders.h"
#include "tests/support/testapp.h"

#include <QApplication>
#include <QFile>
#include <QImage>

using namespace Qt::StringLiterals;

namespace {
// Splits a space-separated card list. SkipEmptyParts makes "" give an empty list, as the no-match
// case expects.
QStringList list(const char *cards) { return QString::fromLatin1(cards).split(u' ', Qt::SkipEmptyParts); }
} // namespace

class HubTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // One card type with stored value and one without; the edit dialog's type list holds
        // exactly these two.
        build::CardType(u"储值卡"_s).stored(true).add();
        build::CardType(u"普通卡"_s).stored(false).add();
        // Every column filled; optional ones with the empty text, as the forms store it.
        build::Member(u"1001"_s).type(u"储值卡"_s).name(u"张三"_s).sex(u"男"_s).col(u"证件类型"_s, u"身份证"_s)
            .col(u"证件号码"_s, u"110101"_s).col(u"单位职业"_s, u"教师"_s).col(u"地址"_s, u"北京路1号"_s)
            .col(u"固定电话"_s, u"010-1"_s).mobile(u"13900001111"_s).col(u"电子邮件"_s, u"a@b.c"_s).points(10)
            .balance(100.5).password(u"pw1"_s).introducer(u"2001"_s).col(u"介绍人姓名"_s, u"张小明"_s)
            .birthday(u"1980-06-09"_s).col(u"生日"_s, u"6-9"_s).joined(u"2020-01-02"_s).follows(true)
            .col(u"备注"_s, u"老客户"_s).col(u"照片"_s, u""_s).add();
        build::Member(u"1002"_s).type(u"普通卡"_s).name(u"李四"_s).sex(u"女"_s).col(u"证件类型"_s, u"军官证"_s)
            .col(u"证件号码"_s, u"220202"_s).col(u"单位职业"_s, u"医生"_s).col(u"地址"_s, u""_s)
            .col(u"固定电话"_s, u"021-2"_s).mobile(u"13800002222"_s).col(u"电子邮件"_s, u""_s).points(20).balance(0)
            .password(u""_s).introducer(u""_s).col(u"介绍人姓名"_s, u""_s).birthday(u"1975-12-31"_s)
            .col(u"生日"_s, u"12-31"_s).joined(u"2021-05-06"_s).follows(false).col(u"备注"_s, u""_s)
            .col(u"照片"_s, u""_s).add();
        build::Member(u"1003"_s).type(u"储值卡"_s).name(u"王五"_s).sex(u"男"_s).col(u"证件类型"_s, u"身份证"_s)
            .col(u"证件号码"_s, u"330303"_s).col(u"单位职业"_s, u"教师"_s).col(u"地址"_s, u""_s)
            .col(u"固定电话"_s, u"010-3"_s).mobile(u"13912345678"_s).col(u"电子邮件"_s, u""_s).points(30.5).balance(50)
            .password(u"pw3"_s).introducer(u""_s).col(u"介绍人姓名"_s, u""_s).birthday(u"1990-02-28"_s)
            .col(u"生日"_s, u"2-28"_s).joined(u"2022-07-08"_s).follows(false).col(u"备注"_s, u""_s)
            .col(u"照片"_s, u""_s).add();
        // A member whose optional columns are missing altogether.
        build::Member(u"2001"_s).type(u"普通卡"_s).name(u"张小明"_s).sex(u"女"_s).points(5).balance(0.25)
            .birthday(u"2000-02-29"_s).joined(u"2023-03-04"_s).add();
    }
    // Logs in as operatorNo with 店长, triggers N29 and keeps the hub found; the ASSERT stops open
    // if N29 created none.
    void open(const QString &operatorNo = QStringLiteral("0001"))
    {
        createMain(operatorNo, QStringLiteral("店长"));
        QApplication::setActiveWindow(MAIN);
        MAIN->N29->trigger();
        hub = MAIN->findChild<Txinhuiyuan *>();
        ASSERT_NE(hub, nullptr);
    }
    // Reads column 0 of the model row by row, so the list follows the grid's current sort and
    // filter.
    QStringList shownCards() const
    {
        QStringList out;
        for (int r = 0; r < hub->DBGridEh1->model()->rowCount(); ++r)
            out << hub->DBGridEh1->model()->index(r, 0).data().toString();
        return out;
    }
    // Clearing first makes setText a change even when the text equals the previous one; settle
    // then waits for the filter to run.
    void filter(int column, const QString &text)
    {
        hub->ComboBox1->setCurrentIndex(column);
        hub->Edit1->clear();
        hub->Edit1->setText(text);
        settle();
    }
    // Lets the filter's pause run out.
    void settle()
    {
        // qWaitFor processes events until the timer is no longer active, up to its default
        // timeout; if the timer never stops, the EXPECT fails.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !hub->FilterTimer->isActive(); }));
    }
    int count(const QString &sql, const QVariantList &values = {}) { return scalar(sql, values).toInt(); }
    // The column goes into the SQL through arg, so callers can pass an expression such as
    // COUNT(*); the card is bound.
    QVariant member(const QString &card, const QString &column)
    {
        return scalar(QStringLiteral("SELECT %1 FROM 会员卡信息 WHERE 卡号 = ?").arg(column), {card});
    }
    // Selects the row of a card in the grid as it stands.
    void select(const QString &card)
    {
        // indexOf gives -1 for a card not shown, and the ASSERT stops select before setCurrentRow.
        const int row = int(shownCards().indexOf(card));
        ASSERT_GE(row, 0) << card.toStdString();
        hub->DBGridEh1->setCurrentRow(row);
    }

    Txinhuiyuan *hub = nullptr;
};

TEST_F(HubTest, OpensWithEveryMemberAndTheFooter)
{
    open();
    EXPECT_EQ(hub->windowTitle(), QStringLiteral("会员信息管理"));
    QStringList items;
    for (int i = 0; i < hub->ComboBox1->count(); ++i)
        items << hub->ComboBox1->itemText(i);
    EXPECT_EQ(items, (QStringList{QStringLiteral("卡号"), QStringLiteral("会员姓名"), QStringLiteral("性别"),
                                  QStringLiteral("证件号码"), QStringLiteral("单位职业"), QStringLiteral("固定电话"),
                                  QStringLiteral("移动电话")}));
    EXPECT_EQ(hub->ComboBox1->currentText(), QStringLiteral("卡号"));
    EXPECT_EQ(shownCards().size(), 4);
    platform::DBGridEh *g = hub->DBGridEh1;
    EXPECT_EQ(g->footerText(0), QStringLiteral("合计数量/积分/金额"));
    EXPECT_EQ(g->footerText(1), QStringLiteral("4"));
    // Footer totals over all four members: points 10 + 20 + 30.5 + 5 = 65.5, and money 100.5 + 0 +
    // 50 + 0.25 = 150.75 on the next line.
    EXPECT_EQ(g->footerText(3), QStringLiteral("65.5"));
    EXPECT_EQ(g->footerText(4), QStringLiteral("150.75"));

    // The declared columns only: the card password never reaches the grid.
    QStringList titles;
    for (int i = 0; i < g->model()->columnCount(); ++i)
        titles << g->model()->headerData(i, Qt::Horizontal).toString();
    EXPECT_EQ(titles.size(), 19);
    EXPECT_EQ(titles[1], QStringLiteral("会员卡类型"));
    EXPECT_EQ(titles.last(), QStringLiteral("自动升级"));
    EXPECT_FALSE(titles.contains(QStringLiteral("储值卡密码")));
    // Row 0 is 1001: column 8 shows its birthday as a date text, and column 18 shows 是.
    EXPECT_EQ(g->model()->index(0, 8).data().toString(), QStringLiteral("1980-06-09"));
    EXPECT_EQ(g->model()->index(0, 18).data().toString(), QStringLiteral("是"));

    // The menu entry again brings the same window forward.
    MAIN->N29->trigger();
    EXPECT_EQ(MAIN->findChildren<Txinhuiyuan *>().size(), 1);
}

TEST_F(HubTest, LiveFilterOnEachColumnWithItsFooter)
{
    open();
    // Each case gives a column index, a text, the cards expected (sorted) and the footer points
    // and money for those cards. "100" on the card column matches 1001–1003 but not 2001, giving
    // 10 + 20 + 30.5 = 60.5 points. On the name column, "张" gives 10 + 5 = 15 points and 100.5 +
    // 0.25 = 100.75.
    const struct {
        int column;
        const char16_t *text;
        const char *cards;
        const char *points;
        const char *money;
    } cases[] = {
        {0, u"100", "1001 1002 1003", "60.5", "150.5"},
        {1, u"张", "1001 2001", "15", "100.75"},
        {2, u"女", "1002 2001", "25", "0.25"},
        {3, u"0303", "1003", "30.5", "50"},
        {4, u"教师", "1001 1003", "40.5", "150.5"},
        {5, u"010", "1001 1003", "40.5", "150.5"},
        {6, u"139", "1001 1003", "40.5", "150.5"},
        {6, u"no such", "", "0", "0"},
    };
    for (const auto &c : cases) {
        filter(c.column, QString::fromUtf16(c.text));
        QStringList got = shownCards();
        // Sorted, since the grid's row order is not what is being checked here.
        got.sort();
        EXPECT_EQ(got, list(c.cards)) << c.column;
        EXPECT_EQ(hub->DBGridEh1->footerText(1), QString::number(got.size())) << c.column;
        EXPECT_EQ(hub->DBGridEh1->footerText(3), QString::fromLatin1(c.points)) << c.column;
        EXPECT_EQ(hub->DBGridEh1->footerText(4), QString::fromLatin1(c.money)) << c.column;
    }
}

// The filter waits for a pause in the typing and then runs once for the
// whole text: a statement per keystroke grows with the members.
TEST_F(HubTest, FilterRunsOnceAfterAPauseInTheTyping)
{
    open();
    hub->ComboBox1->setCurrentIndex(6);
    hub->Edit1->setFocus();
    const QStringList all = shownCards();
    // stateChanged on the shared query counts its closes and opens; three keystrokes must emit
    // none before the pause.
    QSignalSpy opens(DM1->ADOQuery1, &data::SharedQuery::stateChanged);
    typeText(hub->Edit1, QStringLiteral("139"));
    EXPECT_EQ(shownCards(), all);
    EXPECT_EQ(opens.count(), 0);
    settle();
    EXPECT_EQ(shownCards().size(), 2);
    EXPECT_EQ(opens.count(), 2); // one close, one open
    // Choosing another column does not filter by itself.
    hub->ComboBox1->setCurrentIndex(0);
    EXPECT_FALSE(hub->FilterTimer->isActive());
    EXPECT_EQ(shownCards().size(), 2);
    // Emptied: every member with a value in the column, not those without one.
    hub->ComboBox1->setCurrentIndex(6);
    hub->Edit1->clear();
    settle();
    EXPECT_EQ(shownCards().size(), 3);
    EXPECT_FALSE(shownCards().contains(QStringLiteral("2001")));
}

// An export right after typing writes the rows of the text in the box, as
// the grid then shows them: file and screen agree.
TEST_F(HubTest, ExportRightAfterTypingWritesTheFilteredRows)
{
    open();
    hub->ComboBox1->setCurrentIndex(6);
    typeText(hub->Edit1, QStringLiteral("139"));
    // The timer is still running, so the filter has not yet run when the export starts.
    ASSERT_TRUE(hub->FilterTimer->isActive());
    chooseFile(QStringLiteral("members"), 2);
    hub->SpeedButton7->click();
    QFile f(folder() + QStringLiteral("members.csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "a bare name is written in the program folder";
    // mid(3) drops the three-byte UTF-8 mark. The loop below skips the first and the last line and
    // keeps the card field of each line between them.
    const QStringList lines = QString::fromUtf8(f.readAll().mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QStringList cards;
    for (int i = 1; i + 1 < lines.size(); ++i)
        cards << lines[i].section(u',', 0, 0);
    EXPECT_EQ(cards, (QStringList{QStringLiteral("1001"), QStringLiteral("1003")}));
    // The grid, filtered by then, shows the same cards as the file, in the same order.
    EXPECT_EQ(shownCards(), cards);
    EXPECT_EQ(lastMessage(), QStringLiteral("导出数据成功！"));
}

TEST_F(HubTest, EntriesFollowTheOperatorsRights)
{
    // 0002 holds only the hub right and the card-replacement right.
    addOperator(QStringLiteral("0002"), QStringLiteral("甲"), QStringLiteral("p"),
                {QStringLiteral("会员信息管理"), QStringLiteral("会员卡更换")});
    open(QStringLiteral("0002"));
    // SpeedButton4, N11, N3 and N7 are disabled for 0002, while N1, N2 and the six buttons checked
    // below stay enabled.
    EXPECT_FALSE(hub->SpeedButton4->isEnabled());
    EXPECT_FALSE(hub->N11->isEnabled());
    EXPECT_TRUE(hub->N1->isEnabled());
    EXPECT_FALSE(hub->N3->isEnabled());
    EXPECT_FALSE(hub->N7->isEnabled());
    for (QWidget *w : {static_cast<QWidget *>(hub->SpeedButton1), static_cast<QWidget *>(hub->SpeedButton2),
                       static_cast<QWidget *>(hub->SpeedButton3), static_cast<QWidget *>(hub->SpeedButton5),
                       static_cast<QWidget *>(hub->SpeedButton7), static_cast<QWidget *>(hub->SpeedButton8)})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(hub->N2->isEnabled());
}

TEST_F(HubTest, AdministratorHasEveryEntry)
{
    open();
    EXPECT_TRUE(hub->SpeedButton4->isEnabled());
    for (QAction *a : {hub->N11, hub->N1, hub->N3, hub->N2, hub->N7})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
}

// The hub opens the recharge under its own caption; a recharge reloads the
// list with every member although the filter box keeps its text.
TEST_F(HubTest, RechargeFromTheHub)
{
    open();
    filter(1, QStringLiteral("王"));
    EXPECT_EQ(shownCards().size(), 1);
    hub->SpeedButton4->click();
    // The recharge window is found under the caption 会员充值 that the hub gives it.
    auto *r = qobject_cast<Tchongzhi *>(MAIN->findChildWindow(QStringLiteral("会员充值"))->widget());
    ASSERT_NE(r, nullptr);
    r->Edit2->setText(QStringLiteral("1003"));
    pressKey(r->Edit2, Qt::Key_Return);
    r->Edit4->setText(QStringLiteral("10"));
    // Edit4 and Edit5 are both 10, and 1003's balance goes from 50 to 60.
    r->Edit5->setText(QStringLiteral("10"));
    r->BitBtn4->click();
    EXPECT_EQ(member(QStringLiteral("1003"), QStringLiteral("卡内金额")).toDouble(), 60);
    EXPECT_EQ(shownCards().size(), 4);
    EXPECT_EQ(hub->Edit1->text(), QStringLiteral("王"));
    hub->SpeedButton4->click();
    // A second click brings the same recharge window forward.
    EXPECT_EQ(MAIN->findChildren<Tchongzhi *>().size(), 1);
}

class HubDeleteTest : public HubTest {
protected:
    void SetUp() override
    {
        HubTest::SetUp();
        // A stored-value sale and a redemption of each, under their document numbers.
        for (const QString &card : {QStringLiteral("1001"), QStringLiteral("1002")}) {
            // For 1001 the sale is numbered 0000001001 and the redemption 0000011001.
            const QString sale = QStringLiteral("000000%1").arg(card);
            const QString redemption = QStringLiteral("000001%1").arg(card);
            // Per card, the sale, the journal row, the loss report and the replacement into the
            // card are history. The recharge, the card payment and the gift use are what keptOf
            // counts.
            build::Sale().doc(sale).card(card).payment(u"储值卡"_s).amount(10).add();
            build::Journal().doc(sale).card(card).points(1).reason(u"购物消费"_s).add();
            build::LossReport(card).add();
            build::Replacement(u"0"_s, card).add();
            build::Row(u"充值记录"_s).set(u"会员卡号"_s, card).set(u"充值金额"_s, 5).add();
            build::CardPayment(card).doc(sale).total(5).add();
            build::GiftUse().doc(redemption).card(card).gift(u"雨伞"_s, u"把"_s, 1).add();
        }
        // 1001 as a team member of 2001 and as the introducer of 1003.
        build::Team(u"2001"_s, u"1001"_s).add();
        build::Team(u"1001"_s, u"1003"_s).add();
        build::Team(u"2001"_s, u"1002"_s).add();
        open();
    }
    // For 1001: a sale, a journal row, a loss report, the replacement into it and two team rows
    // make 6. 1002 has one team row, so 5. QVariantList(6, card) binds the card to all six
    // placeholders.
    int historyOf(const QString &card)
    {
        return count(QStringLiteral("SELECT (SELECT COUNT(*) FROM 消费记录 WHERE 卡号 = ?) + "
                                    "(SELECT COUNT(*) FROM 流水记录 WHERE 卡号 = ?) + "
                                    "(SELECT COUNT(*) FROM 挂失记录 WHERE 卡号 = ?) + "
                                    "(SELECT COUNT(*) FROM 换卡记录 WHERE 新卡号 = ?) + "
                                    "(SELECT COUNT(*) FROM 团队 WHERE 卡号 = ? OR 团队成员卡号 = ?)"),
                     QVariantList(6, card));
    }
    // The tables the delete leaves alone even when the history goes: three rows per card here.
    int keptOf(const QString &card)
    {
        return count(QStringLiteral("SELECT (SELECT COUNT(*) FROM 充值记录 WHERE 会员卡号 = ?) + "
                                    "(SELECT COUNT(*) FROM 储值卡刷卡记录 WHERE 卡号 = ?) + "
                                    "(SELECT COUNT(*) FROM 礼品使用记录 WHERE 卡号 = ?)"),
                     QVariantList(3, card));
    }
};

// Sorted by points (highest first), the row picked is the row deleted.
TEST_F(HubDeleteTest, DeleteWithHistory)
{
    // Points descending puts 1003 (30.5) first and 1001 third; the delete must act on the row
    // selected after the sort.
    hub->DBGridEh1->sortByTitle(3, Qt::DescendingOrder);
    EXPECT_EQ(shownCards(), list("1003 1002 1001 2001"));
    select(QStringLiteral("1001"));
    ASSERT_EQ(historyOf(QStringLiteral("1001")), 6);
    // Answers are queued for the two questions in order: Ok to the delete, Yes to deleting the
    // history.
    answer(platform::Answer::Ok);
    answer(platform::Answer::Yes);
    hub->SpeedButton3->click();
    ASSERT_EQ(messages().size(), 3u);
    EXPECT_EQ(messages()[0].text, QStringLiteral("确实删除该会员档案？该操作不可恢复！请谨慎操作！"));
    EXPECT_EQ(messages()[0].caption, QStringLiteral("温馨提醒"));
    EXPECT_EQ(messages()[1].text, QStringLiteral("删除基本档案的同时是否删除该会员的全部历史记录？该操作不可恢复！请谨慎操作！"));
    EXPECT_EQ(messages()[1].caption, QStringLiteral("郑重提醒"));
    EXPECT_EQ(messages()[2].text, QStringLiteral("删除成功！"));
    // Passing COUNT(*) as the column gives the number of member rows with that card.
    EXPECT_EQ(member(QStringLiteral("1001"), QStringLiteral("COUNT(*)")).toInt(), 0);
    EXPECT_EQ(historyOf(QStringLiteral("1001")), 0);
    EXPECT_EQ(keptOf(QStringLiteral("1001")), 3);
    EXPECT_EQ(historyOf(QStringLiteral("1002")), 5);
    // Other members' introducer columns keep pointing at the number.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 会员卡信息")), 3);
    EXPECT_EQ(shownCards(), list("1003 1002 2001"));
    EXPECT_EQ(hub->DBGridEh1->footerText(1), QStringLiteral("3"));
}

TEST_F(HubDeleteTest, DeleteKeepingHistory)
{
    filter(1, QStringLiteral("张"));
    select(QStringLiteral("2001"));
    answer(platform::Answer::Ok);
    // No keeps the history, so 2001's team rows with 1001 and 1002 stay.
    answer(platform::Answer::No);
    hub->SpeedButton3->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("删除成功！"));
    EXPECT_EQ(member(QStringLiteral("2001"), QStringLiteral("COUNT(*)")).toInt(), 0);
    // 1001, whose introducer is 2001, is still there.
    EXPECT_EQ(member(QStringLiteral("1001"), QStringLiteral("COUNT(*)")).toInt(), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 团队 WHERE 卡号 = '2001'")), 2);
    EXPECT_EQ(shownCards(), list("1001")); // the filter stays
}

// A member deleted elsewhere since the hub listed it: no question about the
// history, no success.
TEST_F(HubDeleteTest, MemberGoneMeanwhileIsNoSuccess)
{
    select(QStringLiteral("1002"));
    exec(QStringLiteral("DELETE FROM 会员卡信息 WHERE 卡号 = '1002'"));
    answer(platform::Answer::Ok);
    hub->SpeedButton3->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("此卡号不存在！"));
    // Two messages: the delete question and the refusal; the history question is never asked.
    EXPECT_EQ(messages().size(), 2u);
    EXPECT_EQ(messages().back().caption, platform::applicationTitle());
    EXPECT_EQ(messages().back().icon, platform::Icon::Error);
}

// A member deleted keeping his history leaves his bills under his number: a
// new member or another member's edit may not take it (a bill would be
// reversed onto the new holder), nor a retired number. A stored-value member
// deleted with all his history gives his number back: his first top-up's
// recharge row stays for the takings, and it is no bill.
TEST_F(HubDeleteTest, NumbersWithBillsOrRetiredAreNotGivenAgain)
{
    const QString withBills = QStringLiteral("此卡号下还有消费记录，不能使用！");
    select(QStringLiteral("1002"));
    answer(platform::Answer::Ok);
    answer(platform::Answer::No);
    hub->SpeedButton3->click();
    ASSERT_EQ(lastMessage(), QStringLiteral("删除成功！"));
    ASSERT_EQ(historyOf(QStringLiteral("1002")), 5);
    // A recharge for 1003 before its delete with history. It stays in 充值记录, making the three rows
    // counted below together with those of 1001 and 1002.
    build::Recharge(u"1003"_s).amount(50).paid(50).add();
    select(QStringLiteral("1003"));
    answer(platform::Answer::Ok);
    answer(platform::Answer::Yes);
    hub->SpeedButton3->click();
    ASSERT_EQ(lastMessage(), QStringLiteral("删除成功！"));

    // SpeedButton1 opens the new-member form Txinzenghuiyuan.
    hub->SpeedButton1->click();
    auto *add = MAIN->findChild<Txinzenghuiyuan *>();
    ASSERT_NE(add, nullptr);
    // 1002 was deleted keeping its bills; 0 is the old number of 1002's seeded replacement.
    const struct {
        const char *card, *message;
    } numbers[] = {{"1002", "此卡号下还有消费记录，不能使用！"}, {"0", "此卡号已经被更换，不能使用！"}};
    for (const auto &n : numbers) {
        const QString card = QString::fromLatin1(n.card);
        SCOPED_TRACE(n.card);
        // Leaving the box empties it, as for a number a member holds.
        clearMessages();
        add->Edit1->setFocus();
        add->Edit1->setText(card);
        pressKey(add->Edit1, Qt::Key_Tab);
        EXPECT_EQ(messageTexts(), QStringList{QString::fromUtf8(n.message)});
        EXPECT_TRUE(add->Edit1->text().isEmpty());
        EXPECT_TRUE(add->Edit1->hasFocus());
        // F2 with the number still in the box: the save refuses it, top-up and all.
        clearMessages();
        add->Edit1->setText(card);
        // A stored-value type with a top-up in Edit4 and Edit14. The refused save must write
        // neither a member nor a payment, which the 收款记录 count checks below.
        add->ComboBox1->setEditText(QStringLiteral("储值卡"));
        add->Edit2->setText(QStringLiteral("新会员"));
        add->Edit4->setText(QStringLiteral("100"));
        add->Edit14->setText(QStringLiteral("100"));
        pressKey(add->Edit1, Qt::Key_F2);
        EXPECT_EQ(messageTexts(), QStringList{QString::fromUtf8(n.message)});
        EXPECT_EQ(messages().back().icon, platform::Icon::Error);
        EXPECT_EQ(member(card, QStringLiteral("COUNT(*)")).toInt(), 0);
        EXPECT_EQ(add->Edit2->text(), QStringLiteral("新会员")) << "the entries stay";
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 收款记录")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 充值记录")), 3) << "the kept ones only";
    // The number of the member deleted with all his history is issued again.
    clearMessages();
    add->Edit1->setFocus();
    add->Edit1->setText(QStringLiteral("1003"));
    pressKey(add->Edit1, Qt::Key_Tab);
    // 1003's history went with it, and its recharge row is no bill, so the number passes on
    // leaving the box.
    EXPECT_TRUE(messages().empty());
    pressKey(add->Edit2, Qt::Key_F2);
    EXPECT_EQ(lastMessage(), QStringLiteral("增加新会员成功！"));
    EXPECT_EQ(member(QStringLiteral("1003"), QStringLiteral("会员姓名")).toString(), QStringLiteral("新会员"));
    add->closeForm();

    // The member edit's number change: refused on leaving the box and at the save.
    select(QStringLiteral("1001"));
    // The edit of 1001 checks a new number both when Edit1 loses focus and at F2.
    onModal([&](QDialog *d) {
        auto *e = qobject_cast<Txiugaihuiyuan *>(d);
        QApplication::setActiveWindow(d);
        clearMessages();
        e->Edit1->setFocus();
        e->Edit1->setText(QStringLiteral("1002"));
        pressKey(e->Edit1, Qt::Key_Tab);
        EXPECT_EQ(messageTexts(), QStringList{withBills});
        EXPECT_TRUE(e->Edit1->text().isEmpty());
        clearMessages();
        e->Edit1->setFocus();
        e->Edit1->setText(QStringLiteral("1002"));
        pressKey(e->Edit1, Qt::Key_F2);
        EXPECT_EQ(messageTexts(), QStringList{withBills});
        EXPECT_TRUE(e->isVisible());
        // The member's own number passes, bills and all.
        e->Edit1->setText(QStringLiteral("1001"));
        e->BitBtn1->click();
        EXPECT_EQ(lastMessage(), QStringLiteral("修改会员信息成功！"));
        return d->result();
    });
    hub->SpeedButton2->click();
    // The name is unchanged and 1002 is still absent: only refused numbers were tried.
    EXPECT_EQ(member(QStringLiteral("1001"), QStringLiteral("会员姓名")).toString(), QStringLiteral("张三"));
    EXPECT_EQ(member(QStringLiteral("1002"), QStringLiteral("COUNT(*)")).toInt(), 0);
}

TEST_F(HubDeleteTest, CancelOrEmptyGridDeletesNothing)
{
    // Cancel to the first question stops before anything is deleted.
    answer(platform::Answer::Cancel);
    hub->SpeedButton3->click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 会员卡信息")), 4);

    // With no row shown, the delete answers the Ok with a refusal message.
    filter(0, QStringLiteral("nobody"));
    answer(platform::Answer::Ok);
    hub->SpeedButton3->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("不能对空数据集执行此操作！"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 会员卡信息")), 4);
}

// A failure in the history deletes leaves the member's history whole.
TEST_F(HubDeleteTest, HistoryDeletesAreAllOrNothing)
{
    // Any delete from 换卡记录 aborts with this message, which the form then shows.
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON 换卡记录 BEGIN SELECT RAISE(ABORT, '换卡记录被锁定'); END"));
    select(QStringLiteral("1001"));
    answer(platform::Answer::Ok);
    answer(platform::Answer::Yes);
    hub->SpeedButton3->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("换卡记录被锁定"));
    EXPECT_FALSE(messageTexts().contains(QStringLiteral("删除成功！")));
    // The member row is gone, but all six history rows remain: the history deletes are undone
    // together.
    EXPECT_EQ(member(QStringLiteral("1001"), QStringLiteral("COUNT(*)")).toInt(), 0);
    EXPECT_EQ(historyOf(QStringLiteral("1001")), 6);
}

class HubEditTest : public HubTest {
protected:
    void SetUp() override
    {
        HubTest::SetUp();
        open();
    }
    // qobject_cast gives null if the modal is some other dialog type.
    static Txiugaihuiyuan *dialog(QDialog *d) { return qobject_cast<Txiugaihuiyuan *>(d); }
};

TEST_F(HubEditTest, EmptyGridOpensNothing)
{
    filter(0, QStringLiteral("nobody"));
    hub->SpeedButton2->click(); // an unexpected dialog would fail the test
    EXPECT_TRUE(messages().empty());
}

TEST_F(HubEditTest, EditsTheSelectedMemberAndLeavesMoneyAlone)
{
    // A journal row for 1001, used to check that the history follows the number change.
    build::Row(u"流水记录"_s).set(u"卡号"_s, u"1001"_s).set(u"增减积分"_s, 3).add();
    // A 4×4 blue PNG is saved under image/ and stored as 1001's photo path, so the dialog shows
    // Image1.
    const QString photo = folder() + QStringLiteral("image/p.png");
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::blue);
    ASSERT_TRUE(img.save(photo));
    exec(QStringLiteral("UPDATE 会员卡信息 SET 照片 = ? WHERE 卡号 = '1001'"), {photo});
    filter(1, QStringLiteral("张"));
    // Card descending within the 张 filter puts 2001 first, so 1001 is row 1, and the dialog must
    // open for the selected row.
    hub->DBGridEh1->sortByTitle(0, Qt::DescendingOrder);
    select(QStringLiteral("1001"));
    onModal([&](QDialog *d) {
        Txiugaihuiyuan *e = dialog(d);
        EXPECT_EQ(e->windowTitle(), QStringLiteral("修改会员信息"));
        EXPECT_EQ(e->OldCardNo, QStringLiteral("1001"));
        EXPECT_EQ(e->Edit1->text(), QStringLiteral("1001"));
        EXPECT_EQ(e->ComboBox1->currentText(), QStringLiteral("储值卡"));
        EXPECT_EQ(e->ComboBox1->count(), 2);
        EXPECT_EQ(e->Edit2->text(), QStringLiteral("张三"));
        EXPECT_TRUE(e->CheckBox1->isChecked());
        EXPECT_EQ(e->ComboBox2->currentText(), QStringLiteral("男"));
        EXPECT_EQ(e->DateTimePicker1->date(), QDate(1980, 6, 9));
        EXPECT_EQ(e->ComboBox4->currentText(), QStringLiteral("教师"));
        EXPECT_EQ(e->Memo1->toPlainText(), QStringLiteral("北京路1号"));
        EXPECT_EQ(e->Edit4->text(), QStringLiteral("010-1"));
        EXPECT_EQ(e->Edit5->text(), QStringLiteral("13900001111"));
        EXPECT_EQ(e->Edit6->text(), QStringLiteral("a@b.c"));
        EXPECT_EQ(e->ComboBox3->currentText(), QStringLiteral("身份证"));
        EXPECT_EQ(e->Edit7->text(), QStringLiteral("110101"));
        EXPECT_EQ(e->DateTimePicker2->date(), QDate(2020, 1, 2));
        EXPECT_EQ(e->Edit3->text(), QStringLiteral("老客户"));
        EXPECT_EQ(e->Edit15->text(), photo);
        EXPECT_TRUE(e->Image1->isVisible());
        EXPECT_TRUE(e->BitBtn8->isEnabled());

        // The number with blanks around it is stored trimmed, as 1009.
        e->Edit1->setText(QStringLiteral(" 1009 "));
        e->ComboBox1->setEditText(QStringLiteral("普通卡"));
        e->Edit5->setText(QStringLiteral("13700000000"));
        e->CheckBox1->setChecked(false);
        // The birthday 1980-03-01 also sets 生日 to 3-1: month-day without padding.
        e->DateTimePicker1->setDate(QDate(1980, 3, 1));
        e->Memo1->setPlainText(QStringLiteral("上海路2号"));
        pressKey(e->Edit5, Qt::Key_F2);
        return d->result();
    });
    hub->SpeedButton2->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("修改会员信息成功！"));
    const QString card = QStringLiteral("1009");
    EXPECT_EQ(member(QStringLiteral("1001"), QStringLiteral("COUNT(*)")).toInt(), 0);
    EXPECT_EQ(member(card, QStringLiteral("会员卡类别")).toString(), QStringLiteral("普通卡"));
    EXPECT_EQ(member(card, QStringLiteral("移动电话")).toString(), QStringLiteral("13700000000"));
    EXPECT_EQ(member(card, QStringLiteral("地址")).toString(), QStringLiteral("上海路2号"));
    EXPECT_EQ(member(card, QStringLiteral("会员生日")).toString(), QStringLiteral("1980-03-01"));
    EXPECT_EQ(member(card, QStringLiteral("生日")).toString(), QStringLiteral("3-1"));
    // 变卡 reads 0 after CheckBox1 was unchecked in the dialog.
    EXPECT_EQ(member(card, QStringLiteral("变卡")).toInt(), 0);
    EXPECT_EQ(member(card, QStringLiteral("固定电话")).toString(), QStringLiteral("010-1"));
    EXPECT_EQ(member(card, QStringLiteral("备注")).toString(), QStringLiteral("老客户"));
    // Not the dialog's to change.
    EXPECT_EQ(member(card, QStringLiteral("积分")).toDouble(), 10);
    EXPECT_EQ(member(card, QStringLiteral("卡内金额")).toDouble(), 100.5);
    EXPECT_EQ(member(card, QStringLiteral("储值卡密码")).toString(), QStringLiteral("pw1"));
    EXPECT_EQ(member(card, QStringLiteral("介绍人卡号")).toString(), QStringLiteral("2001"));
    EXPECT_EQ(member(card, QStringLiteral("介绍人姓名")).toString(), QStringLiteral("张小明"));
    // The history follows the new number; no replacement is recorded.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 流水记录 WHERE 卡号 = '1009'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 换卡记录")), 0);
    // The hub's list was run again with its filter.
    QStringList cards = shownCards();
    cards.sort();
    EXPECT_EQ(cards, list("1009 2001"));
}

// A number changed by mistake is changed back: each time the member's bill
// goes with him, and the points journal reverses it onto his card afterwards.
TEST_F(HubEditTest, ANumberChangedByMistakeIsChangedBackAndHisBillFollows)
{
    // Bill 0000000005 is a 4-point shopping journal row for 1001 and a 0.5-point team contribution
    // for 2001, plus a stored-value sale of 20 and its card payment.
    const QString bill = QStringLiteral("0000000005");
    build::Journal().doc(bill).card(u"1001"_s).points(4).reason(u"购物消费"_s).add();
    build::Journal().doc(bill).card(u"2001"_s).points(0.5).reason(u"团队贡献"_s).add();
    build::Sale().doc(bill).card(u"1001"_s).payment(u"储值卡"_s).amount(20).add();
    build::CardPayment(u"1001"_s).doc(bill).total(20).add();
    const auto billRowsOf = [&](const QString &card) {
        return count(QStringLiteral("SELECT (SELECT COUNT(*) FROM 流水记录 WHERE 卡号 = ?) + "
                                    "(SELECT COUNT(*) FROM 消费记录 WHERE 卡号 = ?) + "
                                    "(SELECT COUNT(*) FROM 储值卡刷卡记录 WHERE 卡号 = ?)"),
                     QVariantList(3, card));
    };
    // Two rounds, 1001 to 1005 and back. In each round the three bill rows move to the new number
    // and none stay behind.
    for (const auto &[from, to] : {std::pair{u"1001"_s, u"1005"_s}, std::pair{u"1005"_s, u"1001"_s}}) {
        SCOPED_TRACE(to.toStdString());
        select(from);
        onModal([&](QDialog *d) {
            Txiugaihuiyuan *e = dialog(d);
            QApplication::setActiveWindow(d);
            e->Edit1->setFocus();
            e->Edit1->setText(to);
            pressKey(e->Edit1, Qt::Key_Tab);
            pressKey(e->Edit2, Qt::Key_F2);
            return d->result();
        });
        clearMessages();
        hub->SpeedButton2->click();
        EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("修改会员信息成功！")});
        EXPECT_EQ(billRowsOf(to), 3);
        EXPECT_EQ(billRowsOf(from), 0);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 换卡记录")), 0);

    // N39 opens the journal window; with both checkboxes set, SpeedButton1 loads it, and the loop
    // selects the shopping row.
    MAIN->N39->trigger();
    auto *journal = MAIN->findChild<Txiangxijilu *>();
    ASSERT_NE(journal, nullptr);
    journal->CheckBox1->setChecked(true);
    journal->CheckBox2->setChecked(true);
    journal->SpeedButton1->click();
    platform::DBGridEh *grid = journal->DBGridEh1;
    for (int r = 0; r < grid->model()->rowCount(); ++r) {
        grid->setCurrentRow(r);
        if (grid->currentText(QStringLiteral("增减原因")) == u"购物消费")
            break;
    }
    ASSERT_EQ(grid->currentText(QStringLiteral("卡号")), QStringLiteral("1001"));
    answer(platform::Answer::Yes);
    journal->SpeedButton3->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("历史记录删除成功！如果原来的记录是错误输入请您重新录入！"));
    // Reversing the bill onto 1001 takes off its 4 points (10 → 6) and returns its 20 of stored
    // value (100.5 → 120.5); 2001 loses the 0.5 it got (5 → 4.5).
    EXPECT_EQ(member(QStringLiteral("1001"), QStringLiteral("积分")).toDouble(), 6);
    EXPECT_EQ(member(QStringLiteral("1001"), QStringLiteral("卡内金额")).toDouble(), 120.5);
    EXPECT_EQ(member(QStringLiteral("2001"), QStringLiteral("积分")).toDouble(), 4.5);
}

TEST_F(HubEditTest, NumberHeldByAnotherMemberIsRefused)
{
    select(QStringLiteral("1002"));
    onModal([&](QDialog *d) {
        Txiugaihuiyuan *e = dialog(d);
        QApplication::setActiveWindow(d);
        // Leaving the box: another member's number is emptied, the own one passes.
        e->Edit1->setFocus();
        e->Edit1->setText(QStringLiteral("1001"));
        pressKey(e->Edit1, Qt::Key_Tab);
        EXPECT_EQ(lastMessage(), QStringLiteral("该卡号已经存在！"));
        EXPECT_TRUE(e->Edit1->text().isEmpty());
        clearMessages();
        e->Edit1->setText(QStringLiteral("1002"));
        pressKey(e->Edit1, Qt::Key_Tab);
        EXPECT_TRUE(messages().empty());
        // F2 with the number still in the box: refused, the dialog stays.
        e->Edit1->setFocus();
        e->Edit1->setText(QStringLiteral("1003"));
        pressKey(e->Edit1, Qt::Key_F2);
        EXPECT_EQ(lastMessage(), QStringLiteral("该卡号已经存在！"));
        EXPECT_TRUE(e->isVisible());
        // A type name that is not in the list.
        e->Edit1->setText(QStringLiteral("1002"));
        // 金卡 is not one of the two seeded types.
        e->ComboBox1->setEditText(QStringLiteral("金卡"));
        e->BitBtn1->click();
        EXPECT_EQ(lastMessage(),
                  QStringLiteral("请选择正确的会员卡类型！如果会员卡类型还没有设置，请您设置“会员卡类型”！"));
        EXPECT_TRUE(e->isVisible());
        // Esc leaves the dialog: 1002 keeps its type and no member is added.
        pressKey(e->Edit2, Qt::Key_Escape);
        return d->result();
    });
    hub->SpeedButton2->click();
    EXPECT_EQ(member(QStringLiteral("1002"), QStringLiteral("会员卡类别")).toString(), QStringLiteral("普通卡"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 会员卡信息")), 4);
}

TEST_F(HubEditTest, EnterWalksTheDialogInItsOrder)
{
    select(QStringLiteral("1002"));
    onModal([&](QDialog *d) {
        Txiugaihuiyuan *e = dialog(d);
        QApplication::setActiveWindow(d);
        const QString address = e->Memo1->toPlainText();
        // The widgets in the order Enter must visit them, ending at BitBtn1.
        expectEnterWalks({e->Edit1, e->ComboBox1, e->Edit2, e->CheckBox1, e->ComboBox2, e->DateTimePicker1,
                          e->ComboBox4, e->Memo1, e->Edit4, e->Edit5, e->Edit6, e->ComboBox3, e->Edit7,
                          e->DateTimePicker2, e->Edit3, e->BitBtn1});
        EXPECT_EQ(e->Memo1->toPlainText(), address) << "Enter in the address moves on, it adds no line";
        EXPECT_TRUE(e->isVisible()) << "Enter on the save button's way saves nothing";
        pressKey(e->BitBtn1, Qt::Key_Escape);
        return d->result();
    });
    hub->SpeedButton2->click();
    EXPECT_TRUE(messages().empty());
}

TEST_F(HubEditTest, DoubleClickOpensTheEditAndEscWritesNothing)
{
    select(QStringLiteral("1002"));
    onModal([&](QDialog *d) {
        Txiugaihuiyuan *e = dialog(d);
        EXPECT_EQ(e->Edit1->text(), QStringLiteral("1002"));
        EXPECT_FALSE(e->Image1->isVisible());
        QApplication::setActiveWindow(d);
        e->Edit2->setText(QStringLiteral("改了"));
        e->Edit1->setFocus();
        e->Edit1->setText(QStringLiteral("1001")); // another member's, left by Esc
        pressKey(e->Edit1, Qt::Key_Escape);
        return d->result();
    });
    // Emitting doubleClicked on the current index opens the same edit as SpeedButton2.
    emit hub->DBGridEh1->doubleClicked(hub->DBGridEh1->currentIndex());
    EXPECT_EQ(member(QStringLiteral("1002"), QStringLiteral("会员姓名")).toString(), QStringLiteral("李四"));
    EXPECT_TRUE(messages().empty());
}

// The occupation list is read afresh at each drop-down; the text stays.
TEST_F(HubEditTest, OccupationListDropsDownWithTheStoredOccupations)
{
    select(QStringLiteral("1002"));
    onModal([&](QDialog *d) {
        Txiugaihuiyuan *e = dialog(d);
        // The update runs while the dialog is open, so 律师 can only appear if the list is read
        // again at the drop-down.
        exec(QStringLiteral("UPDATE 会员卡信息 SET 单位职业 = '律师' WHERE 卡号 = '1003'"));
        e->ComboBox4->showPopup();
        e->ComboBox4->hidePopup();
        QStringList items;
        for (int i = 0; i < e->ComboBox4->count(); ++i)
            items << e->ComboBox4->itemText(i);
        EXPECT_TRUE(items.contains(QStringLiteral("律师")));
        EXPECT_TRUE(items.contains(QStringLiteral("教师")));
        EXPECT_EQ(e->ComboBox4->currentText(), QStringLiteral("医生"));
        // Returning Rejected closes the dialog without saving.
        return int(QDialog::Rejected);
    });
    hub->SpeedButton2->click();
}

// A member deleted while the dialog was open: the update changes no row, which
// is a failure and not a success.
TEST_F(HubEditTest, MemberGoneMeanwhileIsNoSuccess)
{
    select(QStringLiteral("1002"));
    onModal([&](QDialog *d) {
        // The delete runs inside the open dialog, before BitBtn1 is clicked.
        exec(QStringLiteral("DELETE FROM 会员卡信息 WHERE 卡号 = '1002'"));
        dialog(d)->BitBtn1->click();
        EXPECT_EQ(lastMessage(), QStringLiteral("此卡号不存在！"));
        EXPECT_TRUE(d->isVisible());
        return int(QDialog::Rejected);
    });
    hub->SpeedButton2->click();
    EXPECT_FALSE(messageTexts().contains(QStringLiteral("修改会员信息成功！")));
}

TEST_F(HubEditTest, UnreadableDateKeepsTheDialogShut)
{
    exec(QStringLiteral("UPDATE 会员卡信息 SET 加入日期 = '' WHERE 卡号 = '1003'"));
    // reopen reloads the grid so the row carries the empty join date; the edit then refuses to
    // open and shows the date message.
    DM1->ADOQuery1->reopen();
    select(QStringLiteral("1003"));
    hub->SpeedButton2->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("“”不是有效的日期！"));
}

TEST_F(HubEditTest, CardTypeButtonLeavesWithoutSaving)
{
    select(QStringLiteral("1002"));
    onModal([&](QDialog *d) {
        Txiugaihuiyuan *e = dialog(d);
        e->Edit2->setText(QStringLiteral("改了"));
        EXPECT_TRUE(e->BitBtn8->isEnabled());
        // BitBtn8 closes the dialog without saving and opens the card-type window, found below by
        // its caption.
        e->BitBtn8->click();
        EXPECT_FALSE(e->isVisible());
        return d->result();
    });
    hub->SpeedButton2->click();
    EXPECT_EQ(member(QStringLiteral("1002"), QStringLiteral("会员姓名")).toString(), QStringLiteral("李四"));
    EXPECT_NE(qobject_cast<Tleibie *>(MAIN->findChildWindow(QStringLiteral("会员卡类别设置"))->widget()), nullptr);
}

TEST_F(HubTest, CardTypeButtonNeedsTheRight)
{
    addOperator(QStringLiteral("0002"), QStringLiteral("甲"), QStringLiteral("p"), {QStringLiteral("会员信息管理")});
    open(QStringLiteral("0002"));
    onModal([&](QDialog *d) {
        // With only the hub right, BitBtn8 in the edit dialog is disabled.
        EXPECT_FALSE(qobject_cast<Txiugaihuiyuan *>(d)->BitBtn8->isEnabled());
        return int(QDialog::Rejected);
    });
    hub->SpeedButton2->click();
}

// The export writes the filtered rows, all of them, in the declared columns:
// the card password never reaches the file.
TEST_F(HubTest, ExportWritesTheShownRowsWithoutPasswords)
{
    open();
    filter(4, QStringLiteral("教师"));
    // Row 1 is selected, yet the export still writes both filtered rows.
    hub->DBGridEh1->setCurrentRow(1);
    chooseFile(folder() + QStringLiteral("members"), 2);
    hub->SpeedButton7->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("导出数据成功！"));
    EXPECT_EQ(messages().back().caption, QStringLiteral("提示"));
    QFile f(folder() + QStringLiteral("members.csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString csv = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(csv.contains(QStringLiteral("会员卡类型")));
    EXPECT_TRUE(csv.contains(QStringLiteral("张三")));
    EXPECT_TRUE(csv.contains(QStringLiteral("王五")));
    EXPECT_FALSE(csv.contains(QStringLiteral("李四")));
    EXPECT_FALSE(csv.contains(QStringLiteral("储值卡密码")));
    EXPECT_FALSE(csv.contains(QStringLiteral("pw1")));
    EXPECT_FALSE(csv.contains(QStringLiteral("pw3")));

    // An empty grid shows no dialog (an unexpected one would fail the test).
    clearMessages();
    filter(4, QStringLiteral("nobody"));
    hub->SpeedButton7->click();
    EXPECT_TRUE(messages().empty());
}

TEST_F(HubTest, PopupEntriesOpenTheirWindows)
{
    open();
    hub->N2->trigger();
    auto *team = MAIN->findChildWindow(QStringLiteral("查看该会员介绍的全部会员信息"));
    ASSERT_NE(team, nullptr);
    EXPECT_NE(qobject_cast<Ttuandui *>(team->widget()), nullptr);
    hub->N2->trigger();
    EXPECT_EQ(MAIN->findChildren<Ttuandui *>().size(), 1);
    // The member view and the conditional search: the hub and the main menu share one window each.
    hub->N3->trigger();
    // The hub's N3 and MAIN's N2 share one 会员信息查询 window, and N7 and MAIN's N31 share one
    // 按条件查询会员信息 window.
    MAIN->N2->trigger();
    hub->N7->trigger();
    MAIN->N31->trigger();
    EXPECT_EQ(MAIN->findChildren<Thuiyuanchaxun *>().size(), 1);
    EXPECT_EQ(MAIN->findChildren<Tquanbuhuiyuan *>().size(), 1);
    EXPECT_NE(qobject_cast<Thuiyuanchaxun *>(MAIN->findChildWindow(QStringLiteral("会员信息查询"))->widget()), nullptr);
    EXPECT_NE(qobject_cast<Tquanbuhuiyuan *>(MAIN->findChildWindow(QStringLiteral("按条件查询会员信息"))->widget()),
              nullptr);
    // Windows not built yet: nothing opens and nothing fails.
    for (QAction *a : {hub->N11, hub->N1})
        a->trigger();
    EXPECT_TRUE(messages().empty());
}

TEST_F(HubTest, LossAndReplacementEntriesFindOrOpenTheirWindows)
{
    open();
    hub->N11->trigger();
    hub->N1->trigger();
    auto *loss = MAIN->findChildWindow(QStringLiteral("会员卡挂失及取消挂失"));
    auto *replacement = MAIN->findChildWindow(QStringLiteral("会员卡更换"));
    ASSERT_NE(loss, nullptr);
    ASSERT_NE(replacement, nullptr);
    EXPECT_NE(qobject_cast<Tguashi *>(loss->widget()), nullptr);
    EXPECT_NE(qobject_cast<Thuanka *>(replacement->widget()), nullptr);
    hub->N11->trigger();
    hub->N1->trigger();
    EXPECT_EQ(MAIN->findChildren<Tguashi *>().size(), 1);
    EXPECT_EQ(MAIN->findChildren<Thuanka *>().size(), 1);
    // The menu's caption differs from the hub's, so the menu opens a second loss window.
    MAIN->N32->trigger();
    EXPECT_EQ(MAIN->findChildren<Tguashi *>().size(), 2);
}
