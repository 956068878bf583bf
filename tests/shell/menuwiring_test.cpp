#include "shell/mainfrm.h"

#include <QMenuBar>
#include "tests/support/testapp.h"

using MenuWiringTest = AppTest;

// Every menu entry that opens a child window opens one with the caption the
// main menu's table gives it, without an error, for the administrator.
TEST_F(MenuWiringTest, EveryWindowEntryOpensItsCaption)
{
    createMain();
    const struct {
        const char *entry;
        const char16_t *caption;
    } entries[] = {
        {"N46", u"商品档案预录入"},     {"N44", u"系统设置"},         {"N11", u"修改操作员密码"},
        {"N10", u"会员卡类别设置"},     {"N29", u"会员信息管理"},     {"N2", u"会员信息查询"},
        {"N7", u"储值卡充值"},          {"N32", u"会员卡挂失及取消"}, {"N33", u"会员卡更换"},
        {"N31", u"按条件查询会员信息"}, {"N19", u"储值卡密码修改"},   {"N20", u"储值卡密码忘记，重新找回"},
        {"N35", u"刷卡消费增加积分"},   {"N37", u"积分兑换"},         {"N14", u"礼品入库"},
        {"N15", u"礼品库存查询"},       {"N16", u"礼品使用历史记录"}, {"N18", u"特殊短信发送"},
        {"N22", u"短信发送记录查询"},   {"N23", u"短信接收记录查询"}, {"N17", u"操作人员收款报表"},
        {"N39", u"会员积分增减历史记录"}, {"N43", u"查询会员消费记录"}, {"N30", u"会员充值历史记录"},
        {"N25", u"储值卡刷卡历史记录"}, {"N40", u"会员卡挂失历史记录"}, {"N41", u"会员卡更换历史记录"},
        {"N42", u"每日提醒"},           {"N6", u"数据整理"},
    };
    for (const auto &e : entries) {
        // Child windows have entries of the same names (the hub's pop-up menu).
        QAction *entry = MAIN->MainMenu1->findChild<QAction *>(QString::fromLatin1(e.entry));
        ASSERT_NE(entry, nullptr) << e.entry;
        entry->trigger();
        EXPECT_NE(MAIN->findChildWindow(QString::fromUtf16(e.caption)), nullptr) << e.entry;
    }
    EXPECT_EQ(MAIN->mdiArea()->subWindowList().size(), int(std::size(entries)));
    EXPECT_TRUE(messages().empty()) << messageTexts().join(u'\n').toStdString();
}
