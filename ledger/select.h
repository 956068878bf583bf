#pragma once
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace data {
class Connection;
}

namespace ledger {

// Runs a read inside a save and returns every row, with the statement
// finished: no read is left open on tables the SMS gateway writes.
std::vector<QSqlRecord> selectRows(data::Connection &c, const QString &sql, const QVariantList &values = {});

// The first row's first `columns` values, read through the statement cache
// without building a record; nothing when there is no row. For the reads made
// on every card lookup.
std::optional<std::vector<QVariant>> firstRow(data::Connection &c, const QString &sql, const QVariantList &values,
                                              int columns);

// True when a member card with this number exists.
bool cardExists(data::Connection &c, const QString &card);

// A field of a row as the windows read it: null reads as empty text, 0 or false.
QString textOf(const QSqlRecord &r, const QString &field);
double numberOf(const QSqlRecord &r, const QString &field);
bool yesNoOf(const QSqlRecord &r, const QString &field);

} // namespace ledger
