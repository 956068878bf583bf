#include "platform/dateedit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>

namespace platform {

void DateEdit::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    const bool typed = !text.isEmpty() && text[0].isPrint()
                       && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (!typed) {
        m_movedOn = false;
        QDateEdit::keyPressEvent(event);
        return;
    }
    const bool digit = text[0].isDigit();
    if (!digit && m_movedOn) {
        // The separator the operator types after a full section: already there.
        m_movedOn = false;
        event->accept();
        return;
    }
    // Typing over several sections starts the date again from its first section.
    const QString selected = lineEdit()->selectedText();
    if (std::any_of(selected.begin(), selected.end(), [](QChar c) { return !c.isDigit(); }))
        setSelectedSection(sectionAt(0));
    const int section = currentSectionIndex();
    QDateEdit::keyPressEvent(event);
    m_movedOn = digit && currentSectionIndex() != section;
}

bool DateEdit::event(QEvent *event)
{
    // Every key is offered as a shortcut first; only function keys and Alt
    // combinations are the window's, never a digit the box is still taking.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F35) || (key->modifiers() & Qt::AltModifier))
            interpretText();
    }
    return QDateEdit::event(event);
}

void DateEdit::focusInEvent(QFocusEvent *event)
{
    m_movedOn = false;
    QDateEdit::focusInEvent(event);
}

void DateEdit::mousePressEvent(QMouseEvent *event)
{
    m_movedOn = false;
    QDateEdit::mousePressEvent(event);
}

} // namespace platform
