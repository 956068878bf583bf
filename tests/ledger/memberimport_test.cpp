#include "data/connection.h"
#include "data/dberror.h"
#include "ledger/memberimport.h"
#include "tests/ledger/ledgertest.h"

#include <functional>
#include <vector>

namespace {
const QDate kToday(2024, 3, 5);

// A sheet row with only its card number: every other cell empty.
ledger::ImportedMember sheetRow(const QString &card)
{
    ledger::ImportedMember m;
    for (QString *cell : {&m.type, &m.name, &m.points, &m.balance, &m.sex, &m.idType, &m.idNumber, &m.birthday,
                          &m.occupation, &m.address, &m.phone, &m.mobile, &m.email, &m.introducer,
                          &m.introducerName, &m.joined, &m.password, &m.photo, &m.notes, &m.lost, &m.followsPoints})
        *cell = QStringLiteral("");
    m.card = card;
    m.today = kToday;
    return m;
}

const QString kColumns = u"SELECT 卡号, 会员卡类别, 会员姓名, 积分, 卡内金额, 性别, 证件类型, 证件号码, 会员生日, 生日, "
                         "单位职业, 地址, 固定电话, 移动电话, 电子邮件, 介绍人卡号, 介绍人姓名, 加入日期, 储值卡密码, "
                         "照片, 备注, 变卡, 挂失标志 FROM 会员卡信息 ORDER BY rowid"_s;
} // namespace

// The row alone, as the sheet gives it: an empty cell is the empty text, an
// empty number 0 and an empty date today; the introducer is not looked up and
// nothing else of the books is written.
TEST_F(LedgerTest, ImportStoresTheSheetRowAsItStands)
{
    build::CardType(u"金卡"_s).add();
    ASSERT_NO_THROW(ledger::importMember(db(), sheetRow(u"8001"_s)));
    ledger::ImportedMember full = sheetRow(u"8002"_s);
    full.type = u"没有的卡"_s;
    full.name = u"张三"_s;
    full.points = u"12.5"_s;
    full.balance = u"100"_s;
    full.sex = u"男"_s;
    full.birthday = u"1990/6/9 00:00:00"_s;
    full.joined = u"2023.12.01"_s;
    full.introducer = u"9999"_s;
    full.introducerName = u"李四"_s;
    full.password = u"pw"_s;
    full.notes = u" 备注 "_s;
    full.lost = u"是"_s;
    full.followsPoints = u" 是"_s;
    ASSERT_NO_THROW(ledger::importMember(db(), full));
    ledger::ImportedMember no = sheetRow(u"8003"_s);
    no.lost = no.followsPoints = u"否"_s;
    ASSERT_NO_THROW(ledger::importMember(db(), no));
    EXPECT_EQ(rows(kColumns),
              (QStringList{u"8001|||0.0|0.0||||2024-03-05|3-5||||||||2024-03-05||||0|0"_s,
                           u"8002|没有的卡|张三|12.5|100.0|男|||1990-06-09|6-9||||||9999|李四|2023-12-01|pw|| 备注 |1|1"_s,
                           u"8003|||0.0|0.0||||2024-03-05|3-5||||||||2024-03-05||||0|0"_s}));
    for (const char *table : {"收款记录", "充值记录", "团队", "流水记录"})
        EXPECT_EQ(count(QString::fromUtf8(table)), 0) << table;
}

// What stops a row, in the sheet's order: a number, a date or a flag that is
// not one (the conversion error naming column and cell), then a number in
// use.
TEST_F(LedgerTest, ImportRefusals)
{
    build::Member(u"7001"_s).add();
    build::Member(u"卡"_s.repeated(2000)).add();
    build::Replacement(u"0999"_s, u"7001"_s).add();
    build::Journal().card(u"0888"_s).doc(u"0000000001"_s).reason(u"购物消费"_s).add();
    using Change = std::function<void(ledger::ImportedMember &)>;
    struct Case {
        QString card;
        Change change;
        QString error;   // data::DbError
        Refused refusal;
    };
    const auto card = [](const QString &text) { return Refused{text, ledger::Field::Card}; };
    const std::vector<Case> cases = {
        {u"7001"_s, [](auto &m) { m.points = u"1..2"_s; }, u"“积分”列的“1..2”不是有效的数字！"_s, {}},
        {u"7001"_s, [](auto &m) { m.balance = u"十元"_s; }, u"“卡内金额”列的“十元”不是有效的数字！"_s, {}},
        {u"7001"_s, [](auto &m) { m.birthday = u"2024-13-01"_s; }, u"“会员生日”列的“2024-13-01”不是有效的日期！"_s, {}},
        {u"7001"_s, [](auto &m) { m.joined = u"昨天"_s; }, u"“加入日期”列的“昨天”不是有效的日期！"_s, {}},
        {u"7001"_s, [](auto &m) { m.lost = u"已挂失"_s; }, u"“挂失标志”列的“已挂失”不是“是”或“否”！"_s, {}},
        {u"7001"_s, [](auto &m) { m.followsPoints = u"1"_s; }, u"“自动升级”列的“1”不是“是”或“否”！"_s, {}},
        // A message quotes the start of a cell: at most 20 characters, up to a line break.
        {u"7001"_s, [](auto &m) { m.birthday = u"1990年"_s.repeated(400); },
         u"“会员生日”列的“%1…”不是有效的日期！"_s.arg(u"1990年"_s.repeated(4)), {}},
        {u"7001"_s, [](auto &m) { m.points = u"十\n二\n三"_s; }, u"“积分”列的“十…”不是有效的数字！"_s, {}},
        {u"卡"_s.repeated(2000), [](auto &) {}, {}, card(u"卡号“%1…”已经有会员使用，不能重复导入！"_s.arg(u"卡"_s.repeated(20)))},
        {u"7001"_s, [](auto &) {}, {}, card(u"卡号“7001”已经有会员使用，不能重复导入！"_s)},
        {u"0999"_s, [](auto &) {}, {}, card(u"卡号“0999”：此卡号已经被更换，不能使用！"_s)},
        {u"0888"_s, [](auto &) {}, {}, card(u"卡号“0888”：此卡号下还有积分增减记录，不能使用！"_s)},
    };
    for (const Case &k : cases) {
        ledger::ImportedMember m = sheetRow(k.card);
        k.change(m);
        for (const auto &step : std::vector<std::function<void()>>{
                 [&] { ledger::checkImportedMember(db(), m); }, [&] { ledger::importMember(db(), m); }}) {
            QString error;
            Refused refusal;
            try {
                refusal = refusalOf(step);
            } catch (const data::DbError &e) {
                error = e.text();
            }
            EXPECT_EQ(error, k.error) << k.card.toStdString();
            EXPECT_EQ(refusal, k.refusal);
        }
    }
    EXPECT_EQ(count(u"会员卡信息"_s), 2);
    EXPECT_FALSE(db().inTransaction());
}
