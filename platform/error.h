#pragma once
#include <QString>
#include <exception>

namespace platform {

// The one error type of the program: it carries the text shown to the operator
// (the database driver's own text, or a conversion message).
class Error : public std::exception {
public:
    explicit Error(QString text) : m_text(std::move(text)), m_utf8(m_text.toUtf8()) {}
    const QString &text() const { return m_text; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_text;
    QByteArray m_utf8;
};

} // namespace platform
