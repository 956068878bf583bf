/*
 * Tests the member points journal window, which can be opened from its menu entry or from the sale
 * window's F3, together with its search, the reversal of a whole bill, operator rights and export.
 * The JournalTest fixture seeds a card type, an introducer member and two members, sets the
 * introducer's share to 0.1, and adds two goods. Each test then calls start() to build the main
 * window as an operator before it touches any window. The sell() helper drives the sale window to
 * create numbered bills, and menuJournal(), showAll() and select() open the journal, load it and
 * pick the row to act on. The remaining helpers read points, balances and row counts straight from
 * the database. JournalOpenerTest runs the F3 and replaced-card paths twice: once as an operator
 * holding six rights, and once as the administrator.
 */
#include "data/connection.h"
#include "data/dm1frm.h"
#include "ledger/reversal.h"
#include "platform/dbgrideh.h"
#include "platform/messagebox.h"
#include "members/huankalishifrm.h"
#include "sales/xiangxijilufrm.h"
#include "sales/xiaofeijifenfrm.h"
#include "shell/login.h"
#include "shell/mainfrm.h"
#include "shell/zhenglifrm.h"
#include "tests/support/builders.h"
#include "tests/support/testapp.h"

#include <QApplication>
#include <QFile>
#include <QMdiSubWindow>

namespace {

// Gathers one column from every row shownRows reports. QStringList::value gives an empty string
// for a missing column, and the values are sorted so that comparisons do not depend on grid order.
QStringList shownColumn(platform::DBGridEh *grid, int column)
{
    QStringList values;
    for (const QStringList &row : shownRows(grid))
        values << row.value(column);
    values.sort();
    return values;
}

// Returns the MDI frame that hosts a form, or null when the form's parent is not a QMdiSubWindow.
QMdiSubWindow *frameOf(QWidget *form) { return qobject_cast<QMdiSubWindow *>(form->parentWidget()); }
} // namespace

// Shared fixture; the seeded members and goods give the sales tests known starting points and
// balances.
class JournalTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // A single card type is used for every member, so the points a sale earns follow the
        // amount paid, as the later worked numbers show.
        build::CardType(QStringLiteral("普通卡")).points(true).stored(true).ratio(1).factor(1).range(0, 99999).add();
        build::Member(QStringLiteral("7001")).name(QStringLiteral("介绍人")).type(QStringLiteral("普通卡")).points(10)
            .balance(0).add();
        // This member's introducer is the first member, so each of its sales also writes a
        // contribution row for the introducer.
        build::Member(QStringLiteral("8001")).name(QStringLiteral("张三")).type(QStringLiteral("普通卡")).points(0)
            .balance(100).introducer(QStringLiteral("7001")).add();
        // This member has no introducer, so its sales write a single journal row each.
        build::Member(QStringLiteral("8002")).name(QStringLiteral("李四")).type(QStringLiteral("普通卡")).points(0)
            .balance(200).add();
        // The introducer's share of a sale's points: a 30-point sale gives the introducer 3.
        exec(QStringLiteral("UPDATE 系统设置 SET 贡献 = 0.1"));
        // Both goods share one category; a sale of the first earns 30 points and a sale of the
        // second earns 20.
        build::Goods(QStringLiteral("6901")).name(QStringLiteral("苹果")).initials(QStringLiteral("pg"))
            .unit(QStringLiteral("斤")).category(QStringLiteral("水果")).price(30).add();
        build::Goods(QStringLiteral("6902")).name(QStringLiteral("香蕉")).initials(QStringLiteral("xj"))
            .unit(QStringLiteral("斤")).category(QStringLiteral("水果")).price(20).add();
    }
    // Operator 0001 is the one the rights test expects to be asked before a deletion, so it is the
    // default.
    void start(const QString &operatorNo = QStringLiteral("0001"))
    {
        createMain(operatorNo, QStringLiteral("收银员甲"));
        QApplication::setActiveWindow(MAIN);
    }
    // A sale through the sale window: the goods scanned, then the amount due
    // typed when given, paid in cash or from the card.
    void sell(const QString &card, const QStringList &goods, const QString &amount, bool storedValue)
    {
        MAIN->N35->trigger();
        auto *sale = MAIN->findChild<Txiaofeijifen *>();
        ASSERT_NE(sale, nullptr);
        // The box is emptied first, because typeText appends to what is already there and a card
        // left from an earlier sale would otherwise merge with the new one.
        sale->Edit1->clear();
        typeText(sale->Edit1, card);
        pressKey(sale->Edit1, Qt::Key_Return);
        for (const QString &code : goods) {
            typeText(sale->Edit6, code);
            pressKey(sale->Edit6, Qt::Key_Return);
        }
        // When the amount is empty, the window keeps its own computed total. When given, it
        // replaces the total, which lets a bill charge less than its lines.
        if (!amount.isEmpty())
            sale->Edit10->setText(amount);
        if (storedValue)
            sale->RadioStoredValue->click();
        // F2 on the goods search box saves the sale. The assertion below makes the helper stop at
        // a sale that did not report success.
        pressKey(sale->Edit7, Qt::Key_F2);
        ASSERT_EQ(lastMessage(), QStringLiteral("刷卡消费，增加积分成功！"));
    }
    Txiangxijilu *menuJournal()
    {
        // The menu entry either opens the window or brings it forward; the lookup by caption
        // returns null when no such subwindow exists.
        MAIN->N39->trigger();
        QMdiSubWindow *sub = MAIN->findChildWindow(QStringLiteral("会员积分增减历史记录"));
        return sub ? qobject_cast<Txiangxijilu *>(sub->widget()) : nullptr;
    }
    void showAll(Txiangxijilu *j)
    {
        // The window loads nothing when it is shown, so both "all" boxes are ticked and a search
        // is run to list every row.
        j->CheckBox1->setChecked(true);
        j->CheckBox2->setChecked(true);
        j->SpeedButton1->click();
    }
    // Selects the first shown row of this document and this reason.
    void select(Txiangxijilu *j, const QString &document, const QString &reason)
    {
        shownRows(j->DBGridEh1);
        for (int r = 0; r < j->DBGridEh1->model()->rowCount(); ++r) {
            j->DBGridEh1->setCurrentRow(r);
            // Both the number and the reason are matched, because one bill writes a row for the
            // member and another for the introducer under the same number. An empty QString picks
            // a row that has no number.
            if (j->DBGridEh1->currentText(QStringLiteral("编号")) == document
                && j->DBGridEh1->currentText(QStringLiteral("增减原因")) == reason)
                return;
        }
        FAIL() << "no row " << document.toStdString();
    }
    // A null or missing result converts to 0.
    double number(const QString &sql, const QVariantList &values = {}) { return scalar(sql, values).toDouble(); }
    double points(const QString &card)
    {
        return number(QStringLiteral("SELECT 积分 FROM 会员卡信息 WHERE 卡号 = ?"), {card});
    }
    double balance(const QString &card)
    {
        return number(QStringLiteral("SELECT 卡内金额 FROM 会员卡信息 WHERE 卡号 = ?"), {card});
    }
    int rowsOf(const QString &table, const QString &document)
    {
        // Gift use rows carry the bill under a different column name. The table name is placed
        // into the statement text, while the bill number is bound as a value.
        const QString column = table == QStringLiteral("礼品使用记录") ? QStringLiteral("单据号") : QStringLiteral("编号");
        return scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(table, column), {document}).toInt();
    }
};

// Two journal rows on different cards are seeded directly, without any sale.
TEST_F(JournalTest, MenuOpensEmptyAndTheSaleShowsItsCardsRows)
{
    build::Journal().doc(QStringLiteral("0000000007")).card(QStringLiteral("8001")).points(5).reason(QStringLiteral("购物消费"))
        .date(QStringLiteral("2024-03-01")).time(QStringLiteral("9:05:03")).add();
    build::Journal().doc(QStringLiteral("0000000008")).card(QStringLiteral("8002")).points(6).reason(QStringLiteral("购物消费"))
        .date(QStringLiteral("2024-03-02")).time(QStringLiteral("10:00:00")).add();
    start();
    Txiangxijilu *menu = menuJournal();
    ASSERT_NE(menu, nullptr);
    // The menu window opens at the frame's top-left, with a minimize button but no maximize
    // button.
    EXPECT_EQ(frameOf(menu)->pos(), QPoint(0, 0));
    const Qt::WindowFlags flags = frameOf(menu)->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    // Nothing is listed until a search runs, even though two rows exist.
    EXPECT_TRUE(shownRows(menu->DBGridEh1).isEmpty()) << "showing loads nothing";
    EXPECT_EQ(menu->ComboBox1->count(), 4);
    EXPECT_EQ(menu->ComboBox1->itemText(3), QStringLiteral("增减原因"));
    // The date picker starts on the test application's fixed day.
    EXPECT_EQ(menu->DateTimePicker1->date(), QDate(2024, 3, 5));
    EXPECT_EQ(menuJournal(), menu) << "the menu brings the open window forward";

    // F3 of the sale opens a second window over the card's rows.
    MAIN->N35->trigger();
    auto *sale = MAIN->findChild<Txiaofeijifen *>();
    typeText(sale->Edit1, QStringLiteral("8001"));
    pressKey(sale->Edit1, Qt::Key_Return);
    // F3 with a card entered opens a separate detail window restricted to that card.
    pressKey(sale->Edit7, Qt::Key_F3);
    QMdiSubWindow *sub = MAIN->findChildWindow(QStringLiteral("会员积分增减详细记录"));
    ASSERT_NE(sub, nullptr);
    auto *detail = qobject_cast<Txiangxijilu *>(sub->widget());
    ASSERT_NE(detail, menu);
    const auto rows = shownRows(detail->DBGridEh1);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0], QStringLiteral("0000000007"));
    // The time stored without a leading zero is shown zero-padded.
    EXPECT_EQ(rows[0][9], QStringLiteral("09:05:03"));
    // The footers give the row count and the points total for the single row of the card.
    EXPECT_EQ(detail->DBGridEh1->footerText(3), QStringLiteral("1"));
    EXPECT_EQ(detail->DBGridEh1->footerText(6), QStringLiteral("5"));
    // Showing it did not search: the rows stay those of the card.
    EXPECT_EQ(shownRows(detail->DBGridEh1).size(), 1);
}

TEST_F(JournalTest, SearchByColumnAndWholeDays)
{
    // Row 04 has no member name, so its name stays NULL. Row 05's card is a prefix of the others
    // and its name starts with a quote, which exercises exact matching and value binding.
    const struct {
        const char *doc, *card, *name;
        double points;
        const char *reason, *day;
    } lines[] = {
        {"01", "8001", "张三", 1, "购物消费", "2024-03-01"}, {"02", "8001", "张三", 2, "兑换积分", "2024-03-05"},
        {"03", "8002", "李四", 3, "购物消费", "2024-03-05"}, {"04", "7001", nullptr, 4, "介绍会员", "2024-03-06"},
        {"05", "800", "'x", 5, "购物消费", "2024-02-29"},
    };
    for (const auto &l : lines) {
        build::Journal row;
        row.doc(QString::fromUtf8(l.doc)).card(QString::fromUtf8(l.card)).points(l.points)
            .reason(QString::fromUtf8(l.reason)).date(QString::fromUtf8(l.day));
        if (l.name)
            row.name(QString::fromUtf8(l.name));
        row.add();
    }
    start();
    Txiangxijilu *j = menuJournal();
    struct Case {
        const char16_t *column, *value;
        bool allDates, allOther;
        QDate from, to;
        QStringList documents;
    };
    const QDate d1(2024, 3, 1), d5(2024, 3, 5), d6(2024, 3, 6);
    // allDates ignores both pickers and allOther ignores the column value. The third case
    // therefore finds both rows even though its first day is after its last, while the ninth case,
    // with the same days and the dates in force, finds nothing.
    const Case cases[] = {
        {u"卡号", u"8001", false, false, d1, d5, {QStringLiteral("01"), QStringLiteral("02")}},
        {u"卡号", u"8001", false, false, d5, d5, {QStringLiteral("02")}},
        {u"卡号", u"8001", true, false, d6, d1, {QStringLiteral("01"), QStringLiteral("02")}},
        {u"卡号", u"800", true, false, d1, d1, {QStringLiteral("05")}}, // whole value, not a prefix
        {u"会员姓名", u"'x", true, false, d1, d1, {QStringLiteral("05")}},
        {u"会员姓名", u"", true, false, d1, d1, {}}, // empty matches the empty text only, not NULL
        {u"增减原因", u"购物消费", false, false, d1, d6, {QStringLiteral("01"), QStringLiteral("03")}},
        {u"卡号", u"x", false, true, d5, d6, {QStringLiteral("02"), QStringLiteral("03"), QStringLiteral("04")}},
        {u"卡号", u"x", false, true, d6, d5, {}}, // first day after the last
        {u"卡号", u"x", true, true, d6, d5,
         {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"), QStringLiteral("04"), QStringLiteral("05")}},
    };
    for (const Case &c : cases) {
        const QString column = QString::fromUtf16(c.column);
        j->ComboBox1->setCurrentIndex(j->ComboBox1->findText(column));
        j->Edit1->setText(QString::fromUtf16(c.value));
        j->CheckBox1->setChecked(c.allDates);
        j->CheckBox2->setChecked(c.allOther);
        j->DateTimePicker1->setDate(c.from);
        j->DateTimePicker2->setDate(c.to);
        // Enter in the value box runs the search.
        pressKey(j->Edit1, Qt::Key_Return); // Enter searches
        EXPECT_EQ(shownColumn(j->DBGridEh1, 0), c.documents) << column.toStdString() << " " << c.from.day();
    }
    // "数据刷新" runs the last search again.
    build::Journal().doc(QStringLiteral("06")).date(QStringLiteral("2024-01-01")).add();
    j->SpeedButton6->click();
    EXPECT_EQ(shownRows(j->DBGridEh1).size(), 6);
}

TEST_F(JournalTest, ReversingACashSaleTakesBackBothSharesAndOnlyThatBill)
{
    start();
    // Bills are numbered in order of sale, one number per sale.
    sell(QStringLiteral("8001"), {QStringLiteral("6901")}, {}, false);       // 0000000001: 30 points, 3 to 7001
    sell(QStringLiteral("8001"), {QStringLiteral("6902")}, {}, false);       // 0000000002
    sell(QStringLiteral("8002"), {QStringLiteral("6901")}, {}, false);       // 0000000003
    // The first member has 30 + 20 = 50 points, and the introducer has 10 + 3 + 2 = 15.
    ASSERT_DOUBLE_EQ(points(QStringLiteral("8001")), 50);
    ASSERT_DOUBLE_EQ(points(QStringLiteral("7001")), 15);
    Txiangxijilu *j = menuJournal();
    showAll(j);
    // The five rows are three member rows plus two introducer rows; the second member has no
    // introducer.
    ASSERT_EQ(shownRows(j->DBGridEh1).size(), 5);

    // The success message comes after the commit.
    bool committedBeforeMessage = false;
    // The hook answers Yes to the confirmation and records, at the message that follows, whether
    // the transaction is already closed.
    platform::setMessageHook([&](const platform::Message &m) {
        if (m.buttons == platform::Buttons::YesNo)
            return platform::Answer::Yes;
        committedBeforeMessage = !DM1->ADOConnection1->inTransaction();
        return platform::Answer::Ok;
    });
    // The introducer's row names the bill as well as the member's.
    select(j, QStringLiteral("0000000001"), QStringLiteral("团队贡献"));
    j->SpeedButton3->click();
    EXPECT_TRUE(committedBeforeMessage);

    // 50 - 30 leaves 20 and 15 - 3 leaves 12. The other member is untouched, and the balance is
    // unchanged because the bill was paid in cash.
    EXPECT_DOUBLE_EQ(points(QStringLiteral("8001")), 20);
    EXPECT_DOUBLE_EQ(points(QStringLiteral("7001")), 12);
    EXPECT_DOUBLE_EQ(points(QStringLiteral("8002")), 30);
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("8001")), 100);
    EXPECT_EQ(rowsOf(QStringLiteral("流水记录"), QStringLiteral("0000000001")), 0);
    EXPECT_EQ(rowsOf(QStringLiteral("消费记录"), QStringLiteral("0000000001")), 0);
    EXPECT_EQ(rowsOf(QStringLiteral("流水记录"), QStringLiteral("0000000002")), 2);
    EXPECT_EQ(rowsOf(QStringLiteral("消费记录"), QStringLiteral("0000000002")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 收款记录")).toInt(), 3) << "takings stay";
    // The grid shows the rows that are left.
    EXPECT_EQ(shownRows(j->DBGridEh1).size(), 3);
}

TEST_F(JournalTest, ReversingAStoredValueSaleReturnsWhatTheSwipeTook)
{
    start();
    // Lines worth 50, amount due typed as 45: the card paid 45.
    sell(QStringLiteral("8002"), {QStringLiteral("6901"), QStringLiteral("6902")}, QStringLiteral("45"), true);
    sell(QStringLiteral("8002"), {}, QStringLiteral("10"), true);
    ASSERT_DOUBLE_EQ(balance(QStringLiteral("8002")), 145);
    Txiangxijilu *j = menuJournal();
    showAll(j);
    select(j, QStringLiteral("0000000001"), QStringLiteral("购物消费"));
    answer(platform::Answer::Yes);
    j->SpeedButton3->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("历史记录删除成功！如果原来的记录是错误输入请您重新录入！"));
    // Only what the first swipe took, 45, is returned, giving 190 rather than the lines' 50.
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("8002")), 190);
    // Only the 10 points of the second bill remain.
    EXPECT_DOUBLE_EQ(points(QStringLiteral("8002")), 10);
    // Each table loses the first bill's row and keeps the second bill's.
    for (const char16_t *table : {u"流水记录", u"消费记录", u"储值卡刷卡记录"}) {
        EXPECT_EQ(rowsOf(QString::fromUtf16(table), QStringLiteral("0000000001")), 0);
        EXPECT_EQ(rowsOf(QString::fromUtf16(table), QStringLiteral("0000000002")), 1);
    }
}

// Once the history clearing has taken a stored-value bill's swipe rows, what
// the card paid is no longer known: the reversal is refused and changes nothing,
// rather than report success with the balance left short.
TEST_F(JournalTest, StoredValueSaleWhoseSwipesWereClearedIsNotReversed)
{
    start();
    // 200 - 64.575 leaves 135.425 on the card.
    sell(QStringLiteral("8002"), {}, QStringLiteral("64.575"), true); // 200 -> 135.425
    ASSERT_EQ(scalar(QStringLiteral("SELECT 卡内金额 FROM 会员卡信息 WHERE 卡号 = '8002'")).toDouble(), 135.425);
    const double pointsAfterSale = points(QStringLiteral("8002"));

    // Runs the history clearing on swipe rows alone; the next assertion checks that its cutoff
    // removed the bill's swipe row.
    MAIN->N6->trigger();
    auto *clearing = MAIN->findChild<Tzhengli *>();
    ASSERT_NE(clearing, nullptr);
    clearing->CheckBox2->setChecked(true); // 储值卡刷卡记录 only
    clearing->DateTimePicker1->setDate(QDate(2024, 3, 6));
    answer(platform::Answer::Ok);
    clearing->BitBtn1->click();
    ASSERT_EQ(lastMessage(), QStringLiteral("历史记录删除成功！"));
    ASSERT_EQ(rowsOf(QStringLiteral("储值卡刷卡记录"), QStringLiteral("0000000001")), 0);

    Txiangxijilu *j = menuJournal();
    showAll(j);
    select(j, QStringLiteral("0000000001"), QStringLiteral("购物消费"));
    clearMessages();
    // Exactly one message is expected: the refusal, with no confirmation question.
    j->SpeedButton3->click(); // refused before the question
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].text, QStringLiteral("该单据的储值卡刷卡记录已被清除，无法退还卡内金额，不能删除！"));
    EXPECT_EQ(messages()[0].icon, platform::Icon::Error);
    EXPECT_EQ(messages()[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 卡内金额 FROM 会员卡信息 WHERE 卡号 = '8002'")).toDouble(), 135.425);
    EXPECT_EQ(points(QStringLiteral("8002")), pointsAfterSale);
    EXPECT_EQ(rowsOf(QStringLiteral("流水记录"), QStringLiteral("0000000001")), 1);
    EXPECT_EQ(rowsOf(QStringLiteral("消费记录"), QStringLiteral("0000000001")), 1);
    // The journal row survives, so the grid still lists the bill.
    EXPECT_EQ(shownRows(j->DBGridEh1).size(), 1);
}

TEST_F(JournalTest, RedemptionGivesPointsBackAndLeavesGiftsAndTakings)
{
    // Seeds a redemption by hand: the card holds 40 after spending 60 points on a gift, and the
    // gift use and takings rows that go with it are added too.
    exec(QStringLiteral("UPDATE 会员卡信息 SET 积分 = 40 WHERE 卡号 = '8001'"));
    build::Journal().doc(QStringLiteral("0000000004")).card(QStringLiteral("8001")).gift(QStringLiteral(" 杯子")).cash(10)
        .points(-60).reason(QStringLiteral("兑换积分")).date(QStringLiteral("2024-03-05")).add();
    build::Gift(QStringLiteral("杯子"), QStringLiteral("个"), -1).add();
    build::GiftUse().doc(QStringLiteral("0000000004")).card(QStringLiteral("8001"))
        .gift(QStringLiteral("杯子"), QStringLiteral("个"), 1).add();
    build::Takings(-10).kind(QStringLiteral("现金")).add();
    start();
    Txiangxijilu *j = menuJournal();
    showAll(j);
    select(j, QStringLiteral("0000000004"), QStringLiteral("兑换积分"));
    answer(platform::Answer::Yes);
    j->SpeedButton3->click();
    // Reversing gives the 60 points back, 40 + 60 = 100, while the gift use, the gift record and
    // the takings row all stay.
    EXPECT_DOUBLE_EQ(points(QStringLiteral("8001")), 100);
    EXPECT_EQ(rowsOf(QStringLiteral("流水记录"), QStringLiteral("0000000004")), 0);
    EXPECT_EQ(rowsOf(QStringLiteral("礼品使用记录"), QStringLiteral("0000000004")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 礼品")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 收款记录")).toInt(), 1);
}

TEST_F(JournalTest, ABillIsReversedOnceAndOnlyWhenItCanBeWhole)
{
    start();
    sell(QStringLiteral("8001"), {QStringLiteral("6901")}, {}, true); // 0000000001: 30 from the card
    Txiangxijilu *j = menuJournal();
    showAll(j);
    select(j, QStringLiteral("0000000001"), QStringLiteral("购物消费"));

    // Reversed meanwhile elsewhere (another till); this grid still shows it.
    // Refused before the question.
    ledger::reverseBill(*DM1->ADOConnection1, QStringLiteral("0000000001"));
    ASSERT_DOUBLE_EQ(points(QStringLiteral("8001")), 0);
    ASSERT_DOUBLE_EQ(balance(QStringLiteral("8001")), 100);
    clearMessages();
    j->SpeedButton3->click();
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("该单据号的记录已不存在！")});
    EXPECT_DOUBLE_EQ(points(QStringLiteral("8001")), 0);
    // The introducer's share was taken back only once, so it stays at its starting 10.
    EXPECT_DOUBLE_EQ(points(QStringLiteral("7001")), 10);
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("8001")), 100);

    // A member's card gone since the grid showed the bill: refused before the
    // question; nothing of the bill changes.
    sell(QStringLiteral("8002"), {QStringLiteral("6902")}, {}, true); // 0000000002: numbers never come round
    showAll(j);
    select(j, QStringLiteral("0000000002"), QStringLiteral("购物消费"));
    // Renaming the card makes the member named by the bill disappear while the bill's rows remain.
    exec(QStringLiteral("UPDATE 会员卡信息 SET 卡号 = '9002' WHERE 卡号 = '8002'"));
    clearMessages();
    j->SpeedButton3->click();
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("此卡号不存在！")});
    EXPECT_EQ(rowsOf(QStringLiteral("流水记录"), QStringLiteral("0000000002")), 1);
    EXPECT_EQ(rowsOf(QStringLiteral("储值卡刷卡记录"), QStringLiteral("0000000002")), 1);
    // The renamed card keeps the 20 points of the bill that was refused.
    EXPECT_DOUBLE_EQ(points(QStringLiteral("9002")), 20);

    // An introducer's reward has no document number: no bill at all.
    build::Journal().card(QStringLiteral("7001")).points(5).reason(QStringLiteral("介绍会员")).add();
    showAll(j);
    select(j, QString(), QStringLiteral("介绍会员"));
    clearMessages();
    j->SpeedButton3->click(); // refused before the question
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("该记录没有单据号，不能删除！")});
    EXPECT_DOUBLE_EQ(points(QStringLiteral("7001")), 10);
}

TEST_F(JournalTest, OnlyTheAdministratorReversesAndNoKeepsTheBill)
{
    // This operator holds only the journal window's right.
    addOperator(QStringLiteral("0002"), QStringLiteral("收银员乙"), QStringLiteral("x"),
                {QStringLiteral("会员积分增减历史记录")});
    build::Journal().doc(QStringLiteral("0000000001")).card(QStringLiteral("8001")).points(5)
        .reason(QStringLiteral("购物消费")).date(QStringLiteral("2024-03-05")).add();
    start(QStringLiteral("0002"));
    Txiangxijilu *j = menuJournal();
    ASSERT_NE(j, nullptr);
    showAll(j);
    select(j, QStringLiteral("0000000001"), QStringLiteral("购物消费"));
    // A non-administrator is refused at once, without being asked.
    j->SpeedButton3->click();
    ASSERT_EQ(messages().size(), 1u) << "no question";
    EXPECT_EQ(messages()[0].text,
              QStringLiteral("只有系统管理员有删除记录的权限！请用系统管理员身份登陆后进行本次操作！"));
    EXPECT_EQ(messages()[0].icon, platform::Icon::Error);
    EXPECT_EQ(rowsOf(QStringLiteral("流水记录"), QStringLiteral("0000000001")), 1);

    // With the operator number switched, the same window is expected to ask the question this
    // time.
    loginform->OperatorNo = QStringLiteral("0001");
    clearMessages();
    answer(platform::Answer::No);
    j->SpeedButton3->click();
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].caption, QStringLiteral("删除询问"));
    EXPECT_EQ(rowsOf(QStringLiteral("流水记录"), QStringLiteral("0000000001")), 1);
    // The row was seeded without a sale, so the card never gained its 5 points, and answering No
    // leaves the card at 0.
    EXPECT_DOUBLE_EQ(points(QStringLiteral("8001")), 0);
}

TEST_F(JournalTest, ExportProposesTheJournalsName)
{
    build::Journal().doc(QStringLiteral("0000000001")).card(QStringLiteral("8001")).points(5)
        .reason(QStringLiteral("购物消费")).date(QStringLiteral("2024-03-05")).add();
    start();
    Txiangxijilu *j = menuJournal();
    // An empty grid still exports.
    QString proposed;
    // The dialog reports the proposed name, and filter index 2 writes a .csv file, as the file
    // opened further on confirms.
    onFileDialog([&](platform::FileDialogRequest &r) {
        proposed = r.fileName;
        r.fileName = folder() + QStringLiteral("journal");
        r.filterIndex = 2;
        return true;
    });
    // The grid is still empty here, yet the export succeeds.
    j->SpeedButton7->click();
    EXPECT_EQ(proposed, QStringLiteral("会员积分增减历史记录"));
    EXPECT_EQ(messages().back().caption, QStringLiteral("提示"));
    EXPECT_EQ(lastMessage(), QStringLiteral("导出数据成功！"));
    showAll(j);
    // Presets the answer for the next file dialog, so the second export writes rows.csv.
    chooseFile(folder() + QStringLiteral("rows"), 2);
    j->SpeedButton7->click();
    QFile f(folder() + QStringLiteral("rows.csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("单据号"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("0000000001")));
}

// The sale's F3 and a retired card swiped open the history windows with the
// right of their menu entries: without it only the card's own rows, and
// nothing that reaches other members' rows or changes anything.
class JournalOpenerTest : public JournalTest, public ::testing::WithParamInterface<bool> {};

TEST_P(JournalOpenerTest, WithoutTheWindowsRightOnlyTheCardsRows)
{
    // true logs in as the operator holding six sales and card rights, which do not include either
    // history window; false logs in as the administrator.
    const bool limited = GetParam();
    build::Journal().doc(QStringLiteral("0000000001")).card(QStringLiteral("8001")).points(5).add();
    build::Journal().doc(QStringLiteral("0000000002")).card(QStringLiteral("8002")).points(7).add();
    // Each member also appears in a card replacement record, so swiping the other number in a
    // replacement opens the replacement history.
    build::Replacement(QStringLiteral("6001"), QStringLiteral("8001")).add();
    build::Replacement(QStringLiteral("6002"), QStringLiteral("8002")).add();
    addOperator(QStringLiteral("0002"), QStringLiteral("收银员乙"), QStringLiteral("1"),
                {QStringLiteral("刷卡消费增加积分"), QStringLiteral("积分兑换"), QStringLiteral("储值卡充值"),
                 QStringLiteral("礼品入库"), QStringLiteral("会员信息查询"), QStringLiteral("储值卡密码修改")});
    start(limited ? QStringLiteral("0002") : QStringLiteral("0001"));
    MAIN->N35->trigger();
    auto *sale = MAIN->findChild<Txiaofeijifen *>();
    ASSERT_NE(sale, nullptr);
    sale->Edit1->setText(QStringLiteral("8001"));
    pressKey(sale->Edit1, Qt::Key_Return);
    pressKey(sale->Edit7, Qt::Key_F3);
    QMdiSubWindow *sub = MAIN->findChildWindow(QStringLiteral("会员积分增减详细记录"));
    ASSERT_NE(sub, nullptr);
    auto *journal = qobject_cast<Txiangxijilu *>(sub->widget());
    // In both modes the F3 window lists only the entered card's row.
    EXPECT_EQ(shownColumn(journal->DBGridEh1, 1), QStringList{QStringLiteral("8001")});
    for (QWidget *w : std::initializer_list<QWidget *>{journal->Edit1, journal->ComboBox1, journal->CheckBox2,
                                                       journal->SpeedButton1, journal->SpeedButton3,
                                                       journal->SpeedButton7})
        EXPECT_EQ(w->isEnabled(), !limited) << w->objectName().toStdString();
    // This button stays usable whether or not the operator is limited.
    EXPECT_TRUE(journal->SpeedButton8->isEnabled());

    // Queues an OK answer for any message the swipe of the replaced card brings up.
    answer(platform::Answer::Ok);
    sale->Edit1->setText(QStringLiteral("6001"));
    pressKey(sale->Edit1, Qt::Key_Return);
    QMdiSubWindow *history = MAIN->findChildWindow(QStringLiteral("换卡历史记录"));
    ASSERT_NE(history, nullptr);
    auto *replacements = qobject_cast<Thuankalishi *>(history->widget());
    EXPECT_EQ(replacements->DBGridEh1->model()->rowCount(), 1);
    for (QWidget *w : std::initializer_list<QWidget *>{replacements->GroupBox1, replacements->BitBtn2,
                                                       replacements->BitBtn6})
        EXPECT_EQ(w->isEnabled(), !limited) << w->objectName().toStdString();
}

// The parameter becomes a readable suffix on each test name.
INSTANTIATE_TEST_SUITE_P(Rights, JournalOpenerTest, ::testing::Values(true, false),
                         [](const auto &info) { return info.param ? "SixRights" : "Administrator"; });
