#include "data/statementticker.h"

#include "data/connection.h"
#include "data/dberror.h"

#include <sqlite3.h>

namespace data {

namespace {
// Virtual machine steps between two calls of the handler: a few microseconds
// of work, so the clock is read often enough and costs nothing beside it.
constexpr int kStepsPerCall = 1000;

// The tickers in force on this thread, the innermost first.
thread_local StatementTicker *t_innermost = nullptr;
} // namespace

StatementTicker::StatementTicker(Connection &c, std::function<void()> tick, int everyMs)
    : m_conn(c), m_db(c.handle()), m_tick(std::move(tick)), m_everyMs(everyMs), m_outer(t_innermost)
{
    if (!m_db)
        throw DbError(QStringLiteral("数据库没有连接"));
    m_clock.start();
    install(this);
    t_innermost = this;
}

StatementTicker::~StatementTicker()
{
    t_innermost = m_outer;
    // A connection opened again meanwhile (after a failed rollback) has a new
    // handle, which never had this ticker.
    if (m_conn.handle() == m_db)
        install(m_outer && m_outer->m_db == m_db ? m_outer : nullptr);
}

void StatementTicker::install(StatementTicker *ticker)
{
    sqlite3_progress_handler(m_db, ticker ? kStepsPerCall : 0, ticker ? &StatementTicker::onProgress : nullptr,
                             ticker);
}

int StatementTicker::onProgress(void *p)
{
    auto *self = static_cast<StatementTicker *>(p);
    if (self->m_inside || self->m_clock.elapsed() < self->m_everyMs)
        return 0;
    self->m_inside = true;
    // Nothing may be thrown through SQLite; the statement goes on whatever happens.
    try {
        self->m_tick();
    } catch (...) {
    }
    self->m_inside = false;
    self->m_clock.restart();
    return 0;
}

void refuseInsideTick(sqlite3 *db)
{
    for (const StatementTicker *t = t_innermost; t; t = t->m_outer)
        if (t->m_inside && t->m_db == db)
            throw DbError(QStringLiteral("数据库正忙，请稍后再试。"));
}

} // namespace data
