/*
 * Holds the sale arithmetic: half-up rounding to two decimals done on a value's 15-digit decimal
 * text, points from an amount and a ratio, the next document number over the shared connection,
 * and item-row numbering.
 */
#include "sales/salecalc.h"

#include "data/dm1frm.h"
#include "data/values.h"
#include "ledger/docnumber.h"
#include "platform/advstringgrid.h"

#include <QLocale>
#include <cmath>

double RoundHalfUp2(double x)
{
    // Zero, negatives and NaN give 0; positive infinity comes back unchanged.
    if (!(x > 0) || !std::isfinite(x))
        return x > 0 ? x : 0;
    // The decimal value the operator sees: at most 15 significant digits.
    const QString text = QString::number(x, 'g', 15);
    if (text.contains(u'e')) // below 1e-4 or beyond 15 integer digits
        return x < 1 ? 0 : x;
    const qsizetype dot = text.indexOf(u'.');
    // With two decimals or fewer the text itself is parsed, so 0.1 + 0.2, printed as 0.3, returns
    // exactly 0.3.
    if (dot < 0 || text.size() - dot - 1 <= 2)
        return QLocale::c().toDouble(text);
    const qint64 whole = text.left(dot).toLongLong();
    const QString frac = text.mid(dot + 1);
    // Example: 2.675 prints as 2.675, so cents = 2*100 + 67 = 267, and the third digit 7 adds one,
    // giving 2.68.
    qint64 cents = whole * 100 + frac.left(2).toLongLong();
    if (frac[2].unicode() >= u'5')
        ++cents;
    return QLocale::c().toDouble(QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0')));
}

double pointsForAmount(double amount, double ratio, const QString &rule)
{
    const double quotient = QLocale::c().toDouble(QString::number(amount / ratio, 'g', 15));
    const double size = std::fabs(quotient);
    // Rounding the size keeps the sign out of it: -12.345 at ratio 1 gives -12.35.
    const double rounded = rule == u"四舍五入" ? RoundHalfUp2(size) : std::trunc(size);
    return quotient < 0 ? -rounded : rounded;
}

QString NextDocumentNumber()
{
    return ledger::nextDocumentNumber(*DM1->ADOConnection1);
}

void RenumberItemRows(platform::AdvStringGrid *grid)
{
    for (int r = 1; r < grid->rowCount(); ++r)
        grid->setCell(0, r, QString());
    for (int r = 1; r < grid->rowCount(); ++r) {
        grid->setRowHeight(r, 20);
        grid->setCell(0, r, QString::number(r));
    }
}
