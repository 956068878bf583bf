#pragma once
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <exception>
#include <functional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

// SQLite's own API under the shared queries, for the passes that go over a
// whole result: two million rows stepped through Qt's driver cost more than
// the reading itself.
namespace data::native {

// A set of row keys, asked per row from inside a statement.
class KeySet {
public:
    explicit KeySet(const std::vector<qint64> &keys);
    // The key's place among the set's slots; -1 when it is not a member.
    qint64 slot(qint64 key) const;
    qint64 slotCount() const;

private:
    bool m_dense = true;
    qint64 m_min = 0;
    std::vector<bool> m_bits;     // dense: one bit per key from m_min
    std::vector<qint64> m_sorted; // sparse keys
};

// A sum of money or points as SQLite's CAST(ROUND(x * 1000000) AS INTEGER)
// gives it, added up exactly.
class Millionths {
public:
    void add(sqlite3_value *v);
    double value() const;

private:
    qint64 m_exact = 0;
    long double m_spill = 0; // beyond 64 bits
};

// hy_gather(:hy_ctx, key, x1, ...): an aggregate that keeps the keys of the
// rows it sees, in the order they come, and sums x1, ... as Millionths.
struct Gather {
    std::vector<qint64> *keys = nullptr; // null: keys not kept
    const KeySet *members = nullptr;     // non-null: other rows are skipped
    std::vector<Millionths> sums;
    qint64 rows = 0;
};

// hy_find(:hy_ctx, key, v1, ...): true for a member row whose values match.
struct Find {
    const KeySet *members = nullptr;
    std::function<bool(const QVariantList &)> matches;
    std::exception_ptr error;
};

// Asks for huge pages under a large fresh buffer: each 4 KB page costs a
// fault when first written (measured here: 100 ms for a list of two million
// keys, against 15 ms with huge pages).
void preferHugePages(void *data, size_t bytes);

// The value as Qt's SQLite driver gives it (a NULL is a null text).
QVariant toVariant(sqlite3_value *v);

// One statement on the connection's handle, prepared, bound and stepped to
// its end (finalized when it goes, so no read stays open on the file).
class Statement {
public:
    Statement(sqlite3 *db, const QString &sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Values of "?" placeholders in order (an empty name) or by name
    // (":card"), then `extra` for the "?" placeholders left.
    void bind(const std::vector<std::pair<QString, QVariant>> &values, const QVariantList &extra = {});
    void bindContext(Gather *g);
    void bindContext(Find *f);
    // False at the end.
    bool next();
    qint64 key(int column) const;
    sqlite3_value *value(int column) const;
    int columns() const;

private:
    void bindPointer(void *p, const char *type);
    void fail() const;

    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
    std::vector<int> m_positional;
    int m_nextPositional = 0;
};

} // namespace data::native
