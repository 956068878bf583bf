/*
 * Tests four history query windows, covering sales, stored-value swipes, gift use and recharges,
 * over a fixed set of rows that SetUp seeds. Each window is opened from its main-menu action and
 * then found by its caption. condition fills the shared TRecordQuery search controls (column,
 * value, the all-dates and all-other check boxes and the date range) before a button or F2 runs
 * the search. Results are read back through shownRows, where sortedColumn compares document
 * numbers regardless of grid order, and through the grids' footer totals. Deferred deletes are
 * flushed after windows close, so a window scheduled for deletion is gone before the next open.
 */
#include "data/dm1frm.h"
#include "platform/dbgrideh.h"
#include "sales/chongzhijilufrm.h"
#include "sales/lipinjilufrm.h"
#include "sales/shuakajilufrm.h"
#include "sales/xiaofeijilufrm.h"
#include "shell/mainfrm.h"
#include "tests/support/builders.h"
#include "tests/support/testapp.h"

#include <QApplication>
#include <QFile>
#include <QMdiSubWindow>

namespace {

// Collects one column of the shown rows and sorts it, so comparisons do not depend on the grid's
// row order; row.value gives an empty string for a row that lacks the column.
QStringList sortedColumn(platform::DBGridEh *grid, int column)
{
    QStringList values;
    for (const QStringList &row : shownRows(grid))
        values << row.value(column);
    values.sort();
    return values;
}

// The form's parent is its MDI subwindow, which holds the position and window flags; qobject_cast
// yields null for any other parent.
QMdiSubWindow *frameOf(QWidget *form) { return qobject_cast<QMdiSubWindow *>(form->parentWidget()); }
} // namespace

class RecordsTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // A sale line of a shopping bill; the goods and quantity are set by each row.
        auto sale = [](const QString &doc, const QString &card, const QString &name, const QString &type) {
            return build::Sale().doc(doc).card(card).name(name).cardType(type).reason(QStringLiteral("购物消费"));
        };
        // Both lines of bill 01 share one date and time, and the time given as 9:05:03 must be
        // shown in the grid as 09:05:03.
        const QString first = QStringLiteral("2024-03-01"), firstAt = QStringLiteral("9:05:03");
        sale(QStringLiteral("01"), QStringLiteral("8001"), QStringLiteral("张三"), QStringLiteral("普通卡"))
            .goods(QStringLiteral("苹果")).quantity(1).amount(30).date(first).time(firstAt).payment(QStringLiteral("现金")).add();
        sale(QStringLiteral("01"), QStringLiteral("8001"), QStringLiteral("张三"), QStringLiteral("普通卡"))
            .goods(QStringLiteral("香蕉")).quantity(2).amount(20).date(first).time(firstAt).payment(QStringLiteral("现金")).add();
        sale(QStringLiteral("02"), QStringLiteral("8002"), QStringLiteral("李四"), QStringLiteral("金卡"))
            .goods(QStringLiteral("无商品")).amount(45.5).date(QStringLiteral("2024-03-05")).time(QStringLiteral("10:00:00"))
            .payment(QStringLiteral("储值卡")).add();
        // Bill 03 has an empty member name, which the member-name search with an empty value later
        // matches on its own.
        sale(QStringLiteral("03"), QStringLiteral("8003"), QStringLiteral(""), QStringLiteral("金卡"))
            .goods(QStringLiteral("无商品")).amount(5).date(QStringLiteral("2024-03-06")).time(QStringLiteral("10:00:00"))
            .payment(QStringLiteral("现金")).add();
        // Two stored-value swipes: 02 on 2024-03-05 for 45.5 and 04 on 2024-03-04 for 10, which
        // total 55.5 in the swipe footer.
        build::CardPayment(QStringLiteral("8002")).doc(QStringLiteral("02")).name(QStringLiteral("李四")).total(45.5)
            .date(QStringLiteral("2024-03-05")).time(QStringLiteral("10:00:00")).add();
        build::CardPayment(QStringLiteral("8001")).doc(QStringLiteral("04")).name(QStringLiteral("张三")).total(10)
            .date(QStringLiteral("2024-03-04")).time(QStringLiteral("11:00:00")).add();
        build::GiftUse().doc(QStringLiteral("05")).card(QStringLiteral("8001")).name(QStringLiteral("张三"))
            .gift(QStringLiteral("杯子"), QStringLiteral("个"), 2).date(QStringLiteral("2024-03-05")).add();
        // Card 8001 is recharged twice, 100 for 90 and 20 for 20, so its history totals 120
        // recharged and 110 received, and its 2024-02-01 row is the older one.
        const struct {
            const char *card, *name, *day;
            double amount, paid;
        } recharges[] = {{"8001", "张三", "2024-03-04", 100, 90}, {"8002", "李四", "2024-01-02", 50, 50},
                         {"8001", "张三", "2024-02-01", 20, 20}};
        for (const auto &r : recharges)
            build::Recharge(QString::fromUtf8(r.card)).name(QString::fromUtf8(r.name)).date(QString::fromUtf8(r.day))
                .time(QStringLiteral("08:00:00")).amount(r.amount).paid(r.paid).add();
        createMain();
        QApplication::setActiveWindow(MAIN);
    }
    // Triggers the menu action and then finds the window by caption; it returns null if no
    // subwindow has that caption or if its widget is not a T.
    template <class T>
    T *open(QAction *entry, const QString &caption)
    {
        entry->trigger();
        QMdiSubWindow *sub = MAIN->findChildWindow(caption);
        return sub ? qobject_cast<T *>(sub->widget()) : nullptr;
    }
    void closeAll()
    {
        MAIN->mdiArea()->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Both dates default to 2024-03-05, the date the end picker shows when a window opens.
    void condition(TRecordQuery *w, const QString &column, const QString &value, bool allDates, bool allOther,
                   QDate from = QDate(2024, 3, 5), QDate to = QDate(2024, 3, 5))
    {
        // findText returns -1 for a column the combo lacks, and setting that index leaves no
        // column selected.
        w->ComboBox1->setCurrentIndex(w->ComboBox1->findText(column));
        w->Edit1->setText(value);
        w->CheckBox1->setChecked(allDates);
        w->CheckBox2->setChecked(allOther);
        w->DateTimePicker1->setDate(from);
        w->DateTimePicker2->setDate(to);
    }
};

TEST_F(RecordsTest, QueryWindowsOpenEmptyEveryTime)
{
    auto *sales = open<Txiaofeijilu>(MAIN->N43, QStringLiteral("查询会员消费记录"));
    auto *swipes = open<Tshuakajilu>(MAIN->N25, QStringLiteral("储值卡刷卡历史记录"));
    auto *gifts = open<Tlipinjilu>(MAIN->N16, QStringLiteral("礼品使用历史记录"));
    ASSERT_TRUE(sales && swipes && gifts);
    // Each window opens at its own fixed offset along the top of the MDI area.
    EXPECT_EQ(frameOf(sales)->pos(), QPoint(0, 0));
    EXPECT_EQ(frameOf(swipes)->pos(), QPoint(50, 0));
    EXPECT_EQ(frameOf(gifts)->pos(), QPoint(90, 0));
    EXPECT_TRUE(frameOf(swipes)->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(frameOf(gifts)->windowFlags() & Qt::WindowMinimizeButtonHint);
    // The sales search offers four columns, while the swipe and gift searches offer two each.
    EXPECT_EQ(sales->ComboBox1->count(), 4);
    EXPECT_EQ(swipes->ComboBox1->count(), 2);
    EXPECT_EQ(swipes->ComboBox1->itemText(1), QStringLiteral("会员姓名"));
    EXPECT_EQ(gifts->ComboBox1->count(), 2);
    EXPECT_EQ(sales->Label4->text(), QStringLiteral("历史记录的删除请打开“积分增减历史记录”进行操作！"));
    // The gift window has no Label4 at all, so that member is null.
    EXPECT_EQ(gifts->Label4, nullptr);
    for (TRecordQuery *w : {static_cast<TRecordQuery *>(sales), static_cast<TRecordQuery *>(swipes),
                            static_cast<TRecordQuery *>(gifts)}) {
        EXPECT_TRUE(shownRows(w->DBGridEh1).isEmpty());
        EXPECT_EQ(w->DateTimePicker2->date(), QDate(2024, 3, 5));
    }

    // With both check boxes set, the empty value and the dates are ignored. All four sale lines
    // show, the count footer reads 4, and the amount footer reads 30 + 20 + 45.5 + 5 = 100.5.
    condition(sales, QStringLiteral("卡号"), {}, true, true);
    sales->SpeedButton1->click();
    EXPECT_EQ(shownRows(sales->DBGridEh1).size(), 4);
    EXPECT_EQ(sales->DBGridEh1->footerText(3), QStringLiteral("4"));
    EXPECT_EQ(sales->DBGridEh1->footerText(8), QStringLiteral("100.5"));
    EXPECT_EQ(shownRows(sales->DBGridEh1)[0][11], QStringLiteral("09:05:03"));
    // Card 8001 limited to 2024-03-05 finds only gift use 05, and F2 in the value box runs this
    // search.
    condition(gifts, QStringLiteral("卡号"), QStringLiteral("8001"), false, false);
    pressKey(gifts->Edit1, Qt::Key_F2);
    EXPECT_EQ(sortedColumn(gifts->DBGridEh1, 0), QStringList{QStringLiteral("05")});

    // Opened again, the windows start empty although their queries held rows.
    closeAll();
    sales = open<Txiaofeijilu>(MAIN->N43, QStringLiteral("查询会员消费记录"));
    gifts = open<Tlipinjilu>(MAIN->N16, QStringLiteral("礼品使用历史记录"));
    EXPECT_TRUE(shownRows(sales->DBGridEh1).isEmpty());
    EXPECT_TRUE(shownRows(gifts->DBGridEh1).isEmpty());
    EXPECT_EQ(open<Txiaofeijilu>(MAIN->N43, QStringLiteral("查询会员消费记录")), sales) << "one window per caption";
    // Escape in the value box closes the gift window; once the deferred deletes run, no subwindow
    // has its caption.
    pressKey(gifts->Edit1, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(MAIN->findChildWindow(QStringLiteral("礼品使用历史记录")), nullptr);
}

TEST_F(RecordsTest, SearchesMatchTheChosenColumnAndWholeDays)
{
    auto *sales = open<Txiaofeijilu>(MAIN->N43, QStringLiteral("查询会员消费记录"));
    auto *swipes = open<Tshuakajilu>(MAIN->N25, QStringLiteral("储值卡刷卡历史记录"));
    struct Case {
        TRecordQuery *window;
        QToolButton *search;
        const char16_t *column, *value;
        bool allDates, allOther;
        QDate from, to;
        QStringList documents;
    };
    const QDate d1(2024, 3, 1), d4(2024, 3, 4), d5(2024, 3, 5), d6(2024, 3, 6);
    // Card 8001 from 03-01 to 03-05 finds both lines of bill 01, but from 03-04 it finds nothing.
    // All dates with 金卡 finds 02 and 03. With all-other set, the value x is ignored, and 03-05 to
    // 03-06 finds 02 and 03 while the reversed range finds nothing. The last swipe case ignores
    // both dates and value and so finds both swipes.
    const Case cases[] = {
        {sales, sales->SpeedButton1, u"卡号", u"8001", false, false, d1, d5, {QStringLiteral("01"), QStringLiteral("01")}},
        {sales, sales->SpeedButton1, u"卡号", u"8001", false, false, d4, d5, {}},
        {sales, sales->SpeedButton1, u"会员卡类型", u"金卡", true, false, d1, d1,
         {QStringLiteral("02"), QStringLiteral("03")}},
        {sales, sales->SpeedButton1, u"会员姓名", u"", true, false, d1, d1, {QStringLiteral("03")}},
        {sales, sales->SpeedButton1, u"卡号", u"x", false, true, d5, d6, {QStringLiteral("02"), QStringLiteral("03")}},
        {sales, sales->SpeedButton1, u"卡号", u"x", false, true, d6, d5, {}},
        {swipes, swipes->SpeedButton1, u"会员姓名", u"张三", false, false, d4, d4, {QStringLiteral("04")}},
        {swipes, swipes->SpeedButton1, u"卡号", u"x", true, true, d6, d5, {QStringLiteral("02"), QStringLiteral("04")}},
    };
    for (const Case &c : cases) {
        condition(c.window, QString::fromUtf16(c.column), QString::fromUtf16(c.value), c.allDates, c.allOther, c.from,
                  c.to);
        pressKey(c.window->Edit1, Qt::Key_Return); // Enter does nothing of its own
        c.search->click();
        // The failure message adds the column and start day so a failing case can be identified.
        EXPECT_EQ(sortedColumn(c.window->DBGridEh1, 0), c.documents)
            << QString::fromUtf16(c.column).toStdString() << " " << c.from.day();
    }
    // The footers come from the last case: two swipe rows totalling 45.5 + 10 = 55.5.
    EXPECT_EQ(swipes->DBGridEh1->footerText(1), QStringLiteral("2"));
    EXPECT_EQ(swipes->DBGridEh1->footerText(3), QStringLiteral("55.5"));
}

TEST_F(RecordsTest, RechargeHistorySearchesOneCardOrAllOldestFirst)
{
    auto *w = open<Tchongzhijilu>(MAIN->N30, QStringLiteral("会员充值历史记录"));
    ASSERT_NE(w, nullptr);
    // The recharge history opens further right than the other windows, at 220.
    EXPECT_EQ(frameOf(w)->pos(), QPoint(220, 0));
    EXPECT_TRUE(shownRows(w->DBGridEh1).isEmpty());
    w->Edit1->setText(QStringLiteral("8001"));
    // BitBtn1 searches the typed card. 8001 gives two rows with the oldest first, totalling 100 +
    // 20 = 120 recharged and 90 + 20 = 110 received.
    w->BitBtn1->click();
    auto rows = shownRows(w->DBGridEh1);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][2], QStringLiteral("2024-02-01"));
    EXPECT_EQ(w->DBGridEh1->footerText(4), QStringLiteral("120"));
    EXPECT_EQ(w->DBGridEh1->footerText(5), QStringLiteral("110"));
    // 800 matches no card, so the card search is not a prefix match.
    w->Edit1->setText(QStringLiteral("800"));
    w->BitBtn1->click();
    EXPECT_TRUE(shownRows(w->DBGridEh1).isEmpty());
    // BitBtn3 lists every recharge with the oldest first, so 8002's row of 2024-01-02 leads and
    // 2024-03-04 comes last.
    w->BitBtn3->click();
    rows = shownRows(w->DBGridEh1);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0][0], QStringLiteral("8002"));
    EXPECT_EQ(rows[2][2], QStringLiteral("2024-03-04"));

    // The window opened again shows the last search's rows.
    w->BitBtn2->click();
    // After BitBtn2 closes the window and the deferred deletes run, the window reopened from N30
    // still shows the three rows of the last search, but its card box is empty.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w = open<Tchongzhijilu>(MAIN->N30, QStringLiteral("会员充值历史记录"));
    EXPECT_EQ(shownRows(w->DBGridEh1).size(), 3);
    EXPECT_TRUE(w->Edit1->text().isEmpty());
}

TEST_F(RecordsTest, ExportsProposeTheirNamesAndCaptions)
{
    auto *sales = open<Txiaofeijilu>(MAIN->N43, QStringLiteral("查询会员消费记录"));
    auto *swipes = open<Tshuakajilu>(MAIN->N25, QStringLiteral("储值卡刷卡历史记录"));
    auto *recharges = open<Tchongzhijilu>(MAIN->N30, QStringLiteral("会员充值历史记录"));
    auto *gifts = open<Tlipinjilu>(MAIN->N16, QStringLiteral("礼品使用历史记录"));

    // The gift-use export needs rows: F3 on an empty result does nothing.
    pressKey(gifts->Edit1, Qt::Key_F3);
    // That key raises neither a message nor a modal dialog.
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(pendingModals(), 0);
    // A search over all dates and all columns fills the gift grid, so its export has rows to
    // write.
    condition(gifts, QStringLiteral("卡号"), {}, true, true);
    pressKey(gifts->Edit1, Qt::Key_F2);

    struct Case {
        QAbstractButton *button;
        const char16_t *name, *caption;
    };
    // Each export button proposes its own file name, and the gift window proposes file1; only the
    // sales window's success message has a caption ending in an exclamation mark.
    const Case cases[] = {
        {sales->SpeedButton7, u"会员消费记录", u"提示！"},
        {swipes->SpeedButton7, u"储值卡刷卡历史记录", u"提示"},
        {recharges->BitBtn4, u"会员充值记录", u"提示"},
        {gifts->BitBtn3, u"file1", u"提示"},
    };
    int n = 0;
    for (const Case &c : cases) {
        QString proposed;
        int preselected = 0;
        // Each case writes its own file in the test folder, from export1 to export4.
        const QString file = folder() + QStringLiteral("export%1").arg(++n);
        // The hook records the file name and filter index the dialog was opened with, then puts
        // the test file in their place and returns true, as if the user had accepted.
        onFileDialog([&](platform::FileDialogRequest &r) {
            proposed = r.fileName;
            preselected = r.filterIndex;
            r.fileName = file;
            return true;
        });
        clearMessages();
        c.button->click();
        EXPECT_EQ(proposed, QString::fromUtf16(c.name));
        // Every export dialog opens with filter index 5 preselected.
        EXPECT_EQ(preselected, 5);
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0].text, QStringLiteral("导出数据成功！"));
        EXPECT_EQ(messages()[0].caption, QString::fromUtf16(c.caption));
        // The exported file gets .xls appended to the chosen name.
        EXPECT_TRUE(QFile::exists(file + QStringLiteral(".xls")));
    }
}
