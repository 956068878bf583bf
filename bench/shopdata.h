#pragma once
#include <QString>
#include <QStringList>
#include <vector>

// A large shop for the benchmarks: members, card types, goods and years of
// sales, made on top of the program's own schema.
namespace shop {

struct Size {
    int members = 100000;
    qint64 journalRows = 2000000; // 流水记录; 消费记录 gets as many sales lines
    qint64 swipes = 500000;       // 储值卡刷卡记录
    int goods = 2000;
    int replacedCards = 2000;
};

inline const QString kPassword = QStringLiteral("bench-db-password");

// Card numbers are 1000000 + member index; goods codes 6900000 + goods index.
QString cardNo(int member);
QString goodsCode(int goods);

// Makes `path` (must not exist) with data::createDatabaseFile, then fills it in
// one transaction. Returns the row counts as "table rows" lines.
QStringList generate(const QString &path, const Size &size);

// A key that changes whenever the schema code or this generator changes, so
// a cached file is never reused for another schema.
QString cacheKey(const Size &size);

// The database ready for a run: generated into `path`, or copied there from
// the cache folder (HUIYUAN_BENCH_CACHE) when it holds a file of the same key.
QStringList prepare(const QString &path, const Size &size);

} // namespace shop
