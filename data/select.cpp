/*
 * Reads query results into plain values through a Statement, which is finished by the time each
 * function returns. Row pairs the column names with one row's values. selectRows copies every row.
 * firstRow and firstValue stop after the first row, and anyRow only steps once. The column names
 * are read once per statement and handed to each Row of the result.
 */
#include "data/select.h"

#include "data/statements.h"
#include "data/values.h"

namespace data {

QVariant Row::value(int column) const
{
    // A column outside the row reads as null instead of failing, so a caller reading column 3 of a
    // two-column row gets nullValue().
    return column >= 0 && column < m_values.size() ? m_values[column] : nullValue();
}

QVariant Row::value(const QString &field) const
{
    // Linear, case-insensitive search where the first match wins, so a later column with the same
    // name cannot be reached by name.
    for (int i = 0; i < m_names.size(); ++i)
        if (m_names[i].compare(field, Qt::CaseInsensitive) == 0)
            return m_values.value(i, nullValue());
    return nullValue();
}

QString Row::text(const QString &field) const { return variantText(value(field)); }
double Row::number(const QString &field) const { return variantNumber(value(field)); }
bool Row::yesNo(const QString &field) const { return variantYesNo(value(field)); }

std::vector<Row> selectRows(Connection &c, const QString &sql, const QVariantList &values)
{
    Statement st(c, sql);
    st.bind(values);
    const int n = st.columns();
    QStringList names;
    names.reserve(n);
    for (int i = 0; i < n; ++i)
        names << st.columnName(i);
    std::vector<Row> rows;
    while (st.next()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row.append(st.value(i));
        rows.emplace_back(names, std::move(row));
    }
    return rows;
}

std::optional<std::vector<QVariant>> firstRow(Connection &c, const QString &sql, const QVariantList &values,
                                              int columns)
{
    Statement st(c, sql);
    st.bind(values);
    if (!st.next())
        return std::nullopt;
    // With columns = -1 every column is read; firstValue passes 1, so only column 0 is fetched.
    const int n = columns < 0 ? st.columns() : columns;
    std::vector<QVariant> row;
    row.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        row.push_back(st.value(i));
    return row;
}

std::optional<QVariant> firstValue(Connection &c, const QString &sql, const QVariantList &values)
{
    const auto row = firstRow(c, sql, values, 1);
    if (!row)
        return std::nullopt;
    return row->front();
}

bool anyRow(Connection &c, const QString &sql, const QVariantList &values)
{
    Statement st(c, sql);
    st.bind(values);
    // Only one step is taken, and the statement is finished when st leaves scope, so a large
    // result costs no more than one row.
    return st.next();
}

} // namespace data
