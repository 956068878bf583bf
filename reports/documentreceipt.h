#pragma once
#include "reports/receiptdata.h"
#include "reports/receiptlayout.h"

// The receipts of the documents with lines, the sale and the redemption: one
// layout per paper, which each window fills with what it prints.
namespace reports {

// A label and its value.
struct Field {
    QString label;
    QString value;
};
// One printed line of fields: a field across the width, or two side by side
// on 120 and 76 mm. On 58 mm every field takes a line of its own.
using Fields = QList<Field>;

// A column of the document's lines: its head and where it stands. A name
// wraps in its column; a number keeps to one line, in a smaller font where it
// is wider than its column: a customer must not read 10648.3 for 10648.341.
struct LineColumn {
    enum Kind { Number, Name };
    QString head;
    double left;
    double width;
    Qt::Alignment align;
    Kind kind = Number;
};

struct DocumentReceipt {
    QString title;             // the print job's name
    QString heading;           // beside the operator; alone on 58 mm
    QList<Fields> member;      // under the heading: the card, the member
    QList<LineColumn> columns; // the line number's, then one per line field
    QStringList lineFields;    // what a line prints after its number
    Fields total;              // under the rule that closes the lines; none: the rule alone
    QList<Fields> summary;     // then the print time and the footer
};

// What the sale and the redemption print of their document: the first
// journal row's fields (the member's own row), the card's after the save.
struct DocumentFields {
    explicit DocumentFields(const ReceiptData &d);
    QString cardNo;
    QString memberName;
    QString cardType;
    QString pointsChange; // 增减积分: earned by a sale, negative for a redemption
    QString points;       // the card's points
    QString balance;      // the card's stored value (卡内金额)
    QString totalSpent;   // 总金额, every sale of the card
    QString sum;          // the sale's: the lines' 消费金额
    QString cash;         // the redemption's: 返现金
};

// Top to bottom: the greeting with the shop name, the heading with the
// operator (the first journal row's 经手人), the member's fields, the column
// heads over one numbered line per row of the document, the total, the
// summary, the operator again on 58 mm, the print time and the footer.
platform::Report documentReceipt(Paper paper, const ReceiptData &d, const DocumentReceipt &receipt);

} // namespace reports
