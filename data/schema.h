#pragma once
#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace data {

// Creates the tables and indexes of an empty database, with the current
// schema version (PRAGMA user_version) and an identity of its own (a random
// PRAGMA application_id).
void createSchema(QSqlDatabase db);

// The version createSchema writes.
int schemaVersion();
// True when the file is of an older version, lacks an index of the schema or
// has no identity.
bool schemaNeedsUpgrade(QSqlDatabase db);
// Brings an older file to the current version: the document counter, seeded
// from the largest number of every table that carries one, every index of
// the schema, the last-purchase table filled from 消费记录, and an identity.
// Run it inside one write transaction.
void upgradeSchema(QSqlDatabase db);

// Runs `work`, which deletes many 消费记录 rows at once (history clearing,
// data initialisation), without the per-row upkeep of the last-purchase
// table `lastsale`, then rebuilds that table from what is left. Run it inside
// one write transaction: a failure rolls the trigger back with the rest.
void deleteSalesInBulk(QSqlDatabase db, const std::function<void()> &work);

// The rows the data initialisation writes: the administrator "0001" with no
// password and the default settings row. Both tables must be empty.
void writeInitialData(QSqlDatabase db);

// Creates a new database file with the schema, the password verifier and the
// initial data, readable by its owner only. Fails when the file exists.
void createDatabaseFile(const QString &path, const QString &password);

// The 22 tables of the program, in the order the data initialisation empties them.
QStringList programTables();

} // namespace data
