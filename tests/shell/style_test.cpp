/*
 * Checks the style dialog opened from the main menu, along with the about box and the cash-ratio
 * window. The fixture seeds the settings row and the marquee line in myini.ini, then builds the
 * main window. style() scripts the next modal dialog as a Tbeijing and triggers N24 to open it.
 * Colour choices come from a hook set with platform::setColorDialogHook, and TearDown clears it so
 * no hook outlives its test. Saved values are read back straight from the 系统设置 table and from the
 * ini file.
 */
#include "data/dm1frm.h"
#include "platform/colordialog.h"
#include "platform/inifile.h"
#include "shell/beijingfrm.h"
#include "shell/guanyufrm.h"
#include "shell/login.h"
#include "shell/mainfrm.h"
#include "shell/statuspanes.h"
#include "shell/xianjinbilifrm.h"
#include "tests/support/builders.h"
#include "tests/support/testapp.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTest>
#include <QToolButton>

class StyleTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // 颜色1 = 255 gives Edit2 its starting text, while 背景 and 颜色2 start empty, so a save that
        // leaves them alone can be told apart from one that writes them.
        exec(QStringLiteral("UPDATE 系统设置 SET 店铺 = '澄枫小店', 背景 = '', 颜色1 = '255', 颜色2 = ''"));
        platform::IniFile ini(folder() + QStringLiteral("myini.ini"));
        ini.writeString(QStringLiteral("程序参数"), QStringLiteral("滚动字幕"), QStringLiteral("旧字幕"));
        ini.save();
        createMain();
    }
    void TearDown() override
    {
        platform::setColorDialogHook({});
        AppTest::TearDown();
    }
    // Opens the style dialog from the menu and runs `fn` on it.
    void style(const std::function<void(Tbeijing *)> &fn)
    {
        onModal([fn](QDialog *d) {
            auto *b = qobject_cast<Tbeijing *>(d);
            // A dialog of the wrong type fails the check but still returns its result, so the
            // modal call can finish.
            EXPECT_NE(b, nullptr);
            if (b)
                fn(b);
            return d->result();
        });
        MAIN->N24->trigger();
    }
    QString setting(const char *column)
    {
        // Reads the first row; callers pass fixed column names, which are pasted into the SQL as
        // text.
        return scalar(QStringLiteral("SELECT %1 FROM 系统设置").arg(QString::fromUtf8(column))).toString();
    }
    QString marquee()
    {
        return platform::IniFile(folder() + QStringLiteral("myini.ini"))
            .readString(QStringLiteral("程序参数"), QStringLiteral("滚动字幕"));
    }
};

TEST_F(StyleTest, SavedStyleShowsAtTheNextStart)
{
    const QString picture = folder() + QStringLiteral("image/新背景.jpg");
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::darkBlue);
    ASSERT_TRUE(img.save(picture, "JPG"));

    std::vector<QColor> opensOn;
    // Each colour dialog takes the next pick: first blue (0,0,255), then green (0,255,0).
    std::deque<QColor> picks = {QColor(0, 0, 255), QColor(0, 255, 0)};
    // The hook records the colour each dialog opened on and returns true, as if the user had
    // accepted the dialog.
    platform::setColorDialogHook([&](platform::ColorDialogRequest &r) {
        opensOn.push_back(r.color);
        r.color = picks.front();
        picks.pop_front();
        return true;
    });
    chooseFile(picture, 1);
    // Cancel to the restart question keeps the program running, as terminations() == 0 checks
    // below.
    answer(platform::Answer::Cancel);
    style([&](Tbeijing *b) {
        EXPECT_EQ(b->windowTitle(), QStringLiteral("更改软件界面风格"));
        EXPECT_EQ(b->Edit1->text(), QString());
        EXPECT_EQ(b->Edit2->text(), QStringLiteral("255"));
        EXPECT_EQ(b->Edit4->text(), QStringLiteral("旧字幕"));
        // The three buttons fill the background and both colours, as the saved 背景, 颜色1 and 颜色2
        // below show.
        b->SpeedButton1->click();
        b->SpeedButton2->click();
        b->SpeedButton3->click();
        b->Edit4->setText(QStringLiteral("新春八折"));
        b->BitBtn1->click();
        EXPECT_FALSE(b->isVisible());
    });
    // The second colour button opens on the colour chosen with the first.
    ASSERT_EQ(opensOn.size(), 2u);
    EXPECT_EQ(opensOn[1], QColor(0, 0, 255));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].text, QStringLiteral("背景图片更换后的效果需要重新启动软件才能看到，您马上重新启动软件吗？"));
    EXPECT_EQ(messages()[0].caption, QStringLiteral("询问"));
    EXPECT_EQ(messages()[0].icon, platform::Icon::Question);
    EXPECT_EQ(messages()[0].buttons, platform::Buttons::OkCancel);
    EXPECT_EQ(terminations(), 0);
    EXPECT_EQ(setting("背景"), picture);
    // Blue (0,0,255) is stored as 16711680 = 0xFF0000 because red is the low byte; green (0,255,0)
    // is 65280 = 0x00FF00.
    EXPECT_EQ(setting("颜色1"), QStringLiteral("16711680"));
    EXPECT_EQ(setting("颜色2"), QStringLiteral("65280"));
    EXPECT_EQ(marquee(), QStringLiteral("新春八折"));
    // The running window keeps its look.
    EXPECT_NE(MAIN->RzMarqueeStatus1->caption(), QStringLiteral("新春八折"));

    // The next start reads it all back.
    delete MAIN;
    // Both pointers are cleared so that the new TMAIN goes through the whole start again, login
    // included.
    MAIN = nullptr;
    delete loginform;
    loginform = nullptr;
    onModal([](QDialog *d) {
        auto *login = qobject_cast<Tloginform *>(d);
        login->edtpassword->setText(QString());
        login->button1->click();
        return login->result();
    });
    MAIN = new TMAIN;
    ASSERT_TRUE(MAIN->FormCreate());
    EXPECT_EQ(MAIN->backgroundPath(), picture);
    EXPECT_TRUE(MAIN->Image1->isVisible());
    // The stored 16711680 comes back as blue, which completes the round trip.
    EXPECT_EQ(MAIN->RzToolButton9->palette().color(QPalette::ButtonText), QColor(0, 0, 255));
    EXPECT_EQ(MAIN->Label2->palette().color(QPalette::WindowText), QColor(0, 255, 0));
    EXPECT_EQ(MAIN->RzMarqueeStatus1->caption(), QStringLiteral("新春八折"));
}

TEST_F(StyleTest, OkEndsTheProgramAfterTheSaveAndExitSavesNothing)
{
    style([](Tbeijing *b) {
        // Edit3 is changed but BitBtn2 closes the dialog; 颜色2 stays empty and no message appears.
        b->Edit3->setText(QStringLiteral("123"));
        b->BitBtn2->click();
    });
    EXPECT_EQ(setting("颜色2"), QString());
    EXPECT_TRUE(messages().empty());

    // Answering OK to the restart question ends the program; the check inside the dialog handler
    // sees that end.
    answer(platform::Answer::Ok);
    style([this](Tbeijing *b) {
        b->Edit2->clear();
        b->BitBtn1->click();
        EXPECT_EQ(terminations(), 1);
        EXPECT_EQ(setting("颜色1"), QString()) << "committed before the question";
    });
    // Edit4 was never edited in this dialog, so the marquee line keeps the fixture's value.
    EXPECT_EQ(marquee(), QStringLiteral("旧字幕"));
}

TEST_F(StyleTest, NoSettingsRowIsNoSuccess)
{
    // With no row, the save has nothing to update: an error message appears, the dialog stays open
    // and the program goes on.
    exec(QStringLiteral("DELETE FROM 系统设置"));
    style([](Tbeijing *b) {
        b->BitBtn1->click();
        EXPECT_TRUE(b->isVisible());
    });
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].icon, platform::Icon::Error);
    EXPECT_EQ(terminations(), 0);
}

TEST_F(StyleTest, AboutBoxClosesOnAnyClick)
{
    // Clicks the dialog itself, then Label1, then Image1; any one click must close it.
    for (int target = 0; target < 3; ++target) {
        onModal([target](QDialog *d) {
            auto *g = qobject_cast<Tguanyu *>(d);
            EXPECT_NE(g, nullptr);
            if (!g)
                return int(QDialog::Rejected);
            EXPECT_EQ(g->windowTitle(), QStringLiteral("关于本系统"));
            EXPECT_EQ(g->Label1->text(), QStringLiteral("澄枫会员管理系统"));
            EXPECT_EQ(g->Label2->text(), QStringLiteral("版本：8.0"));
            EXPECT_FALSE(g->Image1->pixmap().isNull());
            QWidget *w = target == 0 ? static_cast<QWidget *>(g) : target == 1 ? g->Label1 : g->Image1;
            // The click at (3,3) closes the dialog before mouseClick returns, so visibility can be
            // checked right after.
            QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(3, 3));
            EXPECT_FALSE(g->isVisible());
            return d->result();
        });
        MAIN->N28->trigger();
    }
    EXPECT_TRUE(messages().empty());
}

TEST_F(StyleTest, CashRatioSavesTheTableOnly)
{
    exec(QStringLiteral("DELETE FROM 现金比例"));
    build::CashRatio(1).add();
    ASSERT_NE(xianjinbili, nullptr);
    xianjinbili->show();
    EXPECT_EQ(xianjinbili->Edit1->text(), QStringLiteral("1"));
    xianjinbili->Edit1->clear();
    // Typed key by key, the letter and the trailing minus are refused, which leaves 0.5.
    typeText(xianjinbili->Edit1, QStringLiteral("0a.5-"));
    EXPECT_EQ(xianjinbili->Edit1->text(), QStringLiteral("0.5"));
    xianjinbili->BitBtn1->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("保存成功！"));
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT 现金比例 FROM 现金比例")).toDouble(), 0.5);
    EXPECT_FALSE(xianjinbili->isVisible());

    xianjinbili->show();
    xianjinbili->Edit1->clear();
    xianjinbili->BitBtn1->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("兑换现金比例不能为空！"));
    // 1.2.3 is set directly, so it skips the key filter; the save fails, the window stays open and
    // the stored 0.5 is kept.
    xianjinbili->Edit1->setText(QStringLiteral("1.2.3"));
    xianjinbili->BitBtn1->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("保存失败！"));
    EXPECT_TRUE(xianjinbili->isVisible());
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT 现金比例 FROM 现金比例")).toDouble(), 0.5);
    xianjinbili->hide();
}
