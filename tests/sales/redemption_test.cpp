/*
 * Exercises the points redemption window, which takes points from a member card in exchange for
 * gifts from stock or for cash. SetUp seeds three card types that allow gifts only, cash only or
 * both, one member with 100 points and a mobile number, and a gift stock in which 水杯 per 个 has two
 * rows netting 4; it then opens the window from menu entry N37. Tests follow the window's order:
 * choose the mode in RzRadioGroup1, swipe a card into Edit1, fill gift lines in AdvStringGrid1
 * through pickGift or cash in Edit12, type points into Edit13, and save with F2. written counts
 * the rows added to the journal, payment, gift-use, SMS and gift tables, so a refused save must
 * leave it unchanged.
 */
#include "data/dm1frm.h"
#include "data/values.h"
#include "members/guashilishifrm.h"
#include "members/huankalishifrm.h"
#include "members/memberfinder.h"
#include "platform/advstringgrid.h"
#include "platform/dbgrideh.h"
#include "platform/radiogroup.h"
#include "sales/duihuanfrm.h"
#include "sales/xiaofeijifenfrm.h"
#include "shell/mainfrm.h"
#include "tests/support/builders.h"
#include "tests/support/otherconnection.h"
#include "tests/support/testapp.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QTest>

using platform::BandKind;

namespace {
// The value after the last item with this label (the 76 mm heading also reads "兑换积分").
QString lastValueAfter(const platform::Report &r, const QString &label)
{
    QString value;
    // Scans every band and overwrites value on each match, so the match in the latest band wins.
    for (const auto &b : r.bands)
        for (size_t i = 0; i + 1 < b.items.size(); ++i)
            if (b.items[i].text == label)
                value = b.items[i + 1].text;
    return value;
}
} // namespace

class RedemptionTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // All three types set points, ratio and factor alike; only the gifts and cashBack flags
        // differ, and those flags decide which modes a card may use.
        build::CardType(QStringLiteral("全能卡")).points(false).ratio(1).factor(1).gifts(true).cashBack(true).add();
        build::CardType(QStringLiteral("礼品卡")).points(false).ratio(1).factor(1).gifts(true).cashBack(false).add();
        build::CardType(QStringLiteral("现金卡")).points(false).ratio(1).factor(1).gifts(false).cashBack(true).add();
        build::Member(QStringLiteral("8001")).name(QStringLiteral("张三")).type(QStringLiteral("全能卡")).points(100)
            .mobile(QStringLiteral("13800000000")).add();
        // 水杯 per 个 gets rows of 5 and -1, so its stock nets 4, and with the 套 row the pick list
        // shows 水杯 twice.
        build::Gift(QStringLiteral("雨伞"), QStringLiteral("把"), 10).add();
        build::Gift(QStringLiteral("水杯"), QStringLiteral("个"), 5).add();
        build::Gift(QStringLiteral("水杯"), QStringLiteral("个"), -1).add();
        build::Gift(QStringLiteral("水杯"), QStringLiteral("套"), 2).add();
        // The second argument is the operator name that the journal, payments and receipts record
        // as the handler.
        createMain(QStringLiteral("0001"), QStringLiteral("收银员甲"));
        MAIN->N37->trigger();
        w = MAIN->findChild<Tduihuan *>();
        ASSERT_NE(w, nullptr);
        QApplication::setActiveWindow(MAIN);
    }
    // Clicks radio item 0 for gifts or item 1 for cash, going by the boxes each one enables.
    void mode(int item) { w->RzRadioGroup1->button(item)->click(); }
    void swipe(const QString &card)
    {
        w->Edit1->clear();
        w->Edit1->setFocus();
        typeText(w->Edit1, card);
        pressKey(w->Edit1, Qt::Key_Return);
    }
    // Searches the gift stock for `text` and picks the item of that unit
    // (the only item found when no unit is given).
    void pickGift(const QString &text, const QString &unit = {})
    {
        w->Edit7->setText(text);
        pressKey(w->Edit7, Qt::Key_Return);
        // Return in the gift search box must open the pick list GroupBox4 before a row can be
        // chosen.
        ASSERT_TRUE(w->GroupBox4->isVisible());
        if (unit.isEmpty()) {
            ASSERT_EQ(DM1->ADOQuery3->rowCount(), 1);
            w->DBGridEh2->setCurrentRow(0);
        } else {
            // Walks the rows until the 单位 cell equals unit; if no row matches, the last row stays
            // current.
            for (int r = 0; r < DM1->ADOQuery3->rowCount(); ++r) {
                w->DBGridEh2->setCurrentRow(r);
                if (w->DBGridEh2->currentText(QStringLiteral("单位")) == unit)
                    break;
            }
        }
        // Double-clicking the current row copies that gift into the next free line.
        emit w->DBGridEh2->doubleClicked(w->DBGridEh2->currentIndex());
    }
    void points(const QString &p) { w->Edit13->setText(p); }
    // F2 pressed in the points box runs the save.
    void save() { pressKey(w->Edit13, Qt::Key_F2); }
    double number(const QString &sql, const QVariantList &values = {}) { return scalar(sql, values).toDouble(); }
    QString text(const QString &sql, const QVariantList &values = {}) { return scalar(sql, values).toString(); }
    int count(const QString &table) { return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(); }
    // Subtracts 4 for the gift rows SetUp adds, so a fresh database gives 0 and any row a save
    // adds raises the count.
    int written()
    {
        return count(QStringLiteral("流水记录")) + count(QStringLiteral("收款记录")) + count(QStringLiteral("礼品使用记录"))
               + count(QStringLiteral("sms_send")) + count(QStringLiteral("礼品")) - 4;
    }

    Tduihuan *w = nullptr;
};

TEST_F(RedemptionTest, OpensIdleFromTheMenuAndTheToolbar)
{
    EXPECT_EQ(MAIN->findChildWindow(QStringLiteral("积分兑换"))->widget(), w);
    // The toolbar button reaches the same window instead of opening a second subwindow.
    MAIN->RzToolButton10->click();
    EXPECT_EQ(MAIN->mdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(w->RzRadioGroup1->itemIndex(), 0);
    // Label22 holds the next document number, 0000000001 on an empty journal, and stays hidden.
    EXPECT_EQ(w->Label22->text(), QStringLiteral("0000000001"));
    EXPECT_FALSE(w->Label22->isVisible());
    for (QWidget *c : {(QWidget *)w->BitBtn1, (QWidget *)w->Edit13, (QWidget *)w->Edit12, (QWidget *)w->GroupBox3})
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    EXPECT_FALSE(w->GroupBox2->isVisible());
    EXPECT_FALSE(w->GroupBox4->isVisible());
    // Cells are addressed column first. The grid starts with a header row and 20 numbered lines,
    // 21 rows in all, and column 4 holds the quantity.
    EXPECT_EQ(w->AdvStringGrid1->rowCount(), 21);
    EXPECT_EQ(w->AdvStringGrid1->cell(4, 0), QStringLiteral("兑换数量"));
    EXPECT_EQ(w->AdvStringGrid1->cell(0, 20), QStringLiteral("20"));
    // Escape in the card box closes the window, which is gone once events are processed.
    pressKey(w->Edit1, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(MAIN->findChildWindow(QStringLiteral("积分兑换")), nullptr);
}

TEST_F(RedemptionTest, LookupRefusesRetiredUnknownAndLostCards)
{
    // Card 8002 is flagged lost and has a loss report. The 8009 report belongs to another card, so
    // the loss history must filter by card. 7001 was replaced by 8001.
    build::Member(QStringLiteral("8002")).name(QStringLiteral("李四")).type(QStringLiteral("全能卡")).points(50).add();
    exec(QStringLiteral("UPDATE 会员卡信息 SET 挂失标志 = 1 WHERE 卡号 = '8002'"));
    build::LossReport(QStringLiteral("8002")).name(QStringLiteral("李四")).add();
    build::LossReport(QStringLiteral("8009")).name(QStringLiteral("别人")).add();
    build::Replacement(QStringLiteral("7001"), QStringLiteral("8001")).add();

    swipe(QStringLiteral("8001"));
    ASSERT_TRUE(w->BitBtn1->isEnabled());
    // An unknown number also empties the name box Edit2 and disables the save.
    swipe(QStringLiteral("0000"));
    EXPECT_EQ(lastMessage(), QStringLiteral("此卡号不存在！"));
    EXPECT_EQ(messages().back().caption, QStringLiteral("提示"));
    EXPECT_TRUE(w->Edit2->text().isEmpty());
    EXPECT_FALSE(w->BitBtn1->isEnabled()) << "a refused lookup leaves nothing to save";

    // answer sets the reply to the next question. Cancel keeps the window count at one, and Ok
    // opens the replacement history filtered to the single row of that card.
    answer(platform::Answer::Cancel);
    swipe(QStringLiteral("7001"));
    EXPECT_EQ(lastMessage(), QStringLiteral("此卡已经更换，不能使用,需要打开更换记录吗？"));
    EXPECT_EQ(MAIN->mdiArea()->subWindowList().size(), 1);
    answer(platform::Answer::Ok);
    swipe(QStringLiteral("7001"));
    QMdiSubWindow *replaced = MAIN->findChildWindow(QStringLiteral("换卡历史记录"));
    ASSERT_NE(replaced, nullptr);
    auto *replacements = qobject_cast<Thuankalishi *>(replaced->widget());
    ASSERT_EQ(replacements->DBGridEh1->model()->rowCount(), 1);
    EXPECT_EQ(replacements->DBGridEh1->currentText(QStringLiteral("新卡号")), QStringLiteral("8001"));
    EXPECT_TRUE(w->Edit1->text().isEmpty());

    // For the lost card, Ok opens the loss history with only 8002's report and not 8009's, and
    // nothing reaches the journal.
    answer(platform::Answer::Ok);
    swipe(QStringLiteral("8002"));
    EXPECT_EQ(lastMessage(), QStringLiteral("此卡已经挂失，不能使用,需要打开挂失记录吗？"));
    EXPECT_TRUE(w->Edit2->text().isEmpty());
    QMdiSubWindow *lost = MAIN->findChildWindow(QStringLiteral("挂失历史记录"));
    ASSERT_NE(lost, nullptr);
    auto *losses = qobject_cast<Tguashilishi *>(lost->widget());
    ASSERT_EQ(losses->DBGridEh1->model()->rowCount(), 1);
    EXPECT_EQ(losses->DBGridEh1->currentText(QStringLiteral("卡号")), QStringLiteral("8002"));
    EXPECT_EQ(count(QStringLiteral("流水记录")), 0);
}

// The mode chosen when the card is read decides which permission counts.
TEST_F(RedemptionTest, CardTypeMustAllowTheChosenMode)
{
    build::Member(QStringLiteral("8003")).name(QStringLiteral("礼品")).type(QStringLiteral("礼品卡")).points(10).add();
    build::Member(QStringLiteral("8004")).name(QStringLiteral("现金")).type(QStringLiteral("现金卡")).points(10).add();
    // Card 8005's type has no row, so both modes refuse it.
    build::Member(QStringLiteral("8005")).name(QStringLiteral("无类")).type(QStringLiteral("没有这种卡")).points(10).add();
    const struct {
        const char16_t *card;
        int mode;
        const char16_t *refusal; // empty: accepted
    } cases[] = {
        {u"8003", 0, u""},
        {u"8003", 1, u"对不起！此卡不允许返现金！"},
        {u"8004", 0, u"对不起！此卡不允许兑换礼品！"},
        {u"8004", 1, u""},
        {u"8005", 0, u"对不起！此卡不允许兑换礼品！"},
        {u"8005", 1, u"对不起！此卡不允许返现金！"},
    };
    for (const auto &c : cases) {
        // Labels each case by card and mode, so a failure names the case.
        SCOPED_TRACE(QString::fromUtf16(c.card).toStdString() + " mode " + std::to_string(c.mode));
        clearMessages();
        mode(c.mode);
        swipe(QString::fromUtf16(c.card));
        const QString refusal = QString::fromUtf16(c.refusal);
        if (refusal.isEmpty()) {
            EXPECT_TRUE(messages().empty());
            EXPECT_EQ(w->Label20->text(), QStringLiteral("10"));
            EXPECT_TRUE(w->BitBtn1->isEnabled());
            EXPECT_TRUE(w->Edit13->isEnabled());
            EXPECT_TRUE(w->Edit13->hasFocus());
            // Gift mode enables the gift part GroupBox3; cash mode enables the cash box Edit12
            // instead.
            EXPECT_EQ(w->GroupBox3->isEnabled(), c.mode == 0);
            EXPECT_EQ(w->Edit12->isEnabled(), c.mode == 1);
        } else {
            // A refusal clears the card box and Label16 and disables the save.
            EXPECT_EQ(lastMessage(), refusal);
            EXPECT_TRUE(w->Edit1->text().isEmpty());
            EXPECT_TRUE(w->Label16->text().isEmpty());
            EXPECT_FALSE(w->BitBtn1->isEnabled());
        }
    }
}

TEST_F(RedemptionTest, GiftPickListAndLines)
{
    swipe(QStringLiteral("8001"));
    // Stock per name and unit.
    w->Edit7->setText(QStringLiteral("水杯"));
    pressKey(w->Edit7, Qt::Key_F5);
    // ADOQuery3 backs the pick list, so its row count is the number of entries listed.
    ASSERT_EQ(DM1->ADOQuery3->rowCount(), 2);
    pickGift(QStringLiteral("雨"));
    pickGift(QStringLiteral("雨"));
    EXPECT_EQ(w->AdvStringGrid1->cell(1, 1), QStringLiteral("雨伞"));
    EXPECT_EQ(w->AdvStringGrid1->cell(2, 1), QStringLiteral("把"));
    EXPECT_EQ(w->AdvStringGrid1->cell(3, 1), QStringLiteral("10"));
    EXPECT_EQ(w->AdvStringGrid1->cell(4, 1), QStringLiteral("1"));
    EXPECT_EQ(w->AdvStringGrid1->cell(1, 2), QStringLiteral("雨伞")) << "the same gift may fill two lines";
    EXPECT_FALSE(w->GroupBox4->isVisible());
    EXPECT_TRUE(w->Edit7->hasFocus());

    // Only the quantity column is typed into, and only numbers.
    w->AdvStringGrid1->setFocus();
    w->AdvStringGrid1->setCurrentCellIndex(3, 1);
    // A digit typed into the stock column opens no editor.
    pressKey(w->AdvStringGrid1, Qt::Key_5);
    EXPECT_FALSE(w->AdvStringGrid1->isEditing());
    w->AdvStringGrid1->setCurrentCellIndex(4, 1);
    // A minus in the quantity column starts editing. The editor then drops the letter of 2a.5,
    // leaving -2.5, and the stock cell keeps 10.
    pressKey(w->AdvStringGrid1, Qt::Key_Minus);
    ASSERT_TRUE(w->AdvStringGrid1->isEditing());
    typeText(QApplication::focusWidget(), QStringLiteral("2a.5"));
    w->AdvStringGrid1->commitEditor();
    EXPECT_EQ(w->AdvStringGrid1->cell(4, 1), QStringLiteral("-2.5"));
    EXPECT_EQ(w->AdvStringGrid1->cell(3, 1), QStringLiteral("10"));

    // With every line filled a pick does nothing until lines are added.
    for (int r = 3; r <= 20; ++r)
        w->AdvStringGrid1->setCell(4, r, QStringLiteral("1"));
    w->Edit7->setText(QStringLiteral("雨"));
    pressKey(w->Edit7, Qt::Key_Return);
    emit w->DBGridEh2->doubleClicked(w->DBGridEh2->currentIndex());
    EXPECT_TRUE(w->GroupBox4->isVisible());
    w->BitBtn12->click();
    EXPECT_EQ(w->AdvStringGrid1->rowCount(), 26);
    EXPECT_EQ(w->AdvStringGrid1->cell(0, 25), QStringLiteral("25"));
    emit w->DBGridEh2->doubleClicked(w->DBGridEh2->currentIndex());
    EXPECT_EQ(w->AdvStringGrid1->cell(1, 21), QStringLiteral("雨伞"));

    // Deleting a line asks first and numbers the lines again.
    w->AdvStringGrid1->setCurrentCellIndex(1, 1);
    answer(platform::Answer::Cancel);
    pressKey(w->Edit7, Qt::Key_F4);
    EXPECT_EQ(w->AdvStringGrid1->rowCount(), 26);
    answer(platform::Answer::Ok);
    pressKey(w->Edit7, Qt::Key_F4);
    EXPECT_EQ(lastMessage(), QStringLiteral("确实删除该行？"));
    EXPECT_EQ(messages().back().caption, QStringLiteral("删除"));
    EXPECT_EQ(w->AdvStringGrid1->rowCount(), 25);
    EXPECT_EQ(w->AdvStringGrid1->cell(4, 1), QStringLiteral("1"));
    EXPECT_EQ(w->AdvStringGrid1->cell(0, 24), QStringLiteral("24"));

    // An empty list hides itself.
    w->Edit7->setText(QStringLiteral("没有"));
    pressKey(w->Edit7, Qt::Key_Return);
    // A double-click on an empty index, with nothing found, hides the list instead of adding a
    // line.
    emit w->DBGridEh2->doubleClicked(QModelIndex());
    EXPECT_FALSE(w->GroupBox4->isVisible());
}

TEST_F(RedemptionTest, GiftRedemptionWritesJournalStockAndGiftUse)
{
    swipe(QStringLiteral("8001"));
    // The lines are 雨伞 by 把 and 水杯 by 个.
    pickGift(QStringLiteral("雨"));
    pickGift(QStringLiteral("水杯"), QStringLiteral("个"));
    // Nothing compares the quantity with the stock of 4.
    w->AdvStringGrid1->setCell(4, 2, QStringLiteral("5"));
    points(QStringLiteral("50"));
    save();
    EXPECT_EQ(lastMessage(), QStringLiteral("兑换积分成功！"));
    EXPECT_EQ(messages().back().caption, QStringLiteral("系统提示"));
    // 100 points less the 50 redeemed leaves 50.
    EXPECT_EQ(number(QStringLiteral("SELECT 积分 FROM 会员卡信息 WHERE 卡号 = '8001'")), 50);
    // The journal row lists each gift name preceded by a space, records cash 0 and points -50, and
    // uses document 0000000001 with the save's date and time.
    EXPECT_EQ(text(QStringLiteral("SELECT 会员卡类型 || '|' || 编号 || '|' || 卡号 || '|' || 会员姓名 || '|' || 兑换礼品 "
                                  "|| '|' || 返现金 || '|' || 增减积分 || '|' || 增减原因 || '|' || 日期 || '|' || 时间 "
                                  "|| '|' || 经手人 FROM 流水记录")),
              QStringLiteral("全能卡|0000000001|8001|张三| 雨伞 水杯|0.0|-50.0|兑换积分|2024-03-05|10:30:00|收银员甲"));
    // Stock is taken by adding one undated negative row per line, -1 for 雨伞 and -5 for 水杯 per 个;
    // SetUp's own undated -1 row comes first in rowid order.
    EXPECT_EQ(text(QStringLiteral("SELECT GROUP_CONCAT(礼品名称 || 单位 || 数量, ',') FROM "
                                  "(SELECT * FROM 礼品 WHERE 数量 < 0 AND 日期 IS NULL ORDER BY rowid)")),
              QStringLiteral("水杯个-1.0,雨伞把-1.0,水杯个-5.0"));
    // The save writes one gift-use row per line, both under document 0000000001.
    EXPECT_EQ(text(QStringLiteral("SELECT GROUP_CONCAT(单据号 || 卡号 || 会员姓名 || 礼品名称 || 单位 || 数量 || 日期 "
                                  "|| 经手人, ',') FROM (SELECT * FROM 礼品使用记录 ORDER BY rowid)")),
              QStringLiteral("00000000018001张三雨伞把1.02024-03-05收银员甲,00000000018001张三水杯个5.02024-03-05收银员甲"));
    // 水杯 per 个 now sums 5 - 1 - 5 = -1.
    EXPECT_EQ(number(QStringLiteral("SELECT SUM(数量) FROM 礼品 WHERE 礼品名称 = '水杯' AND 单位 = '个'")), -1);
    EXPECT_EQ(count(QStringLiteral("收款记录")), 0);
    EXPECT_EQ(count(QStringLiteral("sms_send")), 0) << "redemption SMS are off";

    // Back to idle for the next member.
    EXPECT_TRUE(w->Edit1->text().isEmpty());
    EXPECT_TRUE(w->Edit13->text().isEmpty());
    EXPECT_TRUE(w->Label20->text().isEmpty());
    EXPECT_TRUE(w->AdvStringGrid1->cell(1, 1).isEmpty());
    EXPECT_TRUE(w->AdvStringGrid1->cell(4, 2).isEmpty());
    // Line numbers stay while the line contents are cleared.
    EXPECT_EQ(w->AdvStringGrid1->cell(0, 2), QStringLiteral("2"));
    EXPECT_FALSE(w->BitBtn1->isEnabled());
    EXPECT_FALSE(w->GroupBox3->isEnabled());
    EXPECT_FALSE(w->Edit13->isEnabled());
    EXPECT_TRUE(w->Edit1->hasFocus());
    // The next document number is shown, and ShownCardNo still holds the card just saved.
    EXPECT_EQ(w->Label22->text(), QStringLiteral("0000000002"));
    EXPECT_EQ(w->ShownCardNo, QStringLiteral("8001"));
}

TEST_F(RedemptionTest, CashRedemptionPaysOutAndLeavesStaleGiftLinesAlone)
{
    // Gift lines left from a gift lookup that was not saved.
    swipe(QStringLiteral("8001"));
    pickGift(QStringLiteral("雨"));
    // A half-filled third line, with a name but no quantity, stays in the grid while the card is
    // read again in cash mode.
    w->AdvStringGrid1->setCell(1, 3, QStringLiteral("半行"));
    mode(1);
    swipe(QStringLiteral("8001"));
    EXPECT_TRUE(w->Edit12->isEnabled());
    points(QStringLiteral("100"));
    // Return in the points box moves focus to the cash box, and Return there moves it on to the
    // save button.
    pressKey(w->Edit13, Qt::Key_Return);
    EXPECT_TRUE(w->Edit12->hasFocus());
    // The cash box drops the letter of 1x0 and keeps 10.
    typeText(w->Edit12, QStringLiteral("1x0"));
    EXPECT_EQ(w->Edit12->text(), QStringLiteral("10"));
    pressKey(w->Edit12, Qt::Key_Return);
    EXPECT_TRUE(w->BitBtn1->hasFocus());
    save();
    EXPECT_EQ(lastMessage(), QStringLiteral("兑换积分成功！"));
    // The payout is booked as a cash payment of -10 with the save's date, time and operator.
    EXPECT_EQ(text(QStringLiteral("SELECT 金额 || 类别 || 日期 || 时间 || 经手人 FROM 收款记录")),
              QStringLiteral("-10.0现金2024-03-0510:30:00收银员甲"));
    // The journal lists no gifts, cash 10 and points -100, which leaves the card at 100 - 100 = 0.
    EXPECT_EQ(text(QStringLiteral("SELECT '[' || 兑换礼品 || ']' || 返现金 || '|' || 增减积分 FROM 流水记录")),
              QStringLiteral("[]10.0|-100.0"));
    EXPECT_EQ(number(QStringLiteral("SELECT 积分 FROM 会员卡信息 WHERE 卡号 = '8001'")), 0);
    // No gifts were handed out.
    EXPECT_EQ(count(QStringLiteral("礼品使用记录")), 0);
    // 礼品 keeps only its 4 seeded rows.
    EXPECT_EQ(count(QStringLiteral("礼品")), 4);
    EXPECT_TRUE(w->AdvStringGrid1->cell(1, 1).isEmpty()) << "the save empties the lines";

    // An empty cash box pays out nothing: no points are taken for it.
    exec(QStringLiteral("UPDATE 会员卡信息 SET 积分 = 5 WHERE 卡号 = '8001'"));
    // 5 points with an empty cash box are refused before anything is written.
    const int before = written();
    swipe(QStringLiteral("8001"));
    points(QStringLiteral("5"));
    save();
    EXPECT_EQ(lastMessage(), QStringLiteral("兑换现金小于或等于零，不能保存！"));
    EXPECT_EQ(written(), before);
    EXPECT_EQ(number(QStringLiteral("SELECT 积分 FROM 会员卡信息 WHERE 卡号 = '8001'")), 5);
}

// Cash typed for an earlier cash lookup is not paid out by a gift redemption.
TEST_F(RedemptionTest, GiftLookupClearsCashLeftInTheBox)
{
    mode(1);
    swipe(QStringLiteral("8001"));
    // The 10 typed in cash mode stays in Edit12 when the card is read again in gift mode, and that
    // second lookup must empty it.
    w->Edit12->setText(QStringLiteral("10"));
    mode(0);
    swipe(QStringLiteral("8001"));
    EXPECT_FALSE(w->Edit12->isEnabled());
    pickGift(QStringLiteral("雨"));
    points(QStringLiteral("10"));
    save();
    ASSERT_EQ(lastMessage(), QStringLiteral("兑换积分成功！"));
    // The journal records no cash, and no payment row exists.
    EXPECT_EQ(number(QStringLiteral("SELECT 返现金 FROM 流水记录")), 0);
    EXPECT_EQ(count(QStringLiteral("收款记录")), 0);
}

// A mode chosen after the lookup counts as if chosen before it: its boxes are
// enabled and the card type must allow it. The save never books a gift
// redemption without gifts while the window shows 现金.
TEST_F(RedemptionTest, ModeChosenAfterTheLookupTakesEffect)
{
    mode(0);
    mode(1); // no card shown: nothing to say
    EXPECT_TRUE(messages().empty());
    EXPECT_FALSE(w->Edit12->isEnabled());

    mode(0);
    swipe(QStringLiteral("8001"));
    ASSERT_TRUE(w->GroupBox3->isEnabled());
    // Switching to cash with a card shown enables the cash box, disables the gift part and keeps
    // the 100 points shown.
    mode(1);
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(w->Edit12->isEnabled());
    EXPECT_FALSE(w->GroupBox3->isEnabled());
    EXPECT_TRUE(w->BitBtn1->isEnabled());
    EXPECT_EQ(w->Label20->text(), QStringLiteral("100"));

    // Cash mode without cash takes no points.
    points(QStringLiteral("100"));
    save();
    // messageTexts shows that the refusal was the only message.
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("兑换现金小于或等于零，不能保存！")});
    EXPECT_EQ(written(), 0);
    // With 10 in cash, the same 100 points are taken and the card is left at 0.
    w->Edit12->setText(QStringLiteral("10"));
    save();
    EXPECT_EQ(lastMessage(), QStringLiteral("兑换积分成功！"));
    EXPECT_EQ(text(QStringLiteral("SELECT 金额 || 类别 FROM 收款记录")), QStringLiteral("-10.0现金"));
    EXPECT_EQ(text(QStringLiteral("SELECT '[' || 兑换礼品 || ']' || 返现金 || '|' || 增减积分 FROM 流水记录")),
              QStringLiteral("[]10.0|-100.0"));
    EXPECT_EQ(number(QStringLiteral("SELECT 积分 FROM 会员卡信息 WHERE 卡号 = '8001'")), 0);

    // Back to gifts: the cash typed goes, the gift part opens.
    exec(QStringLiteral("UPDATE 会员卡信息 SET 积分 = 50 WHERE 卡号 = '8001'"));
    swipe(QStringLiteral("8001"));
    w->Edit12->setText(QStringLiteral("5"));
    // Switching back to gifts empties the cash that was typed.
    mode(0);
    EXPECT_TRUE(w->GroupBox3->isEnabled());
    EXPECT_FALSE(w->Edit12->isEnabled());
    EXPECT_TRUE(w->Edit12->text().isEmpty());
    points(QStringLiteral("20"));
    save();
    // Gift mode with no gift lines is refused.
    EXPECT_EQ(lastMessage(), QStringLiteral("没有兑换礼品，不能保存！"));
    pickGift(QStringLiteral("雨"));
    save();
    EXPECT_EQ(lastMessage(), QStringLiteral("兑换积分成功！"));
    EXPECT_EQ(text(QStringLiteral("SELECT '[' || 兑换礼品 || ']' || 返现金 FROM 流水记录 ORDER BY rowid DESC")),
              QStringLiteral("[ 雨伞]0.0"));
    // Still only the one cash payment: the gift save added no payment row.
    EXPECT_EQ(count(QStringLiteral("收款记录")), 1);

    // A mode the card type does not allow is refused as at the lookup.
    build::Member(QStringLiteral("8003")).name(QStringLiteral("礼品")).type(QStringLiteral("礼品卡")).points(10).add();
    swipe(QStringLiteral("8003"));
    ASSERT_TRUE(w->BitBtn1->isEnabled());
    clearMessages();
    // For a gift-only card, switching to cash after the lookup gives the same refusal as at the
    // lookup and drops the card.
    mode(1);
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("对不起！此卡不允许返现金！")});
    EXPECT_FALSE(w->BitBtn1->isEnabled());
    EXPECT_TRUE(w->Label16->text().isEmpty());
}

TEST_F(RedemptionTest, PointsMustBeAboveZeroAndNotAboveThePointsShown)
{
    swipe(QStringLiteral("8001"));
    pickGift(QStringLiteral("雨"));
    // An empty box and 0 both give the not-above-zero refusal; 100.01 exceeds the 100 points.
    for (const QString &p : {QString(), QStringLiteral("0"), QStringLiteral("100.01")}) {
        points(p);
        save();
    }
    EXPECT_EQ(messageTexts(), QStringList({QStringLiteral("兑换积分小于或等于零，不能保存！"),
                                           QStringLiteral("兑换积分小于或等于零，不能保存！"),
                                           QStringLiteral("兑换积分大于现有积分，不能保存！")}));
    EXPECT_EQ(written(), 0);
    EXPECT_TRUE(w->BitBtn1->isEnabled()) << "the entries stay for a correction";
    // A malformed number is refused while parsing; 100, all of the points, is then accepted and
    // leaves 0.
    points(QStringLiteral("1.2.3"));
    save();
    EXPECT_EQ(lastMessage(), QStringLiteral("“1.2.3”不是有效的数字！"));
    points(QStringLiteral("100"));
    save();
    EXPECT_EQ(lastMessage(), QStringLiteral("兑换积分成功！"));
    EXPECT_EQ(number(QStringLiteral("SELECT 积分 FROM 会员卡信息 WHERE 卡号 = '8001'")), 0);
}

// 0.3 - 0.2 leaves 0.09999999999999998 points: the card shows 0.1 and pays 0.1.
TEST_F(RedemptionTest, PointsCompareAsShown)
{
    exec(QStringLiteral("UPDATE 会员卡信息 SET 积分 = 0.3 WHERE 卡号 = '8001'"));
    // Two SQL updates build the inexact value 0.3 - 0.2 in the stored column itself.
    exec(QStringLiteral("UPDATE 会员卡信息 SET 积分 = 积分 - 0.2 WHERE 卡号 = '8001'"));
    swipe(QStringLiteral("8001"));
    pickGift(QStringLiteral("雨"));
    // 0.1, the value shown, must not count as more than the stored points.
    points(QStringLiteral("0.1"));
    save();
    EXPECT_EQ(lastMessage(), QStringLiteral("兑换积分成功！"));
}

// Points spent in another window since the lookup are not spent twice.
TEST_F(RedemptionTest, PointsSpentElsewhereSinceTheLookupRefuseTheSave)
{
    swipe(QStringLiteral("8001"));
    pickGift(QStringLiteral("雨"));
    // The points drop to 30 after the lookup showed 100, and the save compares against the stored
    // points, so 50 is refused.
    exec(QStringLiteral("UPDATE 会员卡信息 SET 积分 = 30 WHERE 卡号 = '8001'"));
    points(QStringLiteral("50"));
    save();
    EXPECT_EQ(lastMessage(), QStringLiteral("兑换积分大于现有积分，不能保存！"));
    EXPECT_EQ(written(), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT 积分 FROM 会员卡信息 WHERE 卡号 = '8001'")), 30);
    EXPECT_EQ(w->AdvStringGrid1->cell(1, 1), QStringLiteral("雨伞")) << "the entries stay";

    // A card renumbered meanwhile is no success either: the plain box of a
    // failed save, as the update that changed nothing gave it.
    exec(QStringLiteral("UPDATE 会员卡信息 SET 卡号 = '8101' WHERE 卡号 = '8001'"));
    points(QStringLiteral("10"));
    save();
    EXPECT_EQ(lastMessage(), QStringLiteral("此卡号不存在！"));
    EXPECT_EQ(messages().back().icon, platform::Icon::None);
    EXPECT_EQ(written(), 0);
}

TEST_F(RedemptionTest, IncompleteGiftLineIsRefused)
{
    swipe(QStringLiteral("8001"));
    pickGift(QStringLiteral("雨"));
    w->AdvStringGrid1->setCell(4, 3, QStringLiteral("2"));
    points(QStringLiteral("10"));
    save();
    EXPECT_EQ(lastMessage(), QStringLiteral("请将兑换礼品表格填写完整！"));
    EXPECT_EQ(w->AdvStringGrid1->currentRowIndex(), 3);
    w->AdvStringGrid1->setCell(4, 3, QString());
    // A quantity that is not a number on a named line is refused as a number.
    w->AdvStringGrid1->setCell(4, 1, QStringLiteral("x"));
    save();
    EXPECT_EQ(lastMessage(), QStringLiteral("“x”不是有效的数字！"));
    EXPECT_EQ(written(), 0);
}

// The save acts on the card that was looked up.
TEST_F(RedemptionTest, CardBoxEditedOrSearchedAfterTheLookupDisablesTheSave)
{
    swipe(QStringLiteral("8001"));
    w->Edit1->setFocus();
    w->Edit1->end(false);
    typeText(w->Edit1, QStringLiteral("9"));
    EXPECT_FALSE(w->BitBtn1->isEnabled());
    points(QStringLiteral("10"));
    w->BitBtn1->setEnabled(true); // even a button enabled by force
    w->BitBtn1->click();
    // The save checks the card itself, so the forced click only asks for a swipe.
    EXPECT_EQ(lastMessage(), QStringLiteral("请您先刷卡！"));
    EXPECT_EQ(written(), 0);

    swipe(QStringLiteral("8001"));
    // Searching members with BitBtn5 opens the member list GroupBox2, empties the card box and
    // disables the save.
    w->Edit2->setText(QStringLiteral("张"));
    w->BitBtn5->click();
    EXPECT_TRUE(w->GroupBox2->isVisible());
    EXPECT_TRUE(w->Edit1->text().isEmpty());
    EXPECT_FALSE(w->BitBtn1->isEnabled());
}

TEST_F(RedemptionTest, FinderPickLooksTheCardUp)
{
    w->Edit2->setText(QStringLiteral("张"));
    pressKey(w->Edit2, Qt::Key_Return);
    EXPECT_FALSE(w->GroupBox2->isVisible()) << "Enter in the search boxes searches nothing";
    w->BitBtn5->click();
    ASSERT_TRUE(w->GroupBox2->isVisible());
    // Double-clicking a finder row fills the card box and runs the lookup, showing points 100 and
    // enabling the save; unlike after a swipe, focus does not move to the points box.
    w->finder()->DBGridEh1->setCurrentRow(0);
    emit w->finder()->DBGridEh1->doubleClicked(w->finder()->DBGridEh1->currentIndex());
    EXPECT_EQ(w->Edit1->text(), QStringLiteral("8001"));
    EXPECT_EQ(w->Label20->text(), QStringLiteral("100"));
    EXPECT_FALSE(w->GroupBox2->isVisible());
    EXPECT_TRUE(w->BitBtn1->isEnabled());
    EXPECT_TRUE(w->Edit13->isEnabled());
    EXPECT_FALSE(w->Edit13->hasFocus());

    // A retired number keeps the list open.
    build::Replacement(QStringLiteral("8001"), QStringLiteral("9001")).add();
    w->BitBtn5->click();
    answer(platform::Answer::Cancel);
    w->finder()->DBGridEh1->setCurrentRow(0);
    emit w->finder()->DBGridEh1->doubleClicked(w->finder()->DBGridEh1->currentIndex());
    EXPECT_EQ(lastMessage(), QStringLiteral("此卡已经更换，不能使用,需要打开更换记录吗？"));
    EXPECT_TRUE(w->GroupBox2->isVisible());
    EXPECT_FALSE(w->BitBtn1->isEnabled());
}

// The member pick list opens over the window's controls and hides them.
TEST_F(RedemptionTest, MemberPickListHidesWhatIsUnderIt)
{
    w->Edit2->setText(QStringLiteral("张"));
    w->BitBtn5->click();
    expectHidesWhatIsUnder(w->GroupBox2);
}

TEST_F(RedemptionTest, SmsRowWhenRedemptionSmsAreOnAndThereIsAMobile)
{
    // Turns redemption SMS on with a greeting as the message text.
    exec(QStringLiteral("UPDATE 系统设置 SET 发送兑换短信 = 1, 兑换短信 = '感谢您的支持！'"));
    build::Member(QStringLiteral("8006")).name(QStringLiteral("无手机")).type(QStringLiteral("全能卡")).points(20).add();
    swipe(QStringLiteral("8001"));
    pickGift(QStringLiteral("雨"));
    pickGift(QStringLiteral("水杯"), QStringLiteral("个"));
    points(QStringLiteral("30"));
    save();
    // The SMS appends to the greeting the card, the name, the points before the save (100), the
    // points redeemed, the gifts and the cash.
    EXPECT_EQ(text(QStringLiteral("SELECT mobile || '|' || msg FROM sms_send")),
              QStringLiteral("13800000000|感谢您的支持！具体兑换情况：会员卡号.8001.会员姓名.张三.现有积分.100.兑换积分.30"
                             ".兑换礼品. 雨伞 水杯.兑换现金.0。"));
    // Card 8006 has no mobile, so its redemption succeeds without adding a second SMS row.
    swipe(QStringLiteral("8006"));
    pickGift(QStringLiteral("雨"));
    points(QStringLiteral("5"));
    save();
    EXPECT_EQ(lastMessage(), QStringLiteral("兑换积分成功！"));
    EXPECT_EQ(count(QStringLiteral("sms_send")), 1);
}

// The drawer opens and the receipt prints once the redemption is committed:
// the receipt shows the card's points after it.
TEST_F(RedemptionTest, DrawerAndReceiptOfEachWidthAfterTheCommit)
{
    // Receipts are on with one copy, port LPT1 and a footer text; the 88.5 sale feeds the history
    // total, and the long member and gift names test that text stays within the roll.
    exec(QStringLiteral("UPDATE 系统设置 SET 打印小票 = 1, 份数 = 1, 票尾1 = '否', 端口 = 'LPT1', 店铺 = '澄枫便利店', "
                        "票尾 = '谢谢惠顾，欢迎再来！'"));
    build::Sale().card(QStringLiteral("8001")).amount(88.5).add();
    exec(QStringLiteral("UPDATE 会员卡信息 SET 会员姓名 = '欧阳长孙无忌' WHERE 卡号 = '8001'"));
    exec(QStringLiteral("UPDATE 礼品 SET 礼品名称 = '特级手工精制西湖龙井茶叶礼盒装（半斤）' WHERE 礼品名称 = '雨伞'"));
    // Each printer width sets the page width (120 gives a 115-wide page) and the wording of the
    // labels.
    const struct {
        const char *width;
        double page;
        const char *cardLabel, *pointsLabel, *cashLabel, *totalLabel;
    } cases[] = {
        {"120", 115, "会员卡号：", "兑换积分:", "兑换现金:", "历史消费总金额："},
        {"76", 76, "会员卡号", "兑换积分", "兑换现金", "历史总金额："},
        {"58", 58, "会员卡号", "兑换积分", "兑换现金", "历史总金额："},
    };
    // left follows the points after each save, 100 less 10 per case: 90, 80, then 70.
    double left = 100;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        exec(QStringLiteral("UPDATE 系统设置 SET 打印机 = ?"), {QString::fromLatin1(c.width)});
        const size_t printed = printedReports().size();
        swipe(QStringLiteral("8001"));
        pickGift(QStringLiteral("龙井"));
        w->AdvStringGrid1->setCell(4, 1, QStringLiteral("3"));
        points(QStringLiteral("10"));
        save();
        left -= 10;
        ASSERT_EQ(printedReports().size(), printed + 1);
        const platform::Report &r = printedReports().back();
        EXPECT_DOUBLE_EQ(r.page.width, c.page);
        EXPECT_EQ(r.title, QStringLiteral("积分兑换"));
        EXPECT_EQ(r.valueAfter(QString::fromUtf8(c.cardLabel)), QStringLiteral("8001"));
        EXPECT_EQ(lastValueAfter(r, QString::fromUtf8(c.pointsLabel)), QStringLiteral("-10"));
        EXPECT_EQ(r.valueAfter(QString::fromUtf8(c.cashLabel)), QStringLiteral("0"));
        EXPECT_EQ(r.valueAfter(QStringLiteral("现有积分：")), data::formatNumber(left)) << "the points after the save";
        EXPECT_EQ(r.valueAfter(QString::fromUtf8(c.totalLabel)), QStringLiteral("88.5"));
        EXPECT_EQ(r.valueAfter(QStringLiteral("经手人：")), QStringLiteral("收银员甲"));
        EXPECT_TRUE(r.texts(BandKind::Summary).contains(QStringLiteral("谢谢惠顾，欢迎再来！")));
        const auto lines = r.bandsOf(BandKind::Line);
        ASSERT_EQ(lines.size(), 1);
        QStringList cells;
        for (const auto &item : lines[0]->items)
            cells << item.text;
        // The single line band holds the line number, the full gift name and the quantity 3.
        EXPECT_EQ(cells, QStringList({QStringLiteral("1"), QStringLiteral("特级手工精制西湖龙井茶叶礼盒装（半斤）"),
                                      QStringLiteral("3")}));
        // Nothing runs past the roll.
        const auto pages = r.layout();
        ASSERT_EQ(pages.size(), 1);
        // Allows 0.01 beyond the right margin for rounding in the layout.
        const double right = r.page.width - r.page.margins.right() + 0.01;
        for (const auto &placed : pages[0]) {
            EXPECT_LE(placed.rect.right(), right) << placed.item->text.toStdString();
            // Text that does not wrap must fit the width of its rectangle.
            if (!placed.item->wrap && !placed.item->text.isEmpty()) {
                EXPECT_LE(platform::textWidth(placed.item->text, placed.item->font), placed.rect.width() + 0.01)
                    << placed.item->text.toStdString();
            }
        }
    }
    // Four pulses after each redemption, in either mode.
    ASSERT_EQ(drawerPulsesSent().size(), 3u);
    EXPECT_EQ(drawerPulsesSent()[0].second.count("\x1b\x70"), 4);
    EXPECT_EQ(messages().back().text, QStringLiteral("兑换积分成功！"));

    // F9 sends three pulses on demand; "无" sends nothing.
    pressKey(w->Edit1, Qt::Key_F9);
    ASSERT_EQ(drawerPulsesSent().size(), 4u);
    EXPECT_EQ(drawerPulsesSent()[3].second.count("\x1b\x70"), 3);
    // With port 无, neither F9 nor a save sends anything, so the count stays at 4.
    exec(QStringLiteral("UPDATE 系统设置 SET 端口 = '无'"));
    pressKey(w->Edit1, Qt::Key_F9);
    swipe(QStringLiteral("8001"));
    pickGift(QStringLiteral("龙井"));
    points(QStringLiteral("1"));
    save();
    EXPECT_EQ(lastMessage(), QStringLiteral("兑换积分成功！"));
    EXPECT_EQ(drawerPulsesSent().size(), 4u);
}

TEST_F(RedemptionTest, CopiesThatAreNotANumberRefuseTheRedemptionBeforeWriting)
{
    // A copies setting that is not an integer stops the save before any row is written or any
    // receipt printed.
    exec(QStringLiteral("UPDATE 系统设置 SET 打印小票 = 1, 打印机 = '76', 份数 = 'x'"));
    swipe(QStringLiteral("8001"));
    pickGift(QStringLiteral("雨"));
    points(QStringLiteral("5"));
    save();
    EXPECT_EQ(lastMessage(), QStringLiteral("“x”不是有效的整数！"));
    EXPECT_EQ(written(), 0);
    EXPECT_TRUE(printedReports().empty());
}

// The sale and the redemption draw their numbers from one sequence.
TEST_F(RedemptionTest, DocumentNumbersAreSharedWithTheSale)
{
    // N35 opens the sale window, and a sale of 5 on 8001 takes document 0000000001.
    MAIN->N35->trigger();
    auto *sale = MAIN->findChild<Txiaofeijifen *>();
    ASSERT_NE(sale, nullptr);
    sale->Edit1->setFocus();
    typeText(sale->Edit1, QStringLiteral("8001"));
    pressKey(sale->Edit1, Qt::Key_Return);
    sale->Edit10->setText(QStringLiteral("5"));
    pressKey(sale->Edit10, Qt::Key_F2);
    ASSERT_EQ(lastMessage(), QStringLiteral("刷卡消费，增加积分成功！"));

    MAIN->N37->trigger(); // back to the redemption, which looks again
    EXPECT_EQ(w->Label22->text(), QStringLiteral("0000000002"));
    swipe(QStringLiteral("8001"));
    pickGift(QStringLiteral("雨"));
    points(QStringLiteral("5"));
    save();
    // The redemption takes 0000000002, so the sale window shows 0000000003 next.
    EXPECT_EQ(text(QStringLiteral("SELECT 编号 FROM 流水记录 WHERE 增减原因 = '兑换积分'")), QStringLiteral("0000000002"));
    MAIN->N35->trigger();
    EXPECT_EQ(sale->Label22->text(), QStringLiteral("0000000003"));
}

// The success message comes after the commit, and no message is shown while
// the redemption holds the write lock (the SMS gateway would wait on it).
TEST_F(RedemptionTest, MessagesComeAfterTheTransaction)
{
    QStringList shown, shownWhileLocked;
    int committedAtSuccess = -1;
    {
        OtherConnection other(databasePath(), OtherConnection::ReadWrite, 0);
        ASSERT_TRUE(other.isOpen());
        // On each message the hook tries BEGIN IMMEDIATE on the other connection. If that
        // succeeds, no write lock is held and it rolls back at once; otherwise the message is
        // recorded as shown under the lock.
        platform::setMessageHook([&](const platform::Message &m) {
            shown << m.text;
            if (other.exec(QStringLiteral("BEGIN IMMEDIATE")))
                other.exec(QStringLiteral("ROLLBACK"));
            else
                shownWhileLocked << m.text;
            // At the success message it counts journal rows through the other connection, which
            // sees only committed rows, so 1 means the commit came first.
            if (m.text == u"兑换积分成功！")
                committedAtSuccess = other.value(QStringLiteral("SELECT COUNT(*) FROM 流水记录")).toInt();
            return platform::Answer::Ok;
        });
        swipe(QStringLiteral("8001"));
        pickGift(QStringLiteral("雨"));
        // Lowering the points to 20 makes the first save, for 30, fail with a message, which must
        // also appear outside any transaction.
        exec(QStringLiteral("UPDATE 会员卡信息 SET 积分 = 20 WHERE 卡号 = '8001'"));
        points(QStringLiteral("30"));
        save();
        points(QStringLiteral("20"));
        save();
    }
    // Replaces the hook with one that answers Ok, because the hook above captures locals and a
    // connection that have gone out of scope.
    platform::setMessageHook([](const platform::Message &) { return platform::Answer::Ok; });
    EXPECT_EQ(shown, (QStringList{QStringLiteral("兑换积分大于现有积分，不能保存！"), QStringLiteral("兑换积分成功！")}));
    EXPECT_TRUE(shownWhileLocked.isEmpty()) << shownWhileLocked.join(u'\n').toStdString();
    EXPECT_EQ(committedAtSuccess, 1);
}
