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
// The stored form yyyy-MM-dd read directly: QDate::fromString with a format
// builds a parser for each call, which exports and grids of 100,000 rows
// feel. False when the text does not start with that form or names no day.
bool storedDate(const QString &stored, QDate &out)
{
    if (stored.size() < 10 || stored[4] != u'-' || stored[7] != u'-')
        return false;
    int parts[3] = {0, 0, 0};
    const int starts[3] = {0, 5, 8};
    const int ends[3] = {4, 7, 10};
    for (int p = 0; p < 3; ++p)
        for (int i = starts[p]; i < ends[p]; ++i) {
            const char16_t c = stored[i].unicode();
            if (c < u'0' || c > u'9')
                return false;
            parts[p] = parts[p] * 10 + (c - u'0');
        }
    out = QDate(parts[0], parts[1], parts[2]);
    return out.isValid();
}
} // namespace

QDate dateFromText(const QString &stored)
{
    QDate d;
    if (storedDate(stored, d))
        return d;
    return QDate::fromString(stored.left(10), QStringLiteral("yyyy-MM-dd"));
}

QString showDate(const QString &stored)
{
    QDate d;
    // Exactly the stored form: it shows as it is.
    if (stored.size() == 10 && storedDate(stored, d))
        return stored;
    d = dateFromText(stored);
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
