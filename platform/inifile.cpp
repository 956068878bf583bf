/*
 * Keeps an ini file as a list of text lines, reads and writes keys in place, and writes all lines
 * back on save. The constructor decodes the file as UTF-8, falling back to GB18030. findSection
 * finds a header line; readString and writeString scan only the lines up to the next header,
 * matching section and key names ignoring case.
 */
#include "platform/inifile.h"

#include "platform/error.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace platform {

namespace {
QString sectionName(const QString &line)
{
    const QString t = line.trimmed();
    if (t.startsWith(u'[') && t.endsWith(u']'))
        return t.mid(1, t.size() - 2).trimmed();
    return {};
}
bool isSection(const QString &line)
{
    const QString t = line.trimmed();
    return t.startsWith(u'[') && t.endsWith(u']');
}
} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path))
{
    // A missing or unreadable file reads as empty: every key takes its default.
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    QByteArray bytes = f.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (utf8.hasError()) {
        // Written by another program in the local code page: read it as GB18030.
        QStringDecoder gb("GB18030");
        if (gb.isValid())
            text = gb(bytes);
    }
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_lines = text.split(u'\n');
    // A file ending in a newline would otherwise leave an empty last line, and save, which appends
    // a newline, would add another blank line each time.
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
}

int IniFile::findSection(const QString &section) const
{
    for (int i = 0; i < m_lines.size(); ++i)
        if (isSection(m_lines[i]) && sectionName(m_lines[i]).compare(section, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const int s = findSection(section);
    if (s < 0)
        return def;
    for (int i = s + 1; i < m_lines.size() && !isSection(m_lines[i]); ++i) {
        const QString &line = m_lines[i];
        const int eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return def;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    QString clean = value;
    clean.replace(u'\n', u' ').replace(u'\r', u' ');
    const QString entry = key + u'=' + clean;
    int s = findSection(section);
    if (s < 0) {
        m_lines << (u'[' + section + u']') << entry;
        return;
    }
    int i = s + 1;
    int lastEntry = s;
    for (; i < m_lines.size() && !isSection(m_lines[i]); ++i) {
        const QString &line = m_lines[i];
        const int eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        lastEntry = i;
        if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
            m_lines[i] = entry;
            return;
        }
    }
    // A new key goes after the section's last entry, or straight after the header, so lines
    // without '=' that follow the entries stay after it.
    m_lines.insert(lastEntry + 1, entry);
}

void IniFile::save() const
{
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("无法写入文件 %1：%2").arg(m_path, f.errorString()));
    // QSaveFile writes to a temporary file, and commit replaces the old file only when every write
    // succeeded.
    f.write((m_lines.join(u'\n') + u'\n').toUtf8());
    if (!f.commit())
        throw Error(QStringLiteral("无法写入文件 %1：%2").arg(m_path, f.errorString()));
}

} // namespace platform
