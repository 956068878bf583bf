/*
 * Checks the password helpers: operator passwords hash with a fresh salt and match ignoring ASCII
 * case, while plain stored values still compare case-insensitively; the database password
 * round-trips through an owner-only file, and its verifier checks exact text without holding it.
 */
#include "data/dbpassword.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(OperatorPassword, HashFormMatchesIgnoringAsciiCase)
{
    const QString stored = data::HashOperatorPassword(QStringLiteral("Abc密码"));
    EXPECT_TRUE(data::isOperatorPasswordHash(stored));
    // Only the ASCII letters differ in case; the Chinese characters stay identical.
    EXPECT_TRUE(data::OperatorPasswordMatches(stored, QStringLiteral("abc密码")));
    EXPECT_TRUE(data::OperatorPasswordMatches(stored, QStringLiteral("ABC密码")));
    EXPECT_FALSE(data::OperatorPasswordMatches(stored, QStringLiteral("abc")));
    // An empty typed password fails against a hash.
    EXPECT_FALSE(data::OperatorPasswordMatches(stored, QString()));
    // A fresh salt each time.
    EXPECT_NE(stored, data::HashOperatorPassword(QStringLiteral("Abc密码")));
}

TEST(OperatorPassword, PlainValuesFromOlderDatabasesStillMatch)
{
    EXPECT_TRUE(data::OperatorPasswordMatches(QString(), QString()));
    EXPECT_TRUE(data::OperatorPasswordMatches(QStringLiteral("Secret"), QStringLiteral("sECRET")));
    EXPECT_FALSE(data::OperatorPasswordMatches(QStringLiteral("Secret"), QStringLiteral("Secret ")));
    EXPECT_FALSE(data::isOperatorPasswordHash(QStringLiteral("Secret")));
    // A typed password can never be taken for the hash form, even one that
    // looks like libsodium's text.
    const QString looksHashed = data::HashOperatorPassword(QStringLiteral("x")).mid(1);
    EXPECT_FALSE(data::isOperatorPasswordHash(looksHashed));
}

TEST(DatabasePassword, SettingIsOwnerOnlyAndVerifierChecks)
{
    QTemporaryDir dir;
    // The database folder is made before the write.
    QDir(dir.path()).mkpath(QStringLiteral("database"));
    data::writeDatabasePassword(dir.path(), QStringLiteral("p@ss=word"));
    EXPECT_EQ(data::readDatabasePassword(dir.path()), QStringLiteral("p@ss=word"));
    // Masking group and other read bits must leave nothing set.
    EXPECT_EQ(QFile::permissions(data::databasePasswordFile(dir.path())) & (QFile::ReadOther | QFile::ReadGroup),
              QFile::Permissions());
    const QString verifier = data::makeDatabasePasswordVerifier(QStringLiteral("p@ss=word"));
    EXPECT_TRUE(data::databasePasswordMatches(verifier, QStringLiteral("p@ss=word")));
    // Unlike operator passwords, case counts here.
    EXPECT_FALSE(data::databasePasswordMatches(verifier, QStringLiteral("P@ss=word")));
    EXPECT_FALSE(verifier.contains(QStringLiteral("p@ss")));
}
