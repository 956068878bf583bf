#include "data/connection.h"
#include "ledger/cardpassword.h"
#include "ledger/cardtype.h"
#include "tests/ledger/ledgertest.h"

#include <vector>

// The checks in the window's order, each with its box; a refusal writes
// nothing, and the change writes the card that was looked up.
TEST_F(LedgerTest, CardPasswordChange)
{
    using F = ledger::Field;
    build::Member(u"1001"_s).password(u"Ab12"_s).add();
    build::Member(u" 1003"_s).password(u"x"_s).add();
    build::Replacement(u"0999"_s, u"1001"_s).add();
    const Refused gone{u"此卡号不存在!"_s, F::Card};
    struct Case {
        ledger::CardPasswordChange change;
        Refused refusal;
    };
    const std::vector<Case> cases = {
        {{u""_s, u"1001"_s, u"Ab12"_s}, {u"请将信息填写完整！"_s, F::None, false, false, -1, u"错误"_s}},
        {{u"1001"_s, u""_s, u"Ab12"_s}, gone}, // typed over: not looked up
        {{u"0999"_s, u"0999"_s}, gone},        // retired meanwhile
        {{u"7777"_s, u"7777"_s}, gone},
        {{u"1001"_s, u"1001"_s, u"ab12"_s}, {u"旧密码不正确！"_s, F::OldPassword, false, false, -1, u"错误"_s}},
        {{u"1001"_s, u"1001"_s, u"Ab12"_s, u"n1"_s, u"N1"_s},
         {u"两次密码不一致！"_s, F::Password, false, false, -1, u"错误"_s}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.refusal.text.toStdString());
        EXPECT_EQ(refusalOf([&] { ledger::checkCardPasswordChange(db(), k.change); }), k.refusal);
        EXPECT_EQ(refusalOf([&] { ledger::changeCardPassword(db(), k.change); }), k.refusal);
        EXPECT_FALSE(db().inTransaction());
    }
    EXPECT_EQ(rows(u"SELECT 卡号, 储值卡密码 FROM 会员卡信息 ORDER BY 卡号"_s), (QStringList{u" 1003|x"_s, u"1001|Ab12"_s}));

    // The box shows the number trimmed; the card looked up is the one written.
    ASSERT_NO_THROW(ledger::changeCardPassword(db(), {u"1003"_s, u" 1003"_s, u"x"_s, u"y"_s, u"y"_s}));
    ASSERT_NO_THROW(ledger::changeCardPassword(db(), {u"1001"_s, u"1001"_s, u"Ab12"_s, u""_s, u""_s}));
    EXPECT_EQ(rows(u"SELECT 卡号, 储值卡密码 FROM 会员卡信息 ORDER BY 卡号"_s), (QStringList{u" 1003|y"_s, u"1001|"_s}));
}

// A card type deleted meanwhile is no success; its members keep the name.
TEST_F(LedgerTest, CardTypeDelete)
{
    build::CardType(u"金卡"_s).add();
    build::Member(u"1001"_s).type(u"金卡"_s).add();
    ASSERT_NO_THROW(ledger::deleteCardType(db(), u"金卡"_s));
    EXPECT_EQ(count(u"卡类别"_s), 0);
    EXPECT_EQ(rows(u"SELECT 会员卡类别 FROM 会员卡信息"_s), QStringList{u"金卡"_s});
    EXPECT_EQ(refusalOf([&] { ledger::deleteCardType(db(), u"金卡"_s); }), (Refused{u"此卡类型已经不存在！"_s, {}, false, false, -1, {}, true}));
}
