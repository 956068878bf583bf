#include "data/dm1frm.h"
#include "platform/dbgrideh.h"
#include "platform/guard.h"
#include "platform/messagebox.h"
#include "sales/kucunchaxunfrm.h"
#include "sales/rukufrm.h"
#include "shell/login.h"
#include "shell/mainfrm.h"
#include "tests/support/builders.h"
#include "tests/support/testapp.h"

#include <QApplication>
#include <QFile>
#include <QTest>

using platform::Answer;

namespace {
void typeKeys(QWidget *w, const QString &text)
{
    for (QChar c : text) {
        QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}
} // namespace

class GiftStockTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        createMain();
        QApplication::setActiveWindow(MAIN);
    }
    Truku *openStockIn()
    {
        MAIN->N14->trigger();
        return MAIN->findChild<Truku *>();
    }
    Tkucunchaxun *stockWindow() { return MAIN->findChild<Tkucunchaxun *>(); }
    // A stock-in through the window, confirmed at the question.
    void stockIn(Truku *w, const QString &name, const QString &unit, const QString &quantity,
                 const QString &note = {})
    {
        w->ComboBox1->setEditText(name);
        w->ComboBox2->setEditText(unit);
        w->Edit1->setText(quantity);
        w->Memo1->setPlainText(note);
        answer(Answer::Ok);
        pressKey(w->Edit1, Qt::Key_F2);
    }
    // What the redemption writes for a gift handed out.
    void redeem(const QString &name, const QString &unit, double quantity)
    {
        build::Gift(name, unit, -quantity).add();
        build::Row(QStringLiteral("礼品使用记录"))
            .set(QStringLiteral("单据号"), QStringLiteral("0000000001"))
            .set(QStringLiteral("礼品名称"), name)
            .set(QStringLiteral("单位"), unit)
            .set(QStringLiteral("数量"), quantity)
            .add();
    }
    // The stock list as shown: "name/unit/quantity" per row, in name and unit order.
    static QStringList listed(Tkucunchaxun *s)
    {
        QStringList out;
        auto *m = s->DBGridEh1->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 0).data().toString() + u'/' + m->index(r, 1).data().toString() + u'/'
                       + m->index(r, 2).data().toString();
        out.sort();
        return out;
    }
    static void pick(Tkucunchaxun *s, const QString &name, const QString &unit)
    {
        for (int r = 0; r < s->DBGridEh1->model()->rowCount(); ++r) {
            s->DBGridEh1->setCurrentRow(r);
            if (s->DBGridEh1->currentText(QStringLiteral("礼品名称")) == name
                && s->DBGridEh1->currentText(QStringLiteral("单位")) == unit)
                return;
        }
        FAIL() << "no row " << name.toStdString();
    }
};

// A stock-in typed with Enter between the boxes writes one positive row with
// the picker's day and empties the boxes; the drop-down lists offer what the
// ledger holds.
TEST_F(GiftStockTest, StockInWritesOneRowAndEmptiesTheBoxes)
{
    Truku *w = openStockIn();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->DateTimePicker1->date(), QDate(2024, 3, 5));
    w->DateTimePicker1->setDate(QDate(2024, 3, 1));
    w->DateTimePicker1->setFocus();
    pressKey(w->DateTimePicker1, Qt::Key_Return);
    ASSERT_TRUE(w->ComboBox1->hasFocus());
    typeKeys(w->ComboBox1, QStringLiteral("保温杯"));
    pressKey(w->ComboBox1, Qt::Key_Return);
    ASSERT_TRUE(w->ComboBox2->hasFocus());
    typeKeys(w->ComboBox2, QStringLiteral("个"));
    pressKey(w->ComboBox2, Qt::Key_Return);
    ASSERT_TRUE(w->Edit1->hasFocus());
    typeKeys(w->Edit1, QStringLiteral("5"));
    pressKey(w->Edit1, Qt::Key_Return);
    ASSERT_TRUE(w->BitBtn1->hasFocus());
    w->Memo1->setFocus();
    typeKeys(w->Memo1, QStringLiteral("首批"));
    pressKey(w->Memo1, Qt::Key_Return);
    ASSERT_TRUE(w->BitBtn1->hasFocus());
    answer(Answer::Ok);
    pressKey(w->BitBtn1, Qt::Key_Return);

    ASSERT_EQ(messages().size(), 2u);
    EXPECT_EQ(messages()[0].text, QStringLiteral("请您认真检查核对数据！检查无误了吗？该操作不可恢复！"));
    EXPECT_EQ(messages()[0].caption, QStringLiteral("郑重提示"));
    EXPECT_EQ(messages()[1].text, QStringLiteral("礼品入库成功！"));
    EXPECT_EQ(messages()[1].icon, platform::Icon::Information);
    EXPECT_EQ(scalar(QStringLiteral("SELECT 礼品名称 || '/' || 单位 || '/' || 数量 || '/' || 备注 || '/' || 日期 "
                                    "|| '/' || typeof(数量) FROM 礼品"))
                  .toString(),
              QStringLiteral("保温杯/个/5.0/首批/2024-03-01/real"));
    EXPECT_TRUE(w->Edit1->text().isEmpty());
    EXPECT_TRUE(w->ComboBox1->currentText().isEmpty());
    EXPECT_TRUE(w->ComboBox2->currentText().isEmpty());
    EXPECT_TRUE(w->Memo1->toPlainText().isEmpty());
    EXPECT_EQ(w->DateTimePicker1->date(), QDate(2024, 3, 5));
    EXPECT_TRUE(w->DateTimePicker1->hasFocus());

    build::Gift(QStringLiteral("雨伞"), QStringLiteral("把"), 2).add();
    w->ComboBox1->showPopup();
    w->ComboBox1->hidePopup();
    QStringList names;
    for (int i = 0; i < w->ComboBox1->count(); ++i)
        names << w->ComboBox1->itemText(i);
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("保温杯"), QStringLiteral("雨伞")}));
    w->ComboBox2->setEditText(QStringLiteral("箱"));
    w->ComboBox2->showPopup();
    w->ComboBox2->hidePopup();
    EXPECT_EQ(w->ComboBox2->count(), 2);
    EXPECT_EQ(w->ComboBox2->currentText(), QStringLiteral("箱")); // what was typed stays

    // The save commits before its message.
    bool committed = false;
    platform::setMessageHook([&](const platform::Message &m) {
        if (m.text == QStringLiteral("礼品入库成功！"))
            committed = !DM1->ADOConnection1->inTransaction()
                && scalar(QStringLiteral("SELECT COUNT(*) FROM 礼品")).toInt() == 3;
        return Answer::Ok;
    });
    w->ComboBox1->setEditText(QStringLiteral("雨伞"));
    w->ComboBox2->setEditText(QStringLiteral("把"));
    w->Edit1->setText(QStringLiteral("1"));
    w->BitBtn1->click();
    EXPECT_TRUE(committed);

    pressKey(w->Edit1, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(MAIN->findChildWindow(QStringLiteral("礼品入库")), nullptr);
}

// Cancel at the question writes nothing and checks nothing; empty boxes and
// quantities that are not numbers write nothing and keep what was typed.
TEST_F(GiftStockTest, StockInRefusesIncompleteEntriesAndBadQuantities)
{
    Truku *w = openStockIn();
    ASSERT_NE(w, nullptr);
    w->Edit1->setText(QStringLiteral("5"));
    answer(Answer::Cancel);
    pressKey(w->Edit1, Qt::Key_F2);
    EXPECT_EQ(messages().size(), 1u);

    const struct {
        const char *name, *unit, *quantity, *message;
    } cases[] = {
        {"", "个", "5", "请将信息填写完整！"},
        {"杯", "", "5", "请将信息填写完整！"},
        {"杯", "个", "", "请将信息填写完整！"},
        // SQLite would keep these as text, and the stock sum would read them as 0.
        {"杯", "个", "五", "“五”不是有效的数字！"},
        {"杯", "个", "5个", "“5个”不是有效的数字！"},
        {"杯", "个", "1.2.3", "“1.2.3”不是有效的数字！"},
    };
    for (const auto &c : cases) {
        clearMessages();
        stockIn(w, QString::fromUtf8(c.name), QString::fromUtf8(c.unit), QString::fromUtf8(c.quantity));
        EXPECT_EQ(lastMessage(), QString::fromUtf8(c.message)) << c.quantity;
        EXPECT_EQ(w->Edit1->text(), QString::fromUtf8(c.quantity));
        EXPECT_EQ(w->ComboBox1->currentText(), QString::fromUtf8(c.name));
    }
    EXPECT_EQ(messages().back().caption, platform::applicationTitle());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 礼品")).toInt(), 0);
    EXPECT_FALSE(DM1->ADOConnection1->inTransaction());

    // A negative quantity is a movement like any other.
    stockIn(w, QStringLiteral("杯"), QStringLiteral("个"), QStringLiteral(" -2.5 "));
    EXPECT_EQ(lastMessage(), QStringLiteral("礼品入库成功！"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 数量 FROM 礼品")).toDouble(), -2.5);
}

// The stock is the sum per (name, unit), compared exactly: a second unit is a
// second line, a redemption lowers it, redeeming more than the stock lists a
// negative line; the footer sums the shown lines. F3 of the stock-in finds the
// open window without running its query again.
TEST_F(GiftStockTest, StockListsTheSumPerNameAndUnit)
{
    Truku *w = openStockIn();
    ASSERT_NE(w, nullptr);
    stockIn(w, QStringLiteral("保温杯"), QStringLiteral("个"), QStringLiteral("5"));
    stockIn(w, QStringLiteral("保温杯"), QStringLiteral("箱"), QStringLiteral("1"));
    stockIn(w, QStringLiteral("Cup"), QStringLiteral("pc"), QStringLiteral("0.1"));
    stockIn(w, QStringLiteral("cup"), QStringLiteral("pc"), QStringLiteral("0.2"));
    redeem(QStringLiteral("保温杯"), QStringLiteral("个"), 2);
    redeem(QStringLiteral("Cup"), QStringLiteral("pc"), 0.3);

    pressKey(w->Edit1, Qt::Key_F3);
    Tkucunchaxun *s = stockWindow();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(MAIN->findChildWindow(QStringLiteral("礼品库存查询"))->widget(), s);
    EXPECT_EQ(listed(s), (QStringList{QStringLiteral("Cup/pc/-0.2"), QStringLiteral("cup/pc/0.2"),
                                      QStringLiteral("保温杯/个/3"), QStringLiteral("保温杯/箱/1")}));
    EXPECT_EQ(s->DBGridEh1->footerText(1), QStringLiteral("合计数量"));
    EXPECT_EQ(s->DBGridEh1->footerText(2), QStringLiteral("4"));
    EXPECT_EQ(s->ComboBox1->count(), 3);
    EXPECT_FALSE(s->ComboBox1->currentText().isEmpty());

    // One item, exactly as typed.
    s->ComboBox1->setEditText(QStringLiteral("保温杯"));
    s->ComboBox2->setEditText(QStringLiteral("个"));
    pressKey(s->ComboBox1, Qt::Key_F2);
    EXPECT_EQ(listed(s), QStringList{QStringLiteral("保温杯/个/3")});
    EXPECT_EQ(s->DBGridEh1->footerText(2), QStringLiteral("3"));
    s->ComboBox1->setEditText(QStringLiteral("保温"));
    s->BitBtn1->click();
    EXPECT_TRUE(listed(s).isEmpty());
    s->ComboBox2->setEditText(QString());
    s->BitBtn1->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("请输入正确的礼品名称和包装单位！"));
    EXPECT_EQ(messages().back().icon, platform::Icon::Error);
    EXPECT_TRUE(s->ComboBox1->hasFocus());

    // F3 of the stock-in brings the window forward with its last result.
    s->ComboBox1->setEditText(QStringLiteral("保温杯"));
    s->ComboBox2->setEditText(QStringLiteral("个"));
    s->BitBtn1->click();
    stockIn(w, QStringLiteral("保温杯"), QStringLiteral("个"), QStringLiteral("10"));
    w->BitBtn2->click();
    EXPECT_EQ(MAIN->findChildren<Tkucunchaxun *>().size(), 1);
    EXPECT_EQ(listed(s), QStringList{QStringLiteral("保温杯/个/3")});
    pressKey(s->DBGridEh1, Qt::Key_F3);
    EXPECT_EQ(listed(s).size(), 4);
    EXPECT_TRUE(listed(s).contains(QStringLiteral("保温杯/个/13")));
    MAIN->N15->trigger();
    EXPECT_EQ(MAIN->findChildren<Tkucunchaxun *>().size(), 1);
    pressKey(s->DBGridEh1, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(MAIN->findChildWindow(QStringLiteral("礼品库存查询")), nullptr);
}

// Deleting a line removes every stock-in and redemption row of that name and
// unit, keeps the gift-use records and the list's filter; Cancel deletes
// nothing; a delete that removes nothing is a failure.
TEST_F(GiftStockTest, DeleteRemovesEveryMovementOfTheItem)
{
    build::Gift(QStringLiteral("杯"), QStringLiteral("个"), 5).col(QStringLiteral("日期"), QStringLiteral("2024-03-01"))
        .add();
    build::Gift(QStringLiteral("杯"), QStringLiteral("个"), 4).col(QStringLiteral("日期"), QStringLiteral("2024-03-02"))
        .add();
    build::Gift(QStringLiteral("杯"), QStringLiteral("箱"), 1).col(QStringLiteral("日期"), QStringLiteral("2024-03-02"))
        .add();
    build::Gift(QStringLiteral("伞"), QStringLiteral("把"), 3).col(QStringLiteral("日期"), QStringLiteral("2024-03-02"))
        .add();
    redeem(QStringLiteral("杯"), QStringLiteral("个"), 2);
    MAIN->N15->trigger();
    Tkucunchaxun *s = stockWindow();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(listed(s).size(), 3);

    pick(s, QStringLiteral("杯"), QStringLiteral("个"));
    answer(Answer::Cancel);
    s->BitBtn5->click();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 礼品")).toInt(), 5);

    pick(s, QStringLiteral("杯"), QStringLiteral("个"));
    answer(Answer::Ok);
    s->BitBtn5->click();
    EXPECT_EQ(messages().back().text, QStringLiteral("删除成功！"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(礼品名称 || 单位, ',') FROM (SELECT * FROM 礼品 ORDER BY rowid)"))
                  .toString(),
              QStringLiteral("杯箱,伞把"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 礼品使用记录")).toInt(), 1);
    EXPECT_EQ(listed(s), (QStringList{QStringLiteral("伞/把/3"), QStringLiteral("杯/箱/1")}));

    // The filter in force stays after a delete.
    s->ComboBox1->setEditText(QStringLiteral("伞"));
    s->ComboBox2->setEditText(QStringLiteral("把"));
    s->BitBtn1->click();
    pick(s, QStringLiteral("伞"), QStringLiteral("把"));
    answer(Answer::Ok);
    s->BitBtn5->click();
    EXPECT_TRUE(listed(s).isEmpty());
    // Nothing to delete is no success, and asks nothing.
    clearMessages();
    s->BitBtn5->click();
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("没有选中要删除的礼品！")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 礼品")).toInt(), 1);

    // A line another window removed meanwhile deletes nothing: a failure.
    s->BitBtn2->click();
    pick(s, QStringLiteral("杯"), QStringLiteral("箱"));
    exec(QStringLiteral("DELETE FROM 礼品 WHERE 单位 = '箱'"));
    answer(Answer::Ok);
    s->BitBtn5->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("删除失败！该礼品已不在库存中！"));
    EXPECT_EQ(messages().back().icon, platform::Icon::Error);
    EXPECT_TRUE(listed(s).isEmpty());
}

// The stock-in's F3 checks the stock window's own right, as its menu entry
// does; the stock window's "删除" needs that right too.
TEST_F(GiftStockTest, StockWindowAndItsDeleteNeedTheirRight)
{
    build::Gift(QStringLiteral("杯"), QStringLiteral("个"), 5).add();
    addOperator(QStringLiteral("0002"), QStringLiteral("小王"), QStringLiteral("1"), {QStringLiteral("礼品入库")});
    loginform->OperatorNo = QStringLiteral("0002");
    MAIN->applyRights(QStringLiteral("0002"));
    Truku *w = openStockIn();
    ASSERT_NE(w, nullptr);
    pressKey(w->Edit1, Qt::Key_F3);
    EXPECT_EQ(stockWindow(), nullptr);
    EXPECT_EQ(lastMessage(), QStringLiteral("您没有“礼品库存查询”的权限！"));

    sales::openGiftStock(); // however it was reached
    Tkucunchaxun *s = stockWindow();
    ASSERT_NE(s, nullptr);
    pick(s, QStringLiteral("杯"), QStringLiteral("个"));
    s->BitBtn5->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("您没有“礼品库存查询”的权限！"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 礼品")).toInt(), 1);

    build::Right(120, QStringLiteral("0002"), QStringLiteral("礼品库存查询")).add();
    pressKey(w->Edit1, Qt::Key_F3);
    answer(Answer::Ok);
    s->BitBtn5->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("删除成功！"));
}

// An empty ledger opens with empty boxes and an empty list, and its export
// does nothing; a list with rows exports them.
TEST_F(GiftStockTest, ExportOnlyWithRows)
{
    MAIN->N15->trigger();
    Tkucunchaxun *s = stockWindow();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->ComboBox1->currentText().isEmpty());
    EXPECT_TRUE(s->ComboBox2->currentText().isEmpty());
    EXPECT_TRUE(listed(s).isEmpty());
    pressKey(s, Qt::Key_F4);
    EXPECT_TRUE(messages().empty());

    build::Gift(QStringLiteral("杯"), QStringLiteral("个"), 5).add();
    s->BitBtn2->click();
    const QString file = folder() + QStringLiteral("stock");
    onFileDialog([&](platform::FileDialogRequest &r) {
        EXPECT_EQ(r.fileName, QStringLiteral("file1"));
        EXPECT_EQ(r.filterIndex, 5);
        r.fileName = file;
        r.filterIndex = 2;
        return true;
    });
    pressKey(s, Qt::Key_F4);
    EXPECT_EQ(lastMessage(), QStringLiteral("导出数据成功！"));
    EXPECT_EQ(messages().back().caption, QStringLiteral("提示！"));
    QFile f(file + QStringLiteral(".csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString csv = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(csv.contains(QStringLiteral("杯"))) << csv.toStdString();
    EXPECT_TRUE(csv.contains(QStringLiteral("合计数量"))) << csv.toStdString();
}
