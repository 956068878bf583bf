#pragma once
#include <QVariant>
#include <QVariantList>

namespace data {

class Connection;

// A rule of the books computed in C++ that a statement applies to the values
// it reads (a card's points changed by the books' own arithmetic inside one
// UPDATE). It gets its arguments as the column reader gives them (valueOf in
// data/statements.h: NULL as nullValue()) and returns a number, a text or a
// null value (NULL).
using SqlFunction = QVariant (*)(const QVariantList &arguments);

// Makes `name` callable with `arguments` values in the connection's own
// statements (never from a trigger or view of the file). Defined once per
// SQLite handle: a reopened connection gets it again on its next call, and a
// call on the same handle costs a lookup. Throws DbError when the connection
// is closed or SQLite refuses.
void defineFunction(Connection &c, const char *name, int arguments, SqlFunction f);

} // namespace data
