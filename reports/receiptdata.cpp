/*
 * Turns shared-query rows into ReceiptRows whose fields are found without regard to case. Each key
 * is lower-cased once when a row is built, and each requested name is lower-cased on lookup. text
 * and number convert values through the data layer's helpers.
 */
#include "reports/receiptdata.h"

#include "data/sharedquery.h"
#include "data/values.h"

#include <cmath>

namespace reports {

ReceiptRow::ReceiptRow(QVariantMap fields)
{
    // Keys differing only in case collapse into one; the one later in the map's key order wins.
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        m_fields.insert(it.key().toLower(), it.value());
}

ReceiptRow ReceiptRow::current(const data::SharedQuery &q)
{
    QVariantMap fields;
    // At the end of the query the row stays empty, so isEmpty() is true.
    if (!q.eof())
        for (const QString &f : q.fieldNames())
            fields.insert(f, q.value(f));
    return ReceiptRow(fields);
}

QList<ReceiptRow> ReceiptRow::all(const data::SharedQuery &q)
{
    QList<ReceiptRow> rows;
    const QStringList names = q.fieldNames();
    q.forEachRow([&](const QVariantList &values) {
        QVariantMap fields;
        // A row with fewer values than names leaves the remaining fields out.
        for (int i = 0; i < names.size() && i < values.size(); ++i)
            fields.insert(names[i], values[i]);
        rows << ReceiptRow(fields);
    });
    return rows;
}

QString ReceiptRow::text(const QString &field) const { return data::variantText(m_fields.value(field.toLower())); }

double ReceiptRow::number(const QString &field) const
{
    return data::variantNumber(m_fields.value(field.toLower()));
}

QString ReceiptData::sumOfLines(const QString &field) const
{
    // Whole millionths, so 0.1 + 0.2 prints 0.3.
    double sum = 0;
    // For example, 0.1 and 0.2 add as 100000 + 200000 = 300000, which divides back to exactly 0.3.
    for (const ReceiptRow &r : lines)
        sum += std::round(r.number(field) * 1e6);
    return data::formatNumber(sum / 1e6);
}

QString ReceiptData::preparedText() const { return preparedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

} // namespace reports
