#pragma once
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>

// A fresh program folder with a new database (made by the shipped schema
// code), DM1 connected and a fixed clock: the data module and the books
// without any window.
class DataTest : public ::testing::Test {
public:
    static const QString kDatabasePassword;

protected:
    void SetUp() override;
    void TearDown() override;

    // The program folder (with trailing separator) and its database file.
    QString folder() const;
    QString databasePath() const;

    // Direct database access for arranging and checking rows.
    int exec(const QString &sql, const QVariantList &values = {});
    QVariant scalar(const QString &sql, const QVariantList &values = {});

private:
    QTemporaryDir m_dir;
};
