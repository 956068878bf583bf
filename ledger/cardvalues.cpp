#include "ledger/cardvalues.h"

#include "data/connection.h"
#include "data/select.h"
#include "data/values.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace ledger {

namespace {

// Further places than this are below anything a card holds.
constexpr int kMostPlaces = 30;

double shown(double v) { return QLocale::c().toDouble(QString::number(v, 'g', 15)); }

// The decimal places of a value's 15-digit text: 6.46 has 2, 1e-05 has 5.
int placesShown(double v)
{
    QString text = QString::number(v, 'g', 15);
    int exponent = 0;
    if (const qsizetype e = text.indexOf(u'e'); e >= 0) {
        exponent = text.mid(e + 1).toInt();
        text.truncate(e);
    }
    const qsizetype dot = text.indexOf(u'.');
    const int fraction = dot < 0 ? 0 : int(text.size() - dot - 1);
    return std::clamp(fraction - exponent, 0, kMostPlaces);
}

} // namespace

double shownSum(double a, double b)
{
    if (!std::isfinite(a) || !std::isfinite(b))
        return a + b;
    // The binary sum lies within a few units of its 15th digit of the exact
    // decimal sum, which has no more places than its more precise operand:
    // rounding to those places gives the decimal sum itself.
    const int places = std::max(placesShown(a), placesShown(b));
    const double sum = shown(QLocale::c().toDouble(QString::number(shown(a) + shown(b), 'f', places)));
    return sum == 0 ? 0.0 : sum; // never -0
}

bool addToCard(data::Connection &c, CardValue value, const QString &card, double change)
{
    const QString column = value == CardValue::Points ? QStringLiteral("积分") : QStringLiteral("卡内金额");
    // Read and written under the transaction's write lock: nothing changes between.
    const auto row = data::firstRow(c, QStringLiteral("SELECT %1 FROM 会员卡信息 WHERE 卡号 = ?").arg(column), {card}, 1);
    if (!row)
        return false;
    const QVariant held = row->front();
    if (held.isNull())
        return true;
    c.exec(QStringLiteral("UPDATE 会员卡信息 SET %1 = ? WHERE 卡号 = ?").arg(column),
           {shownSum(data::variantNumber(held), change), card});
    return true;
}

} // namespace ledger
