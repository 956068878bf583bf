#pragma once
#include <QSqlDatabase>
#include <QString>

namespace data {

// Creates the tables and indexes of an empty database.
void createSchema(QSqlDatabase db);

// The rows the data initialisation writes: the administrator "0001" with no
// password, the default settings row and 现金比例 = 1. Tables must be empty.
void writeInitialData(QSqlDatabase db);

// Creates a new database file with the schema, the password verifier and the
// initial data, readable by its owner only. Fails when the file exists.
void createDatabaseFile(const QString &path, const QString &password);

// The 22 tables of the program, in the order the data initialisation empties them.
QStringList programTables();

} // namespace data
