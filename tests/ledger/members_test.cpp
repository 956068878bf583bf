/*
 * Tests the ledger's member and card functions against a fresh database: adding, editing,
 * importing and deleting members, loss reports and their cancellation, and card replacement. Two
 * fixtures seed the database. LedgerMembersTest adds a stored-value type, a plain type, introducer
 * 7001 with 40 points and a reward of 5. LedgerCardsTest adds members 1001 and 1002 with one
 * closed and one open loss report. Each test runs a check or a save, reads the tables back through
 * rows() and compares them. A refusal caught by refusalOf must leave the counted tables unchanged
 * and no transaction open. Several tests follow one card number through bills and reversals to
 * show when it may be issued again.
 */
#include "data/connection.h"
#include "data/dberror.h"
#include "data/dm1frm.h"
#include "data/select.h"
#include "data/values.h"
#include "ledger/cards.h"
#include "ledger/memberimport.h"
#include "ledger/members.h"
#include "ledger/refusal.h"
#include "ledger/reversal.h"
#include "ledger/sale.h"
#include "tests/ledger/ledgertest.h"
#include "tests/support/builders.h"
#include "tests/support/datatest.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace {
// Every save is stamped with kAt; kDate and kTime are the texts that stamp is expected to be
// stored as.
const QDateTime kAt(QDate(2024, 3, 5), QTime(9, 30, 15));
const QString kDate = QStringLiteral("2024-03-05");
const QString kTime = QStringLiteral("09:30:15");
const QString kOperator = QStringLiteral("收银员乙");

// Every row of a statement, as the texts the program reads ("" for NULL).
QList<QStringList> rows(const QString &sql, const QVariantList &values = {})
{
    // Unlike LedgerTest::rows, this keeps each row split into its columns and adds no ".0", so the
    // expectations compare plain column texts.
    QList<QStringList> out;
    for (const data::Row &r : data::selectRows(*DM1->ADOConnection1, sql, values)) {
        QStringList row;
        for (int i = 0; i < r.size(); ++i)
            row << data::variantText(r.value(i));
        out << row;
    }
    return out;
}

// Reads the first cell of the first row; on an empty result value(0) gives an empty text, which
// toInt turns into 0.
int count(const QString &table) { return rows(QStringLiteral("SELECT COUNT(*) FROM ") + table).value(0).value(0).toInt(); }
} // namespace

class LedgerMembersTest : public DataTest {
protected:
    void SetUp() override
    {
        // The base fixture runs first so the database exists before the rows below are added.
        DataTest::SetUp();
        // One type with stored value and one without. 储值卡 is used where a top-up should be taken,
        // and 普通卡 where none should be.
        build::CardType(QStringLiteral("储值卡")).stored(true).add();
        build::CardType(QStringLiteral("普通卡")).stored(false).add();
        // 7001 is the introducer that most tests name. Its 40 points rise by the reward each time
        // it introduces someone.
        build::Member(QStringLiteral("7001")).name(QStringLiteral("介绍人")).points(40).add();
        // The introducer reward is 5 points: in the introducer test, 7001 goes from 40 to 45.
        exec(QStringLiteral("UPDATE 系统设置 SET 奖励 = 5"));
    }
    data::Connection &c() { return *DM1->ADOConnection1; }
    // Fills name, birthday, join date, operator and time, and leaves the rest default, so each
    // test sets only the fields it checks.
    static ledger::NewMember newMember(const QString &card, const QString &type)
    {
        ledger::NewMember m;
        m.card = card;
        m.type = type;
        m.name = QStringLiteral("张三");
        m.birthday = QDate(1980, 6, 9);
        m.joined = QDate(2024, 3, 1);
        m.operatorName = kOperator;
        m.at = kAt;
        return m;
    }
    // A sale of `amount` on the card, earning as many points where its type
    // has points; cash, or paid from the card.
    QString sell(const QString &card, const QString &type, const QString &amount, bool storedValue = false,
                 const QString &introducer = {})
    {
        ledger::Sale s;
        s.card = card;
        s.cardType = type;
        s.introducer = introducer;
        // The points are set to the amount, so on a type with ratio 1 a sale of 30 adds 30 points.
        s.amount = s.points = amount;
        s.storedValue = storedValue;
        s.operatorName = kOperator;
        // Returns the bill number that recordSale gives; the tests pass it to reverseBill later.
        return ledger::recordSale(c(), s);
    }
    // Rows that every save of this kind may write.
    QList<int> counts()
    {
        // The order is members, takings, recharges, teams, journal. The refusal tests compare the
        // whole list before and after each save.
        return {count(QStringLiteral("会员卡信息")), count(QStringLiteral("收款记录")), count(QStringLiteral("充值记录")),
                count(QStringLiteral("团队")), count(QStringLiteral("流水记录"))};
    }
};

TEST_F(LedgerMembersTest, NewMemberWritesEveryColumnInTheStatementsOrder)
{
    // The blanks around the number are trimmed by the save and written back into the entry, as the
    // first check below shows.
    ledger::NewMember m = newMember(QStringLiteral(" 8001  "), QStringLiteral("储值卡"));
    m.points = QStringLiteral("12.5");
    m.followsPoints = true;
    // A top-up of 100 with 90 received: the card's balance takes 100, while the taking and the
    // recharge record the 90 received.
    m.topUp = QStringLiteral("100");
    m.received = QStringLiteral("90");
    m.password = QStringLiteral("Ab12");
    m.sex = QStringLiteral("女");
    m.occupation = QStringLiteral("教师");
    m.address = QStringLiteral("北街1号");
    m.phone = QStringLiteral("0571-1");
    m.mobile = QStringLiteral("13900000001");
    m.email = QStringLiteral("a@b.c");
    m.idType = QStringLiteral("身份证");
    m.idNumber = QStringLiteral("330");
    m.notes = QStringLiteral("备注");
    m.photo = QStringLiteral("/p.png");
    ASSERT_NO_THROW(ledger::addNewMember(c(), m));

    EXPECT_EQ(m.card, QStringLiteral("8001"));
    // The expected row follows the insert's column order. 生日 is derived from the birthday as
    // "6-9", 变卡 is 1 from followsPoints, and the lost flag starts at 0.
    EXPECT_EQ(rows(QStringLiteral("SELECT 照片, 备注, 卡号, 会员卡类别, 会员姓名, 积分, 性别, 证件类型, 证件号码, 会员生日, "
                                  "单位职业, 地址, 固定电话, 移动电话, 电子邮件, 介绍人卡号, 介绍人姓名, 加入日期, 变卡, "
                                  "卡内金额, 储值卡密码, 生日, 挂失标志 FROM 会员卡信息 WHERE 卡号 = '8001'")),
              (QList<QStringList>{{u"/p.png"_s, u"备注"_s, u"8001"_s, u"储值卡"_s, u"张三"_s, u"12.5"_s, u"女"_s,
                                   u"身份证"_s, u"330"_s, u"1980-06-09"_s, u"教师"_s, u"北街1号"_s, u"0571-1"_s,
                                   u"13900000001"_s, u"a@b.c"_s, QString(), QString(), u"2024-03-01"_s, u"1"_s,
                                   u"100"_s, u"Ab12"_s, u"6-9"_s, u"0"_s}}));
    // One taking, of category 充值, for the amount received, stamped with kAt.
    EXPECT_EQ(rows(QStringLiteral("SELECT 金额, 日期, 时间, 类别, 经手人 FROM 收款记录")),
              (QList<QStringList>{{u"90"_s, kDate, kTime, u"充值"_s, kOperator}}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 时间, 实收金额, 会员卡号, 姓名, 日期, 充值金额, 经手人 FROM 充值记录")),
              (QList<QStringList>{{kTime, u"90"_s, u"8001"_s, u"张三"_s, kDate, u"100"_s, kOperator}}));
    // No journal row for the starting points or the top-up.
    EXPECT_EQ(count(QStringLiteral("流水记录")), 0);
}

// The top-up by card type and boxes: a type without stored value takes none
// and drops the password; empty boxes mean no top-up.
TEST_F(LedgerMembersTest, FirstTopUpByTypeAndBoxes)
{
    struct Case {
        const char *name;
        QString type, topUp, received, password;
        QString storedTopUp, storedPassword; // 卡内金额, 储值卡密码
        QList<QStringList> takings;
    };
    // Nothing received still records a recharge of 0, while the card gets the full 100. A type
    // without stored value drops both the typed top-up and the password. A top-up of only blanks
    // counts as none.
    const QList<Case> cases = {
        {"stored value", u"储值卡"_s, u"100"_s, u""_s, u"x"_s, u"100"_s, u"x"_s, {{u"0"_s}}},
        {"no stored value", u"普通卡"_s, u"200"_s, u"200"_s, u"x"_s, u"0"_s, u""_s, {}},
        {"empty top-up", u"储值卡"_s, u" "_s, u""_s, u""_s, u"0"_s, u""_s, {}},
    };
    int n = 0;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // The cards are 801, 802 and 803, one per case, so no case collides with another's number.
        const QString card = QStringLiteral("80%1").arg(++n);
        ledger::NewMember m = newMember(card, k.type);
        m.topUp = k.topUp;
        m.received = k.received;
        m.password = k.password;
        ASSERT_NO_THROW(ledger::addNewMember(c(), m));
        EXPECT_EQ(rows(QStringLiteral("SELECT 卡内金额, 储值卡密码 FROM 会员卡信息 WHERE 卡号 = ?"), {card}),
                  (QList<QStringList>{{k.storedTopUp, k.storedPassword}}));
        EXPECT_EQ(rows(QStringLiteral("SELECT 实收金额 FROM 充值记录 WHERE 会员卡号 = ?"), {card}), k.takings);
        // The entry itself is rewritten: its top-up reads "0" whenever nothing was stored on the
        // card.
        EXPECT_EQ(m.topUp, k.storedTopUp == u"0" ? u"0"_s : k.topUp);
        EXPECT_EQ(m.password, k.storedPassword);
    }
    // Only the stored-value case writes a taking; the other two cases write none.
    EXPECT_EQ(count(QStringLiteral("收款记录")), 1);
}

TEST_F(LedgerMembersTest, IntroducerIsLinkedAndRewardedEvenWhenNoMemberHoldsTheNumber)
{
    ledger::NewMember m = newMember(QStringLiteral("8001"), QStringLiteral("普通卡"));
    // Blanks around the introducer's number are trimmed before the team row and the reward are
    // written.
    m.introducer = QStringLiteral(" 7001 ");
    m.introducerName = QStringLiteral("介绍人");
    ASSERT_NO_THROW(ledger::addNewMember(c(), m));
    m = newMember(QStringLiteral("8002"), QStringLiteral("普通卡"));
    // No member holds 9999, yet it still gets a team row and a reward row in the journal.
    m.introducer = QStringLiteral("9999");
    ASSERT_NO_THROW(ledger::addNewMember(c(), m));

    // 7001 went from 40 to 45 by one reward. 8002's introducer name reads empty because the entry
    // left it unset.
    EXPECT_EQ(rows(QStringLiteral("SELECT 卡号, 积分, 介绍人卡号, 介绍人姓名 FROM 会员卡信息 ORDER BY 卡号")),
              (QList<QStringList>{{u"7001"_s, u"45"_s, QString(), QString()},
                                  {u"8001"_s, u"0"_s, u"7001"_s, u"介绍人"_s},
                                  {u"8002"_s, u"0"_s, u"9999"_s, u""_s}}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 卡号, 姓名, 团队成员卡号, 团队成员姓名 FROM 团队 ORDER BY rowid")),
              (QList<QStringList>{{u"7001"_s, u"介绍人"_s, u"8001"_s, u"张三"_s},
                                  {u"9999"_s, u""_s, u"8002"_s, u"张三"_s}}));
    // The empty text, not NULL: the team view's filters skip NULL.
    EXPECT_EQ(rows(QStringLiteral("SELECT typeof(姓名) FROM 团队 WHERE 卡号 = '9999'")),
              (QList<QStringList>{{u"text"_s}}));
    // Two reward rows of 5 points, one per introducer, with no document number, member name or
    // card type.
    EXPECT_EQ(rows(QStringLiteral("SELECT 编号, 卡号, 会员姓名, 会员卡类型, 增减积分, 增减原因, 日期, 时间, 经手人 "
                                  "FROM 流水记录 ORDER BY rowid")),
              (QList<QStringList>{{QString(), u"7001"_s, QString(), QString(), u"5"_s, u"介绍会员"_s, kDate, kTime,
                                   kOperator},
                                  {QString(), u"9999"_s, QString(), QString(), u"5"_s, u"介绍会员"_s, kDate, kTime,
                                   kOperator}}));
}

// The checks in the form's order, each with the box it names; what the
// check filled in before it refused stays in the entry for the window to show.
TEST_F(LedgerMembersTest, NewMemberRefusalsWriteNothing)
{
    using F = ledger::Field;
    struct Case {
        QString card, type, introducer;
        Refused refusal;
        QString points; // as the check leaves it
    };
    // The cases follow the form's order, and each is valid up to the check it should fail. The
    // points read "0" once the check got past the card type, so the default is filled in before
    // the introducer and type lookups refuse.
    const QList<Case> cases = {
        {u"  "_s, u"储值卡"_s, u""_s, {u"会员卡号不能为空！"_s, F::Card}, u""_s},
        {u"8001"_s, u""_s, u""_s, {u"必须选择一种会员卡类别！"_s, F::CardType}, u""_s},
        {u" 8001"_s, u"储值卡"_s, u"8001 "_s, {u"对不起！介绍人不可以是会员本人！"_s, F::Introducer, true}, u"0"_s},
        {u"8001"_s, u"金卡"_s, u""_s,
         {u"请选择正确的会员卡类型！如果会员卡类型还没有设置，请您设置“会员卡类型”！"_s, F::CardType}, u"0"_s},
        // Held by a member: the plain box the key's refusal gave.
        {u"7001"_s, u"储值卡"_s, u""_s, {u"该卡号已经存在！"_s, F::None, false, true}, u"0"_s},
    };
    // The counts are taken once: every case, checked and saved, must leave them exactly as they
    // were.
    const QList<int> before = counts();
    for (const Case &k : cases) {
        SCOPED_TRACE(k.refusal.text.toStdString());
        ledger::NewMember m = newMember(k.card, k.type);
        m.topUp = QStringLiteral("100");
        m.introducer = k.introducer;
        EXPECT_EQ(refusalOf([&] { ledger::checkNewMember(c(), m); }), k.refusal);
        // The number comes back trimmed even when refused; for example, " 8001" becomes "8001".
        EXPECT_EQ(m.card, k.card.trimmed());
        EXPECT_EQ(m.points, k.points);
        // The save gets a fresh entry because the check above has already changed the first one.
        m = newMember(k.card, k.type);
        m.topUp = QStringLiteral("100");
        m.introducer = k.introducer;
        EXPECT_EQ(refusalOf([&] { ledger::addNewMember(c(), m); }), k.refusal);
        EXPECT_EQ(counts(), before);
        EXPECT_FALSE(c().inTransaction());
    }
}

// Errors inside the save roll back what was written before them.
TEST_F(LedgerMembersTest, NewMemberErrorsRollEverythingBack)
{
    struct Case {
        const char *name;
        QString card, points, topUp, reward;
        QString error;
    };
    // Each error comes from a text that is not a number: the typed points, the typed top-up, or a
    // NULL reward read from 系统设置, which the message quotes as empty.
    const QList<Case> cases = {
        {"points", u"8001"_s, u"1a"_s, u"100"_s, u"5"_s, u"“1a”不是有效的数字！"_s},
        {"top-up", u"8001"_s, u""_s, u"1..0"_s, u"5"_s, u"“1..0”不是有效的数字！"_s},
        {"reward", u"8001"_s, u""_s, u"100"_s, QString(), u"“”不是有效的数字！"_s},
    };
    const QList<int> before = counts();
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // The reward column is written as NULL when the case's reward is a null QString.
        exec(QStringLiteral("UPDATE 系统设置 SET 奖励 = ?"), {k.reward.isNull() ? QVariant() : QVariant(k.reward)});
        ledger::NewMember m = newMember(k.card, QStringLiteral("储值卡"));
        m.points = k.points;
        m.topUp = k.topUp;
        // Every case here names 7001 as introducer, so a rollback must also undo any reward given
        // to 7001; the last check confirms 7001 keeps 40 points.
        m.introducer = k.card == u"7001" ? QString() : QStringLiteral("7001");
        try {
            ledger::addNewMember(c(), m);
            // This line is reached only if the save did not throw.
            ADD_FAILURE() << "saved";
        } catch (const data::DbError &e) {
            EXPECT_EQ(e.text(), k.error);
        }
        EXPECT_EQ(counts(), before);
        EXPECT_FALSE(c().inTransaction());
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT 积分 FROM 会员卡信息 WHERE 卡号 = '7001'")), (QList<QStringList>{{u"40"_s}}));
}

TEST_F(LedgerMembersTest, EditChangesThePersonalDataOnly)
{
    // Points, balance, password, introducer and the lost flag are set here so the edit can be
    // shown to leave them alone.
    build::Member(QStringLiteral("1001")).name(QStringLiteral("李四")).type(QStringLiteral("储值卡")).points(80)
        .balance(66).password(QStringLiteral("pw")).introducer(QStringLiteral("7001")).lost().add();
    ledger::MemberEdit m;
    m.oldCard = QStringLiteral("1001");
    // The row is found by oldCard; the new number has blanks around it and is stored as 1002.
    m.card = QStringLiteral(" 1002 ");
    m.type = QStringLiteral("普通卡");
    m.name = QStringLiteral("李四四");
    m.followsPoints = true;
    m.sex = QStringLiteral("男");
    m.birthday = QDate(1990, 3, 1);
    m.occupation = QStringLiteral("医生");
    m.address = QStringLiteral("南街");
    m.phone = QStringLiteral("1");
    m.mobile = QStringLiteral("2");
    m.email = QStringLiteral("3");
    m.idType = QStringLiteral("军官证");
    m.idNumber = QStringLiteral("4");
    m.joined = QDate(2020, 1, 2);
    m.notes = QStringLiteral("5");
    // The photo path is trimmed as well, to "/a.png".
    m.photo = QStringLiteral(" /a.png ");
    ASSERT_NO_THROW(ledger::editMember(c(), m));

    // Points 80, balance 66, password pw, introducer 7001 and lost flag 1 are as built, while
    // every personal column took the edit's value.
    EXPECT_EQ(rows(QStringLiteral("SELECT 照片, 卡号, 会员卡类别, 会员姓名, 性别, 证件类型, 证件号码, 会员生日, 单位职业, "
                                  "地址, 固定电话, 移动电话, 电子邮件, 加入日期, 变卡, 生日, 备注, "
                                  "积分, 卡内金额, 储值卡密码, 介绍人卡号, 挂失标志 FROM 会员卡信息 WHERE 卡号 <> '7001'")),
              (QList<QStringList>{{u"/a.png"_s, u"1002"_s, u"普通卡"_s, u"李四四"_s, u"男"_s, u"军官证"_s, u"4"_s,
                                   u"1990-03-01"_s, u"医生"_s, u"南街"_s, u"1"_s, u"2"_s, u"3"_s,
                                   u"2020-01-02"_s, u"1"_s, u"3-1"_s, u"5"_s, u"80"_s, u"66"_s, u"pw"_s,
                                   u"7001"_s, u"1"_s}}));
}

TEST_F(LedgerMembersTest, EditRefusals)
{
    using F = ledger::Field;
    build::Member(QStringLiteral("1001")).name(QStringLiteral("李四")).add();
    struct Case {
        QString oldCard, card, type;
        Refused refusal;
    };
    const QString unknownType = u"请选择正确的会员卡类型！如果会员卡类型还没有设置，请您设置“会员卡类型”！"_s;
    // The form's own checks come first (empty number, no type, unknown type), then what the
    // database refuses.
    const QList<Case> cases = {
        {u"1001"_s, u" "_s, u"普通卡"_s, {u"会员卡号不能为空！"_s, F::Card}},
        {u"1001"_s, u"1001"_s, u""_s, {u"必须选择一种会员卡类别！"_s, F::CardType}},
        {u"1001"_s, u"1001"_s, u"金卡"_s, {unknownType, F::CardType}},
        // Another member's number, and a member gone since the hub showed it:
        // the plain boxes of the key and of an update that changed nothing.
        {u"1001"_s, u"7001"_s, u"普通卡"_s, {u"该卡号已经存在！"_s, F::None, false, true}},
        {u"1009"_s, u"1009"_s, u"普通卡"_s, {u"此卡号不存在！"_s, F::None, false, true}},
        {u"1009"_s, u"1008"_s, u"普通卡"_s, {u"此卡号不存在！"_s, F::None, false, true}},
        // The member's own number, blanks around it.
        {u"1001"_s, u" 1001 "_s, u"普通卡"_s, {}},
    };
    // Each case is checked and then saved; both must give the same refusal, and neither may leave
    // a transaction open.
    for (const Case &k : cases) {
        SCOPED_TRACE(k.card.toStdString());
        ledger::MemberEdit m;
        m.oldCard = k.oldCard;
        m.card = k.card;
        m.type = k.type;
        m.name = QStringLiteral("李四");
        EXPECT_EQ(refusalOf([&] { ledger::checkMemberEdit(c(), m); }), k.refusal);
        EXPECT_EQ(refusalOf([&] { ledger::editMember(c(), m); }), k.refusal);
        EXPECT_FALSE(c().inTransaction());
    }
    // The last case is accepted, and after it the number and name of 1001 are unchanged, as is
    // 7001.
    EXPECT_EQ(rows(QStringLiteral("SELECT 卡号, 会员姓名 FROM 会员卡信息 ORDER BY 卡号")),
              (QList<QStringList>{{u"1001"_s, u"李四"_s}, {u"7001"_s, u"介绍人"_s}}));
}

// The card box's own check as the focus leaves it: any number a new member
// may not take is refused and the box emptied; an empty box and the edited
// member's own number pass.
TEST_F(LedgerMembersTest, NumberCheckOnLeavingTheCardBox)
{
    using F = ledger::Field;
    build::Member(QStringLiteral("1001")).add();
    build::Row(QStringLiteral("流水记录")).set(QStringLiteral("卡号"), QStringLiteral("1001")).add();
    // 0999 is retired by a replacement, and 0998 is named by a sale that has a document number.
    build::Row(QStringLiteral("换卡记录")).set(QStringLiteral("旧卡号"), QStringLiteral("0999")).add();
    build::Sale().card(QStringLiteral("0998")).doc(QStringLiteral("0000000001")).add();
    struct Case {
        QString card, own;
        Refused refusal;
    };
    // Each refusal also asks for the box to be emptied. An own number does not excuse another held
    // number: 7001 with own 1001 is still refused.
    const QList<Case> cases = {
        {u"7001"_s, u""_s, {u"该卡号已经存在！"_s, F::Card, true}},
        {u"7001"_s, u"1001"_s, {u"该卡号已经存在！"_s, F::Card, true}},
        {u"0999"_s, u""_s, {u"此卡号已经被更换，不能使用！"_s, F::Card, true}},
        {u"0998"_s, u"1001"_s, {u"此卡号下还有消费记录，不能使用！"_s, F::Card, true}},
        {u"1001"_s, u"1001"_s, {}},
        {u""_s, u""_s, {}},
        {u"8001"_s, u""_s, {}},
    };
    for (const Case &k : cases)
        EXPECT_EQ(refusalOf([&] { ledger::checkNumberFree(c(), k.card, k.own); }), k.refusal)
            << k.card.toStdString() << " " << k.own.toStdString();
}

// A number names one member's bills: while a bill of another member (a row
// with a document number) names it, or once a replacement retired it, no new
// member, member edit, replacement or import takes it, or the bill would be
// reversed onto the new holder and counted as his history. Rows that are no
// member's bill leave it free.
TEST_F(LedgerMembersTest, ANumberIsRefusedWhileAnotherMembersBillNamesIt)
{
    using F = ledger::Field;
    const QString card = QStringLiteral("9001");
    const QString doc = QStringLiteral("0000000001");
    // Both a cash redemption and an introducer's share give this journal refusal text.
    const QString journal = QStringLiteral("此卡号下还有积分增减记录，不能使用！");
    const QString retired = QStringLiteral("此卡号已经被更换，不能使用！");
    struct Case {
        const char *what;
        std::function<void()> add;
        QString refusal; // empty: the number is free
    };
    // Rows with a document number block the number. Rows without one, and rows that name it only
    // as a recharge, loss report, new number of a replacement, team or introducer, leave it free.
    const std::vector<Case> cases = {
        {"sales line", [&] { build::Sale().card(card).doc(doc).add(); }, u"此卡号下还有消费记录，不能使用！"_s},
        {"stored-value swipe", [&] { build::CardPayment(card).doc(doc).add(); },
         u"此卡号下还有储值卡刷卡记录，不能使用！"_s},
        {"gift use", [&] { build::GiftUse().card(card).doc(doc).add(); }, u"此卡号下还有礼品使用记录，不能使用！"_s},
        {"cash redemption", [&] { build::Journal().card(card).doc(doc).reason(u"兑换积分"_s).add(); }, journal},
        // A sale's share for an introducer number no member held: the sale's
        // reversal would take it back from the new holder.
        {"introducer's share", [&] { build::Journal().card(card).doc(doc).reason(u"团队贡献"_s).add(); }, journal},
        {"retired", [&] { build::Replacement(card, u"7001"_s).add(); }, retired},
        {"introducer's reward", [&] { build::Journal().card(card).points(5).reason(u"介绍会员"_s).add(); }, {}},
        {"line with an empty number", [&] { build::Sale().card(card).doc(u""_s).add(); }, {}},
        {"recharge", [&] { build::Recharge(card).amount(100).add(); }, {}},
        {"loss report", [&] { build::LossReport(card).add(); }, {}},
        {"new number of a replacement", [&] { build::Replacement(u"0999"_s, card).add(); }, {}},
        {"team", [&] { build::Team(card, u"7001"_s).add(); }, {}},
        {"introducer of a member", [&] { build::Member(u"7002"_s).introducer(card).add(); }, {}},
    };
    // Each path saves onto the same number and maps the case's refusal text to the Refused it must
    // raise.
    struct Path {
        const char *what;
        std::function<void()> save;
        std::function<Refused(const QString &)> refused;
    };
    const std::vector<Path> paths = {
        {"new member",
         [&] {
             // The top-up and introducer mean that a save that got through would write takings, a
             // recharge, a team row and a reward, so a refusal shows in the counts.
             ledger::NewMember m = newMember(card, QStringLiteral("储值卡"));
             m.topUp = m.received = QStringLiteral("100");
             m.introducer = QStringLiteral("7001");
             ledger::addNewMember(c(), m);
         },
         [](const QString &text) { return Refused{text, F::Card}; }},
        {"member edit",
         [&] {
             ledger::MemberEdit e;
             // 1001 is rebuilt for every case, so the edit always renumbers an existing member.
             e.oldCard = QStringLiteral("1001");
             e.card = card;
             e.type = QStringLiteral("普通卡");
             ledger::editMember(c(), e);
         },
         [](const QString &text) { return Refused{text, F::Card}; }},
        {"replacement", [&] { ledger::replaceCard(c(), {QStringLiteral("1001"), card, kOperator, kAt}); },
         [&](const QString &text) {
             // A retired number gets the replacement's own message with no box named; every other
             // refusal names the new-card box.
             return text == retired ? Refused{u"此新卡号已经被更换，不能使用！"_s} : Refused{text, F::NewCard};
         }},
        {"import",
         [&] {
             ledger::ImportedMember m;
             m.card = card;
             m.today = kAt.date();
             ledger::importMember(c(), m);
         },
         [&](const QString &text) { return Refused{u"卡号“9001”："_s + text, F::Card}; }},
    };
    const auto members = [] { return rows(QStringLiteral("SELECT 卡号, 积分 FROM 会员卡信息 ORDER BY 卡号")); };
    // Every case runs on every path: 13 cases times 4 paths.
    for (const Case &k : cases)
        for (const Path &p : paths) {
            SCOPED_TRACE(std::string(k.what) + ", " + p.what);
            // Each pair starts from the fixture's state: history cleared, every member except 7001
            // deleted, and 7001 reset to 40 points.
            for (const char *table : {"流水记录", "消费记录", "储值卡刷卡记录", "充值记录", "礼品使用记录", "挂失记录",
                                      "换卡记录", "团队", "收款记录"})
                exec(QStringLiteral("DELETE FROM ") + QString::fromUtf8(table));
            exec(QStringLiteral("DELETE FROM 会员卡信息 WHERE 卡号 <> '7001'"));
            exec(QStringLiteral("UPDATE 会员卡信息 SET 积分 = 40"));
            build::Member(QStringLiteral("1001")).name(QStringLiteral("李四")).add();
            k.add();
            const QList<int> before = counts();
            const QList<QStringList> held = members();
            if (k.refusal.isEmpty()) {
                EXPECT_EQ(refusalOf(p.save), Refused{});
                // A free number ends up held by the member the path saved.
                EXPECT_TRUE(ledger::cardHeld(c(), card));
            } else {
                EXPECT_EQ(refusalOf(p.save), p.refused(k.refusal));
                EXPECT_EQ(counts(), before);
                // A refused save changes no member; for example, 7001 keeps its 40 points although
                // the new-member path names it as introducer.
                EXPECT_EQ(members(), held);
                EXPECT_FALSE(c().inTransaction());
            }
        }
}

// A deleted member's stored-value bill once paid its refund to the member
// who took his number by a replacement: 1000 may not take 1001, and the old
// bill's reversal leaves 1000 alone.
TEST_F(LedgerMembersTest, ReplacementOntoADeletedMembersNumberIsRefused)
{
    // A type with both points and stored value, so the sale below can be paid from the card.
    build::CardType(QStringLiteral("积分储值卡")).points(true).stored(true).ratio(1).range(0).add();
    build::Member(QStringLiteral("1001")).name(QStringLiteral("张三")).type(QStringLiteral("积分储值卡")).balance(100).add();
    build::Member(QStringLiteral("1000")).name(QStringLiteral("李四")).type(QStringLiteral("积分储值卡")).points(20)
        .balance(80).add();
    // 1001 pays 64.5 from its balance. Its bill names 1001 and stays after the delete.
    const QString bill = sell(QStringLiteral("1001"), QStringLiteral("积分储值卡"), QStringLiteral("64.5"), true);
    ledger::deleteMember(c(), QStringLiteral("1001"));

    // 1000 may not take 1001 because the deleted member's sale still names that number.
    EXPECT_EQ(refusalOf([&] { ledger::replaceCard(c(), {QStringLiteral("1000"), QStringLiteral("1001"), kOperator, kAt}); }),
              (Refused{u"此卡号下还有消费记录，不能使用！"_s, ledger::Field::NewCard}));
    // Reversing that bill finds no member under 1001, so 1000's 20 points and 80 balance stay as
    // they were.
    EXPECT_EQ(refusalOf([&] { ledger::reverseBill(c(), bill); }).text, u"此卡号不存在！"_s);
    EXPECT_EQ(rows(QStringLiteral("SELECT 卡号, 积分, 卡内金额 FROM 会员卡信息 WHERE 卡号 <> '7001'")),
              (QList<QStringList>{{u"1000"_s, u"20"_s, u"80"_s}}));
    EXPECT_EQ(count(QStringLiteral("换卡记录")), 0);
}

// Two friends join, the one introduced first: the introducer's number, named
// only by his reward and the team row, is issued to him later, and the team
// is his. A friend who bought meanwhile gave that number a share of his bill,
// which the bill's reversal would take back from the new holder.
TEST_F(LedgerMembersTest, ANumberNamedOnlyAsAnIntroducerIsIssuedLater)
{
    build::CardType(QStringLiteral("积分卡")).points(true).ratio(1).range(0).add();
    // 贡献 0.1 gives the introducer a tenth of a sale as points: 30 × 0.1 = 3.
    exec(QStringLiteral("UPDATE 系统设置 SET 贡献 = 0.1"));
    ledger::NewMember introduced = newMember(QStringLiteral("8002"), QStringLiteral("积分卡"));
    introduced.introducer = QStringLiteral("9009");
    // 8002 names 9009 before any member holds it, so 9009 has only a reward row and a team row,
    // neither of which carries a bill.
    ASSERT_NO_THROW(ledger::addNewMember(c(), introduced));
    ledger::NewMember introducer = newMember(QStringLiteral("9009"), QStringLiteral("积分卡"));
    // 9009 may still be issued, since nothing that names it is a bill.
    ASSERT_NO_THROW(ledger::addNewMember(c(), introducer));
    sell(QStringLiteral("8002"), QStringLiteral("积分卡"), QStringLiteral("30"), false, QStringLiteral("9009"));
    // The share of the sale of 30 lands on the member who now holds 9009: 3 points.
    EXPECT_EQ(rows(QStringLiteral("SELECT 积分 FROM 会员卡信息 WHERE 卡号 = '9009'")), (QList<QStringList>{{u"3"_s}}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 卡号, 团队成员卡号 FROM 团队")), (QList<QStringList>{{u"9009"_s, u"8002"_s}}));

    introduced = newMember(QStringLiteral("8003"), QStringLiteral("积分卡"));
    introduced.introducer = QStringLiteral("9010");
    ASSERT_NO_THROW(ledger::addNewMember(c(), introduced));
    // Here the friend buys before the introducer joins, so the share's journal row, which carries
    // the bill's document number, names 9010.
    sell(QStringLiteral("8003"), QStringLiteral("积分卡"), QStringLiteral("30"), false, QStringLiteral("9010"));
    introducer = newMember(QStringLiteral("9010"), QStringLiteral("积分卡"));
    // 9010 is now refused by that journal row.
    EXPECT_EQ(refusalOf([&] { ledger::addNewMember(c(), introducer); }),
              (Refused{u"此卡号下还有积分增减记录，不能使用！"_s, ledger::Field::Card}));
}

// A number changed by the edit takes the member's bills along: they reverse
// onto his card under either number, and a number changed by mistake can be
// changed back. No replacement is recorded and no number retired.
TEST_F(LedgerMembersTest, ANumberChangedByTheEditCarriesTheBillsAndCanBeChangedBack)
{
    build::CardType(QStringLiteral("积分储值卡")).points(true).stored(true).ratio(1).range(0).add();
    build::Member(QStringLiteral("1001")).name(QStringLiteral("张三")).type(QStringLiteral("积分储值卡")).balance(100)
        .introducer(QStringLiteral("7001")).add();
    exec(QStringLiteral("UPDATE 系统设置 SET 贡献 = 0.1"));
    const QString type = QStringLiteral("积分储值卡");
    // Two sales from the card, of 30 and 20, each giving 7001 a tenth as points.
    const QString first = sell(QStringLiteral("1001"), type, QStringLiteral("30"), true, QStringLiteral("7001"));
    const QString second = sell(QStringLiteral("1001"), type, QStringLiteral("20"), true, QStringLiteral("7001"));
    const auto cards = [] { return rows(QStringLiteral("SELECT 卡号, 积分, 卡内金额 FROM 会员卡信息 ORDER BY 卡号")); };
    // 1001 has 30 + 20 = 50 points and 100 − 30 − 20 = 50 balance; 7001 has 40 + 3 + 2 = 45
    // points.
    ASSERT_EQ(cards(), (QList<QStringList>{{u"1001"_s, u"50"_s, u"50"_s}, {u"7001"_s, u"45"_s, u"0"_s}}));

    const auto renumber = [&](const QString &from, const QString &to) {
        ledger::MemberEdit e;
        e.oldCard = from;
        e.card = to;
        e.type = QStringLiteral("积分储值卡");
        e.name = QStringLiteral("张三");
        EXPECT_EQ(refusalOf([&] { ledger::editMember(c(), e); }), Refused{});
    };
    renumber(QStringLiteral("1001"), QStringLiteral("1002"));
    // Reversing the 30 bill under 1002 takes back 30 points and refunds 30, leaving 20 points and
    // 80 balance; 7001 loses its 3 and has 42.
    ledger::reverseBill(c(), first);
    EXPECT_EQ(cards(), (QList<QStringList>{{u"1002"_s, u"20"_s, u"80"_s}, {u"7001"_s, u"42"_s, u"0"_s}}));
    renumber(QStringLiteral("1002"), QStringLiteral("1001"));
    // Back under 1001, the 20 bill reverses too: 0 points and a balance of 100 again, and 7001 is
    // at 40.
    ledger::reverseBill(c(), second);
    EXPECT_EQ(cards(), (QList<QStringList>{{u"1001"_s, u"0"_s, u"100"_s}, {u"7001"_s, u"40"_s, u"0"_s}}));
    EXPECT_EQ(count(QStringLiteral("换卡记录")), 0);
    // A renumbering retires nothing, so 1002 is free once more.
    EXPECT_FALSE(ledger::cardRetired(c(), QStringLiteral("1002")));
}

// Besides the bills and money rows: his loss reports, the replacement that
// gave him his number, his teams either way and the members he introduced
// follow him. Rows of other numbers stay.
TEST_F(LedgerMembersTest, EditCarriesEverythingThatNamesTheMember)
{
    build::Member(QStringLiteral("1001")).name(QStringLiteral("李四")).add();
    // 7002 was introduced by 1001 and 7003 by 7001; only 7002's introducer should follow the edit.
    build::Member(QStringLiteral("7002")).introducer(QStringLiteral("1001")).add();
    build::Member(QStringLiteral("7003")).introducer(QStringLiteral("7001")).add();
    const std::vector<std::pair<QString, QString>> names = {
        {u"流水记录"_s, u"卡号"_s},         {u"消费记录"_s, u"卡号"_s},     {u"储值卡刷卡记录"_s, u"卡号"_s},
        {u"礼品使用记录"_s, u"卡号"_s},     {u"充值记录"_s, u"会员卡号"_s}, {u"挂失记录"_s, u"卡号"_s},
        {u"换卡记录"_s, u"新卡号"_s},       {u"团队"_s, u"卡号"_s},         {u"团队"_s, u"团队成员卡号"_s},
    };
    // Each listed column gets one row naming 1001 and one naming 7001, in that rowid order.
    for (const auto &[table, column] : names)
        for (const QString &card : {QStringLiteral("1001"), QStringLiteral("7001")})
            build::Row(table).set(column, card).add();
    ledger::MemberEdit e;
    e.oldCard = QStringLiteral("1001");
    e.card = QStringLiteral("1002");
    e.type = QStringLiteral("普通卡");
    ASSERT_NO_THROW(ledger::editMember(c(), e));

    // Rows built for a different column leave this column NULL, and the filter skips them. The
    // 1001 rows now read 1002, and the 7001 rows are as built.
    for (const auto &[table, column] : names)
        EXPECT_EQ(rows(QStringLiteral("SELECT %1 FROM %2 WHERE %1 IS NOT NULL ORDER BY rowid").arg(column, table)),
                  (QList<QStringList>{{u"1002"_s}, {u"7001"_s}}))
            << table.toStdString() << "." << column.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT 卡号, 介绍人卡号 FROM 会员卡信息 WHERE 介绍人卡号 IS NOT NULL ORDER BY 卡号")),
              (QList<QStringList>{{u"7002"_s, u"1002"_s}, {u"7003"_s, u"7001"_s}}));
    // Both replacement rows were built here; the edit adds none.
    EXPECT_EQ(count(QStringLiteral("换卡记录")), 2);
    // 1001 is not retired afterwards, because no replacement names it as an old number.
    EXPECT_FALSE(ledger::cardRetired(c(), QStringLiteral("1001")));
}

// Deleting a member with all his history leaves his recharges (kept for the
// takings), which keep no number. His stored-value payments stay too, and
// they are his bills: a member who paid from his card leaves his number taken.
TEST_F(LedgerMembersTest, AStoredValueMemberDeletedWithHistoryGivesHisNumberBack)
{
    // 8001 pays cash and 8002 pays from the card; both are then deleted together with their
    // history.
    for (const QString &card : {QStringLiteral("8001"), QStringLiteral("8002")}) {
        ledger::NewMember m = newMember(card, QStringLiteral("储值卡"));
        m.topUp = m.received = QStringLiteral("100");
        ASSERT_NO_THROW(ledger::addNewMember(c(), m));
        sell(card, QStringLiteral("储值卡"), QStringLiteral("30"), card == u"8002");
        ledger::deleteMember(c(), card);
        ledger::deleteMemberHistory(c(), card);
    }
    ledger::NewMember again = newMember(QStringLiteral("8001"), QStringLiteral("普通卡"));
    // 8001 is free again, since the history delete removed its sale.
    EXPECT_EQ(refusalOf([&] { ledger::addNewMember(c(), again); }), Refused{});
    again.card = QStringLiteral("8002");
    // 8002's stored-value payment survives the history delete and still blocks the number.
    EXPECT_EQ(refusalOf([&] { ledger::addNewMember(c(), again); }),
              (Refused{u"此卡号下还有储值卡刷卡记录，不能使用！"_s, ledger::Field::Card}));
    // Both first top-ups are still in the recharge table after the deletes.
    EXPECT_EQ(count(QStringLiteral("充值记录")), 2);
}

TEST_F(LedgerMembersTest, DeleteAndItsHistory)
{
    const QString card = QStringLiteral("1001");
    build::Member(card).add();
    // One row naming 1001 in each of these history tables.
    for (const char16_t *table : {u"消费记录", u"流水记录", u"挂失记录", u"储值卡刷卡记录", u"礼品使用记录"})
        build::Row(QString::fromUtf16(table)).set(QStringLiteral("卡号"), card).add();
    build::Row(QStringLiteral("充值记录")).set(QStringLiteral("会员卡号"), card).add();
    // One replacement gave 1001 its number from 0999; the next retired 1001 in favour of 2001.
    build::Row(QStringLiteral("换卡记录")).set(QStringLiteral("旧卡号"), QStringLiteral("0999")).set(QStringLiteral("新卡号"), card).add();
    build::Row(QStringLiteral("换卡记录")).set(QStringLiteral("旧卡号"), card).set(QStringLiteral("新卡号"), QStringLiteral("2001")).add();
    // 1001 leads one team and is a member of another; the third team does not name it.
    build::Row(QStringLiteral("团队")).set(QStringLiteral("卡号"), card).set(QStringLiteral("团队成员卡号"), QStringLiteral("2")).add();
    build::Row(QStringLiteral("团队")).set(QStringLiteral("卡号"), QStringLiteral("3")).set(QStringLiteral("团队成员卡号"), card).add();
    build::Row(QStringLiteral("团队")).set(QStringLiteral("卡号"), QStringLiteral("3")).set(QStringLiteral("团队成员卡号"), QStringLiteral("4")).add();

    ledger::deleteMember(c(), card);
    EXPECT_EQ(count(QStringLiteral("会员卡信息")), 1);
    // A second delete finds no member and gets the box of an unexpected error, not a refusal under
    // a field.
    EXPECT_EQ(refusalOf([&] { ledger::deleteMember(c(), card); }), (Refused{u"此卡号不存在！"_s, {}, false, false, -1, {}, true}));
    // The history delete still runs when the member is already gone.
    ledger::deleteMemberHistory(c(), card);
    for (const char16_t *table : {u"消费记录", u"流水记录", u"挂失记录"})
        EXPECT_EQ(count(QString::fromUtf16(table)), 0) << QString::fromUtf16(table).toStdString();
    // What the delete leaves: the replacement that retired this number, the
    // money and gift rows, and teams without this member.
    EXPECT_EQ(rows(QStringLiteral("SELECT 旧卡号 FROM 换卡记录")), (QList<QStringList>{{card}}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 卡号, 团队成员卡号 FROM 团队")), (QList<QStringList>{{u"3"_s, u"4"_s}}));
    for (const char16_t *table : {u"充值记录", u"储值卡刷卡记录", u"礼品使用记录"})
        EXPECT_EQ(count(QString::fromUtf16(table)), 1) << QString::fromUtf16(table).toStdString();
}

class LedgerCardsTest : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        build::Member(QStringLiteral("1001")).name(QStringLiteral("张三")).points(120).balance(50).add();
        // 1002 is lost, and its balance is NULL.
        build::Member(QStringLiteral("1002")).name(QStringLiteral("李四")).lost().col(u"卡内金额"_s, QVariant()).add();
        // A closed report of 1001 and an open one of 1002.
        build::Row(QStringLiteral("挂失记录")).set(QStringLiteral("卡号"), QStringLiteral("1001"))
            .set(QStringLiteral("挂失日期"), QStringLiteral("2024-01-01"))
            .set(QStringLiteral("取消挂失日期"), QStringLiteral("2024-01-02"))
            .set(QStringLiteral("取消挂失时间"), QStringLiteral("08:00:00"))
            .set(QStringLiteral("取消挂失经手人"), QStringLiteral("甲")).add();
        build::Row(QStringLiteral("挂失记录")).set(QStringLiteral("卡号"), QStringLiteral("1002"))
            .set(QStringLiteral("挂失日期"), QStringLiteral("2024-02-01")).add();
    }
    data::Connection &c() { return *DM1->ADOConnection1; }
    // shownLost is the flag the lookup showed; the checks compare it with the card's flag as it
    // stands.
    ledger::CardLoss loss(const QString &card, bool shownLost = false) const
    {
        return {card, kOperator, kAt, shownLost};
    }
    QList<QStringList> reports()
    {
        return rows(QStringLiteral("SELECT 卡号, 会员姓名, 挂失日期, 挂失时间, 挂失经手人, 取消挂失日期, 取消挂失时间, "
                                   "取消挂失经手人 FROM 挂失记录 ORDER BY rowid"));
    }
    QList<QStringList> flags() { return rows(QStringLiteral("SELECT 卡号, 挂失标志 FROM 会员卡信息 ORDER BY 卡号")); }
};

TEST_F(LedgerCardsTest, ReportAndCancelKeepFlagAndOpenReportTogether)
{
    // Reporting 1001 sets its flag and appends an open report with the member's name, date, time
    // and operator.
    ASSERT_NO_THROW(ledger::reportLoss(c(), loss(QStringLiteral("1001"))));
    EXPECT_EQ(flags(), (QList<QStringList>{{u"1001"_s, u"1"_s}, {u"1002"_s, u"1"_s}}));
    EXPECT_EQ(reports().last(), (QStringList{u"1001"_s, u"张三"_s, kDate, kTime, kOperator, QString(), QString(), QString()}));

    ASSERT_NO_THROW(ledger::cancelLoss(c(), loss(QStringLiteral("1001"), true)));
    EXPECT_EQ(flags(), (QList<QStringList>{{u"1001"_s, u"0"_s}, {u"1002"_s, u"1"_s}}));
    const QList<QStringList> all = reports();
    // The fixture's two reports plus the new one; the cancellation closes only the report that was
    // open for 1001.
    ASSERT_EQ(all.size(), 3);
    // The closed report keeps its own cancellation; the other card's stays open.
    EXPECT_EQ(all[0].mid(5), (QStringList{u"2024-01-02"_s, u"08:00:00"_s, u"甲"_s}));
    EXPECT_EQ(all[1].mid(5), (QStringList{QString(), QString(), QString()}));
    EXPECT_EQ(all[2].mid(5), (QStringList{kDate, kTime, kOperator}));
}

// By the flag the lookup showed, then by the card as it stands: another
// window may have changed it since. Every refusal names the card, which the
// window then looks up again.
TEST_F(LedgerCardsTest, LossRefusalsByTheFlagShownAndTheCardAsItStands)
{
    using F = ledger::Field;
    const Refused lost{u"此卡已经挂失！"_s, F::Card};
    const Refused notLost{u"此卡还没有挂失！"_s, F::Card};
    const Refused gone{u"此卡号不存在！"_s, F::Card};
    struct Case {
        bool report;
        QString card;
        bool shownLost;
        Refused refusal;
    };
    // A case is refused by the flag that was shown, or else by the card's flag read under the
    // lock. An unknown or empty number names no card.
    const QList<Case> cases = {
        {true, u"1001"_s, true, lost},     // shown lost
        {true, u"1002"_s, false, lost},    // lost since the lookup
        {false, u"1002"_s, false, notLost},
        {false, u"1001"_s, true, notLost}, // found again since the lookup
        {true, u"9999"_s, false, gone},
        {false, u"9999"_s, true, gone},
        {true, u""_s, false, gone},
    };
    const QList<QStringList> before = reports();
    for (const Case &k : cases) {
        SCOPED_TRACE(k.card.toStdString() + (k.report ? " report" : " cancel"));
        const ledger::CardLoss l = loss(k.card, k.shownLost);
        if (k.report) {
            EXPECT_EQ(refusalOf([&] { ledger::checkLossReport(c(), l); }), k.refusal);
            EXPECT_EQ(refusalOf([&] { ledger::reportLoss(c(), l); }), k.refusal);
        } else {
            EXPECT_EQ(refusalOf([&] { ledger::checkLossCancel(c(), l); }), k.refusal);
            EXPECT_EQ(refusalOf([&] { ledger::cancelLoss(c(), l); }), k.refusal);
        }
        EXPECT_EQ(reports(), before);
        EXPECT_FALSE(c().inTransaction());
    }
    // The flags are still as the fixture left them: no refused case changed one.
    EXPECT_EQ(flags(), (QList<QStringList>{{u"1001"_s, u"0"_s}, {u"1002"_s, u"1"_s}}));
}

// The loss report, its cancellation and the replacement check the card
// password under the write lock, on the type shown and the card's password as
// they stand: asked of a type with both 储值 and 需要密码, compared exactly; a
// prompt left without "确定" gives the empty text.
TEST_F(LedgerCardsTest, CardPasswordIsCheckedUnderTheLock)
{
    // Of these three types, only 密码卡 has both stored value and a password.
    build::CardType(u"密码卡"_s).stored(true).password(true).add();
    build::CardType(u"储值卡"_s).stored(true).password(false).add();
    build::CardType(u"现金卡"_s).stored(false).password(true).add();
    // Every member's card password is Pw.
    exec(QStringLiteral("UPDATE 会员卡信息 SET 储值卡密码 = 'Pw'"));
    const Refused lossRefused{u"储值卡密码不正确，无法进行挂失操作！"_s, ledger::Field::CardPassword};
    struct Case {
        QString type, typed;
        bool refused;
    };
    // Only 密码卡 asks for the password, and it compares exactly, so "pw" and an empty text are
    // refused. A type that does not exist asks nothing.
    const QList<Case> cases = {
        {u"密码卡"_s, u"Pw"_s, false}, {u"密码卡"_s, u"pw"_s, true},     {u"密码卡"_s, u""_s, true},
        {u"储值卡"_s, u""_s, false},   {u"现金卡"_s, u""_s, false}, {u"没有这种卡"_s, u""_s, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE((k.type + u' ' + k.typed).toStdString());
        ledger::CardLoss l = loss(QStringLiteral("1001"));
        l.cardType = k.type;
        l.password = k.typed;
        EXPECT_EQ(refusalOf([&] { ledger::reportLoss(c(), l); }), k.refused ? lossRefused : Refused{});
        EXPECT_EQ(flags().first(), (QStringList{u"1001"_s, k.refused ? u"0"_s : u"1"_s}));
        // The flag is reset so that the next case reports 1001 again from not lost.
        exec(QStringLiteral("UPDATE 会员卡信息 SET 挂失标志 = 0 WHERE 卡号 = '1001'"));
    }

    // The cancellation and the replacement ask the same.
    ledger::CardLoss cancel = loss(QStringLiteral("1002"), true);
    cancel.cardType = u"密码卡"_s;
    // The replacement carries the shown type in the same way as CardLoss.
    ledger::CardReplacement r{u"1002"_s, u"2002"_s, kOperator, kAt, u"密码卡"_s};
    EXPECT_EQ(refusalOf([&] { ledger::cancelLoss(c(), cancel); }), lossRefused);
    EXPECT_EQ(refusalOf([&] { ledger::replaceCard(c(), r); }),
              (Refused{u"储值卡密码不正确，无法进行会员卡更换操作！"_s, ledger::Field::CardPassword}));
    EXPECT_EQ(flags(), (QList<QStringList>{{u"1001"_s, u"0"_s}, {u"1002"_s, u"1"_s}}));
    EXPECT_EQ(count(QStringLiteral("换卡记录")), 0);
    EXPECT_FALSE(c().inTransaction());
    cancel.password = r.password = u"Pw"_s;
    ASSERT_NO_THROW(ledger::cancelLoss(c(), cancel));
    ASSERT_NO_THROW(ledger::replaceCard(c(), r));
    // Once both pass, 1002 has been found again and then moved to 2002, not lost.
    EXPECT_EQ(flags(), (QList<QStringList>{{u"1001"_s, u"0"_s}, {u"2002"_s, u"0"_s}}));
}

TEST_F(LedgerCardsTest, ReplacementMovesTheCardAndItsHistory)
{
    const QString old = QStringLiteral("1002");
    // Points and a balance that differ, so each lands in its own column.
    exec(QStringLiteral("UPDATE 会员卡信息 SET 积分 = 35, 卡内金额 = 12.5 WHERE 卡号 = ?"), {old});
    for (const char16_t *table : {u"流水记录", u"消费记录", u"储值卡刷卡记录", u"礼品使用记录"})
        build::Row(QString::fromUtf16(table)).set(QStringLiteral("卡号"), old).add();
    build::Row(QStringLiteral("充值记录")).set(QStringLiteral("会员卡号"), old).add();
    build::Row(QStringLiteral("团队")).set(QStringLiteral("卡号"), old).set(QStringLiteral("团队成员卡号"), QStringLiteral("1001")).add();
    // 1001 names 1002 as its introducer, which the replacement must leave as it is.
    exec(QStringLiteral("UPDATE 会员卡信息 SET 介绍人卡号 = ? WHERE 卡号 = '1001'"), {old});

    ASSERT_NO_THROW(ledger::replaceCard(c(), {old, QStringLiteral("2002"), kOperator, kAt}));

    // 1002 is gone and 2002 holds the member with the flag cleared.
    EXPECT_EQ(flags(), (QList<QStringList>{{u"1001"_s, u"0"_s}, {u"2002"_s, u"0"_s}}));
    for (const char16_t *table : {u"流水记录", u"消费记录", u"储值卡刷卡记录", u"礼品使用记录"})
        EXPECT_EQ(rows(QStringLiteral("SELECT 卡号 FROM ") + QString::fromUtf16(table)),
                  (QList<QStringList>{{u"2002"_s}}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 会员卡号 FROM 充值记录")), (QList<QStringList>{{u"2002"_s}}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 原有金额, 旧卡号, 新卡号, 会员姓名, 原有积分, 日期, 时间, 经手人 FROM 换卡记录")),
              (QList<QStringList>{{u"12.5"_s, old, u"2002"_s, u"李四"_s, u"35"_s, kDate, kTime, kOperator}}));
    // The open report is closed and keeps the old number; teams and introducers keep it too.
    EXPECT_EQ(reports().last(),
              (QStringList{old, QString(), u"2024-02-01"_s, QString(), QString(), kDate, kTime, kOperator}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 卡号 FROM 团队")), (QList<QStringList>{{old}}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 介绍人卡号 FROM 会员卡信息 WHERE 卡号 = '1001'")), (QList<QStringList>{{old}}));

    // Points and a balance that were never set are carried over as 0.
    build::Member(QStringLiteral("1003")).col(u"积分"_s, QVariant()).col(u"卡内金额"_s, QVariant()).add();
    ASSERT_NO_THROW(ledger::replaceCard(c(), {u"1003"_s, u"2003"_s, kOperator, kAt}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 原有金额, 原有积分 FROM 换卡记录 WHERE 旧卡号 = '1003'")),
              (QList<QStringList>{{u"0"_s, u"0"_s}}));
}

TEST_F(LedgerCardsTest, ReplacementRefusalsChangeNothing)
{
    using F = ledger::Field;
    // 0999 was retired earlier by a replacement onto 1001.
    build::Row(QStringLiteral("换卡记录")).set(QStringLiteral("旧卡号"), QStringLiteral("0999"))
        .set(QStringLiteral("新卡号"), QStringLiteral("1001")).add();
    struct Case {
        QString oldCard, newCard;
        Refused refusal;
    };
    const Refused held{u"选定的新卡号已经存在！"_s, F::NewCard, true};
    // Replacing a card with its own number is refused as held, like any member's number, and the
    // new-card box is emptied.
    const QList<Case> cases = {
        {u"1001"_s, u""_s, {u"请输入新卡号！"_s, F::NewCard}},
        {u"1001"_s, u"0999"_s, {u"此新卡号已经被更换，不能使用！"_s}},
        {u"1001"_s, u"1002"_s, held},
        {u"1001"_s, u"1001"_s, held},
        {u"9999"_s, u"2001"_s, {u"此卡号不存在！"_s, F::Card}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.oldCard.toStdString() + " " + k.newCard.toStdString());
        const ledger::CardReplacement r{k.oldCard, k.newCard, kOperator, kAt};
        EXPECT_EQ(refusalOf([&] { ledger::checkReplacement(c(), r); }), k.refusal);
        EXPECT_EQ(refusalOf([&] { ledger::replaceCard(c(), r); }), k.refusal);
        EXPECT_EQ(count(QStringLiteral("换卡记录")), 1);
        EXPECT_FALSE(c().inTransaction());
    }
    // Neither flag changed: 1002 is still lost after every refused replacement.
    EXPECT_EQ(flags(), (QList<QStringList>{{u"1001"_s, u"0"_s}, {u"1002"_s, u"1"_s}}));
}

// The one test of a held or a retired number, for the books and the card
// lookups alike. An empty number names no card, even where a row holds an
// empty 卡号 or 旧卡号 (written by hand or by an old import).
TEST_F(LedgerCardsTest, AnEmptyNumberIsNeitherHeldNorRetired)
{
    build::Replacement(QStringLiteral("0999"), QStringLiteral("1001")).add();
    // A replacement with an empty old number and a member with an empty number, neither of which
    // may make "" held or retired.
    build::Replacement(QStringLiteral(""), QStringLiteral("1002")).add();
    build::Member(QStringLiteral("")).name(QStringLiteral("无卡号")).add();
    struct Case {
        QString card;
        bool held, retired;
    };
    // Numbers match exactly: "1001 " with a trailing blank is neither held nor retired.
    const QList<Case> cases = {
        {u"1001"_s, true, false}, {u"0999"_s, false, true}, {u"9999"_s, false, false},
        {u""_s, false, false},    {u"1001 "_s, false, false},
    };
    for (const Case &k : cases) {
        EXPECT_EQ(ledger::cardHeld(c(), k.card), k.held) << '"' << k.card.toStdString() << '"';
        EXPECT_EQ(ledger::cardRetired(c(), k.card), k.retired) << '"' << k.card.toStdString() << '"';
    }
}
