/*
 * Keeps the database password in a settings file in the program folder, and makes libsodium
 * password hashes from it. The same hashing also gives the stored form of operator passwords.
 * pwhash and pwverify wrap crypto_pwhash_str and its check, each first making sure sodium_init has
 * run. Operator passwords are ASCII-case-folded before hashing. A stored operator value without
 * the leading mark is compared as plain text, folded the same way.
 */
#include "data/dbpassword.h"

#include "data/dberror.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <sodium.h>

namespace data {

namespace {
// Stored operator hashes start with a control character that no password box
// can produce, so no plain password can take the hash form.
const QChar kHashMark = QChar(0x01);

void ensureSodium()
{
    // The function-local static runs sodium_init once, even across threads; later calls only check
    // the saved result.
    static const int ready = sodium_init();
    if (ready < 0)
        throw DbError(QStringLiteral("无法初始化密码库"));
}

QString pwhash(const QByteArray &secret, unsigned long long ops, size_t mem)
{
    ensureSodium();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, secret.constData(), static_cast<unsigned long long>(secret.size()), ops, mem) != 0)
        throw DbError(QStringLiteral("计算密码摘要时内存不足"));
    return QString::fromLatin1(out);
}

bool pwverify(const QString &stored, const QByteArray &secret)
{
    ensureSodium();
    const QByteArray s = stored.toLatin1();
    // A string of crypto_pwhash_STRBYTES or more cannot be a crypto_pwhash_str output, which fits
    // that buffer with its terminator, so it is rejected before libsodium reads it.
    if (s.isEmpty() || s.size() >= crypto_pwhash_STRBYTES)
        return false;
    return crypto_pwhash_str_verify(s.constData(), secret.constData(),
                                    static_cast<unsigned long long>(secret.size())) == 0;
}

QString foldAscii(const QString &text)
{
    // Only A to Z are lowered, so "Abc" and "aBC" fold alike, while non-ASCII letters keep their
    // case.
    QString out = text;
    for (QChar &c : out)
        if (c.unicode() >= u'A' && c.unicode() <= u'Z')
            c = QChar(c.unicode() + 32);
    return out;
}

const QString kSection = QStringLiteral("数据库");
const QString kKey = QStringLiteral("数据库密码");
} // namespace

QString databasePasswordFile(const QString &programDir)
{
    return QDir(programDir).filePath(QStringLiteral("database/connection.ini"));
}

QString readDatabasePassword(const QString &programDir)
{
    QFile f(databasePasswordFile(programDir));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The section header is not checked: the first line whose trimmed text before '=' is the key
    // wins. Its value keeps spaces and loses only a trailing carriage return left by CRLF line
    // ends.
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    for (const QString &line : lines) {
        const int eq = line.indexOf(u'=');
        if (eq > 0 && line.left(eq).trimmed() == kKey) {
            QString v = line.mid(eq + 1);
            if (v.endsWith(u'\r'))
                v.chop(1);
            return v;
        }
    }
    return {};
}

void writeDatabasePassword(const QString &programDir, const QString &password)
{
    const QString path = databasePasswordFile(programDir);
    // QSaveFile writes a temporary file and commit replaces the target with it, so a failed write
    // leaves the previous file as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw DbError(QStringLiteral("无法写入 %1：%2").arg(path, f.errorString()));
    f.write((u'[' + kSection + QStringLiteral("]\n") + kKey + u'=' + password + u'\n').toUtf8());
    if (!f.commit())
        throw DbError(QStringLiteral("无法写入 %1：%2").arg(path, f.errorString()));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

QString makeDatabasePasswordVerifier(const QString &password)
{
    return pwhash(password.toUtf8(), crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE);
}

bool databasePasswordMatches(const QString &verifier, const QString &password)
{
    return pwverify(verifier, password.toUtf8());
}

QString HashOperatorPassword(const QString &password)
{
    // Argon2id, 2 passes over 19 MiB: at least the OWASP recommendation.
    return kHashMark + pwhash(foldAscii(password).toUtf8(), 2, 19u * 1024u * 1024u);
}

bool isOperatorPasswordHash(const QString &stored) { return stored.startsWith(kHashMark); }

bool OperatorPasswordMatches(const QString &stored, const QString &typed)
{
    if (isOperatorPasswordHash(stored))
        return pwverify(stored.mid(1), foldAscii(typed).toUtf8());
    // A plain value written before: equal apart from the case of ASCII letters.
    return foldAscii(stored) == foldAscii(typed);
}

} // namespace data
