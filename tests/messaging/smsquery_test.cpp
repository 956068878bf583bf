/*
 * Checks the outbox and inbox query windows, Tfschaxun and Tjshchaxun, and the yuedu reader that
 * the inbox opens. SetUp writes three outgoing rows (two for 131, one of them sent) and two
 * incoming rows before the main window exists. open<T>() triggers an action and returns the child
 * window with the given caption cast to T. column() reads one grid column through its model.
 */
#include "data/dm1frm.h"
#include "data/sharedquery.h"
#include "messaging/fschaxunfrm.h"
#include "messaging/jshchaxunfrm.h"
#include "messaging/yuedufrm.h"
#include "platform/guard.h"
#include "shell/mainfrm.h"
#include "tests/support/builders.h"
#include "tests/support/testapp.h"

#include <QApplication>
#include <QFile>
#include <QMdiSubWindow>

namespace {
QStringList column(platform::DBGridEh *grid, int c)
{
    // The model may load rows in batches, so every batch is fetched first. Otherwise rowCount
    // would count only the rows loaded so far.
    QAbstractItemModel *m = grid->model();
    while (m->canFetchMore({}))
        m->fetchMore({});
    QStringList values;
    for (int r = 0; r < m->rowCount(); ++r)
        values << m->index(r, c).data().toString();
    return values;
}
} // namespace

class SmsQueryTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        build::SmsOut(QStringLiteral("131")).msg(QStringLiteral("生日快乐")).state(QStringLiteral("成功"))
            .sent(QStringLiteral("已发")).sentAt(QStringLiteral("2024-03-05 09:00:00")).add();
        build::SmsOut(QStringLiteral("132")).msg(QStringLiteral("b")).sent(QStringLiteral("待发")).add();
        build::SmsOut(QStringLiteral("131")).msg(QStringLiteral("c")).sent(QStringLiteral("待发")).add();
        build::SmsIn(QStringLiteral("151")).msg(QStringLiteral("你好")).arrivedAt(QStringLiteral("2024-03-04 08:00:00")).add();
        build::SmsIn(QStringLiteral("152")).msg(QStringLiteral("退订")).arrivedAt(QStringLiteral("2024-03-05 08:00:00")).add();
        createMain();
        QApplication::setActiveWindow(MAIN);
    }
    template <class T>
    T *open(QAction *entry, const QString &caption)
    {
        entry->trigger();
        QMdiSubWindow *sub = MAIN->findChildWindow(caption);
        // Returns null when no window has that caption or its widget is not a T; the tests catch
        // this with ASSERT_TRUE.
        return sub ? qobject_cast<T *>(sub->widget()) : nullptr;
    }
};

TEST_F(SmsQueryTest, OutboxOpensEmptyAndSearchesByNumberOrAll)
{
    // ADOQuery26 is opened first so the test can see that opening the outbox closes it and shows
    // an empty grid.
    DM1->ADOQuery26->setSql(QStringLiteral("SELECT * FROM sms_send"));
    DM1->ADOQuery26->open();
    auto *w = open<Tfschaxun>(MAIN->N22, QStringLiteral("短信发送记录查询"));
    ASSERT_TRUE(w);
    EXPECT_FALSE(DM1->ADOQuery26->isOpen());
    // With nothing shown, SpeedButton7 returns before any file dialog or message.
    w->SpeedButton7->click(); // nothing to export: no dialog, no message
    EXPECT_TRUE(messages().empty());

    w->Edit1->setText(QStringLiteral("131"));
    w->SpeedButton1->click();
    // Rows come in insertion order. Column 2 is empty for the row whose state was never set.
    EXPECT_EQ(column(w->DBGridEh1, 1), (QStringList{QStringLiteral("生日快乐"), QStringLiteral("c")}));
    EXPECT_EQ(column(w->DBGridEh1, 2), (QStringList{QStringLiteral("成功"), QString()}));
    EXPECT_EQ(w->DBGridEh1->footerText(1), QStringLiteral("合计次数"));
    // Footer 1 holds the label and footer 3 the row count.
    EXPECT_EQ(w->DBGridEh1->footerText(3), QStringLiteral("2"));

    // "13" finds nothing, so the number must match in full, not as a prefix. With CheckBox1
    // checked the same search lists all three rows.
    w->Edit1->setText(QStringLiteral("13"));
    w->SpeedButton1->click();
    EXPECT_TRUE(column(w->DBGridEh1, 0).isEmpty());
    w->CheckBox1->setChecked(true);
    w->SpeedButton1->click();
    EXPECT_EQ(column(w->DBGridEh1, 0).size(), 3);

    QString proposed;
    onFileDialog([&](platform::FileDialogRequest &r) {
        proposed = r.fileName;
        // The dialog proposed "file1". The handler swaps in a path without an extension and picks
        // the second filter, and the file is then found as outbox.csv.
        r.fileName = folder() + QStringLiteral("outbox");
        r.filterIndex = 2;
        return true;
    });
    w->SpeedButton7->click();
    EXPECT_EQ(proposed, QStringLiteral("file1"));
    EXPECT_EQ(lastMessage(), QStringLiteral("导出数据成功！"));
    QFile f(folder() + QStringLiteral("outbox.csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // The UTF-8 file must hold both 待发状态 and a message text.
    EXPECT_TRUE(text.contains(QStringLiteral("待发状态")) && text.contains(QStringLiteral("生日快乐")))
        << text.toStdString();
}

TEST_F(SmsQueryTest, ReadingAMessageMarksItRead)
{
    // yuedu is the reader dialog the inbox shows modally, so it must exist before the test.
    ASSERT_TRUE(yuedu);
    auto *w = open<Tjshchaxun>(MAIN->N23, QStringLiteral("短信接收记录查询"));
    ASSERT_TRUE(w);
    w->SpeedButton2->click(); // nothing searched yet: nothing happens
    EXPECT_EQ(scalar(QStringLiteral("SELECT SUM(readed) FROM sms_accept")).toInt(), 0);

    w->CheckBox1->setChecked(true);
    w->SpeedButton1->click();
    // Row 1 is the second message, from 152.
    w->DBGridEh1->setCurrentRow(1);
    QStringList shown;
    // The scripted handler checks that the dialog shown is yuedu, records its time, number and
    // text fields, and clicks BitBtn1.
    onModal([&](QDialog *d) {
        EXPECT_EQ(d, yuedu);
        shown = {yuedu->Edit1->text(), yuedu->Edit2->text(), yuedu->Memo1->toPlainText()};
        yuedu->BitBtn1->click();
        return int(QDialog::Accepted);
    });
    w->SpeedButton2->click();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("2024-03-05 08:00:00"), QStringLiteral("152"), QStringLiteral("退订")}));
    // Only the 152 row is marked read. The grid is refreshed to show it, and the current row stays
    // on 1.
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(readed) FROM sms_accept ORDER BY id")).toString(),
              QStringLiteral("0,1"));
    EXPECT_EQ(column(w->DBGridEh1, 3), (QStringList{QStringLiteral("0"), QStringLiteral("1")}));
    EXPECT_EQ(w->DBGridEh1->currentRow(), 1);

    // A double click opens the reader the same way; reading twice keeps 1.
    int opened = 0;
    // Two handlers are queued, one per double click, and each opened reader adds one.
    for (int i = 0; i < 2; ++i)
        onModal([&](QDialog *) { ++opened; return int(QDialog::Accepted); });
    w->DBGridEh1->setCurrentRow(1);
    emit w->DBGridEh1->doubleClicked(w->DBGridEh1->model()->index(1, 0));
    w->DBGridEh1->setCurrentRow(0);
    emit w->DBGridEh1->doubleClicked(w->DBGridEh1->model()->index(0, 0));
    EXPECT_EQ(opened, 2);
    // Reading 152 again keeps it at 1 and reading 151 sets it to 1. Number, text and time are left
    // untouched.
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(readed) FROM sms_accept ORDER BY id")).toString(),
              QStringLiteral("1,1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(mobile || msg || arrivetime) FROM sms_accept ORDER BY id"))
                  .toString(),
              QStringLiteral("151你好2024-03-04 08:00:00,152退订2024-03-05 08:00:00"));

    // The inbox shows the last search again when opened anew.
    w->SpeedButton8->click();
    // processEvents finishes the close, so N23 opens a fresh window. That window reruns the last
    // all-numbers search and shows both rows again.
    QApplication::processEvents();
    w = open<Tjshchaxun>(MAIN->N23, QStringLiteral("短信接收记录查询"));
    ASSERT_TRUE(w);
    EXPECT_EQ(column(w->DBGridEh1, 0).size(), 2);

    // Deleted by the gateway since the search: refused, and no reader opens
    // (an unscripted dialog fails the test).
    exec(QStringLiteral("DELETE FROM sms_accept"));
    // The rows are gone from the table but the grid still shows them. SpeedButton2 looks the row
    // up again and reports an error under the application title.
    w->DBGridEh1->setCurrentRow(0);
    w->SpeedButton2->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("该短信已不存在！"));
    EXPECT_EQ(messages().back().caption, platform::applicationTitle());
    EXPECT_EQ(messages().back().icon, platform::Icon::Error);
}
