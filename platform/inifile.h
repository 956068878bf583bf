#pragma once
#include <QString>
#include <QStringList>

namespace platform {

// A Windows-style ini file kept as plain UTF-8 text that a person can edit.
// Sections and keys may be Chinese; other lines are kept as they are on save.
class IniFile {
public:
    explicit IniFile(QString path);

    QString readString(const QString &section, const QString &key, const QString &def = {}) const;
    void writeString(const QString &section, const QString &key, const QString &value);
    // Writes the file back; throws platform::Error when it cannot be written.
    void save() const;
    const QString &path() const { return m_path; }

private:
    int findSection(const QString &section) const;
    QString m_path;
    QStringList m_lines;
};

} // namespace platform
