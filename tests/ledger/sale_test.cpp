/*
 * Drives ledger::recordSale against a test database and checks, row by row, what a member sale
 * writes: takings, stored-value swipes, journal and sales rows, the card's points, balance and
 * type, the introducer's share and the queued SMS. The fixture adds five card types and the
 * introducer 8002. Each table-driven test deletes and re-adds card 8001 before every case, and
 * most also clear the books, so no case sees another's rows. Refusals must leave no rows and an
 * unchanged card. typeForPoints and followPoints, which choose a card's type from its points, are
 * also tested on their own.
 */
#include "data/connection.h"
#include "data/dberror.h"
#include "data/dm1frm.h"
#include "ledger/cardtype.h"
#include "ledger/refusal.h"
#include "ledger/sale.h"
#include "ledger/smstext.h"
#include "tests/ledger/ledgertest.h"

namespace {

// Builds a grid line in the 水果 category with fields in the order category, code, name, unit,
// quantity, amount; 苹果 gets code 6901 and any other name 6902.
ledger::SaleLine line(const QString &name, const QString &quantity, const QString &amount)
{
    return {QStringLiteral("水果"), name == u"苹果" ? QStringLiteral("6901") : QStringLiteral("6902"), name,
            QStringLiteral("斤"), quantity, amount};
}

const QString kApple = QStringLiteral("苹果");
const QString kBanana = QStringLiteral("香蕉");

} // namespace

class LedgerSaleTest : public LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        // The one-argument range is the type's lower bound for the type walk, as the tie test
        // below shows: a following card with 100 points or more moves from 普通卡 to 银卡, and the
        // other three types sit far above any points these tests reach.
        build::CardType(QStringLiteral("普通卡")).points(true).stored(true).ratio(1).factor(1).range(0).add();
        build::CardType(QStringLiteral("银卡")).points(true).stored(true).ratio(1).factor(1).range(100).add();
        build::CardType(QStringLiteral("无积分卡")).points(false).stored(true).ratio(1).factor(1).range(20000).add();
        build::CardType(QStringLiteral("密码卡")).points(true).stored(true).password(true).ratio(1).range(30000).add();
        build::CardType(QStringLiteral("现金卡")).points(true).stored(false).ratio(1).range(40000).add();
        // With 95 points and following its points, 8002 reaches exactly 100 and moves to 银卡 when
        // it gains a share of 5.
        build::Member(QStringLiteral("8002")).name(QStringLiteral("李四")).type(QStringLiteral("普通卡")).points(95)
            .balance(0).follows(true).add();
    }

    // A cash sale of 50 earning 50 points on card 8001; tests overwrite fields case by case.
    // recordSale looks the card up in the database, so addMember must run first.
    ledger::Sale sale(const QString &type = QStringLiteral("普通卡"))
    {
        ledger::Sale s;
        s.card = QStringLiteral("8001");
        s.memberName = QStringLiteral("张三");
        s.cardType = type;
        s.amount = QStringLiteral("50");
        s.points = QStringLiteral("50");
        s.operatorName = QStringLiteral("收银员甲");
        return s;
    }
    void addMember(const QString &type, double points = 80, double balance = 100, bool follows = false)
    {
        // The password Pw is what the 密码卡 cases compare against; the defaults 80 points and 100
        // balance are the unchanged card the refusal checks expect.
        build::Member(QStringLiteral("8001")).name(QStringLiteral("张三")).type(type).points(points).balance(balance)
            .follows(follows).password(QStringLiteral("Pw")).add();
    }
};

// Each case is one sale on 8001 (张三, 80 points, balance 100); 8002 (李四,
// 95 points, follows its points) introduces where the case says so.
TEST_F(LedgerSaleTest, WritesEveryRowOfTheSale)
{
    struct Case {
        const char *what;
        QString type;
        bool storedValue;
        std::vector<ledger::SaleLine> lines;
        QString amount, points, factor;
        QString introducer;
        double contribution;
        bool follows;
        QStringList takings, swipes, journal, sales;
        // Expected rows of 8001 and 8002 after the sale, as their comments show.
        QString member, introducerAfter; // type|points|balance, type|points
    };
    const QString none;
    // Worked numbers: stored value 35 takes the balance from 100 to 65 and the points from 80 to
    // 115. The share is the sale's points × contribution, 50 × 0.1 = 5, taking 8002 from 95 to 100
    // and into 银卡. When the buyer's type earns no points, the share row is still written, at 0.0.
    // A line of 100 at factor 0.9 is written at 90, while takings and points use the overtyped 80.
    // Cash sales write takings and no swipe; stored value writes a swipe and no takings. A sale
    // without lines writes one 无商品 row.
    const std::vector<Case> cases = {
        {"cash, two lines, points", QStringLiteral("普通卡"), false,
         {line(kApple, u"1"_s, u"30"_s), line(kBanana, u"2"_s, u"20"_s)},
         u"50"_s, u"50"_s, u"1"_s, none, 0, false,
         {u"50.0|现金|收银员甲|2024-03-05|10:30:00"_s},
         {},
         {u"普通卡|张三|NULL|DOC|8001|NULL|50.0|购物消费|收银员甲"_s},
         {u"现金|普通卡|NULL|DOC|8001|张三|苹果|斤|1.0|30.0|购物消费"_s,
          u"现金|普通卡|NULL|DOC|8001|张三|香蕉|斤|2.0|20.0|购物消费"_s},
         u"普通卡|130.0|100.0"_s, u"普通卡|95.0"_s},
        {"stored value, no lines", QStringLiteral("普通卡"), true, {}, u"35"_s, u"35"_s, u"1"_s, none, 0, false,
         {},
         {u"8001|张三|DOC|35.0|收银员甲"_s},
         {u"普通卡|张三|NULL|DOC|8001|NULL|35.0|购物消费|收银员甲"_s},
         {u"储值卡|普通卡|NULL|DOC|8001|张三|无商品|NULL|NULL|35.0|购物消费"_s},
         u"普通卡|115.0|65.0"_s, u"普通卡|95.0"_s},
        {"stored value equal to the balance", QStringLiteral("普通卡"), true, {}, u"100"_s, u"100"_s, u"1"_s, none, 0,
         false, {}, {u"8001|张三|DOC|100.0|收银员甲"_s},
         {u"普通卡|张三|NULL|DOC|8001|NULL|100.0|购物消费|收银员甲"_s},
         {u"储值卡|普通卡|NULL|DOC|8001|张三|无商品|NULL|NULL|100.0|购物消费"_s},
         u"普通卡|180.0|0.0"_s, u"普通卡|95.0"_s},
        {"type without points records the goods", QStringLiteral("无积分卡"), false,
         {line(kApple, u"1"_s, u"30"_s), line(kBanana, u"1"_s, u"20"_s)}, u"50"_s, u"50"_s, u"1"_s, none, 0, false,
         {u"50.0|现金|收银员甲|2024-03-05|10:30:00"_s}, {},
         {u"无积分卡|张三|NULL|DOC|8001| 苹果 香蕉|0.0|购物消费|收银员甲"_s},
         {u"现金|无积分卡|NULL|DOC|8001|张三|苹果|斤|1.0|30.0|购物消费"_s,
          u"现金|无积分卡|NULL|DOC|8001|张三|香蕉|斤|1.0|20.0|购物消费"_s},
         u"无积分卡|80.0|100.0"_s, u"普通卡|95.0"_s},
        {"introducer's share, who then follows its points", QStringLiteral("普通卡"), false, {}, u"50"_s, u"50"_s,
         u"1"_s, u"8002"_s, 0.1, false, {u"50.0|现金|收银员甲|2024-03-05|10:30:00"_s}, {},
         {u"普通卡|张三|NULL|DOC|8001|NULL|50.0|购物消费|收银员甲"_s,
          u"普通卡|李四|NULL|DOC|8002|NULL|5.0|团队贡献|收银员甲"_s},
         {u"现金|普通卡|NULL|DOC|8001|张三|无商品|NULL|NULL|50.0|购物消费"_s},
         u"普通卡|130.0|100.0"_s, u"银卡|100.0"_s},
        {"introducer of a type without points gains nothing", QStringLiteral("无积分卡"), false, {}, u"50"_s, u"50"_s,
         u"1"_s, u"8002"_s, 0.1, false, {u"50.0|现金|收银员甲|2024-03-05|10:30:00"_s}, {},
         {u"无积分卡|张三|NULL|DOC|8001|NULL|0.0|购物消费|收银员甲"_s,
          u"普通卡|李四|NULL|DOC|8002|NULL|0.0|团队贡献|收银员甲"_s},
         {u"现金|无积分卡|NULL|DOC|8001|张三|无商品|NULL|NULL|50.0|购物消费"_s},
         u"无积分卡|80.0|100.0"_s, u"普通卡|95.0"_s},
        {"no share without a contribution", QStringLiteral("普通卡"), false, {}, u"50"_s, u"50"_s, u"1"_s, u"8002"_s, 0,
         false, {u"50.0|现金|收银员甲|2024-03-05|10:30:00"_s}, {},
         {u"普通卡|张三|NULL|DOC|8001|NULL|50.0|购物消费|收银员甲"_s},
         {u"现金|普通卡|NULL|DOC|8001|张三|无商品|NULL|NULL|50.0|购物消费"_s},
         u"普通卡|130.0|100.0"_s, u"普通卡|95.0"_s},
        {"discount on the line, amount overtyped", QStringLiteral("普通卡"), false, {line(kApple, u"1"_s, u"100"_s)},
         u"80"_s, u"80"_s, u"0.9"_s, none, 0, false, {u"80.0|现金|收银员甲|2024-03-05|10:30:00"_s}, {},
         {u"普通卡|张三|NULL|DOC|8001|NULL|80.0|购物消费|收银员甲"_s},
         {u"现金|普通卡|NULL|DOC|8001|张三|苹果|斤|1.0|90.0|购物消费"_s},
         u"普通卡|160.0|100.0"_s, u"普通卡|95.0"_s},
        {"a line without amount is not written, nor 无商品", QStringLiteral("普通卡"), false,
         {line(kApple, u"1"_s, QString())}, u"0"_s, u"0"_s, u"1"_s, none, 0, false,
         {u"0.0|现金|收银员甲|2024-03-05|10:30:00"_s}, {},
         {u"普通卡|张三|NULL|DOC|8001|NULL|0.0|购物消费|收银员甲"_s}, {}, u"普通卡|80.0|100.0"_s, u"普通卡|95.0"_s},
        {"a card following its points moves up", QStringLiteral("普通卡"), false, {}, u"30"_s, u"30"_s, u"1"_s, none, 0,
         true, {u"30.0|现金|收银员甲|2024-03-05|10:30:00"_s}, {},
         {u"普通卡|张三|NULL|DOC|8001|NULL|30.0|购物消费|收银员甲"_s},
         {u"现金|普通卡|NULL|DOC|8001|张三|无商品|NULL|NULL|30.0|购物消费"_s},
         u"银卡|110.0|100.0"_s, u"普通卡|95.0"_s},
        {"empty points box reads as 0", QStringLiteral("普通卡"), false, {}, u"5"_s, QString(), u"1"_s, none, 0, false,
         {u"5.0|现金|收银员甲|2024-03-05|10:30:00"_s}, {},
         {u"普通卡|张三|NULL|DOC|8001|NULL|0.0|购物消费|收银员甲"_s},
         {u"现金|普通卡|NULL|DOC|8001|张三|无商品|NULL|NULL|5.0|购物消费"_s},
         u"普通卡|80.0|100.0"_s, u"普通卡|95.0"_s},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // clearBooks empties the books between cases; 8002 is reset because the share case moves
        // it to 银卡 and 100 points, and the contribution is set per case before the sale reads it.
        clearBooks();
        exec(u"DELETE FROM 会员卡信息 WHERE 卡号 = '8001'"_s);
        exec(u"UPDATE 会员卡信息 SET 积分 = 95, 会员卡类别 = '普通卡' WHERE 卡号 = '8002'"_s);
        exec(u"UPDATE 系统设置 SET 贡献 = ?"_s, {k.contribution});
        addMember(k.type, 80, 100, k.follows);
        ledger::Sale s = sale(k.type);
        s.storedValue = k.storedValue;
        s.lines = k.lines;
        s.amount = k.amount;
        s.points = k.points;
        s.factor = k.factor;
        s.introducer = k.introducer;
        // The returned document number is ten characters and appears in every row the sale writes.
        const QString document = ledger::recordSale(db(), s);
        EXPECT_EQ(document.size(), 10);
        // Expected rows spell the document number as DOC; it is replaced with the number
        // recordSale returned before comparing.
        auto withDocument = [&](QStringList l) { return l.replaceInStrings(u"DOC"_s, document); };
        // rows() joins each row's columns with |, shows NULL as the text NULL, and shows numbers
        // with a decimal part such as 50.0.
        EXPECT_EQ(rows(u"SELECT 金额, 类别, 经手人, 日期, 时间 FROM 收款记录"_s), k.takings);
        EXPECT_EQ(rows(u"SELECT 卡号, 会员姓名, 编号, 总金额, 经手人 FROM 储值卡刷卡记录"_s), withDocument(k.swipes));
        EXPECT_EQ(rows(u"SELECT 会员卡类型, 会员姓名, 备注, 编号, 卡号, 商品, 增减积分, 增减原因, 经手人 FROM 流水记录"_s),
                  withDocument(k.journal));
        EXPECT_EQ(rows(u"SELECT 付款方式, 会员卡类型, 备注, 编号, 卡号, 会员姓名, 商品, 单位, 数量, 消费金额, 增减原因 "
                       "FROM 消费记录"_s),
                  withDocument(k.sales));
        EXPECT_EQ(rows(u"SELECT 会员卡类别, 积分, 卡内金额 FROM 会员卡信息 WHERE 卡号 = '8001'"_s), QStringList{k.member});
        EXPECT_EQ(rows(u"SELECT 会员卡类别, 积分 FROM 会员卡信息 WHERE 卡号 = '8002'"_s), QStringList{k.introducerAfter});
        // No case here queues an SMS.
        EXPECT_EQ(count(u"sms_send"_s), 0);
    }
}

// A card's empty (NULL) points or balance stay empty through a sale, and a
// value that is not a number counts as 0, as everywhere the card is read.
TEST_F(LedgerSaleTest, EmptyOrTextValuesOfTheCard)
{
    struct Case {
        const char *what;
        QVariant points, balance;
        bool storedValue;
        QString amount, salePoints;
        // after holds type|points|balance of 8001; an empty refusal means the sale must be saved.
        QString after;   // type|points|balance
        QString refusal; // empty: saved
    };
    const QVariant null;
    const std::vector<Case> cases = {
        {"empty points stay empty; the type follows 0 points", null, 100, false, u"50"_s, u"50"_s,
         u"普通卡|NULL|100.0"_s, {}},
        {"points that are not a number count as 0", u"abc"_s, 100, false, u"50"_s, u"50"_s, u"普通卡|50.0|100.0"_s, {}},
        {"an empty balance takes a return and stays empty", 80, null, true, u"-0.6"_s, u"-0.06"_s,
         u"银卡|79.94|NULL"_s, {}},
        {"an empty balance pays nothing", 80, null, true, u"10"_s, u"10"_s, u"银卡|80.0|NULL"_s,
         u"卡内金额不足，请先充值再继续使用！"_s},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        clearBooks();
        exec(u"DELETE FROM 会员卡信息 WHERE 卡号 = '8001'"_s);
        // Only cash cases follow their points, so the walk runs on NULL or text points read as 0,
        // while stored-value cases keep 银卡.
        addMember(u"银卡"_s, 80, 100, k.storedValue ? false : true);
        // Overwrites the card's points and balance with NULL, text or numbers, which the builder
        // does not set.
        exec(u"UPDATE 会员卡信息 SET 积分 = ?, 卡内金额 = ? WHERE 卡号 = '8001'"_s, {k.points, k.balance});
        ledger::Sale s = sale(u"银卡"_s);
        s.storedValue = k.storedValue;
        s.amount = k.amount;
        s.points = k.salePoints;
        // A return of -0.6 with -0.06 points leaves 80 - 0.06 = 79.94 and the NULL balance as it
        // was; a payment of 10 from a NULL balance is refused as short and writes nothing.
        try {
            ledger::recordSale(db(), s);
            EXPECT_TRUE(k.refusal.isEmpty());
            EXPECT_EQ(count(u"流水记录"_s), 1);
        } catch (const ledger::Refusal &r) {
            EXPECT_EQ(r.text(), k.refusal);
            expectNoBooks();
        }
        EXPECT_EQ(rows(u"SELECT 会员卡类别, 积分, 卡内金额 FROM 会员卡信息 WHERE 卡号 = '8001'"_s), QStringList{k.after});
    }
}

TEST_F(LedgerSaleTest, RefusesBeforeWritingAnything)
{
    // line is the zero-based grid line a refusal points at, or -1 when it is tied to no line.
    struct Case {
        const char *what;
        QString type;
        bool storedValue;
        std::vector<ledger::SaleLine> lines;
        QString amount;
        std::optional<QString> password;
        QString message;
        int line;
    };
    ledger::SaleLine noCode = line(kBanana, u"1"_s, u"20"_s);
    noCode.code.clear();
    const std::vector<Case> cases = {
        {"balance short by a cent", u"普通卡"_s, true, {}, u"100.01"_s, {}, u"卡内金额不足，请先充值再继续使用！"_s, -1},
        {"stored value on a type without it", u"现金卡"_s, true, {}, u"10"_s, {}, u"对不起！本卡无“储值”功能！"_s, -1},
        {"wrong card password", u"密码卡"_s, true, {}, u"10"_s, u"pw"_s, u"储值卡密码不正确，无法使用！"_s, -1},
        {"no password typed", u"密码卡"_s, true, {}, u"10"_s, {}, u"储值卡密码不正确，无法使用！"_s, -1},
        {"a line with a category but no code", u"普通卡"_s, false, {line(kApple, u"1"_s, u"30"_s), noCode}, u"50"_s, {},
         u"请将商品表格填写完整！"_s, 1},
    };
    // No clearBooks here: every case must be refused, and expectNoBooks checks that nothing was
    // written.
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        exec(u"DELETE FROM 会员卡信息 WHERE 卡号 = '8001'"_s);
        addMember(k.type);
        ledger::Sale s = sale(k.type);
        s.storedValue = k.storedValue;
        s.lines = k.lines;
        s.amount = k.amount;
        s.password = k.password;
        try {
            ledger::recordSale(db(), s);
            ADD_FAILURE() << "saved";
        } catch (const ledger::Refusal &r) {
            EXPECT_EQ(r.text(), k.message);
            EXPECT_EQ(r.line(), k.line);
        }
        expectNoBooks();
        EXPECT_EQ(rows(u"SELECT 积分, 卡内金额 FROM 会员卡信息 WHERE 卡号 = '8001'"_s), QStringList{u"80.0|100.0"_s});
    }

    // The right password pays.
    exec(u"DELETE FROM 会员卡信息 WHERE 卡号 = '8001'"_s);
    addMember(u"密码卡"_s);
    ledger::Sale s = sale(u"密码卡"_s);
    s.storedValue = true;
    s.amount = u"10"_s;
    s.password = u"Pw"_s;
    // Pw is accepted while pw was refused, so the password comparison is case-sensitive; 100 - 10
    // leaves 90.
    ledger::recordSale(db(), s);
    EXPECT_EQ(rows(u"SELECT 卡内金额 FROM 会员卡信息 WHERE 卡号 = '8001'"_s), QStringList{u"90.0"_s});
    // Cash asks no password.
    s.storedValue = false;
    s.password.reset();
    // The count is 1 because the stored-value sale before it wrote no takings row.
    ledger::recordSale(db(), s);
    EXPECT_EQ(count(u"收款记录"_s), 1);
}

TEST_F(LedgerSaleTest, ErrorsOfTheBooksRollEverythingBack)
{
    // Text such as 5x for the amount, or abc for the contribution, reaches the database as a
    // number and fails there, so recordSale throws data::DbError and not a Refusal.
    addMember(u"普通卡"_s);
    ledger::Sale s = sale();
    s.amount = u"5x"_s;
    EXPECT_THROW(ledger::recordSale(db(), s), data::DbError);
    exec(u"UPDATE 系统设置 SET 贡献 = 'abc'"_s);
    EXPECT_THROW(ledger::recordSale(db(), sale()), data::DbError);
    exec(u"UPDATE 系统设置 SET 贡献 = 0"_s);

    // The card went (renumbered elsewhere) between the lookup and the save:
    // the plain box of a failed save.
    exec(u"UPDATE 会员卡信息 SET 卡号 = '9001' WHERE 卡号 = '8001'"_s);
    EXPECT_EQ(refusalOf([&] { ledger::recordSale(db(), sale()); }),
              (Refused{u"此卡号不存在！"_s, ledger::Field::None, false, true}));
    expectNoBooks();
    EXPECT_FALSE(db().inTransaction());
}

// The introducer's number is stored on the member and may name no member any
// more (a replaced card): the share row is still written, with the empty text
// for type and name, as the journal window and exports expect.
TEST_F(LedgerSaleTest, ShareRowOfAnIntroducerNoMemberHoldsHasEmptyTypeAndName)
{
    // With contribution 0.1 the 50 points give 7777 a share of 5.0; typeof checks that its type
    // and name are stored as empty text, not NULL.
    addMember(u"普通卡"_s);
    exec(u"UPDATE 系统设置 SET 贡献 = 0.1"_s);
    ledger::Sale s = sale();
    s.introducer = u"7777"_s;
    ledger::recordSale(db(), s);
    EXPECT_EQ(rows(u"SELECT 卡号, 增减积分, 增减原因, typeof(会员卡类型), 会员卡类型, typeof(会员姓名), 会员姓名 "
                   "FROM 流水记录 WHERE 卡号 = '7777'"_s),
              QStringList{u"7777|5.0|团队贡献|text||text|"_s});
}

TEST_F(LedgerSaleTest, QueuesTheSaleSms)
{
    // The message is the configured text, then the card, name, amount and points as typed, so
    // 12.50 keeps its trailing zero.
    build::Member(u"8001"_s).name(u"张三"_s).type(u"普通卡"_s).points(80).mobile(u"13800000000"_s).add();
    exec(u"UPDATE 系统设置 SET 发送消费短信 = 1, 消费短信 = '谢谢！'"_s);
    ledger::Sale s = sale();
    s.mobile = u"13800000000"_s;
    s.amount = u"12.50"_s;
    s.points = u"12.5"_s;
    ledger::recordSale(db(), s);
    EXPECT_EQ(rows(u"SELECT mobile, msg FROM sms_send"_s),
              QStringList{u"13800000000|谢谢！具体消费情况：会员卡号.8001.会员姓名.张三.消费金额.12.50.增加积分.12.5。"_s});

    // No mobile, no SMS.
    s.mobile.clear();
    ledger::recordSale(db(), s);
    EXPECT_EQ(count(u"sms_send"_s), 1);
}

// A long bill keeps every line, in the order of the grid, each at its own
// quantity and amount.
TEST_F(LedgerSaleTest, EveryLineOfALongBillIsWritten)
{
    addMember(u"普通卡"_s);
    ledger::Sale s = sale();
    QStringList expected;
    // Line i has quantity i and amount 2i, written at factor 0.5 as i; for i = 3: quantity 3.0,
    // amount 3.0. ORDER BY rowid checks the rows keep the grid's order.
    for (int i = 1; i <= 45; ++i) {
        const QString name = u"商品%1"_s.arg(i);
        s.lines.push_back({u"水果"_s, u"69%1"_s.arg(i), name, u"斤"_s, QString::number(i), QString::number(i * 2)});
        expected << u"%1|%2.0|%3.0"_s.arg(name).arg(i).arg(i * 2 * 0.5);
    }
    s.factor = u"0.5"_s;
    ledger::recordSale(db(), s);
    EXPECT_EQ(rows(u"SELECT 商品, 数量, 消费金额 FROM 消费记录 ORDER BY rowid"_s), expected);
}

TEST_F(LedgerSaleTest, SalesTakeNumbersInTurn)
{
    addMember(u"普通卡"_s);
    // Numbers start at 1 in empty books and are ten digits padded with zeros.
    EXPECT_EQ(ledger::recordSale(db(), sale()), u"0000000001"_s);
    EXPECT_EQ(ledger::recordSale(db(), sale()), u"0000000002"_s);
    EXPECT_EQ(rows(u"SELECT DISTINCT 编号 FROM 消费记录 ORDER BY 编号"_s), (QStringList{u"0000000001"_s, u"0000000002"_s}));
}

// The walk chooses the type with the highest lower bound not above the points.
TEST_F(LedgerSaleTest, TypeForPointsWalksTheLowerBounds)
{
    // Upper bounds play no part: 480 lies above B's 120 but below C's 500 and still gives B, and
    // -1 lies below every lower bound and gives the empty text.
    exec(u"DELETE FROM 卡类别"_s);
    build::CardType(u"A"_s).range(0, 50).add();
    build::CardType(u"B"_s).range(100, 120).add();
    build::CardType(u"C"_s).range(500, 600).add();
    const std::vector<std::pair<double, QString>> cases = {
        {-1, QString()}, {0, u"A"_s}, {99.99, u"A"_s}, {100, u"B"_s}, {480, u"B"_s}, {520, u"C"_s}, {1e9, u"C"_s}};
    for (const auto &[points, type] : cases)
        EXPECT_EQ(ledger::typeForPoints(db(), points), type) << points;

    // Two types on one lower bound: the name that sorts first, whichever was
    // set up first.
    build::CardType(u"D"_s).range(100).add();
    build::CardType(u"Ba"_s).range(100).add();
    EXPECT_EQ(ledger::typeForPoints(db(), 150), u"B"_s);
    exec(u"DELETE FROM 卡类别 WHERE 卡类别 = 'B'"_s);
    EXPECT_EQ(ledger::typeForPoints(db(), 150), u"Ba"_s);
}

TEST_F(LedgerSaleTest, FollowPointsMovesOnlyCardsThatFollow)
{
    // 8001 at 20 points follows and drops to 普通卡; 8003 does not follow and keeps 银卡; 8004 at -5
    // lies below every lower bound and keeps 银卡; 0000 names no card and changes nothing.
    build::Member(u"8001"_s).type(u"银卡"_s).points(20).follows(true).add();
    build::Member(u"8003"_s).type(u"银卡"_s).points(20).follows(false).add();
    build::Member(u"8004"_s).type(u"银卡"_s).points(-5).follows(true).add();
    for (const QString &card : {u"8001"_s, u"8003"_s, u"8004"_s, u"0000"_s})
        ledger::followPoints(db(), card);
    EXPECT_EQ(rows(u"SELECT 卡号, 会员卡类别 FROM 会员卡信息 WHERE 卡号 <> '8002' ORDER BY 卡号"_s),
              (QStringList{u"8001|普通卡"_s, u"8003|银卡"_s, u"8004|银卡"_s}));
}

// The save reads each card once and walks the types on the points it added:
// a card that introduces itself has its own share counted before the walk.
TEST_F(LedgerSaleTest, TypeWalkCountsEveryChangeOfTheSale)
{
    // Contribution 0.5 on 18 points gives a share of 9, which reaches 8001 only when it introduces
    // itself.
    exec(u"UPDATE 系统设置 SET 贡献 = 0.5"_s);
    struct Case {
        const char *what;
        QString introducer;
        double points;
        QString after;
    };
    const std::vector<Case> cases = {
        {"introduces itself: 80 + 18 + 9", u"8001"_s, 80, u"银卡|107.0"_s},
        {"introduces itself, stays below 100", u"8001"_s, 70, u"普通卡|97.0"_s},
        {"another introducer: 80 + 18", u"8002"_s, 80, u"普通卡|98.0"_s},
        {"no introducer: 83 + 18", QString(), 83, u"银卡|101.0"_s},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        exec(u"DELETE FROM 会员卡信息 WHERE 卡号 = '8001'"_s);
        addMember(u"普通卡"_s, k.points, 100, true);
        ledger::Sale s = sale();
        s.points = u"18"_s;
        s.introducer = k.introducer;
        ledger::recordSale(db(), s);
        EXPECT_EQ(rows(u"SELECT 会员卡类别, 积分 FROM 会员卡信息 WHERE 卡号 = '8001'"_s), QStringList{k.after});
    }
}

TEST(LedgerSmsText, RedemptionTextKeepsTheBoxesAsTyped)
{
    // Every box goes into the text unchanged, including the leading space of the gifts and the
    // 50.0 as typed.
    EXPECT_EQ(ledger::redemptionSmsText(u"头"_s, u"8001"_s, u"张三"_s, u"100"_s, u"50.0"_s, u" 雨伞 水杯"_s, u"0"_s),
              u"头具体兑换情况：会员卡号.8001.会员姓名.张三.现有积分.100.兑换积分.50.0.兑换礼品. 雨伞 水杯.兑换现金.0。"_s);
}
