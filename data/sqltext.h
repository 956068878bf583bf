#pragma once
#include <QString>
#include <optional>

// What the shared queries read from a statement's text: whether it returns
// rows, and whether it is a plain "SELECT * FROM table ..." whose rows the
// table's rowids name.
namespace data::sqltext {

// SELECT, WITH or VALUES (also in brackets).
bool isSelect(const QString &sql);
// Without surrounding blanks and trailing semicolons.
QString stripped(QString sql);
// An identifier in double quotes.
QString quoted(const QString &identifier);

// "SELECT * FROM table [WHERE ...] [ORDER BY ...]" and nothing else.
struct KeyedSelect {
    QString table;   // unquoted
    QString where;   // the condition, without WHERE (may be empty)
    QString orderBy; // the terms, without ORDER BY (may be empty)
};
std::optional<KeyedSelect> keyedSelect(const QString &sql);

// The statement's first `limit` rows.
QString limited(const QString &sql, int limit);

} // namespace data::sqltext
