#pragma once
#include <QString>
#include <QStringList>
#include <functional>

namespace data {

class Connection;

// The version a new file gets (PRAGMA user_version).
int schemaVersion();
// True when the file is of an older version, lacks an index of the schema or
// has no identity.
bool schemaNeedsUpgrade(Connection &c);
// Brings an older file to the current version: the document counter, seeded
// from the largest number of every table that carries one, every index of
// the schema, the last-purchase table filled from 消费记录, and an identity.
// Run it inside one write transaction.
void upgradeSchema(Connection &c);

// Runs `work`, which deletes many 消费记录 rows at once (history clearing,
// data initialisation), without the per-row upkeep of the last-purchase
// table `lastsale`, then rebuilds that table from what is left. Run it inside
// one write transaction: a failure rolls the trigger back with the rest.
void deleteSalesInBulk(Connection &c, const std::function<void()> &work);

// The rows the data initialisation writes: the administrator "0001" with no
// password and the default settings row. Both tables must be empty.
void writeInitialData(Connection &c);

// Creates a new database file with the schema, the password verifier and the
// initial data, readable by its owner only. Fails when the file exists.
void createDatabaseFile(const QString &path, const QString &password);

// The 22 tables of the program, in the order the data initialisation empties them.
QStringList programTables();

} // namespace data
