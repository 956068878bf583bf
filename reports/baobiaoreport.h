#pragma once
#include "platform/report.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The A4 list "操作人员收款报表" of the takings window (Tbaobiao): the summary
// per operator, the grand total and every takings row of the period.
namespace reports {

struct TakingsReportData {
    QString startText; // Edit101: "当天", "本月", "本年" or the first day
    QString endText;   // Edit102
    // One per operator: 经手人, 总金额.
    QList<QStringList> summary;
    QString total; // jine
    // One per takings row: 金额, 经手人, 类别, 日期, 时间.
    QList<QStringList> details;
    QDateTime printedAt;
};

platform::Report takingsReport(const TakingsReportData &d);

} // namespace reports
