#include "ledger/sale.h"

#include "data/connection.h"
#include "data/dberror.h"
#include "data/select.h"
#include "data/values.h"
#include "ledger/cardvalues.h"
#include "ledger/docnumber.h"
#include "ledger/journal.h"
#include "ledger/refusal.h"
#include "ledger/rows.h"
#include "ledger/smstext.h"
#include "platform/clock.h"

namespace ledger {

namespace {

const QString kSaleReason = QStringLiteral("购物消费");
const QString kTeamShare = QStringLiteral("团队贡献");

// The card went between the lookup and the save: the plain box the failed
// update gave.
Refusal cardGone() { return Refusal(noSuchCardText()).plainBox(); }

void changeOne(data::Connection &c, CardValue value, const QString &card, double change)
{
    if (!addToCard(c, value, card, change))
        throw cardGone();
}

// A card's row as the save reads it, once, inside its transaction; the points
// it adds are kept here so that the type walk needs no second read.
struct HeldCard {
    bool found = false;
    QString type, name, password;
    double balance = 0;
    QVariant points; // null stays null through 积分 + n, as in SQL
    bool follows = false;

    void add(double n)
    {
        if (!points.isNull())
            points = shownSum(points.toDouble(), n);
    }
};

HeldCard readCard(data::Connection &c, const QString &card)
{
    HeldCard h;
    const auto row = data::firstRow(
        c, QStringLiteral("SELECT 会员卡类别, 会员姓名, 储值卡密码, 卡内金额, 积分, 变卡 FROM 会员卡信息 WHERE 卡号 = ?"),
        {card}, 6);
    if (!row)
        return h;
    const std::vector<QVariant> &r = *row;
    h.found = true;
    h.type = data::variantText(r[0]);
    h.name = data::variantText(r[1]);
    h.password = data::variantText(r[2]);
    h.balance = data::variantNumber(r[3]);
    h.points = r[4].isNull() ? QVariant() : QVariant(data::variantNumber(r[4]));
    h.follows = data::variantYesNo(r[5]);
    return h;
}

// A card that follows its points takes the type of its points after this
// sale; the walk's bounds are read once for both cards.
void followPoints(data::Connection &c, const QString &card, const HeldCard &held,
                  std::optional<std::vector<TypeBound>> &bounds)
{
    if (!held.found || !held.follows)
        return;
    if (!bounds)
        bounds = readTypeBounds(c);
    const QString type = typeForPoints(*bounds, held.points.isNull() ? 0.0 : held.points.toDouble());
    if (!type.isEmpty() && type != held.type)
        c.exec(QStringLiteral("UPDATE 会员卡信息 SET 会员卡类别 = ? WHERE 卡号 = ?"), {type, card});
}

} // namespace

SaleSettings saleSettingsOf(const data::Row &row)
{
    SaleSettings s;
    if (row.isEmpty())
        return s;
    s.sendSms = row.yesNo(QStringLiteral("发送消费短信"));
    s.smsHead = row.text(QStringLiteral("消费短信"));
    const QString contribution = row.text(QStringLiteral("贡献"));
    s.contribution = contribution.isEmpty() ? 0 : data::toNumber(contribution);
    return s;
}

SaleSettings readSaleSettings(data::Connection &c)
{
    const auto rows = data::selectRows(c, QStringLiteral("SELECT 发送消费短信, 消费短信, 贡献 FROM 系统设置"));
    return rows.empty() ? SaleSettings{} : saleSettingsOf(rows.front());
}

void checkLines(const Sale &sale)
{
    for (size_t i = 0; i < sale.lines.size(); ++i)
        if (sale.lines[i].category.isEmpty() != sale.lines[i].code.isEmpty())
            throw Refusal(QStringLiteral("请将商品表格填写完整！"), Field::Lines).atLine(int(i));
}

SaleRules checkSale(data::Connection &c, const Sale &sale, const SaleSettings &settings)
{
    checkLines(sale);
    SaleRules rules;
    rules.type = readCardType(c, sale.cardType);
    rules.settings = settings;
    rules.amount = data::toNumber(sale.amount);
    rules.factor = data::toNumber(sale.factor);
    rules.points = rules.type.found && rules.type.points && !sale.points.isEmpty() ? data::toNumber(sale.points) : 0;
    for (const SaleLine &l : sale.lines)
        if (!l.category.isEmpty() && !l.amount.isEmpty()) {
            data::toNumber(l.quantity);
            data::toNumber(l.amount);
        }
    if (sale.storedValue && !rules.type.storedValue)
        throw Refusal(QStringLiteral("对不起！本卡无“储值”功能！"));
    return rules;
}

QString recordSale(data::Connection &c, const Sale &sale)
{
    checkLines(sale);
    const SaleSettings settings = readSaleSettings(c);
    return recordSale(c, sale, checkSale(c, sale, settings));
}

QString recordSale(data::Connection &c, const Sale &sale, const SaleRules &n)
{
    const CardType &type = n.type;
    const QString date = data::dateText(platform::today());
    const QString time = data::timeText(platform::now().time());

    QString goodsNames;
    bool anyLine = false;
    for (const SaleLine &l : sale.lines)
        if (!l.category.isEmpty()) {
            goodsNames += u' ' + l.name;
            anyLine = true;
        }

    data::Transaction t(c);
    // The card may have been renumbered or deleted since the lookup; this one
    // read also gives the password, the balance and the points the save changes.
    HeldCard member = readCard(c, sale.card);
    if (!member.found)
        throw cardGone();
    if (sale.storedValue && type.needsPassword && member.password != sale.password.value_or(QString()))
        throw Refusal(QStringLiteral("储值卡密码不正确，无法使用！"));
    const QString document = takeDocumentNumber(c);

    if (!sale.storedValue) {
        addTakings(c, n.amount, date, time, QStringLiteral("现金"), sale.operatorName);
    } else {
        // On the values as shown: a balance of 0.1 built from float updates pays 0.1.
        if (shownSum(member.balance, -n.amount) < 0)
            throw Refusal(QStringLiteral("卡内金额不足，请先充值再继续使用！"));
        changeOne(c, CardValue::Balance, sale.card, -n.amount);
        addSwipe(c, {.card = sale.card, .memberName = sale.memberName, .document = document, .note = sale.note,
                     .amount = n.amount, .date = date, .time = time, .operatorName = sale.operatorName});
    }

    const bool earns = type.found && type.points;
    JournalRow row{.cardType = sale.cardType, .memberName = sale.memberName, .card = sale.card,
                   .document = document, .points = n.points, .reason = kSaleReason, .date = date, .time = time,
                   .operatorName = sale.operatorName, .note = sale.note};
    if (earns) {
        changeOne(c, CardValue::Points, sale.card, n.points);
        member.add(n.points);
    } else {
        row.goods = goodsNames; // a type without points records what was bought instead
    }
    addJournal(c, row);

    // The introducer's row, read once (the member's own when the card names itself).
    const bool selfIntroduced = !sale.introducer.isEmpty() && sale.introducer == sale.card;
    HeldCard introducer;
    if (!sale.introducer.isEmpty() && !selfIntroduced)
        introducer = readCard(c, sale.introducer);
    HeldCard &intro = selfIntroduced ? member : introducer;
    if (n.settings.contribution > 0 && !sale.introducer.isEmpty()) {
        const double share = earns ? n.points * n.settings.contribution : 0.0;
        // An introducer number no member holds gains nothing; its row is still written.
        if (earns) {
            addToCard(c, CardValue::Points, sale.introducer, share);
            intro.add(share);
        }
        addJournal(c, {.cardType = intro.type, .memberName = intro.name, .card = sale.introducer,
                       .document = document, .points = share, .reason = kTeamShare, .date = date, .time = time,
                       .operatorName = sale.operatorName, .note = sale.note});
    }

    const QString payment = sale.storedValue ? QStringLiteral("储值卡") : QStringLiteral("现金");
    auto salesRow = [&](const QString &goods, std::optional<std::pair<QString, double>> unitAndQuantity, double money) {
        Columns columns = {{QStringLiteral("付款方式"), payment},     {QStringLiteral("移动电话"), sale.mobile},
                           {QStringLiteral("会员卡类型"), sale.cardType}, {QStringLiteral("备注"), sale.note},
                           {QStringLiteral("编号"), document},        {QStringLiteral("卡号"), sale.card},
                           {QStringLiteral("会员姓名"), sale.memberName}, {QStringLiteral("商品"), goods}};
        if (unitAndQuantity) {
            columns.emplace_back(QStringLiteral("单位"), unitAndQuantity->first);
            columns.emplace_back(QStringLiteral("数量"), unitAndQuantity->second);
        }
        columns.emplace_back(QStringLiteral("消费金额"), money);
        columns.emplace_back(QStringLiteral("增减原因"), kSaleReason);
        columns.emplace_back(QStringLiteral("日期"), date);
        columns.emplace_back(QStringLiteral("时间"), time);
        columns.emplace_back(QStringLiteral("经手人"), sale.operatorName);
        insertRow(c, QStringLiteral("消费记录"), columns);
    };
    if (!anyLine) {
        salesRow(QStringLiteral("无商品"), std::nullopt, n.amount);
    } else {
        for (const SaleLine &l : sale.lines)
            if (!l.category.isEmpty() && !l.amount.isEmpty())
                salesRow(l.name, std::make_pair(l.unit, data::toNumber(l.quantity)),
                         data::toNumber(l.amount) * n.factor);
    }

    // Cards that follow their points take the type of their stored points
    // after this sale (read in this transaction, so changes made elsewhere
    // since the lookup count).
    std::optional<std::vector<TypeBound>> bounds;
    followPoints(c, sale.card, member, bounds);
    if (!sale.introducer.isEmpty() && !selfIntroduced)
        followPoints(c, sale.introducer, introducer, bounds);

    if (n.settings.sendSms && !sale.mobile.isEmpty())
        queueSms(c, sale.mobile,
                 saleSmsText(n.settings.smsHead, sale.card, sale.memberName, sale.amount,
                             data::formatNumber(n.points)));
    t.commit();
    return document;
}

} // namespace ledger
