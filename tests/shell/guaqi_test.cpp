#include "shell/guaqi1.h"
#include "shell/login.h"
#include "shell/mainfrm.h"
#include "tests/support/testapp.h"

#include <QCloseEvent>

using LockScreenTest = AppTest;

TEST_F(LockScreenTest, OpenStateOffersOnlyLeaveAndCancel)
{
    createMain(QStringLiteral("0001"), QStringLiteral("系统管理员"), QStringLiteral("Pw"));
    Tguaqi lock;
    lock.show();
    EXPECT_FALSE(lock.Edit1->isVisible());
    EXPECT_FALSE(lock.BitBtn3->isVisible());
    EXPECT_TRUE(lock.BitBtn1->isVisible());
    lock.BitBtn2->click();
    EXPECT_FALSE(lock.isVisible());
}

TEST_F(LockScreenTest, LockedScreenOpensOnlyWithTheExactLoginPassword)
{
    createMain(QStringLiteral("0001"), QStringLiteral("系统管理员"), QStringLiteral("Pw"));
    Tguaqi lock;
    lock.show();
    lock.BitBtn1->click();
    EXPECT_EQ(lock.windowTitle(), QStringLiteral("唤醒系统"));
    EXPECT_FALSE(lock.BitBtn2->isVisible());
    EXPECT_TRUE(lock.BitBtn3->isVisible());

    // Esc, Alt+F4 and the window manager's close do not unlock.
    pressKey(lock.Edit1, Qt::Key_Escape);
    EXPECT_TRUE(lock.isVisible());
    lock.close();
    EXPECT_TRUE(lock.isVisible());

    lock.Edit1->setText(QStringLiteral("pw")); // the login accepted this, the lock does not
    lock.BitBtn3->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("对不起，密码错误！"));
    EXPECT_EQ(lock.Edit1->text(), QStringLiteral("pw"));
    EXPECT_TRUE(lock.isVisible());

    lock.Edit1->setText(QStringLiteral("Pw"));
    lock.BitBtn3->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("系统已被成功唤醒！"));
    EXPECT_EQ(messages().back().icon, platform::Icon::Information);
    EXPECT_FALSE(lock.isVisible());
}

TEST_F(LockScreenTest, EmptyLoginPasswordUnlocksWithAnEmptyBox)
{
    createMain(QStringLiteral("0001"), QStringLiteral("系统管理员"), QString());
    Tguaqi lock;
    lock.show();
    lock.BitBtn1->click();
    lock.BitBtn3->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("系统已被成功唤醒！"));
}

TEST_F(LockScreenTest, ToolbarButtonShowsTheLockScreen)
{
    createMain();
    bool shown = false;
    onModal([&](QDialog *d) {
        shown = qobject_cast<Tguaqi *>(d) != nullptr;
        return int(QDialog::Rejected);
    });
    MAIN->RzToolButton5->click();
    EXPECT_TRUE(shown);
}
