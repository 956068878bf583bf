/*
 * Tests the window in which an operator changes their own password. open() adds operator 0002 with
 * the password Old, starts the main window as that operator, triggers N11 and finds the window
 * among MAIN's children. stored() reads the saved 密码 column for 0002. The checks cover the fields
 * shown, a wrong old password, a repeat that differs, a successful save that ends the program, an
 * update that matches no row, and keyboard moves.
 */
#include "data/dbpassword.h"
#include "shell/login.h"
#include "shell/mainfrm.h"
#include "shell/xiugaimimafrm.h"
#include "tests/support/testapp.h"

#include <QApplication>

class OwnPasswordTest : public AppTest {
protected:
    // The no argument lets a test log in under another number while 0002 still exists.
    Txiugaimima *open(const QString &no = QStringLiteral("0002"))
    {
        addOperator(QStringLiteral("0002"), QStringLiteral("小李"), QStringLiteral("Old"));
        createMain(no, QStringLiteral("小李"), QStringLiteral("Old"));
        MAIN->N11->trigger();
        return MAIN->findChild<Txiugaimima *>();
    }
    QString stored()
    {
        return scalar(QStringLiteral("SELECT 密码 FROM 操作员 WHERE 操作员 = '0002'")).toString();
    }
};

TEST_F(OwnPasswordTest, ShowsTheOperatorAndEmptyBoxes)
{
    Txiugaimima *w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Edit1->text(), QStringLiteral("0002"));
    EXPECT_EQ(w->Edit5->text(), QStringLiteral("小李"));
    EXPECT_TRUE(w->Edit2->text().isEmpty());
}

TEST_F(OwnPasswordTest, RefusesAWrongOldPasswordAndADifferentRepeat)
{
    Txiugaimima *w = open();
    const QString before = stored();
    w->Edit2->setText(QStringLiteral("wrong"));
    w->BitBtn1->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("旧密码不正确！"));
    EXPECT_EQ(messages().back().caption, QStringLiteral("错误"));
    w->Edit2->setText(QStringLiteral("OLD")); // case of ASCII letters does not count
    w->Edit3->setText(QStringLiteral("new"));
    w->Edit4->setText(QStringLiteral("New"));
    // F2 in the last box also asks for a save; the mismatch is caught before anything is written,
    // so stored() is unchanged.
    pressKey(w->Edit4, Qt::Key_F2);
    EXPECT_EQ(lastMessage(), QStringLiteral("两次密码不一致！"));
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(terminations(), 0);
}

TEST_F(OwnPasswordTest, SavesTheHashAndEndsTheProgram)
{
    Txiugaimima *w = open();
    // "old" differs from the stored Old only in case, and both new boxes are empty, so the new
    // password is the empty one.
    w->Edit2->setText(QStringLiteral("old"));
    w->Edit3->setText(QString());
    w->Edit4->setText(QString());
    w->BitBtn1->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("修改成功！请重新登陆软件！"));
    // The column holds a hash rather than the text, and that hash matches the empty password.
    EXPECT_TRUE(data::isOperatorPasswordHash(stored()));
    EXPECT_TRUE(data::OperatorPasswordMatches(stored(), QString()));
    EXPECT_EQ(terminations(), 1);
}

// An operator deleted meanwhile: nothing is changed, and that is no success.
TEST_F(OwnPasswordTest, UpdateThatChangesNoRowIsAFailure)
{
    Txiugaimima *w = open();
    // The row is deleted after the window opens, so the update finds no operator to change.
    exec(QStringLiteral("DELETE FROM 操作员 WHERE 操作员 = '0002'"));
    w->Edit2->setText(QString());
    w->BitBtn1->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("修改失败！"));
    EXPECT_EQ(terminations(), 0);
}

TEST_F(OwnPasswordTest, EnterMovesThroughTheBoxesAndEscCloses)
{
    Txiugaimima *w = open();
    // The main window is made active so that key presses move the focus.
    QApplication::setActiveWindow(MAIN);
    w->Edit2->setFocus();
    pressKey(w->Edit2, Qt::Key_Return);
    EXPECT_TRUE(w->Edit3->hasFocus());
    pressKey(w->Edit3, Qt::Key_Return);
    EXPECT_TRUE(w->Edit4->hasFocus());
    pressKey(w->Edit4, Qt::Key_Return);
    EXPECT_TRUE(w->BitBtn1->hasFocus());
    EXPECT_TRUE(messages().empty()) << "Enter in the last box does not save";
    pressKey(w->Edit2, Qt::Key_Escape);
    // Esc schedules the window for deletion; delivering the deferred deletes lets findChild see
    // that it is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(MAIN->findChild<Txiugaimima *>(), nullptr);
}
