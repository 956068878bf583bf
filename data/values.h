#pragma once
#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>

// Conversions between what the windows show, what they compute and what the
// database stores. One place, so every window stores and shows alike.
namespace data {

// Reads a number typed in a box. Leading and trailing blanks are allowed; any
// other text, and any size of 10^12 or more, raises DbError with a clear message.
double toNumber(const QString &text);
// Reads a whole number in the same strict way.
qint64 toInteger(const QString &text);
// True when `text` reads as a number.
bool isNumber(const QString &text);

// A number as the windows write it back: at most 15 significant digits,
// no trailing zeros ("12.5", "3", "-7.25").
QString formatNumber(double value);

// Storage forms: dates as yyyy-MM-dd, times as HH:mm:ss.
QString dateText(const QDate &d);
QString timeText(const QTime &t);
QDate dateFromText(const QString &stored);
// How a stored date or time is shown.
QString showDate(const QString &stored);
QString showTime(const QString &stored);

// A database value as the windows read it by name: null reads as empty text,
// a floating value in the 15-digit form.
QString variantText(const QVariant &v);
double variantNumber(const QVariant &v);
bool variantYesNo(const QVariant &v);

} // namespace data
