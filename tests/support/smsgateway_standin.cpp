// Stands in for the outside SMS gateway: a program of its own with its own
// connection on the shop's database, committing a row to sms_accept (a message
// received) or sms_send (a message it logs) every few milliseconds, with the
// busy timeout a real gateway has.
//
// Usage: smsgateway_standin DATABASE INTERVAL_MS [COMMITS]
// Prints "ready" once connected. On SIGTERM, or after COMMITS commits, it
// prints "committed N failed M", then "outbox K": the messages queued for it
// by other programs that it sees, and closes its connection as a gateway
// ending normally does.
#include <sqlite3.h>

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <string>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t stopRequested = 0;
void onTerminate(int) { stopRequested = 1; }

sqlite3_stmt *prepare(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "prepare: %s\n", sqlite3_errmsg(db));
        std::exit(2);
    }
    return s;
}

} // namespace

extern "C" const char *__asan_default_options() { return "detect_leaks=0"; }

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s DATABASE INTERVAL_MS [COMMITS]\n", argv[0]);
        return 2;
    }
    const int intervalMs = std::atoi(argv[2]);
    const long commits = argc > 3 ? std::atol(argv[3]) : -1;
    std::signal(SIGTERM, onTerminate);

    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "open: %s\n", sqlite3_errmsg(db));
        return 2;
    }
    sqlite3_busy_timeout(db, 5000);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_stmt *accept =
        prepare(db, "INSERT INTO sms_accept (mobile, msg, arrivetime, readed) VALUES (?, ?, ?, 0)");
    sqlite3_stmt *send = prepare(
        db, "INSERT INTO sms_send (mobile, msg, state, sendyorn, sendtime) VALUES (?, ?, '已发送', '是', ?)");

    std::printf("ready\n");
    std::fflush(stdout);

    long committed = 0, failed = 0;
    for (long k = 0; !stopRequested && k != commits; ++k) {
        sqlite3_stmt *s = k % 2 ? accept : send;
        const std::string mobile = "139" + std::to_string(10000000 + k % 90000000);
        const std::string msg = "网关消息" + std::to_string(k);
        char when[32];
        const std::time_t now = std::time(nullptr);
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
        sqlite3_bind_text(s, 1, mobile.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 2, msg.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 3, when, -1, SQLITE_TRANSIENT);
        if (sqlite3_step(s) == SQLITE_DONE) {
            ++committed;
        } else {
            ++failed;
            std::fprintf(stderr, "insert: %s\n", sqlite3_errmsg(db));
        }
        sqlite3_reset(s);
        usleep(useconds_t(intervalMs) * 1000);
    }
    sqlite3_finalize(accept);
    sqlite3_finalize(send);
    std::printf("committed %ld failed %ld\n", committed, failed);
    sqlite3_stmt *outbox = prepare(db, "SELECT count(*) FROM sms_send WHERE msg NOT LIKE '网关消息%'");
    std::printf("outbox %d\n", sqlite3_step(outbox) == SQLITE_ROW ? sqlite3_column_int(outbox, 0) : -1);
    sqlite3_finalize(outbox);
    sqlite3_close(db);
    std::fflush(stdout);
    return 0;
}
