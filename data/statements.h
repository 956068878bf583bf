#pragma once
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <list>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

// The one way values and statements cross into SQLite inside the data module:
// prepared statements leased from the connection's cache, one binder, one
// column reader and one footer sum.
namespace data {

class Connection;
class Statement;

// How SQL NULL reads back, wherever it is read: a null text (isNull(), empty
// as text, 0 as a number), so a window shows an empty cell and sums it as 0.
QVariant nullValue();

// Binds one value to parameter `index` (from 1). A null or invalid value, a
// null QString and a null QByteArray are SQL NULL; whole numbers and bools are
// INTEGER, floating values REAL, bytes a BLOB, dates and times their stored
// text forms (yyyy-MM-dd, HH:mm:ss), anything else its text. Throws DbError.
void bindValue(sqlite3_stmt *st, int index, const QVariant &value);

// A value as the program reads it: INTEGER as qlonglong, REAL as double,
// TEXT as QString, BLOB as QByteArray, NULL as nullValue().
QVariant valueOf(sqlite3_value *v);
// Column `column` of the statement's current row, read the same way.
QVariant columnValue(sqlite3_stmt *st, int column);

// A footer's sum of money or points, as whole millionths (so a thousand rows
// of 0.1 give 100, not 99.9999999999986), added up exactly. Each value is
// taken as SQLite converts it to a REAL (CAST(x AS REAL), SUM): a text reads
// as the number it starts with ('12abc' is 12, 'abc' is 0); NULL adds nothing.
class FooterSum {
public:
    void add(sqlite3_value *v);
    // A value held outside a statement: numbers directly, anything else
    // through SQLite's own conversion on the connection.
    void add(Connection &c, const QVariant &v);
    double value() const;

private:
    void addReal(double x);
    qint64 m_exact = 0;
    long double m_spill = 0; // beyond 64 bits
};

// The connection's prepared statements, keyed by their text. A statement is
// leased whole: while a Statement holds it nobody else can, so two leases of
// one text get two statements. Given back, it is reset (no read stays open on
// the file) and its values cleared, and kept for the next lease of its text,
// the most recently used ones up to `capacity`.
class StatementCache {
public:
    explicit StatementCache(int capacity);
    ~StatementCache();
    StatementCache(const StatementCache &) = delete;
    StatementCache &operator=(const StatementCache &) = delete;

    // Finalizes the statements kept; leased ones are finalized when given
    // back. With `leasedToo` (the handle is closing) the leased ones are
    // finalized now and their Statements throw on any further use.
    void clear(bool leasedToo = false);
    int kept() const { return int(m_idle.size()); }
    int leased() const { return m_leasedCount; }
    quint64 prepared() const { return m_prepared; }
    // Whether a statement found the file damaged since the last call: the
    // connection then refuses every later save into it.
    bool takeDamage() { return std::exchange(m_damaged, false); }

private:
    friend class Statement;
    struct Idle {
        QString sql;
        sqlite3_stmt *stmt;
    };
    sqlite3_stmt *take(sqlite3 *db, const QString &sql, bool keep, quint64 *epoch);
    void giveBack(const QString &sql, sqlite3_stmt *stmt, quint64 epoch);
    void enlist(Statement *s);
    void delist(Statement *s);

    int m_capacity;
    std::list<Idle> m_idle; // most recently used first
    QHash<QString, std::list<Idle>::iterator> m_index;
    Statement *m_leased = nullptr; // leased statements, linked through Statement
    int m_leasedCount = 0;
    quint64 m_epoch = 0; // advanced by clear(): statements of an older epoch are not kept
    quint64 m_prepared = 0;
    bool m_damaged = false;
};

// A statement leased from the connection's cache for as long as this object
// lives, then reset and given back. `Once` prepares a statement of its own
// that is finalized at the end (texts that name a temporary table, say).
class Statement {
public:
    enum Use { Cached, Once };
    Statement(Connection &c, const QString &sql, Use use = Cached);
    // A statement of its own on a handle that is no connection of the
    // program (a new file being made), finalized at the end.
    Statement(sqlite3 *db, const QString &sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Binding starts a new run of the statement.
    // Exactly one value for each parameter, in order (named ones by their place).
    void bind(const QVariantList &values);
    // Named values (":card") by name, and values with an empty name for the
    // "?" parameters in order, then `extra` for the "?" parameters left. Every
    // parameter must get a value and every name must be the statement's.
    void bindNamed(const std::vector<std::pair<QString, QVariant>> &values, const QVariantList &extra = {});
    void bindAt(int index, const QVariant &value);
    // A pointer for a function of the program's own (sqlite3_bind_pointer),
    // to the parameter `name`; bind it before the other values.
    void bindPointer(const char *name, void *pointer, const char *type);

    // Steps to the next row: false at the end. Throws DbError.
    bool next();
    // Steps to the end; the rows changed.
    int run();

    int columns() const;
    QString columnName(int column) const;
    QVariant value(int column) const;
    qint64 integer(int column) const;
    sqlite3_value *raw(int column) const;
    bool writes() const;
    sqlite3_stmt *handle() const { return m_stmt; }

private:
    friend class StatementCache;
    sqlite3_stmt *live() const;
    sqlite3_stmt *rewound() const;
    void fail() const;

    StatementCache *m_cache; // null: on a handle of its own
    QString m_sql;
    sqlite3_stmt *m_stmt = nullptr;
    quint64 m_epoch = 0;
    int m_pointer = 0; // the parameter bindPointer bound
    bool m_keep;
    Statement *m_prev = nullptr;
    Statement *m_next = nullptr;
};

} // namespace data
