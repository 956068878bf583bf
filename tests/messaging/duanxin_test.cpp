/*
 * Drives the Tduanxin window through its keys and buttons and checks what it writes to the
 * sms_send table. SetUp adds four members, opens the main window and triggers N18, so every test
 * starts with the window shown and its grid empty. numbers() reads back the grid's number column
 * and smsRows() the queued rows. The grid keeps row 0 for titles and column 0 for row numbers, so
 * entries live in column 1 from row 1 down.
 */
#include "data/dm1frm.h"
#include "data/sharedquery.h"
#include "messaging/duanxinfrm.h"
#include "shell/mainfrm.h"
#include "tests/support/builders.h"
#include "tests/support/testapp.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QTextCursor>

class DuanxinTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The cards are added out of order and M2 has no number. This lets the import test show
        // that import orders by card, skips an empty number and keeps the repeated 131.
        for (const auto &[card, mobile] : {std::pair{"M3", "133"}, {"M1", "131"}, {"M2", ""}, {"M4", "131"}})
            build::Member(QString::fromLatin1(card)).mobile(QString::fromLatin1(mobile)).add();
        createMain();
        QApplication::setActiveWindow(MAIN);
        MAIN->N18->trigger();
        // The window is found by its caption; the ASSERT stops every test early if that widget is
        // not a Tduanxin.
        w = qobject_cast<Tduanxin *>(MAIN->findChildWindow(QStringLiteral("特殊短信发送"))->widget());
        ASSERT_TRUE(w);
    }
    QStringList numbers() const
    {
        QStringList list;
        // The loop starts at row 1 to skip the titles. Trailing empty cells are then dropped, but
        // empty cells between numbers stay as empty strings.
        for (int r = 1; r < w->AdvStringGrid1->rowCount(); ++r)
            list << w->AdvStringGrid1->cell(1, r);
        while (!list.isEmpty() && list.last().isEmpty())
            list.removeLast();
        return list;
    }
    QStringList smsRows()
    {
        QStringList rows;
        data::SharedQuery q(QStringLiteral("check"), *DM1->ADOConnection1);
        q.setSql(QStringLiteral("SELECT mobile, msg FROM sms_send ORDER BY id"));
        q.open();
        // Each row becomes "mobile|msg" in id order, so a number and its text are compared
        // together in the order they were written.
        q.forEachRow([&](const QVariantList &r) { rows << r.value(0).toString() + u'|' + r.value(1).toString(); });
        return rows;
    }
    Tduanxin *w = nullptr;
};

TEST_F(DuanxinTest, QueuesOneRowPerNumberInGridOrder)
{
    // 11 rows are the title row plus 10 entry rows, numbered 1 to 10 in column 0.
    EXPECT_EQ(w->AdvStringGrid1->rowCount(), 11); // few members: still rows to type into
    EXPECT_EQ(w->AdvStringGrid1->cell(0, 0), QStringLiteral("序号"));
    EXPECT_EQ(w->AdvStringGrid1->cell(1, 0), QStringLiteral("手机号码"));
    EXPECT_EQ(w->AdvStringGrid1->cell(0, 10), QStringLiteral("10"));

    // No text: refused, whatever the grid holds.
    w->AdvStringGrid1->setCell(1, 1, QStringLiteral("139"));
    // F2 on the grid sends. With an empty text box it refuses with an error and moves focus to
    // Memo2, even though row 1 holds a number.
    pressKey(w->AdvStringGrid1, Qt::Key_F2);
    EXPECT_EQ(lastMessage(), QStringLiteral("短信内容不能为空！"));
    EXPECT_EQ(messages().back().icon, platform::Icon::Error);
    EXPECT_TRUE(w->Memo2->hasFocus());
    EXPECT_TRUE(smsRows().isEmpty());

    // Row 2 is left empty and row 4 has a trailing space. The expected rows show that empty rows
    // are skipped, the space is kept, and there is one row per number in grid order, each carrying
    // the whole two-line text.
    w->AdvStringGrid1->setCell(1, 3, QStringLiteral("138"));
    w->AdvStringGrid1->setCell(1, 4, QStringLiteral("137 "));
    w->Memo2->setPlainText(QStringLiteral("店庆\n八折"));
    pressKey(w->AdvStringGrid1, Qt::Key_F2);
    EXPECT_EQ(lastMessage(), QStringLiteral("短信发送成功！"));
    EXPECT_EQ(smsRows(), (QStringList{QStringLiteral("139|店庆\n八折"), QStringLiteral("138|店庆\n八折"),
                                      QStringLiteral("137 |店庆\n八折")}));
    // A successful send empties both the grid's numbers and the text box.
    EXPECT_TRUE(numbers().isEmpty());
    EXPECT_TRUE(w->Memo2->toPlainText().isEmpty());

    // A text and no number: reported, nothing written.
    w->Memo2->setPlainText(QStringLiteral("x"));
    w->BitBtn1->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("短信发送成功！"));
    EXPECT_EQ(smsRows().size(), 3);
}

TEST_F(DuanxinTest, FailedQueueWritesNothingAndKeepsTheEntries)
{
    // The trigger aborts any insert for "bad", so the second of the two inserts fails.
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON sms_send WHEN NEW.mobile = 'bad' "
                        "BEGIN SELECT RAISE(ABORT, 'gateway refuses'); END"));
    w->AdvStringGrid1->setCell(1, 1, QStringLiteral("131"));
    w->AdvStringGrid1->setCell(1, 2, QStringLiteral("bad"));
    w->Memo2->setPlainText(QStringLiteral("hi"));
    w->BitBtn1->click();
    EXPECT_TRUE(lastMessage().contains(QStringLiteral("gateway refuses")));
    // No row for 131 survives either, so the rows are written all or nothing. The grid and the
    // text are kept for another try.
    EXPECT_TRUE(smsRows().isEmpty());
    EXPECT_EQ(numbers(), (QStringList{QStringLiteral("131"), QStringLiteral("bad")}));
    EXPECT_EQ(w->Memo2->toPlainText(), QStringLiteral("hi"));
}

TEST_F(DuanxinTest, ImportDeleteAndAddRows)
{
    // Row 5 holds a typed entry before the import. The expected list shows that import replaces
    // the grid rather than appending to it, and a second import gives the same three numbers.
    w->AdvStringGrid1->setCell(1, 5, QStringLiteral("typed"));
    w->BitBtn2->click();
    // In card order: M1 131, M3 133, M4 131. M2 has no number and is skipped, and the duplicate
    // 131 stays.
    const QStringList imported{QStringLiteral("131"), QStringLiteral("133"), QStringLiteral("131")};
    EXPECT_EQ(numbers(), imported);
    w->BitBtn2->click();
    EXPECT_EQ(numbers(), imported);

    for (int r = 1; r <= 5; ++r)
        w->AdvStringGrid1->setCell(1, r, QString::number(r * 11));
    // Rows 1 to 5 hold 11 to 55 and the current cell is in row 2 ("22"). Cancel on the
    // confirmation keeps that row; Ok deletes it.
    w->AdvStringGrid1->setCurrentCellIndex(1, 2);
    answer(platform::Answer::Cancel);
    w->BitBtn5->click();
    EXPECT_EQ(numbers().size(), 5);
    answer(platform::Answer::Ok);
    w->BitBtn5->click();
    EXPECT_EQ(messages().back().text, QStringLiteral("确实删除该行？"));
    EXPECT_EQ(messages().back().caption, QStringLiteral("删除"));
    EXPECT_EQ(numbers(), (QStringList{QStringLiteral("11"), QStringLiteral("33"), QStringLiteral("44"),
                                      QStringLiteral("55")}));
    // The row itself is removed, so 11 rows become 10, and column 0 is renumbered so that row 2
    // reads "2".
    EXPECT_EQ(w->AdvStringGrid1->rowCount(), 10);
    EXPECT_EQ(w->AdvStringGrid1->cell(0, 2), QStringLiteral("2"));
    EXPECT_EQ(w->AdvStringGrid1->cell(0, 9), QStringLiteral("9"));

    // BitBtn3 adds ten rows, so 10 becomes 20, numbered up to 19.
    w->BitBtn3->click();
    EXPECT_EQ(w->AdvStringGrid1->rowCount(), 20);
    EXPECT_EQ(w->AdvStringGrid1->cell(0, 19), QStringLiteral("19"));
}

TEST_F(DuanxinTest, TextBoxHolds240Bytes)
{
    // Length is counted in bytes: an ASCII letter is one byte and U+4E2D is two, as the gbkLength
    // check below shows. So 241 letters stop at 240, and 121 of those characters stop at 120.
    w->Memo2->setFocus();
    typeText(w->Memo2, QString(241, QLatin1Char('a')));
    EXPECT_EQ(w->Memo2->toPlainText().size(), 240);
    w->Memo2->clear();
    w->Memo2->insertPlainText(QString(121, QChar(0x4E2D)));
    EXPECT_EQ(w->Memo2->toPlainText(), QString(120, QChar(0x4E2D)));
    // Typing into the middle of a full box changes nothing.
    w->Memo2->clear();
    // 119 two-byte characters plus "ab" make exactly 240 bytes, so the box is full before the
    // cursor moves to position 3.
    w->Memo2->insertPlainText(QString(119, QChar(0x4E2D)) + QStringLiteral("ab"));
    EXPECT_EQ(gbkLength(w->Memo2->toPlainText()), 240);
    QTextCursor c = w->Memo2->textCursor();
    c.setPosition(3);
    w->Memo2->setTextCursor(c);
    w->Memo2->insertPlainText(QStringLiteral("z"));
    EXPECT_EQ(w->Memo2->toPlainText(), QString(119, QChar(0x4E2D)) + QStringLiteral("ab"));
    // A line break takes two bytes (CR LF): after 238 bytes it fits, then nothing more.
    w->Memo2->clear();
    w->Memo2->insertPlainText(QString(238, QLatin1Char('a')));
    pressKey(w->Memo2, Qt::Key_Return);
    typeText(w->Memo2, QStringLiteral("b"));
    // 238 + 2 = 240 bytes fits, so the break is kept. In toPlainText the break shows as a single
    // "\n", although it counts as two bytes.
    EXPECT_EQ(w->Memo2->toPlainText(), QString(238, QLatin1Char('a')) + u'\n');
    w->Memo2->clear();
    w->Memo2->insertPlainText(QString(239, QLatin1Char('a')));
    pressKey(w->Memo2, Qt::Key_Return);
    // 239 + 2 = 241 bytes, so the break is refused.
    EXPECT_EQ(w->Memo2->toPlainText(), QString(239, QLatin1Char('a')));
}

TEST_F(DuanxinTest, EscapeClosesTheWindow)
{
    pressKey(w->AdvStringGrid1, Qt::Key_Escape);
    // processEvents lets the close finish before the window list is checked.
    QApplication::processEvents();
    EXPECT_EQ(MAIN->findChildWindow(QStringLiteral("特殊短信发送")), nullptr);
}
