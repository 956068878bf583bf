#pragma once
#include <QByteArray>
#include <QString>
#include <exception>

namespace ledger {

// A save the books refuse on the operator's input (short balance, wrong card
// password, an incomplete line...). Unlike data::DbError, which the window
// shows as a plain box, a refusal is shown as an error box captioned "提示".
// `line` is the offending item line (0-based) where there is one, else -1.
class Refusal : public std::exception {
public:
    explicit Refusal(QString message, int line = -1)
        : m_message(std::move(message)), m_utf8(m_message.toUtf8()), m_line(line)
    {
    }
    const QString &message() const { return m_message; }
    int line() const { return m_line; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
    int m_line;
};

} // namespace ledger
