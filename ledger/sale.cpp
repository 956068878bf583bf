#include "ledger/sale.h"

#include "data/connection.h"
#include "data/dberror.h"
#include "data/select.h"
#include "data/sqlfunction.h"
#include "data/statements.h"
#include "data/values.h"
#include "ledger/cardpassword.h"
#include "ledger/cardvalues.h"
#include "ledger/docnumber.h"
#include "ledger/journal.h"
#include "ledger/refusal.h"
#include "ledger/rows.h"
#include "ledger/smstext.h"
#include "platform/clock.h"

#include <algorithm>
#include <array>

// The sale is the save a shop makes all day long: it changes each card in the
// one statement that also reads it back, and writes its journal rows and its
// goods lines in one statement each.
namespace ledger {

namespace {

const QString kSaleReason = QStringLiteral("购物消费");
const QString kTeamShare = QStringLiteral("团队贡献");

// The card went between the lookup and the save: the plain box the failed
// update gave.
Refusal cardGone() { return noSuchCard().plainBox(); }

// ---- the statements ----

// One of the sale's own statements, run to its end inside its transaction.
void runStatement(data::Connection &c, const QString &sql, const QVariantList &values)
{
    data::Statement st(c, sql);
    st.bind(values);
    st.run();
}

// shown_sum(value, change): a card's value changed by the decimal sum of
// cardvalues.h inside the statement that writes it. NULL stays NULL, as
// 积分 + n does in SQL.
QVariant shownSumOf(const QVariantList &a)
{
    if (a.at(0).isNull())
        return {};
    return shownSum(data::variantNumber(a.at(0)), data::variantNumber(a.at(1)));
}

// A card's row as the save holds it: read back by the statement that changed
// it, under the transaction's write lock.
struct HeldCard {
    bool found = false;
    QString type, name, password;
    QVariant balance, points; // after this save's change; NULL stays NULL
    bool follows = false;
};

// Changes a card's points and balance by the decimal sum (shown_sum, which
// the save defines on the connection; a change not given is not made) and
// reads its row back, in one statement. A card no member holds is not found.
HeldCard changeCard(data::Connection &c, const QString &card, const std::optional<double> &points,
                    const std::optional<double> &balance)
{
    static const QString returning =
        QStringLiteral(" WHERE 卡号 = ? RETURNING 会员卡类别, 会员姓名, 储值卡密码, 卡内金额, 积分, 变卡");
    static const QString readOnly =
        QStringLiteral("SELECT 会员卡类别, 会员姓名, 储值卡密码, 卡内金额, 积分, 变卡 FROM 会员卡信息 WHERE 卡号 = ?");
    static const QString pointsOnly = QStringLiteral("UPDATE 会员卡信息 SET 积分 = shown_sum(积分, ?)") + returning;
    static const QString balanceOnly = QStringLiteral("UPDATE 会员卡信息 SET 卡内金额 = shown_sum(卡内金额, ?)") + returning;
    static const QString both =
        QStringLiteral("UPDATE 会员卡信息 SET 积分 = shown_sum(积分, ?), 卡内金额 = shown_sum(卡内金额, ?)") + returning;

    QVariantList values;
    if (points)
        values << *points;
    if (balance)
        values << *balance;
    values << card;
    const QString &sql = points ? (balance ? both : pointsOnly) : (balance ? balanceOnly : readOnly);

    data::Statement st(c, sql);
    st.bind(values);
    HeldCard h;
    if (!st.next())
        return h;
    h.found = true;
    h.type = data::variantText(st.value(0));
    h.name = data::variantText(st.value(1));
    h.password = data::variantText(st.value(2));
    h.balance = st.value(3);
    h.points = st.value(4);
    h.follows = data::variantYesNo(st.value(5));
    st.run(); // to its end: the statement is finished, not just left
    return h;
}

// 流水记录 rows of a sale: the member's, then the introducer's share.
const QString kJournalRow = QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
const QString kJournal = QStringLiteral("INSERT INTO 流水记录 (会员卡类型, 会员姓名, 备注, 编号, 卡号, 商品, 增减积分, "
                                        "增减原因, 日期, 时间, 经手人) VALUES ")
                         + kJournalRow;
const QString kJournalWithShare = kJournal + QStringLiteral(", ") + kJournalRow;

// Text stored as the empty text where the value is missing.
QString orEmpty(const QString &s) { return s.isNull() ? QStringLiteral("") : s; }

// 消费记录 rows of up to kLinesAtOnce goods lines in one statement: the values
// all lines share are bound once (?1 to ?11), each line's own after them.
constexpr int kLinesAtOnce = 20;
const QString &goodsLinesSql(int lines)
{
    static std::array<QString, kLinesAtOnce + 1> texts;
    QString &sql = texts[size_t(lines)];
    if (sql.isEmpty()) {
        sql = QStringLiteral("INSERT INTO 消费记录 (付款方式, 移动电话, 会员卡类型, 备注, 编号, 卡号, 会员姓名, 商品, 单位, "
                             "数量, 消费金额, 增减原因, 日期, 时间, 经手人) VALUES ");
        for (int k = 0; k < lines; ++k) {
            const int own = 12 + 4 * k;
            sql += QStringLiteral("%1(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?%2, ?%3, ?%4, ?%5, ?8, ?9, ?10, ?11)")
                       .arg(k ? QStringLiteral(", ") : QString())
                       .arg(own)
                       .arg(own + 1)
                       .arg(own + 2)
                       .arg(own + 3);
        }
    }
    return sql;
}

// ---- the save, step by step ----

// One sale being written, inside the caller's transaction.
class SaleSave {
public:
    SaleSave(data::Connection &c, const Sale &sale, SaleRules rules)
        : m_c(c), m_sale(sale), m_rules(std::move(rules)), m_earns(m_rules.type.found && m_rules.type.points),
          m_selfIntroduced(!sale.introducer.isEmpty() && sale.introducer == sale.card),
          m_shares(m_rules.settings.contribution > 0 && !sale.introducer.isEmpty())
    {
        const QDateTime now = platform::now();
        m_date = data::dateText(now.date());
        m_time = data::timeText(now.time());
        data::defineFunction(c, "shown_sum", 2, shownSumOf);
    }

    QString write()
    {
        holdCard();
        takeNumber();
        pay();
        shareWithIntroducer();
        addJournalRows();
        addGoodsLines();
        followPoints();
        queueSaleSms();
        return m_document;
    }

private:
    // The card that was looked up: it may have been renumbered or deleted
    // since, and its password is checked here; its points and balance change
    // in the same statement.
    void holdCard()
    {
        m_member = changeCard(m_c, m_sale.card, m_earns ? std::optional(m_rules.points) : std::nullopt,
                              m_sale.storedValue ? std::optional(-m_rules.amount) : std::nullopt);
        if (!m_member.found)
            throw cardGone();
        if (m_sale.storedValue)
            checkCardPassword(m_rules.type, m_member.password, m_sale.password.value_or(QString()),
                              QStringLiteral("储值卡密码不正确，无法使用！"));
    }

    void takeNumber() { m_document = takeDocumentNumber(m_c); }

    // Cash goes into the takings; a stored-value payment is a swipe of the
    // card's balance, which may not go below 0.
    void pay()
    {
        if (!m_sale.storedValue) {
            addTakings(m_c, m_rules.amount, m_date, m_time, QStringLiteral("现金"), m_sale.operatorName);
            return;
        }
        // On the values as shown: a balance of 0.1 built from float updates pays 0.1.
        const double left = m_member.balance.isNull() ? shownSum(0, -m_rules.amount)
                                                      : data::variantNumber(m_member.balance);
        if (left < 0)
            throw Refusal(QStringLiteral("卡内金额不足，请先充值再继续使用！"));
        addSwipe(m_c, {.card = m_sale.card, .memberName = m_sale.memberName, .document = m_document,
                       .note = m_sale.note, .amount = m_rules.amount, .date = m_date, .time = m_time,
                       .operatorName = m_sale.operatorName});
    }

    // The introducer's row, read once (the member's own when the card names
    // itself); it gains the settings' share of the points. A number no member
    // holds gains nothing.
    void shareWithIntroducer()
    {
        m_share = m_earns ? m_rules.points * m_rules.settings.contribution : 0.0;
        const auto gain = m_shares && m_earns ? std::optional(m_share) : std::nullopt;
        if (m_selfIntroduced) {
            if (gain)
                m_member = changeCard(m_c, m_sale.card, gain, std::nullopt);
        } else if (!m_sale.introducer.isEmpty()) {
            m_introducer = changeCard(m_c, m_sale.introducer, gain, std::nullopt);
        }
    }

    // The points journal, in one statement: the sale's row (a type without
    // points records what was bought instead), then the introducer's share
    // when there is one. Type and name are the empty text where unknown, as
    // in every journal row.
    void addJournalRows()
    {
        QString goods;
        if (!m_earns)
            for (const SaleLine &l : m_sale.lines)
                if (!l.category.isEmpty())
                    goods += u' ' + l.name;
        QVariantList values = {orEmpty(m_sale.cardType), orEmpty(m_sale.memberName), m_sale.note, m_document,
                               m_sale.card, goods, m_rules.points, kSaleReason, m_date, m_time, m_sale.operatorName};
        if (m_shares) {
            const HeldCard &intro = m_selfIntroduced ? m_member : m_introducer;
            values << orEmpty(intro.type) << orEmpty(intro.name) << m_sale.note << m_document << m_sale.introducer
                   << QString() << m_share << kTeamShare << m_date << m_time << m_sale.operatorName;
        }
        runStatement(m_c, m_shares ? kJournalWithShare : kJournal, values);
    }

    // The sales lines: each goods line with an amount, at the discount
    // factor; a sale without goods lines is one line 无商品 of the amount due.
    void addGoodsLines()
    {
        const QVariantList shared = {m_sale.storedValue ? QStringLiteral("储值卡") : QStringLiteral("现金"),
                                     m_sale.mobile,
                                     m_sale.cardType,
                                     m_sale.note,
                                     m_document,
                                     m_sale.card,
                                     m_sale.memberName,
                                     kSaleReason,
                                     m_date,
                                     m_time,
                                     m_sale.operatorName};
        const bool anyLine = std::any_of(m_sale.lines.begin(), m_sale.lines.end(),
                                         [](const SaleLine &l) { return !l.category.isEmpty(); });
        if (!anyLine) {
            runStatement(m_c,
                         QStringLiteral("INSERT INTO 消费记录 (付款方式, 移动电话, 会员卡类型, 备注, 编号, 卡号, 会员姓名, "
                                        "商品, 消费金额, 增减原因, 日期, 时间, 经手人) "
                                        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?12, ?13, ?8, ?9, ?10, ?11)"),
                         shared + QVariantList{QStringLiteral("无商品"), m_rules.amount});
            return;
        }
        QVariantList values = shared;
        int lines = 0;
        for (const SaleLine &l : m_sale.lines) {
            if (l.category.isEmpty() || l.amount.isEmpty())
                continue;
            values << l.name << l.unit << data::toNumber(l.quantity) << data::toNumber(l.amount) * m_rules.factor;
            if (++lines == kLinesAtOnce) {
                runStatement(m_c, goodsLinesSql(lines), values);
                values = shared;
                lines = 0;
            }
        }
        if (lines > 0)
            runStatement(m_c, goodsLinesSql(lines), values);
    }

    // Cards that follow their points take the type of their stored points
    // after this sale (read in this transaction, so changes made elsewhere
    // since the lookup count); the types' bounds are read once for both.
    void followPoints()
    {
        std::optional<std::vector<TypeBound>> bounds;
        walkType(m_sale.card, m_member, bounds);
        if (!m_sale.introducer.isEmpty() && !m_selfIntroduced)
            walkType(m_sale.introducer, m_introducer, bounds);
    }

    void walkType(const QString &card, const HeldCard &held, std::optional<std::vector<TypeBound>> &bounds)
    {
        if (!held.found || !held.follows)
            return;
        if (!bounds)
            bounds = readTypeBounds(m_c);
        const QString type = typeForPoints(*bounds, held.points.isNull() ? 0.0 : data::variantNumber(held.points));
        if (!type.isEmpty() && type != held.type)
            runStatement(m_c, QStringLiteral("UPDATE 会员卡信息 SET 会员卡类别 = ? WHERE 卡号 = ?"), {type, card});
    }

    void queueSaleSms()
    {
        if (m_rules.settings.sendSms && !m_sale.mobile.isEmpty())
            queueSms(m_c, m_sale.mobile,
                     saleSmsText(m_rules.settings.smsHead, m_sale.card, m_sale.memberName, m_sale.amount,
                                 data::formatNumber(m_rules.points)));
    }

    data::Connection &m_c;
    const Sale &m_sale;
    const SaleRules m_rules;
    const bool m_earns;          // the type earns points
    const bool m_selfIntroduced; // the card names itself as its introducer
    const bool m_shares;         // the introducer's share row is written
    QString m_date, m_time, m_document;
    HeldCard m_member, m_introducer;
    double m_share = 0;
};

SaleSettings settingsOf(const QVariant &sendSms, const QVariant &smsHead, const QVariant &contribution)
{
    SaleSettings s;
    s.sendSms = data::variantYesNo(sendSms);
    s.smsHead = data::variantText(smsHead);
    const QString share = data::variantText(contribution);
    s.contribution = share.isEmpty() ? 0 : data::toNumber(share);
    return s;
}

} // namespace

SaleSettings saleSettingsOf(const data::Row &row)
{
    if (row.isEmpty())
        return {};
    return settingsOf(row.value(QStringLiteral("发送消费短信")), row.value(QStringLiteral("消费短信")),
                      row.value(QStringLiteral("贡献")));
}

SaleSettings readSaleSettings(data::Connection &c)
{
    const auto row = data::firstRow(c, QStringLiteral("SELECT 发送消费短信, 消费短信, 贡献 FROM 系统设置"), {}, 3);
    return row ? settingsOf((*row)[0], (*row)[1], (*row)[2]) : SaleSettings{};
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
    data::Transaction t(c);
    // The settings and the card type as they are under the write lock: both
    // may have changed while the window's prompt was open.
    const QString document = SaleSave(c, sale, checkSale(c, sale, readSaleSettings(c))).write();
    t.commit();
    return document;
}

} // namespace ledger
