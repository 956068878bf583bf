// Creates the program folder's database file database/database.mdb with the
// schema, the administrator "0001" and the default settings, when it is missing.
// The database password is read from database/connection.ini; when that file
// is missing a random password is made and written there (owner only).
#include "data/dbpassword.h"
#include "data/dberror.h"
#include "data/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <sodium.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        err << "usage: makedb PROGRAM_FOLDER\n";
        return 2;
    }
    const QString folder = args[1];
    QDir().mkpath(QDir(folder).filePath(QStringLiteral("database")));
    const QString path = QDir(folder).filePath(QStringLiteral("database/database.mdb"));
    if (QFileInfo::exists(path))
        return 0;
    try {
        QString password = data::readDatabasePassword(folder);
        if (!QFileInfo::exists(data::databasePasswordFile(folder))) {
            if (sodium_init() < 0)
                throw data::DbError(QStringLiteral("sodium_init failed"));
            unsigned char raw[18];
            randombytes_buf(raw, sizeof raw);
            password = QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(raw), sizeof raw)
                                               .toBase64(QByteArray::Base64UrlEncoding));
            data::writeDatabasePassword(folder, password);
        }
        data::createDatabaseFile(path, password);
    } catch (const data::DbError &e) {
        err << "makedb: " << e.text() << "\n";
        return 1;
    }
    return 0;
}
