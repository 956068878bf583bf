#include "data/connection.h"
#include "data/dberror.h"
#include "data/dbpassword.h"
#include "data/dm1frm.h"
#include "ledger/cardtype.h"
#include "ledger/goods.h"
#include "ledger/operators.h"
#include "tests/ledger/ledgertest.h"

#include <functional>
#include <vector>

namespace {
data::Connection &conn() { return *DM1->ADOConnection1; }

// 金卡: points at 10 money a point, band 100 to 1000, no discount.
ledger::CardTypeEntry goldCard()
{
    ledger::CardTypeEntry t;
    t.name = QStringLiteral("金卡");
    t.points = true;
    t.ratio = QStringLiteral("10");
    t.lower = QStringLiteral("100");
    t.upper = QStringLiteral("1000");
    return t;
}
} // namespace

// The checks in the forms' order, each with the box it names. The window and
// the edit dialog differ in one place: a money per point of "0".
TEST_F(LedgerTest, CardTypeChecks)
{
    using F = ledger::Field;
    using Change = std::function<void(ledger::CardTypeEntry &)>;
    const Refused range{u"折扣率填写错误，请填写大于0、小于或等于1的数字！"_s, F::Factor};
    const Refused noRatio{u"请填写本类会员卡消费多少元积1分！"_s, F::Ratio};
    const Refused wrongRatio{u"请正确填写本类会员卡消费多少元积1分！"_s, F::Ratio};
    const Refused band{u"请填写本类会员卡积分区间！"_s, F::Band};
    auto discount = [](const QString &factor) {
        return [factor](ledger::CardTypeEntry &t) {
            t.discount = true;
            t.factor = factor;
        };
    };
    struct Case {
        const char *what;
        Change change;
        Refused window, dialog;
    };
    const std::vector<Case> cases = {
        {"empty name", [](auto &t) { t.name.clear(); }, {u"会员卡类别名称不能为空！"_s, F::Name}, {u"会员卡类别名称不能为空！"_s, F::Name}},
        {"no function", [](auto &t) { t.points = false; },
         {u"至少要选择一种会员卡功能，请根据自己的实际需求选择会员卡的功能！"_s, F::Functions},
         {u"至少要选择一种会员卡功能，请根据自己的实际需求选择会员卡的功能！"_s, F::Functions}},
        {"no ratio", [](auto &t) { t.ratio.clear(); }, noRatio, wrongRatio},
        {"ratio 0", [](auto &t) { t.ratio = u"0"_s; }, {u"请不要填写消费0元积1分！"_s, F::Ratio, true}, wrongRatio},
        {"ratio 0.0", [](auto &t) { t.ratio = u"0.0"_s; }, {}, {}},
        {"no lower bound", [](auto &t) { t.lower.clear(); }, band, band},
        {"no upper bound", [](auto &t) { t.upper.clear(); }, band, band},
        {"no ratio, no points", [](auto &t) { t.ratio.clear(); t.storedValue = true; t.points = false; }, {}, {}},
        {"no factor", discount(QString()), {u"请填写本类会员卡的折扣率！"_s, F::Factor}, {u"请填写本类会员卡的折扣率！"_s, F::Factor}},
        {"factor 0", discount(u"0"_s), range, range},
        {"factor 1.2", discount(u"1.2"_s), range, range},
        {"factor -0.5", discount(u"-0.5"_s), range, range},
        {"factor 1", discount(u"1"_s), {}, {}},
        {"factor 0.05", discount(u" 0.05 "_s), {}, {}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        ledger::CardTypeEntry t = goldCard();
        k.change(t);
        ledger::CardTypeEntry edit = t;
        EXPECT_EQ(refusalOf([&] { ledger::checkNewCardType(t); }), k.window);
        EXPECT_EQ(refusalOf([&] { ledger::checkCardTypeEdit(edit); }), k.dialog);
    }
    // A factor that is not a number: the conversion error, in both forms.
    ledger::CardTypeEntry t = goldCard();
    discount(u"八折"_s)(t);
    EXPECT_THROW(ledger::checkNewCardType(t), data::DbError);
    EXPECT_THROW(ledger::checkCardTypeEdit(t), data::DbError);
}

// What a type without points or discount stores, filled in for the window to
// show: a new type's factor is 1, an edited one's 0.
TEST_F(LedgerTest, CardTypesStoreWhatTheirFunctionsLeaveOut)
{
    ledger::CardTypeEntry stored;
    stored.name = QStringLiteral("储值卡");
    stored.storedValue = true;
    stored.needsPassword = false;
    stored.ratio = QStringLiteral("5"); // left in a box whose group is off
    ASSERT_NO_THROW(ledger::addCardType(db(), stored));
    EXPECT_EQ(stored.ratio + u'|' + stored.lower + u'|' + stored.upper + u'|' + stored.factor, u"0|0|0|1"_s);
    ledger::CardTypeEntry gold = goldCard();
    gold.discount = true;
    gold.factor = QStringLiteral("0.8");
    ASSERT_NO_THROW(ledger::addCardType(db(), gold));
    const QString columns = QStringLiteral("SELECT 卡类别, 积分, 打折, 储值, 积分比例, 折扣率, 需要密码, 积分区间下, 积分区间上, "
                                           "允许兑换礼品, 允许返现金 FROM 卡类别 ORDER BY rowid");
    EXPECT_EQ(rows(columns),
              (QStringList{u"储值卡|0|0|1|0.0|1.0|0|0.0|0.0|1|1"_s, u"金卡|1|1|0|10.0|0.8|1|100.0|1000.0|1|1"_s}));

    // Renamed, the discount unticked: the factor stored is 0.
    gold.oldName = gold.name;
    gold.name = QStringLiteral("黄金卡");
    gold.discount = false;
    gold.cashBack = false;
    ASSERT_NO_THROW(ledger::editCardType(db(), gold));
    EXPECT_EQ(gold.factor, u"0"_s);
    EXPECT_EQ(rows(columns).last(), u"黄金卡|1|0|0|10.0|0.0|1|100.0|1000.0|1|0"_s);
}

// A type gone since the dialog was opened is refused as the failed update it
// is; a name another type has is refused by the key; neither writes anything.
TEST_F(LedgerTest, CardTypeSavesThatFail)
{
    ledger::CardTypeEntry gold = goldCard();
    ASSERT_NO_THROW(ledger::addCardType(db(), gold));
    ledger::CardTypeEntry again = goldCard();
    EXPECT_THROW(ledger::addCardType(db(), again), data::DbError);

    ledger::CardTypeEntry gone = goldCard();
    gone.oldName = QStringLiteral("银卡");
    gone.name = QStringLiteral("银卡");
    EXPECT_EQ(refusalOf([&] { ledger::editCardType(db(), gone); }), (Refused{u"此卡类型已经不存在！"_s, {}, false, true}));
    EXPECT_EQ(count(QStringLiteral("卡类别")), 1);
    EXPECT_FALSE(db().inTransaction());
}

// The name box's own check as the focus leaves it: a name another type has
// is refused and the box emptied; the edited type's own name passes.
TEST_F(LedgerTest, CardTypeNameCheckOnLeavingTheBox)
{
    build::CardType(QStringLiteral("金卡")).add();
    build::CardType(QStringLiteral("银卡")).add();
    const Refused taken{u"此卡类型已经存在！"_s, ledger::Field::Name, true};
    struct Case {
        QString name, own;
        Refused refusal;
    };
    const std::vector<Case> cases = {
        {u"金卡"_s, QString(), taken},
        {u"金卡"_s, u"银卡"_s, taken},
        {u"金卡"_s, u"金卡"_s, {}},
        {u" 金卡 "_s, QString(), {}}, // another name, stored as typed
        {u"铜卡"_s, QString(), {}},
    };
    for (const Case &k : cases)
        EXPECT_EQ(refusalOf([&] { ledger::checkCardTypeNameFree(conn(), k.name, k.own); }), k.refusal)
            << k.name.toStdString() << " " << k.own.toStdString();
}

// The operator dialogs' checks in their orders; a number taken empties the
// box, in the dialogs and as the focus leaves the number box.
TEST_F(LedgerTest, OperatorChecks)
{
    using F = ledger::Field;
    build::Row(QStringLiteral("操作员")).set(QStringLiteral("操作员"), QStringLiteral("0002")).add();
    const Refused noNumber{u"操作人员编号不能为空！"_s, F::Number};
    const Refused taken{u"该操作人员编号已经存在！"_s, F::Number, true};
    const Refused passwords{u"两次密码不一致！"_s, F::Password};
    struct Case {
        QString number, password, again, oldNumber;
        Refused added, edited; // by the new-operator and the modify dialog
    };
    const std::vector<Case> cases = {
        {u""_s, u"a"_s, u"b"_s, u"0003"_s, noNumber, noNumber},
        // Both wrong: the new dialog names the passwords first, the modify dialog the number.
        {u"0002"_s, u"a"_s, u"b"_s, u"0003"_s, passwords, taken},
        {u"0001"_s, u""_s, u""_s, u"0003"_s, taken, taken}, // the administrator's
        {u"0002"_s, u"a"_s, u"a"_s, u"0002"_s, taken, {}},  // the operator's own
        {u"0004"_s, u"a"_s, u"a"_s, u"0002"_s, {}, {}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.number.toStdString());
        ledger::OperatorEntry o{.number = k.number, .password = k.password, .passwordAgain = k.again};
        EXPECT_EQ(refusalOf([&] { ledger::checkNewOperator(conn(), o); }), k.added);
        o.oldNumber = k.oldNumber;
        EXPECT_EQ(refusalOf([&] { ledger::checkOperatorEdit(conn(), o); }), k.edited);
    }
    EXPECT_EQ(refusalOf([] { ledger::checkOperatorNumberFree(conn(), u"0002"_s); }), taken);
    EXPECT_EQ(refusalOf([] { ledger::checkOperatorNumberFree(conn(), u"0002"_s, u"0002"_s); }), Refused{});
    EXPECT_EQ(refusalOf([] { ledger::checkOperatorNumberFree(conn(), u"0005"_s); }), Refused{});
}

// Every box of an article filled, then a price that is a number.
TEST_F(LedgerTest, GoodsChecks)
{
    const ledger::GoodsEntry apple{u"6901"_s, u"苹果"_s, u"斤"_s, u"水果"_s, u"5.5"_s};
    EXPECT_EQ(refusalOf([&] { ledger::checkGoods(apple); }), Refused{});
    for (QString ledger::GoodsEntry::*box : {&ledger::GoodsEntry::code, &ledger::GoodsEntry::name,
                                             &ledger::GoodsEntry::unit, &ledger::GoodsEntry::category,
                                             &ledger::GoodsEntry::price}) {
        ledger::GoodsEntry g = apple;
        g.*box = QString();
        EXPECT_EQ(refusalOf([&] { ledger::checkGoods(g); }), Refused{u"信息不完整，不能保存！"_s});
    }
    ledger::GoodsEntry priced = apple;
    priced.price = u"五元"_s;
    EXPECT_THROW(ledger::checkGoods(priced), data::DbError);
}

namespace {
ledger::OperatorEntry clerk(const QString &number, std::vector<ledger::GrantedRight> rights = {})
{
    return {.number = number, .name = u"小李"_s, .password = u"pw"_s, .passwordAgain = u"pw"_s,
            .rights = std::move(rights)};
}
const ledger::GrantedRight kBackup{1, u"数据备份"_s};
const ledger::GrantedRight kSale{17, u"刷卡消费增加积分"_s};
} // namespace

// A new operator: the password's hash, and the rights numbered from the
// largest xuhao before them, leftovers of a deleted operator counted and gone.
TEST_F(LedgerTest, AddOperatorWritesTheHashAndTheTickedRights)
{
    build::Row(u"权限清单"_s).set(u"xuhao"_s, 40).set(u"bianhao"_s, u"0002"_s).set(u"quanxianming"_s, u"数据恢复"_s).add();
    ASSERT_NO_THROW(ledger::addOperator(db(), clerk(u"0002"_s, {kBackup, kSale})));
    EXPECT_EQ(rows(u"SELECT 操作员, 姓名 FROM 操作员 WHERE 操作员 = '0002'"_s), QStringList{u"0002|小李"_s});
    const QString hash = scalar(u"SELECT 密码 FROM 操作员 WHERE 操作员 = '0002'"_s).toString();
    EXPECT_TRUE(data::isOperatorPasswordHash(hash));
    EXPECT_TRUE(data::OperatorPasswordMatches(hash, u"pw"_s));
    EXPECT_EQ(rows(u"SELECT xuhao, bianhao, quanxianming FROM 权限清单 ORDER BY xuhao"_s),
              (QStringList{u"41|0002|数据备份"_s, u"57|0002|刷卡消费增加积分"_s}));

    // Checked again under the lock: a number taken since, or passwords that differ.
    for (const auto &[entry, refusal] : std::vector<std::pair<ledger::OperatorEntry, QString>>{
             {clerk(u"0002"_s, {kBackup}), u"该操作人员编号已经存在！"_s},
             {{.number = u"0003"_s, .password = u"a"_s, .passwordAgain = u"b"_s}, u"两次密码不一致！"_s}}) {
        EXPECT_EQ(refusalOf([&] { ledger::addOperator(db(), entry); }).text, refusal);
        EXPECT_FALSE(db().inTransaction());
    }
    EXPECT_EQ(count(u"操作员"_s), 2);
    EXPECT_EQ(count(u"权限清单"_s), 2);
}

// The edit: an empty password box keeps the stored hash; a new number takes
// the rights along and drops what a deleted operator left under it.
TEST_F(LedgerTest, EditOperatorRenumbersAndRewritesTheRights)
{
    ASSERT_NO_THROW(ledger::addOperator(db(), clerk(u"0002"_s, {kBackup})));
    const QString hash = scalar(u"SELECT 密码 FROM 操作员 WHERE 操作员 = '0002'"_s).toString();
    build::Row(u"权限清单"_s).set(u"xuhao"_s, 90).set(u"bianhao"_s, u"0005"_s).set(u"quanxianming"_s, u"数据恢复"_s).add();
    build::Row(u"权限清单"_s).set(u"xuhao"_s, 5).set(u"bianhao"_s, u"0003"_s).set(u"quanxianming"_s, u"数据恢复"_s).add();

    ledger::OperatorEntry edit = clerk(u"0005"_s, {kSale});
    edit.name = u"老李"_s;
    edit.password = edit.passwordAgain = QString();
    edit.oldNumber = u"0002"_s;
    ASSERT_NO_THROW(ledger::editOperator(db(), edit));
    EXPECT_EQ(rows(u"SELECT 操作员, 姓名, 密码 FROM 操作员 WHERE 操作员 <> '0001'"_s), QStringList{u"0005|老李|"_s + hash});
    // The base is read once the old rows (1 and 90) are gone: 5 + 17.
    EXPECT_EQ(rows(u"SELECT xuhao, bianhao, quanxianming FROM 权限清单 WHERE bianhao = '0005'"_s),
              QStringList{u"22|0005|刷卡消费增加积分"_s});
    exec(u"DELETE FROM 权限清单 WHERE bianhao = '0003'"_s);

    edit.oldNumber = edit.number;
    edit.password = edit.passwordAgain = u"new"_s;
    edit.rights.clear();
    ASSERT_NO_THROW(ledger::editOperator(db(), edit));
    EXPECT_TRUE(data::OperatorPasswordMatches(scalar(u"SELECT 密码 FROM 操作员 WHERE 操作员 = '0005'"_s).toString(), u"new"_s));
    EXPECT_EQ(count(u"权限清单"_s), 0);

    // Deleted meanwhile: the plain box of a failed save, nothing written.
    edit.oldNumber = u"0009"_s;
    edit.number = u"0009"_s;
    edit.rights = {kBackup};
    EXPECT_EQ(refusalOf([&] { ledger::editOperator(db(), edit); }), (Refused{u"该操作人员已经不存在！"_s, {}, false, true}));
    EXPECT_EQ(count(u"权限清单"_s), 0);
    EXPECT_FALSE(db().inTransaction());

    // A deleted operator's rights stay for the next one of that number to clear.
    build::Row(u"权限清单"_s).set(u"xuhao"_s, 3).set(u"bianhao"_s, u"0005"_s).set(u"quanxianming"_s, u"数据恢复"_s).add();
    ASSERT_NO_THROW(ledger::deleteOperator(db(), u"0005"_s));
    EXPECT_EQ(count(u"操作员"_s), 1);
    EXPECT_EQ(count(u"权限清单"_s), 1);
}

// The own-password change: the old password first, then the repeat; a failed
// update is "修改失败！"; every refusal under the caption "错误".
TEST_F(LedgerTest, OwnPasswordChange)
{
    using F = ledger::Field;
    ASSERT_NO_THROW(ledger::addOperator(db(), clerk(u"0002"_s)));
    const QString before = scalar(u"SELECT 密码 FROM 操作员 WHERE 操作员 = '0002'"_s).toString();
    struct Case {
        ledger::PasswordChange change;
        Refused refusal;
    };
    const std::vector<Case> cases = {
        {{u"0002"_s, u"wrong"_s, u"a"_s, u"a"_s}, {u"旧密码不正确！"_s, F::OldPassword, false, false, -1, u"错误"_s}},
        {{u"0002"_s, u"PW"_s, u"a"_s, u"A"_s}, {u"两次密码不一致！"_s, F::Password, false, false, -1, u"错误"_s}},
        // No such operator: the stored password reads empty, so an empty old one passes the check.
        {{u"0009"_s, u""_s, u"a"_s, u"a"_s}, {u"修改失败！"_s, F::OldPassword, false, false, -1, u"错误"_s}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.refusal.text.toStdString());
        EXPECT_EQ(refusalOf([&] { ledger::changePassword(db(), k.change); }), k.refusal);
        EXPECT_FALSE(db().inTransaction());
    }
    EXPECT_EQ(scalar(u"SELECT 密码 FROM 操作员 WHERE 操作员 = '0002'"_s).toString(), before);

    // ASCII letters match ignoring case, as the login does.
    ASSERT_NO_THROW(ledger::changePassword(db(), {u"0002"_s, u"PW"_s, u"new"_s, u"new"_s}));
    const QString after = scalar(u"SELECT 密码 FROM 操作员 WHERE 操作员 = '0002'"_s).toString();
    EXPECT_TRUE(data::isOperatorPasswordHash(after));
    EXPECT_TRUE(data::OperatorPasswordMatches(after, u"new"_s));
}

// The goods archive: a record with its name's pinyin code; the edit and the
// delete act on the record picked, not on every one of its goods number.
TEST_F(LedgerTest, GoodsSaves)
{
    const QString columns = u"SELECT rowid, 商品编号, 商品名称, 拼音编码, 单位, 所属类别, 预设单价 FROM 商品档案 ORDER BY rowid"_s;
    ASSERT_NO_THROW(ledger::addGoods(db(), {u"6901"_s, u"可口可乐"_s, u"瓶"_s, u"饮料"_s, u"3"_s}));
    ASSERT_NO_THROW(ledger::addGoods(db(), {u"6901"_s, u"百事Cola"_s, u"瓶"_s, u"饮料"_s, u"2.5"_s}));
    EXPECT_EQ(rows(columns), (QStringList{u"1|6901|可口可乐|kkkl|瓶|饮料|3.0"_s, u"2|6901|百事Cola|bscola|瓶|饮料|2.5"_s}));

    ASSERT_NO_THROW(ledger::editGoods(db(), {u"6902"_s, u"雪碧"_s, u"听"_s, u"汽水"_s, u"2"_s, 2}));
    EXPECT_EQ(rows(columns).last(), u"2|6902|雪碧|xb|听|汽水|2.0"_s);

    // Incomplete or not a number: nothing written, by either save.
    for (const ledger::GoodsEntry &g : {ledger::GoodsEntry{u"6903"_s, u"芬达"_s, u""_s, u"汽水"_s, u"2"_s, 1},
                                        ledger::GoodsEntry{u"6903"_s, u"芬达"_s, u"听"_s, u"汽水"_s, u"两元"_s, 1}}) {
        EXPECT_THROW(ledger::addGoods(db(), g), std::exception);
        EXPECT_THROW(ledger::editGoods(db(), g), std::exception);
    }
    EXPECT_EQ(count(u"商品档案"_s), 2);
    EXPECT_EQ(rows(columns).first(), u"1|6901|可口可乐|kkkl|瓶|饮料|3.0"_s);

    ASSERT_NO_THROW(ledger::deleteGoods(db(), 1));
    EXPECT_EQ(count(u"商品档案"_s), 1);
    // Gone meanwhile: the plain box of a failed save.
    EXPECT_EQ(refusalOf([&] { ledger::deleteGoods(db(), 1); }), (Refused{u"该商品档案已不存在！"_s, {}, false, false, -1, {}, true}));
    EXPECT_EQ(refusalOf([&] { ledger::editGoods(db(), {u"6901"_s, u"可乐"_s, u"瓶"_s, u"饮料"_s, u"3"_s, 1}); }),
              (Refused{u"该商品档案已不存在，不能保存！"_s, {}, false, true}));
    EXPECT_EQ(count(u"商品档案"_s), 1);
    EXPECT_FALSE(db().inTransaction());
}
