/*
 * Builds a table row one column at a time, where setting a column again replaces its value, then
 * inserts it through ledger::insertRow.
 */
#include "tests/support/builders.h"

#include "data/dm1frm.h"
#include "ledger/rows.h"


namespace build {

Row &Row::set(const QString &column, const QVariant &value)
{
    for (auto &[name, v] : m_columns)
        if (name == column) {
            v = value;
            return *this;
        }
    m_columns.emplace_back(column, value);
    return *this;
}

void Row::add() const
{
    ledger::insertRow(*DM1->ADOConnection1, m_table, m_columns);
}

} // namespace build
