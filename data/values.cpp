#include "data/values.h"

#include "data/dberror.h"

#include <QLocale>
#include <cmath>

namespace data {

namespace {
// Money, points and quantities stay well inside what a REAL holds exactly to
// the cent; 10^12 and more is a typing or import error, not an amount.
constexpr double kLargestTyped = 1e12;

bool parseNumber(const QString &text, double &out)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // Only plain decimal notation (with an optional exponent); no hex, inf or nan.
    for (QChar c : t)
        if (!(c.isDigit() && c.unicode() < 128) && c != u'.' && c != u'-' && c != u'+' && c != u'e' && c != u'E')
            return false;
    bool ok = false;
    out = QLocale::c().toDouble(t, &ok);
    return ok && std::isfinite(out);
}

bool parseTyped(const QString &text, double &out)
{
    return parseNumber(text, out) && std::fabs(out) < kLargestTyped;
}
} // namespace

double toNumber(const QString &text)
{
    double v = 0;
    if (!parseTyped(text, v))
        throw DbError(QStringLiteral("“%1”不是有效的数字！").arg(text));
    return v;
}

qint64 toInteger(const QString &text)
{
    bool ok = false;
    const qint64 v = QLocale::c().toLongLong(text.trimmed(), &ok);
    if (!ok)
        throw DbError(QStringLiteral("“%1”不是有效的整数！").arg(text));
    return v;
}

bool isNumber(const QString &text)
{
    double v = 0;
    return parseTyped(text, v);
}

QString formatNumber(double value)
{
    if (value == 0)
        return QStringLiteral("0"); // also for -0
    QString s = QString::number(value, 'g', 15);
    return s;
}

QString dateText(const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString(); }
QString timeText(const QTime &t) { return t.isValid() ? t.toString(QStringLiteral("HH:mm:ss")) : QString(); }

namespace {
// The stored form "yyyy-MM-dd" read without the format parser (every card
// lookup shows two dates); anything else goes to the parser.
bool isPlainDate(const QString &t)
{
    if (t.size() < 10 || t[4] != u'-' || t[7] != u'-')
        return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (t[i] < u'0' || t[i] > u'9')
            return false;
    return true;
}
int digits(const QString &t, int from, int n)
{
    int v = 0;
    for (int i = from; i < from + n; ++i)
        v = v * 10 + (t[i].unicode() - u'0');
    return v;
}
} // namespace

QDate dateFromText(const QString &stored)
{
    if (isPlainDate(stored)) {
        const int year = digits(stored, 0, 4);
        if (year > 0)
            return QDate(year, digits(stored, 5, 2), digits(stored, 8, 2));
    }
    return QDate::fromString(stored.left(10), QStringLiteral("yyyy-MM-dd"));
}

QString showDate(const QString &stored)
{
    // A valid stored date shows as its own first ten characters.
    if (isPlainDate(stored) && dateFromText(stored).isValid())
        return stored.left(10);
    const QDate d = dateFromText(stored);
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : stored;
}

QString showTime(const QString &stored) { return stored; }

QString variantText(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return {};
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return formatNumber(v.toDouble());
    return v.toString();
}

double variantNumber(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return 0;
    if (v.typeId() == QMetaType::QString) {
        double out = 0;
        return parseNumber(v.toString(), out) ? out : 0;
    }
    return v.toDouble();
}

bool variantYesNo(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return false;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        return s == u"1" || s.compare(u"true", Qt::CaseInsensitive) == 0 || s == u"是";
    }
    return v.toLongLong() != 0;
}

} // namespace data
