/*
 * Drives the login dialog through the shared application fixture. Each test builds the main window
 * and a fresh login form, fills the number combo and the password box, and presses Return in the
 * password box to submit. The checks cover which operator's stored password is compared: the one
 * for the number as typed, in any case. A plain stored password is replaced by its hash after a
 * good login, and that hash is kept on the form for the lock screen. Further checks cover the
 * count of wrong passwords that ends the login, the refusal of unknown numbers, and the window
 * flags that keep the dialog from being minimised.
 */
#include "data/dbpassword.h"
#include "shell/login.h"
#include "shell/mainfrm.h"
#include "tests/support/testapp.h"

#include <QApplication>

// Adds to AppTest the two steps every login test repeats: opening the form and submitting a number
// with a password.
class LoginTest : public AppTest {
protected:
    Tloginform *showLogin()
    {
        // MAIN is created before the form because a successful login writes to the main window's
        // status pane and menu entries, as the tests below check.
        MAIN = new TMAIN;
        loginform = new Tloginform;
        loginform->show();
        return loginform;
    }
    // The number goes in as edit text rather than a list selection, so numbers missing from the
    // list, or typed in another case, still reach the check; Return in the password box is the
    // submit path every test uses.
    void tryPassword(const QString &number, const QString &password)
    {
        loginform->cbusername->setEditText(number);
        loginform->edtpassword->setText(password);
        pressKey(loginform->edtpassword, Qt::Key_Return);
    }
};

TEST_F(LoginTest, AdministratorWithEmptyPasswordLogsInAndGetsAHash)
{
    Tloginform *login = showLogin();
    // The form opens with the first operator, the administrator, already chosen and the name box
    // filled.
    EXPECT_EQ(login->cbusername->currentText(), QStringLiteral("0001"));
    EXPECT_EQ(login->Edit1->text(), QStringLiteral("系统管理员"));
    tryPassword(QStringLiteral("0001"), QString());
    EXPECT_EQ(login->result(), QDialog::Accepted);
    EXPECT_EQ(login->OperatorNo, QStringLiteral("0001"));
    EXPECT_EQ(login->OperatorName, QStringLiteral("系统管理员"));
    EXPECT_EQ(MAIN->RzStatusPane1->text(), QStringLiteral("当前用户为:系统管理员"));
    // The empty password is written back as a hash, and that hash still matches an empty entry.
    const QString stored = scalar(QStringLiteral("SELECT 密码 FROM 操作员 WHERE 操作员 = '0001'")).toString();
    EXPECT_TRUE(data::isOperatorPasswordHash(stored));
    EXPECT_TRUE(data::OperatorPasswordMatches(stored, QString()));
}

TEST_F(LoginTest, PlainPasswordMatchesIgnoringCaseAndIsReplacedByItsHash)
{
    // Seeds a plain-text password in mixed case; sECRET is accepted against Secret, and the column
    // is then rewritten as a hash.
    exec(QStringLiteral("UPDATE 操作员 SET 密码 = 'Secret' WHERE 操作员 = '0001'"));
    Tloginform *login = showLogin();
    tryPassword(QStringLiteral("0001"), QStringLiteral("sECRET"));
    EXPECT_EQ(login->result(), QDialog::Accepted);
    const QString stored = scalar(QStringLiteral("SELECT 密码 FROM 操作员 WHERE 操作员 = '0001'")).toString();
    EXPECT_TRUE(data::isOperatorPasswordHash(stored));
    // Kept for the lock screen as the stored hash; the typed text is gone.
    EXPECT_EQ(login->OperatorPasswordHash, stored);
    EXPECT_TRUE(login->edtpassword->text().isEmpty());
    // The hash ignores ASCII case too: SECRET matches what was stored after typing sECRET.
    EXPECT_TRUE(data::OperatorPasswordMatches(stored, QStringLiteral("SECRET")));
}

// The operator whose password is checked is the one who logs in.
TEST_F(LoginTest, NumberTypedInAnyCaseResolvesToItsOperator)
{
    addOperator(QStringLiteral("AB01"), QStringLiteral("小王"), QStringLiteral("wang"),
                {QStringLiteral("积分兑换")});
    Tloginform *login = showLogin();
    // The list selection points at 0001 while the typed text says ab01; the typed text wins and
    // resolves to the operator AB01.
    login->cbusername->setCurrentIndex(0); // 0001 selected
    tryPassword(QStringLiteral("ab01"), QStringLiteral("wang"));
    EXPECT_EQ(login->result(), QDialog::Accepted);
    EXPECT_EQ(login->OperatorNo, QStringLiteral("AB01"));
    EXPECT_EQ(login->OperatorName, QStringLiteral("小王"));
    // AB01 holds only the redemption right, so its entry N37 is on while the sale entry N35 stays
    // off.
    EXPECT_TRUE(MAIN->N37->isEnabled());
    EXPECT_FALSE(MAIN->N35->isEnabled());
}

TEST_F(LoginTest, AdministratorPasswordDoesNotOpenAnotherOperator)
{
    addOperator(QStringLiteral("0002"), QStringLiteral("小李"), QStringLiteral("li"));
    Tloginform *login = showLogin();
    // An empty password opens 0001, but it is refused for 0002, whose password is li; no operator
    // is recorded.
    tryPassword(QStringLiteral("0002"), QString());
    EXPECT_NE(login->result(), QDialog::Accepted);
    EXPECT_EQ(lastMessage(), QStringLiteral("密码错误，请重新输入！"));
    EXPECT_TRUE(login->OperatorNo.isEmpty());
}

TEST_F(LoginTest, FifthWrongPasswordAcrossOperatorsEndsTheLogin)
{
    addOperator(QStringLiteral("0002"), QStringLiteral("小李"), QStringLiteral("li"));
    Tloginform *login = showLogin();
    // Counting: three wrong for 0001 and one for 0002 make four and the form stays; the unknown
    // 9999 adds none; the next wrong for 0002 is the fifth. That fifth shows the closing message
    // instead of the usual one, hence four ordinary wrong-password messages.
    for (int i = 0; i < 3; ++i)
        tryPassword(QStringLiteral("0001"), QStringLiteral("bad"));
    tryPassword(QStringLiteral("0002"), QStringLiteral("bad"));
    EXPECT_TRUE(login->isVisible());
    // The password box is emptied after a wrong password.
    EXPECT_TRUE(login->edtpassword->text().isEmpty());
    // An unknown number does not count.
    tryPassword(QStringLiteral("9999"), QStringLiteral("bad"));
    EXPECT_EQ(lastMessage(), QStringLiteral("不存在的用户！"));
    EXPECT_TRUE(login->isVisible());
    tryPassword(QStringLiteral("0002"), QStringLiteral("bad"));
    EXPECT_EQ(messageTexts().count(QStringLiteral("密码错误，请重新输入！")), 4);
    EXPECT_EQ(lastMessage(), QStringLiteral("密码错误超过五次，软件将被关闭！"));
    EXPECT_EQ(login->result(), QDialog::Rejected);
    EXPECT_FALSE(login->isVisible());
}

TEST_F(LoginTest, EmptyOperatorsTableRefusesEveryLogin)
{
    exec(QStringLiteral("DELETE FROM 操作员"));
    Tloginform *login = showLogin();
    EXPECT_EQ(login->cbusername->count(), 0);
    // With an empty operator table the list is empty, and OK with nothing typed counts as an
    // unknown user while the form stays up.
    login->button1->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("不存在的用户！"));
    EXPECT_TRUE(login->isVisible());
}

TEST_F(LoginTest, TypingAMissingNumberThenLeavingForThePasswordIsRefused)
{
    Tloginform *login = showLogin();
    QApplication::setActiveWindow(login);
    login->cbusername->setFocus();
    login->cbusername->setEditText(QString());
    typeText(login->cbusername, QStringLiteral("9"));
    // The first character moves the focus to the password box, which leaves
    // the combo box with a number that is not in the list.
    EXPECT_EQ(lastMessage(), QStringLiteral("不存在的用户！"));
    // Lets the queued focus change run, so the checks see where focus ends: back in the combo with
    // the bad number selected for retyping, and no name shown.
    QCoreApplication::processEvents();
    EXPECT_TRUE(login->cbusername->hasFocus());
    EXPECT_EQ(login->cbusername->lineEdit()->selectedText(), QStringLiteral("9"));
    EXPECT_TRUE(login->Edit1->text().isEmpty());
}

TEST_F(LoginTest, ExitGivesUp)
{
    Tloginform *login = showLogin();
    // button2 gives up: the dialog is rejected and no operator is set.
    login->button2->click();
    EXPECT_EQ(login->result(), QDialog::Rejected);
    EXPECT_TRUE(login->OperatorNo.isEmpty());
}

// Only a close box: the dialog asks for no other, and where a window manager
// draws a minimise box anyway (openbox does for every dialog) the login comes
// straight back: minimised with no taskbar, the program would sit unseen.
TEST_F(LoginTest, OnlyACloseBoxAndNeverMinimised)
{
    Tloginform *login = showLogin();
    const Qt::WindowFlags f = login->windowFlags();
    EXPECT_TRUE(f.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(f.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(f.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(login->minimumSize(), login->maximumSize()) << "a fixed size: no maximise";
    login->showMinimized();
    QCoreApplication::processEvents();
    EXPECT_FALSE(login->isMinimized());
    EXPECT_TRUE(login->isVisible());
}
