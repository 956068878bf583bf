#pragma once
#include <QString>

// The database password: a setting kept outside the database file, in its own
// file readable by the owner only. The database keeps a salted verifier of it.
namespace data {

// Name of the settings file in the program folder.
QString databasePasswordFile(const QString &programDir);
// Reads the password setting; empty when the file is missing.
QString readDatabasePassword(const QString &programDir);
// Writes the password setting (mode 0600). Throws DbError on failure.
void writeDatabasePassword(const QString &programDir, const QString &password);

// The verifier stored in the database, and its check (constant time).
QString makeDatabasePasswordVerifier(const QString &password);
bool databasePasswordMatches(const QString &verifier, const QString &password);

// The operator password rule: the stored form of 操作员.密码.
QString HashOperatorPassword(const QString &password);
bool OperatorPasswordMatches(const QString &stored, const QString &typed);
bool isOperatorPasswordHash(const QString &stored);

} // namespace data
