#include "ledger/sale.h"

#include "data/connection.h"
#include "data/dberror.h"
#include "data/values.h"
#include "ledger/docnumber.h"
#include "ledger/journal.h"
#include "ledger/refusal.h"
#include "ledger/rows.h"
#include "ledger/select.h"
#include "ledger/smstext.h"
#include "platform/environment.h"

#include <cmath>

namespace ledger {

namespace {

const QString kSaleReason = QStringLiteral("购物消费");
const QString kTeamShare = QStringLiteral("团队贡献");

qint64 cents(double money) { return std::llround(money * 100.0); }

struct SaleSettings {
    bool sendSms = false;
    QString smsHead;
    double contribution = 0;
};

SaleSettings readSettings(data::Connection &c)
{
    SaleSettings s;
    const auto rows = selectRows(c, QStringLiteral("SELECT 发送消费短信, 消费短信, 贡献 FROM 系统设置"));
    if (rows.empty())
        return s;
    s.sendSms = yesNoOf(rows.front(), QStringLiteral("发送消费短信"));
    s.smsHead = textOf(rows.front(), QStringLiteral("消费短信"));
    const QString contribution = textOf(rows.front(), QStringLiteral("贡献"));
    s.contribution = contribution.isEmpty() ? 0 : data::toNumber(contribution);
    return s;
}

// The numbers of a sale, read before anything is written.
struct Numbers {
    double amount = 0;
    double factor = 1;
    double points = 0;
    SaleSettings settings;
};

Numbers readNumbers(data::Connection &c, const Sale &sale, const CardType &type)
{
    Numbers n;
    n.settings = readSettings(c);
    n.amount = data::toNumber(sale.amount);
    n.factor = data::toNumber(sale.factor);
    n.points = type.found && type.points && !sale.points.isEmpty() ? data::toNumber(sale.points) : 0;
    return n;
}

void changeOne(data::Connection &c, const QString &sql, const QVariantList &values)
{
    if (c.exec(sql, values) != 1)
        throw data::DbError(QStringLiteral("此卡号不存在！"));
}

} // namespace

CardType checkSale(data::Connection &c, const Sale &sale)
{
    for (size_t i = 0; i < sale.lines.size(); ++i)
        if (sale.lines[i].category.isEmpty() != sale.lines[i].code.isEmpty())
            throw Refusal(QStringLiteral("请将商品表格填写完整！"), int(i));
    const CardType type = readCardType(c, sale.cardType);
    const Numbers n = readNumbers(c, sale, type);
    for (const SaleLine &l : sale.lines)
        if (!l.category.isEmpty() && !l.amount.isEmpty()) {
            data::toNumber(l.quantity);
            data::toNumber(l.amount);
        }
    if (sale.storedValue && !type.storedValue)
        throw Refusal(QStringLiteral("对不起！本卡无“储值”功能！"));
    return type;
}

QString recordSale(data::Connection &c, const Sale &sale)
{
    const CardType type = checkSale(c, sale);
    const Numbers n = readNumbers(c, sale, type);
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
    // The card may have been renumbered or deleted since the lookup.
    if (!cardExists(c, sale.card))
        throw data::DbError(QStringLiteral("此卡号不存在！"));
    if (sale.storedValue && type.needsPassword) {
        const auto rows = selectRows(c, QStringLiteral("SELECT 储值卡密码 FROM 会员卡信息 WHERE 卡号 = ?"), {sale.card});
        if (textOf(rows.front(), QStringLiteral("储值卡密码")) != sale.password.value_or(QString()))
            throw Refusal(QStringLiteral("储值卡密码不正确，无法使用！"));
    }
    const QString document = takeDocumentNumber(c);

    if (!sale.storedValue) {
        addTakings(c, n.amount, date, time, QStringLiteral("现金"), sale.operatorName);
    } else {
        const auto rows = selectRows(c, QStringLiteral("SELECT 卡内金额 FROM 会员卡信息 WHERE 卡号 = ?"), {sale.card});
        // Money compares at cent precision: 0.1 built from float updates pays 0.1.
        if (cents(numberOf(rows.front(), QStringLiteral("卡内金额"))) < cents(n.amount))
            throw Refusal(QStringLiteral("卡内金额不足，请先充值再继续使用！"));
        changeOne(c, QStringLiteral("UPDATE 会员卡信息 SET 卡内金额 = 卡内金额 - ? WHERE 卡号 = ?"), {n.amount, sale.card});
        addSwipe(c, {.card = sale.card, .memberName = sale.memberName, .document = document, .note = sale.note,
                     .amount = n.amount, .date = date, .time = time, .operatorName = sale.operatorName});
    }

    const bool earns = type.found && type.points;
    JournalRow member{.cardType = sale.cardType, .memberName = sale.memberName, .card = sale.card,
                      .document = document, .points = n.points, .reason = kSaleReason, .date = date, .time = time,
                      .operatorName = sale.operatorName, .note = sale.note};
    if (earns)
        changeOne(c, QStringLiteral("UPDATE 会员卡信息 SET 积分 = 积分 + ? WHERE 卡号 = ?"), {n.points, sale.card});
    else
        member.goods = goodsNames; // a type without points records what was bought instead
    addJournal(c, member);

    if (n.settings.contribution > 0 && !sale.introducer.isEmpty()) {
        const double share = earns ? n.points * n.settings.contribution : 0.0;
        // An introducer number no member holds gains nothing; its row is still written.
        if (earns)
            c.exec(QStringLiteral("UPDATE 会员卡信息 SET 积分 = 积分 + ? WHERE 卡号 = ?"), {share, sale.introducer});
        const auto rows = selectRows(c, QStringLiteral("SELECT 会员卡类别, 会员姓名 FROM 会员卡信息 WHERE 卡号 = ?"),
                                     {sale.introducer});
        addJournal(c, {.cardType = rows.empty() ? QString() : textOf(rows.front(), QStringLiteral("会员卡类别")),
                       .memberName = rows.empty() ? QString() : textOf(rows.front(), QStringLiteral("会员姓名")),
                       .card = sale.introducer, .document = document, .points = share, .reason = kTeamShare,
                       .date = date, .time = time, .operatorName = sale.operatorName, .note = sale.note});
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
    // after this sale, so changes made elsewhere since the lookup count.
    followPoints(c, sale.card);
    if (!sale.introducer.isEmpty())
        followPoints(c, sale.introducer);

    if (n.settings.sendSms && !sale.mobile.isEmpty())
        queueSms(c, sale.mobile,
                 saleSmsText(n.settings.smsHead, sale.card, sale.memberName, sale.amount,
                             data::formatNumber(n.points)));
    t.commit();
    return document;
}

} // namespace ledger
