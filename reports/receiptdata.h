#pragma once
#include "platform/report.h"

#include <QDateTime>
#include <QList>
#include <QVariantMap>
#include <functional>

namespace data {
class SharedQuery;
}

// What a receipt template reads when it is prepared: the rows of its report
// data sets and the few boxes of its window that it names.
namespace reports {

// One row of a data set; fields by name (ignoring case), read as the
// windows read them (numbers in the 15-digit form, null as empty text).
class ReceiptRow {
public:
    ReceiptRow() = default;
    explicit ReceiptRow(QVariantMap fields);
    // The current row of an open query; an empty row at its end.
    static ReceiptRow current(const data::SharedQuery &q);
    // Every row of an open query, in its order.
    static QList<ReceiptRow> all(const data::SharedQuery &q);

    QString text(const QString &field) const;
    double number(const QString &field) const;
    bool isEmpty() const { return m_fields.isEmpty(); }

private:
    QVariantMap m_fields; // keys in lower case
};

// The boxes the top-up receipts read by form and component name: for the
// recharge chongzhi.Edit2, Edit3, Edit4, Edit5, Edit1; for the new member
// xinzenghuiyuan.Edit1, Edit2, Edit4, Edit14, Edit13.
struct TopUpBoxes {
    QString cardNo;
    QString memberName;
    QString amount;   // the top-up
    QString received; // the money taken
    QString operatorName;
};

struct ReceiptData {
    ReceiptRow settings;       // RMDBDataSet1: the 系统设置 row
    ReceiptRow card;           // RMDBDataSet2: the card's 会员卡信息 row
    QList<ReceiptRow> journal; // RMDBDataSet3: the document's 流水记录 rows
    QList<ReceiptRow> lines;   // RMDBDataSet4: the document's lines
    ReceiptRow total;          // RMDBDataSet5: 总金额, the card's total spent
    TopUpBoxes boxes;
    QDateTime preparedAt;

    // The journal fields the sale and the redemption print: the first row.
    ReceiptRow firstJournal() const { return journal.isEmpty() ? ReceiptRow() : journal.first(); }
    // The sum of one column over the lines, as the report's SUM gives it.
    QString sumOfLines(const QString &field) const;
    // The date and time the receipt was prepared, as printed.
    QString preparedText() const;
};

// A window's three receipt templates, by paper width: RMReport1 for "120",
// RMReport2 for "76", RMReport3 for "58".
using ReceiptTemplate = std::function<platform::Report(const ReceiptData &)>;
struct ReceiptTemplates {
    ReceiptTemplate RMReport1;
    ReceiptTemplate RMReport2;
    ReceiptTemplate RMReport3;
};

} // namespace reports
