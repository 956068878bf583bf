#pragma once
#include <QElapsedTimer>
#include <functional>

struct sqlite3;

namespace data {

class Connection;

// Throws DbError when `db` is inside a ticker's `tick` (the statement layer
// asks before it prepares or steps a statement).
void refuseInsideTick(sqlite3 *db);

// While it lives, `tick` is called about every `everyMs` while a statement of
// the connection runs (SQLite's progress handler), so the window side can keep
// the screen painted during one long statement. SQLite forbids running a
// statement of the same connection from there: one that starts inside `tick`
// fails with DbError instead. Nothing thrown by `tick` goes further.
class StatementTicker {
public:
    StatementTicker(Connection &c, std::function<void()> tick, int everyMs = 50);
    ~StatementTicker();
    StatementTicker(const StatementTicker &) = delete;
    StatementTicker &operator=(const StatementTicker &) = delete;

private:
    friend void refuseInsideTick(sqlite3 *db);
    static int onProgress(void *self);
    void install(StatementTicker *ticker);

    Connection &m_conn;
    sqlite3 *m_db;
    std::function<void()> m_tick;
    int m_everyMs;
    QElapsedTimer m_clock;
    bool m_inside = false;
    StatementTicker *m_outer; // a ticker of the same thread this one stands in for
};

} // namespace data
