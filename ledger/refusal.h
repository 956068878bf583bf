#pragma once
#include <QByteArray>
#include <QString>
#include <exception>

namespace ledger {

// The entry a refusal is about: a field of the input the check was given.
// The window puts the focus in the control that holds it; None leaves the
// focus where it is.
enum class Field {
    None,
    Card,       // the card the entry names or acts on
    NewCard,    // CardReplacement::newCard
    CardType,   // MemberDetails::type
    Introducer, // NewMember::introducer
    Name,       // CardTypeEntry::name, GiftStockIn::name
    Functions,  // CardTypeEntry: the points, discount and stored-value ticks
    Ratio,      // CardTypeEntry::ratio
    Band,       // CardTypeEntry::lower and upper
    Factor,     // CardTypeEntry::factor
    Lines,      // the item lines of a sale or a redemption: line() names one
    Amount,     // Recharge::amount
    Number,     // OperatorEntry::number
    Password,   // the new password: OperatorEntry, PasswordChange, CardPasswordChange
    OldPassword, // PasswordChange::oldPassword, CardPasswordChange::oldPassword
    CardPassword, // the card password typed at the prompt
    Text,       // ManualSms::text
    Days,       // ReminderSettings::days
    Months,     // ReminderSettings::months
    CashRatio,  // the points' cash ratio
};

// The books refuse what the operator entered: a rule the entry breaks (a short
// balance, a wrong card password, an incomplete line, a number already taken).
// It carries all the window shows of it: the text, the field to focus, the
// line of an item grid, whether the field's box is emptied, and the box.
// Raised by the books' check functions; frame/ shows it.
class Refusal : public std::exception {
public:
    // Nearly every refusal shows "提示" with the error icon. The few that stand
    // where a rule of the database refused before (a key, a row gone since the
    // lookup) keep the plain box of a failed save: the program's title, no icon.
    // A delete of a row gone since the list showed it keeps the box of an
    // unexpected error: the program's title and the error icon.
    enum class Box { Error, Plain, Program };

    explicit Refusal(QString text, Field field = Field::None)
        : m_text(std::move(text)), m_utf8(m_text.toUtf8()), m_field(field)
    {
    }

    // The offending item line (0-based).
    Refusal atLine(int line) &&
    {
        m_line = line;
        return std::move(*this);
    }
    // The field's box is emptied too: what it holds cannot be used.
    Refusal emptying() &&
    {
        m_empties = true;
        return std::move(*this);
    }
    Refusal plainBox() &&
    {
        m_box = Box::Plain;
        return std::move(*this);
    }
    Refusal programBox() &&
    {
        m_box = Box::Program;
        return std::move(*this);
    }
    // The error box under another caption than "提示".
    Refusal captioned(QString caption) &&
    {
        m_caption = std::move(caption);
        return std::move(*this);
    }

    const QString &text() const { return m_text; }
    Field field() const { return m_field; }
    int line() const { return m_line; } // -1: none
    bool empties() const { return m_empties; }
    Box box() const { return m_box; }
    const QString &caption() const { return m_caption; } // empty: the box's own
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_text;
    QByteArray m_utf8;
    Field m_field;
    int m_line = -1;
    bool m_empties = false;
    Box m_box = Box::Error;
    QString m_caption;
};

// A card no member holds (any more): the card lookups' refusal, and the
// books' for a card renumbered or deleted since its lookup, each with its own
// box and field.
inline Refusal noSuchCard(Field field = Field::None) { return Refusal(QStringLiteral("此卡号不存在！"), field); }
// The same as the recharge and the card-password windows say it, with an
// ASCII "!".
inline Refusal noSuchCardAscii(Field field = Field::None) { return Refusal(QStringLiteral("此卡号不存在!"), field); }

} // namespace ledger
