#pragma once
#include "ledger/refusal.h"
#include "tests/support/builders.h"
#include "tests/support/datatest.h"

#include <QStringList>
#include <functional>
#include <ostream>

namespace data {
class Connection;
}

using namespace Qt::StringLiterals;

// Rows read in failure messages as text.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

// What a check refused, all the window is told of it: an empty text when it
// passed. A data::DbError fails the test.
struct Refused {
    QString text;
    ledger::Field field = ledger::Field::None;
    bool empties = false;
    bool plain = false; // the plain box of a failed save
    int line = -1;
    QString caption = {}; // the error box's caption when not "提示"
    bool program = false; // the box of an unexpected error
    bool operator==(const Refused &) const = default;
};
Refused refusalOf(const std::function<void()> &check);
void PrintTo(const Refused &r, std::ostream *os);

// The books' functions over a fresh database, without any window.
class LedgerTest : public DataTest {
protected:
    data::Connection &db();
    // Every row of a query, its values joined by "|": NULL reads "NULL", a
    // REAL keeps its ".0" so a number stored as text shows.
    QStringList rows(const QString &sql, const QVariantList &values = {});
    int count(const QString &table);
    // Empties every table a save writes.
    void clearBooks();
    // Nothing of a save is in the books.
    void expectNoBooks();
};
