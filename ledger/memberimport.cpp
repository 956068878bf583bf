#include "ledger/memberimport.h"

#include "data/connection.h"
#include "data/dberror.h"
#include "data/memberbook.h"
#include "data/values.h"
#include "ledger/cards.h"
#include "ledger/members.h"
#include "ledger/refusal.h"
#include "ledger/rows.h"

#include <QRegularExpression>
#include <algorithm>

namespace ledger {

namespace {
// The column titles the errors name.
QString header(int column) { return QString::fromUtf16(data::kMemberBookHeaders[column]); }
enum { Points = 3, Balance = 4, Birthday = 8, Joined = 16 };

// The start of a cell, as a message quotes it: a whole cell of a few
// thousand characters or many lines would make the message box taller than
// the screen.
QString quoted(const QString &cell)
{
    constexpr qsizetype kShown = 20;
    qsizetype end = cell.indexOf(u'\n');
    if (const qsizetype cr = cell.indexOf(u'\r'); cr >= 0 && (end < 0 || cr < end))
        end = cr;
    if (end < 0 || end > kShown)
        end = std::min(cell.size(), kShown);
    return end < cell.size() ? cell.left(end) + u'…' : cell;
}

// A date as a sheet holds it: the short form "2024-3-5" or "2024/3/5", or a
// date cell (a date-time cell keeps its time after a blank).
QDate readDate(const QString &text, const QDate &today, int column)
{
    if (text.isEmpty())
        return today;
    static const QRegularExpression re(QStringLiteral("^(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})(?:\\s.*)?$"));
    const QRegularExpressionMatch m = re.match(text);
    const QDate d = m.hasMatch() ? QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()) : QDate();
    if (!d.isValid())
        throw data::DbError(QStringLiteral("“%1”列的“%2”不是有效的日期！").arg(header(column), quoted(text)));
    return d;
}

double readNumber(const QString &text, int column)
{
    if (text.isEmpty())
        return 0;
    if (!data::isNumber(text))
        throw data::DbError(QStringLiteral("“%1”列的“%2”不是有效的数字！").arg(header(column), quoted(text)));
    return data::toNumber(text);
}

// A flag as the member hub exports it; an empty cell is "否".
bool readYesNo(const QString &text, const QString &title)
{
    const QString flag = text.trimmed();
    if (flag.isEmpty() || flag == QStringLiteral("否"))
        return false;
    if (flag == QStringLiteral("是"))
        return true;
    throw data::DbError(QStringLiteral("“%1”列的“%2”不是“是”或“否”！").arg(title, quoted(text)));
}

struct Values {
    double points, balance;
    QDate birthday, joined;
    bool lost, followsPoints;
};

Values checked(data::Connection &c, const ImportedMember &m)
{
    const Values v{readNumber(m.points, Points),
                   readNumber(m.balance, Balance),
                   readDate(m.birthday, m.today, Birthday),
                   readDate(m.joined, m.today, Joined),
                   readYesNo(m.lost, data::hubLostTitle()),
                   readYesNo(m.followsPoints, data::hubFollowsPointsTitle())};
    if (cardHeld(c, m.card))
        throw Refusal(QStringLiteral("卡号“%1”已经有会员使用，不能重复导入！").arg(quoted(m.card)), Field::Card);
    try {
        checkNumberUnused(c, m.card);
    } catch (const Refusal &r) {
        throw Refusal(QStringLiteral("卡号“%1”：%2").arg(quoted(m.card), r.text()), Field::Card);
    }
    return v;
}
} // namespace

void checkImportedMember(data::Connection &c, const ImportedMember &m) { checked(c, m); }

void importMember(data::Connection &c, const ImportedMember &m)
{
    data::Transaction tx(c);
    const Values v = checked(c, m);
    MemberDetails d;
    d.card = m.card;
    d.type = m.type;
    d.name = m.name;
    d.followsPoints = v.followsPoints;
    d.sex = m.sex;
    d.birthday = v.birthday;
    d.occupation = m.occupation;
    d.address = m.address;
    d.phone = m.phone;
    d.mobile = m.mobile;
    d.email = m.email;
    d.idType = m.idType;
    d.idNumber = m.idNumber;
    d.joined = v.joined;
    d.notes = m.notes;
    d.photo = m.photo;
    insertMember(c, d, {v.points, v.balance, m.password, m.introducer, m.introducerName, v.lost});
    tx.commit();
}

} // namespace ledger
