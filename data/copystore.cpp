/*
 * Copies a statement's whole result into a TEMP table whose hy_pos numbers its rows 1, 2, 3 in the
 * statement's order, and serves pages, footer sums, key lookups and searches from that copy. A
 * title-click sort builds a second TEMP table that maps each shown position (its hy_pos) to a copy
 * position (its hy_key), and the readers join through it whenever it exists. Keys handed out are
 * copy positions, while rows returned by rowOfKey and findRow count from 0 in the shown order. The
 * sorted table is replaced on each sort, and both tables are dropped when the store is destroyed.
 */
#include "data/copystore.h"

#include "data/connection.h"
#include "data/sqltext.h"
#include "data/statements.h"

#include <QStringList>

namespace data {

using sqltext::quoted;

namespace {
// Shared by every store in the process, so each TEMP table gets a name not used before in the run;
// it only rises.
int g_tempTables = 0;

QString newTempTable() { return QStringLiteral("hyq_%1").arg(++g_tempTables); }

// Copy columns are named by field index (c0, c1, …), so a field index maps straight to its column
// and the source's own column names never need quoting.
QString copyColumn(int i) { return QStringLiteral("c%1").arg(i); }
} // namespace

CopyStore::CopyStore(ResultSource source, const QList<int> &sumColumns) : m_source(std::move(source))
{
    // As INTEGER PRIMARY KEY, hy_pos is the rowid, so the INSERT numbers the copied rows from 1 in
    // the order the statement yields them.
    QStringList columns{QStringLiteral("hy_pos INTEGER PRIMARY KEY")};
    QStringList names;
    for (int i = 0; i < m_source.fields.size(); ++i) {
        columns << copyColumn(i);
        names << copyColumn(i);
    }
    const QString copy = newTempTable();
    Statement(m_source.conn, QStringLiteral("CREATE TEMP TABLE %1 (%2)").arg(quoted(copy), columns.join(QStringLiteral(", "))),
              Statement::Once)
        .run();
    // Set only after the CREATE succeeded, so a failed create leaves no name for dropTemp.
    m_copy = copy;
    try {
        Statement fill(m_source.conn,
                       QStringLiteral("INSERT INTO temp.%1 (%2) %3").arg(quoted(m_copy), names.join(QStringLiteral(", ")), m_source.sql),
                       Statement::Once);
        fill.bindNamed(m_source.bindings);
        // The rows changed by the INSERT are the rows copied, which is the store's size.
        m_size = fill.run();
        knowSums(sumColumns, computeSums(sumColumns));
    } catch (...) {
        dropTemp(m_copy);
        throw;
    }
}

CopyStore::~CopyStore()
{
    try {
        dropTemp(m_sorted);
        dropTemp(m_copy);
    } catch (...) {
    }
}

void CopyStore::dropTemp(QString &table) const
{
    if (table.isEmpty())
        return;
    // A closed connection has already lost its TEMP tables, so only the name is cleared.
    if (m_source.conn.isOpen())
        Statement(m_source.conn, QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(quoted(table)), Statement::Once).run();
    table.clear();
}

// The copy's rows at positions ? to ? of the shown order, with their positions in the copy.
QString CopyStore::rowsSql() const
{
    QStringList columns;
    for (int i = 0; i < m_source.fields.size(); ++i)
        columns << QStringLiteral("m.") + copyColumn(i);
    // Without a sort, shown position and copy position are the same hy_pos, which is returned as
    // each row's key.
    if (m_sorted.isEmpty())
        return QStringLiteral("SELECT %1, m.hy_pos FROM temp.%2 AS m WHERE m.hy_pos BETWEEN ? AND ? ORDER BY m.hy_pos")
            .arg(columns.join(QStringLiteral(", ")), quoted(m_copy));
    return QStringLiteral("SELECT %1, o.hy_key FROM temp.%2 AS o JOIN temp.%3 AS m ON m.hy_pos = o.hy_key "
                          "WHERE o.hy_pos BETWEEN ? AND ? ORDER BY o.hy_pos")
        .arg(columns.join(QStringLiteral(", ")), quoted(m_sorted), quoted(m_copy));
}

PagedStore::Page CopyStore::readRows(qint64 firstPos, qint64 lastPos) const
{
    Page p;
    const int n = int(m_source.fields.size());
    Statement st(m_source.conn, rowsSql(), Statement::Once);
    // Both bounds are inclusive.
    st.bind({firstPos, lastPos});
    while (st.next()) {
        p.rows.push_back(rowValues(st, n));
        p.keys.push_back(st.integer(n));
    }
    return p;
}

QList<double> CopyStore::computeSums(const QList<int> &columns) const
{
    QList<double> out;
    if (columns.isEmpty())
        return out;
    std::vector<FooterSum> sums(size_t(columns.size()));
    QStringList what;
    for (const int c : columns)
        what << (c >= 0 && c < m_source.fields.size() ? copyColumn(c) : QStringLiteral("NULL"));
    Statement st(m_source.conn, QStringLiteral("SELECT %1 FROM temp.%2").arg(what.join(QStringLiteral(", ")), quoted(m_copy)),
                 Statement::Once);
    while (st.next())
        for (size_t i = 0; i < sums.size(); ++i)
            sums[i].add(st.raw(int(i)));
    for (const FooterSum &s : sums)
        out << s.value();
    return out;
}

qint64 CopyStore::rowOfKey(qint64 key) const
{
    if (key < 0)
        return -1;
    // Without a sort, a row's key is its 1-based copy position: key 5 is row 4.
    if (m_sorted.isEmpty())
        return key - 1;
    Statement st(m_source.conn, QStringLiteral("SELECT hy_pos FROM temp.%1 WHERE hy_key = ? LIMIT 1").arg(quoted(m_sorted)),
                 Statement::Once);
    st.bind({key});
    // A key missing from the sorted table gives -1.
    return st.next() ? st.integer(0) - 1 : -1;
}

// One sort per click: the sorted position list, ties in the statement's order.
void CopyStore::sort(const platform::SortKeys &keys)
{
    // Cached pages hold the old order. Empty keys return to the statement's order.
    forgetPages();
    dropTemp(m_sorted);
    if (keys.isEmpty())
        return;
    QStringList terms;
    for (const platform::SortKey &k : keys)
        terms << copyColumn(k.column) + (k.order == Qt::AscendingOrder ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
    const QString sorted = newTempTable();
    Statement(m_source.conn, QStringLiteral("CREATE TEMP TABLE %1 (hy_pos INTEGER PRIMARY KEY, hy_key INTEGER)").arg(quoted(sorted)),
              Statement::Once)
        .run();
    m_sorted = sorted;
    try {
        // hy_pos as the last term breaks ties in the statement's order: keys on column 2
        // descending give "ORDER BY c2 DESC, hy_pos".
        Statement(m_source.conn,
                  QStringLiteral("INSERT INTO temp.%1 (hy_key) SELECT hy_pos FROM temp.%2 ORDER BY %3, hy_pos")
                      .arg(quoted(sorted), quoted(m_copy), terms.join(QStringLiteral(", "))),
                  Statement::Once)
            .run();
    } catch (...) {
        dropTemp(m_sorted);
        throw;
    }
}

// The first match at or after the row, in the shown order: the statement
// stops there.
qint64 CopyStore::findRow(qint64 from, const QList<int> &columns, const RowMatch &matches) const
{
    // A negative start is read as 0; a start at or past the last row finds nothing.
    from = std::max<qint64>(0, from);
    if (from >= m_size)
        return -1;
    QStringList what{QStringLiteral("o.hy_pos")};
    for (const int c : columns)
        what << (c >= 0 && c < m_source.fields.size() ? QStringLiteral("m.") + copyColumn(c) : QStringLiteral("NULL"));
    // Without a sort the copy is joined to itself, so both cases offer the same o.hy_pos and m
    // columns.
    const QString source = m_sorted.isEmpty()
                               ? QStringLiteral("temp.%1 AS o JOIN temp.%1 AS m ON m.hy_pos = o.hy_pos").arg(quoted(m_copy))
                               : QStringLiteral("temp.%1 AS o JOIN temp.%2 AS m ON m.hy_pos = o.hy_key")
                                     .arg(quoted(m_sorted), quoted(m_copy));
    Statement st(m_source.conn, QStringLiteral("SELECT %1 FROM %2 WHERE o.hy_pos >= ? ORDER BY o.hy_pos")
                                    .arg(what.join(QStringLiteral(", ")), source),
                 Statement::Once);
    // from counts from 0 and hy_pos from 1: from 3 starts at hy_pos 4.
    st.bind({from + 1});
    while (st.next()) {
        QVariantList values;
        values.reserve(columns.size());
        for (qsizetype i = 0; i < columns.size(); ++i)
            values.append(st.value(int(i) + 1));
        if (matches(values))
            return st.integer(0) - 1;
    }
    return -1;
}

} // namespace data
