#pragma once
#include <QDateTime>
#include <QString>

// What the sale loop (sale_loop) saves under each document number, shared with
// the test that kills it and then checks the books: the member, the goods
// lines, the payment and the clock all follow from the number.
namespace saleloop {

// The goods the loop scans, in order, and their prices.
inline const QString kGoods[] = {QStringLiteral("6901"), QStringLiteral("6902"), QStringLiteral("6903")};
inline const double kPrices[] = {30, 20, 12.5};

inline int linesFor(qint64 document) { return 1 + int(document % 3); }
inline bool paidByCard(qint64 document) { return document % 2 == 1; }
inline double amountFor(qint64 document)
{
    double sum = 0;
    for (int k = 0; k < linesFor(document); ++k)
        sum += kPrices[k];
    return sum;
}
// Index into the members ordered by card number.
inline int memberFor(qint64 document, int members) { return int(document % members); }
// The sale's date and time: one second per document number, so each of its
// rows, the takings row too, tells which sale it belongs to.
inline QDateTime clockFor(qint64 document) { return QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addSecs(document); }

} // namespace saleloop
