#include "tests/support/builders.h"

#include "data/dm1frm.h"
#include "ledger/rows.h"
#include "platform/dbgrideh.h"

#include <QAbstractItemModel>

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

QList<QStringList> shownRows(platform::DBGridEh *grid)
{
    QAbstractItemModel *m = grid->model();
    while (m->canFetchMore({}))
        m->fetchMore({});
    QList<QStringList> rows;
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < m->columnCount(); ++c)
            row << m->index(r, c).data().toString();
        rows << row;
    }
    return rows;
}
