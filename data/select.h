#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

namespace data {

class Connection;

// One row of a read, its values by place or by column name (as the windows
// read fields: null reads as empty text, 0 or false).
class Row {
public:
    Row() = default;
    Row(QStringList names, QVariantList values) : m_names(std::move(names)), m_values(std::move(values)) {}

    bool isEmpty() const { return m_values.isEmpty(); }
    int size() const { return int(m_values.size()); }
    // A column that the row lacks reads as NULL.
    QVariant value(int column) const;
    QVariant value(const QString &field) const;
    QString text(const QString &field) const;
    double number(const QString &field) const;
    bool yesNo(const QString &field) const;

private:
    QStringList m_names;
    QVariantList m_values;
};

// Every row of a read, the statement (leased from the connection's cache)
// finished before returning: no read is left open on tables the SMS gateway
// writes. `values` go to the statement's parameters in order.
std::vector<Row> selectRows(Connection &c, const QString &sql, const QVariantList &values = {});

// The first row's first `columns` values (all of them: -1), without names;
// nothing when there is no row. For the reads made on every card lookup.
std::optional<std::vector<QVariant>> firstRow(Connection &c, const QString &sql, const QVariantList &values = {},
                                              int columns = -1);

// The first row's first value; nothing when there is no row.
std::optional<QVariant> firstValue(Connection &c, const QString &sql, const QVariantList &values = {});

// Whether the read gives any row.
bool anyRow(Connection &c, const QString &sql, const QVariantList &values = {});

} // namespace data
