#pragma once
#include "platform/report.h"

#include <QStringList>
#include <QVariantList>

// The two A4 lists of the daily reminder: birthdays ahead (RMReport1) and
// lapsed members (RMReport2). `rows` hold the four shown fields of each row
// (卡号, 会员姓名, 移动电话 and the date column) as text.
namespace reports::tixing {

platform::Report RMReport1(const QString &days, const QList<QStringList> &rows);
platform::Report RMReport2(const QString &months, const QList<QStringList> &rows);

} // namespace reports::tixing
