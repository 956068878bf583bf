/*
 * Drives the stored-value recharge window through its widgets against a test database, then checks
 * the card balance, the rows written and the printed output. SetUp seeds two card types, one with
 * stored value and one without, and three members, one of whose types has no card type row, then
 * opens the window from the main menu. Each test swipes a card with swipe, fills Edit4 with the
 * recharge amount and Edit5 with the amount received, and commits with F2 or BitBtn4. balance
 * reads the amount straight from the table, so the checks see what was committed rather than what
 * the window shows.
 */
#include "data/dm1frm.h"
#include "sales/chongzhifrm.h"
#include "shell/mainfrm.h"
#include "tests/support/builders.h"
#include "tests/support/testapp.h"

#include <QApplication>

class RechargeTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Card 5001 holds 20 on a stored-value type and is flagged lost, so the first test can
        // show that a lost card is still recharged.
        build::CardType(QStringLiteral("储值卡")).stored(true).add();
        build::CardType(QStringLiteral("普通卡")).stored(false).add();
        build::Member(QStringLiteral("5001")).name(QStringLiteral("张三")).type(QStringLiteral("储值卡")).balance(20).lost()
            .add();
        build::Member(QStringLiteral("5002")).name(QStringLiteral("李四")).type(QStringLiteral("普通卡")).balance(0)
            .lost(false).add();
        // Card 5003 names a card type that was never added; the window refuses it just as it
        // refuses a type without stored value.
        build::Member(QStringLiteral("5003")).name(QStringLiteral("王五")).type(QStringLiteral("已删除的类别")).balance(0)
            .lost(false).add();
        createMain(QStringLiteral("0001"), QStringLiteral("收银员乙"));
        // N7 is the menu entry that opens the recharge window, and findChild then finds the form
        // among the main window's children.
        MAIN->N7->trigger();
        w = MAIN->findChild<Tchongzhi *>();
        ASSERT_NE(w, nullptr);
        // Makes the main window active so that focus checks such as hasFocus can hold.
        QApplication::setActiveWindow(MAIN);
    }
    // Clears the card box first so the number typed replaces the last one, and Return then runs
    // the lookup.
    void swipe(const QString &card)
    {
        w->Edit2->clear();
        w->Edit2->setFocus();
        typeText(w->Edit2, card);
        pressKey(w->Edit2, Qt::Key_Return);
    }
    double balance(const QString &card)
    {
        // Reads the stored balance instead of Edit8, so the check does not depend on what the
        // window displays.
        return scalar(QStringLiteral("SELECT 卡内金额 FROM 会员卡信息 WHERE 卡号 = ?"), {card}).toDouble();
    }
    Tchongzhi *w = nullptr;
};

// The typed 1a00 arrives as 100 because the box drops the letter, and Return copies it into Edit5,
// which the test lowers to 90 without touching Edit4. The balance grows by the recharge, 20 + 100
// = 120, while the payment record carries the 90 received.
TEST_F(RechargeTest, RechargeOfAHundredWithNinetyReceived)
{
    EXPECT_EQ(w->windowTitle(), QStringLiteral("储值卡充值"));
    EXPECT_EQ(w->Edit1->text(), QStringLiteral("收银员乙"));
    swipe(QStringLiteral("5001")); // a lost card is recharged like any other
    EXPECT_EQ(w->Edit3->text(), QStringLiteral("张三"));
    EXPECT_EQ(w->Edit8->text(), QStringLiteral("20"));
    ASSERT_TRUE(w->BitBtn4->isEnabled());
    EXPECT_TRUE(w->Edit4->hasFocus());
    typeText(w->Edit4, QStringLiteral("1a00"));
    pressKey(w->Edit4, Qt::Key_Return); // leaving copies the amount
    EXPECT_EQ(w->Edit5->text(), QStringLiteral("100"));
    w->Edit5->setText(QStringLiteral("90"));
    EXPECT_EQ(w->Edit4->text(), QStringLiteral("100"));
    pressKey(w->Edit5, Qt::Key_F2);
    EXPECT_EQ(lastMessage(), QStringLiteral("充值成功！"));
    EXPECT_EQ(balance(QStringLiteral("5001")), 120);
    EXPECT_EQ(scalar(QStringLiteral("SELECT 金额 || 类别 || 经手人 FROM 收款记录")).toString(),
              QStringLiteral("90.0充值收银员乙"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 实收金额 || '/' || 充值金额 || 会员卡号 || 姓名 FROM 充值记录")).toString(),
              QStringLiteral("90.0/100.05001张三"));
    EXPECT_FALSE(w->BitBtn4->isEnabled());
    EXPECT_TRUE(w->Edit2->text().isEmpty());
    // The member hub's list is reloaded with all members.
    EXPECT_EQ(DM1->ADOQuery1->totalRows(), 3);
}

// Every refusal must also disable the commit button and empty the card box, so nothing can be
// recharged after a failed lookup.
TEST_F(RechargeTest, RefusesUnknownCardsAndTypesWithoutStoredValue)
{
    const struct {
        const char16_t *card;
        const char16_t *message;
    } cases[] = {{u"9999", u"此卡号不存在!"},
                 {u"5002", u"此卡号所属的会员卡类别没有“储值”功能！"},
                 {u"5003", u"此卡号所属的会员卡类别没有“储值”功能！"}};
    for (const auto &c : cases) {
        swipe(QString::fromUtf16(c.card));
        EXPECT_EQ(lastMessage(), QString::fromUtf16(c.message));
        EXPECT_FALSE(w->BitBtn4->isEnabled());
        EXPECT_TRUE(w->Edit2->text().isEmpty());
    }
}

// Clicking with both amount boxes empty gives the incomplete message; a malformed amount is then
// rejected while parsing, before any write, so the balance stays 20 and no payment row exists.
TEST_F(RechargeTest, IncompleteOrNonNumericEntriesWriteNothing)
{
    swipe(QStringLiteral("5001"));
    w->BitBtn4->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("信息不完整!"));
    w->Edit4->setText(QStringLiteral("1.2.3"));
    w->Edit5->setText(QStringLiteral("5"));
    w->BitBtn4->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("“1.2.3”不是有效的数字！"));
    EXPECT_EQ(balance(QStringLiteral("5001")), 20);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 收款记录")).toInt(), 0);
}

// With -5 typed and 0 received, the commit takes the balance from 20 down to 15.
TEST_F(RechargeTest, NegativeRechargeIsAppliedAsTyped)
{
    swipe(QStringLiteral("5001"));
    typeText(w->Edit4, QStringLiteral("-5"));
    w->Edit5->setText(QStringLiteral("0"));
    w->BitBtn4->click();
    EXPECT_EQ(balance(QStringLiteral("5001")), 15);
}

// The recharge acts on the card that was looked up.
TEST_F(RechargeTest, CardBoxEditedAfterTheLookupDisablesTheRecharge)
{
    swipe(QStringLiteral("5001"));
    w->Edit2->setFocus();
    // end(false) moves the cursor to the end without selecting, so the typed 9 is appended to 5001
    // and does not replace it.
    w->Edit2->end(false);
    typeText(w->Edit2, QStringLiteral("9"));
    EXPECT_FALSE(w->BitBtn4->isEnabled());
    w->Edit4->setText(QStringLiteral("10"));
    w->Edit5->setText(QStringLiteral("10"));
    pressKey(w->Edit5, Qt::Key_F2);
    EXPECT_EQ(balance(QStringLiteral("5001")), 20);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 充值记录")).toInt(), 0);
}

// openChild finds a window by its caption: the hub caption gives a second instance, and the menu
// caption returns the existing w.
TEST_F(RechargeTest, MenuAndHubCaptionsGiveTwoWindows)
{
    auto *hub = MAIN->openChild<Tchongzhi>(QStringLiteral("会员充值"));
    EXPECT_NE(hub, w);
    EXPECT_EQ(MAIN->openChild<Tchongzhi>(QStringLiteral("储值卡充值")), w);
}

TEST_F(RechargeTest, DrawerAndTopUpReceiptFollowTheCommit)
{
    // Sets receipt printing with the 120 printer width, two copies and port com1. The commit then
    // sends one drawer message holding four \x1b\x70 sequences and prints the receipt twice.
    exec(QStringLiteral("UPDATE 系统设置 SET 打印小票 = 1, 打印机 = '120', 份数 = 2, 端口 = 'com1'"));
    swipe(QStringLiteral("5001"));
    w->Edit4->setText(QStringLiteral("100"));
    w->Edit5->setText(QStringLiteral("90"));
    w->BitBtn4->click();
    ASSERT_EQ(drawerPulsesSent().size(), 1u);
    EXPECT_EQ(drawerPulsesSent()[0].second.count("\x1b\x70"), 4);
    ASSERT_EQ(printedReports().size(), 2u);
    const platform::Report &r = printedReports()[0];
    EXPECT_EQ(r.title, QStringLiteral("充值凭证"));
    // valueAfter returns the text that follows a label on the receipt; the balance shown there is
    // the one after the commit, 120.
    EXPECT_EQ(r.valueAfter(QStringLiteral("会员卡号：")), QStringLiteral("5001"));
    EXPECT_EQ(r.valueAfter(QStringLiteral("本次充值：")), QStringLiteral("100"));
    EXPECT_EQ(r.valueAfter(QStringLiteral("实收金额：")), QStringLiteral("90"));
    EXPECT_EQ(r.valueAfter(QStringLiteral("卡内金额：")), QStringLiteral("120"));
    EXPECT_EQ(r.valueAfter(QStringLiteral("经手人：")), QStringLiteral("收银员乙"));
}
