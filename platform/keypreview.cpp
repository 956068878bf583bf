/*
 * Attaches keyboard and focus handlers to forms and controls through event filters. KeyPreview
 * watches the whole application and passes key presses aimed at its form, or at widgets inside it,
 * to one handler. ControlFilter watches a single control for key presses or focus loss, and the
 * free functions build on these two. Every handler runs inside runGuarded, so a handler that
 * throws counts as not eating the key.
 */
#include "platform/keypreview.h"

#include "platform/guard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QWidget>

namespace platform {

KeyPreview::KeyPreview(QWidget *form, Handler handler)
    : QObject(form), m_form(form), m_handler(std::move(handler))
{
    // The filter sits on the application rather than the form because a key goes first to the
    // focused widget, and only an application filter sees it before that widget does.
    qApp->installEventFilter(this);
}

KeyPreview::~KeyPreview()
{
    // At shutdown the application object may already be gone, so the removal is skipped.
    if (qApp)
        qApp->removeEventFilter(this);
}

bool KeyPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !m_form || !watched->isWidgetType())
        return false;
    auto *w = static_cast<QWidget *>(watched);
    if (w != m_form && !m_form->isAncestorOf(w))
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // A key that a child ignored travels up to its parents: handle it once, at
    // the widget it was sent to.
    if (key == m_lastEvent && m_lastWidget && m_lastWidget != w && w->isAncestorOf(m_lastWidget)
        && key->key() == m_lastKey)
        return false;
    m_lastEvent = key;
    m_lastWidget = w;
    m_lastKey = key->key();
    bool eaten = false;
    runGuarded([&] { eaten = m_handler(key); });
    return eaten;
}

namespace {
class ControlFilter : public QObject {
public:
    ControlFilter(QWidget *control, std::function<bool(QKeyEvent *)> key, std::function<void()> exit)
        : QObject(control), m_key(std::move(key)), m_exit(std::move(exit))
    {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (m_key && event->type() == QEvent::KeyPress) {
            bool eaten = false;
            runGuarded([&] { eaten = m_key(static_cast<QKeyEvent *>(event)); });
            return eaten;
        }
        if (m_exit && event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                runGuarded(m_exit);
        }
        return false;
    }

private:
    std::function<bool(QKeyEvent *)> m_key;
    std::function<void()> m_exit;
};
} // namespace

void onKey(QWidget *control, std::function<bool(QKeyEvent *)> handler)
{
    // The filter is parented to the control, so it is deleted with it; no one else keeps the
    // pointer.
    new ControlFilter(control, std::move(handler), {});
}

void onExit(QWidget *control, std::function<void()> handler)
{
    new ControlFilter(control, {}, std::move(handler));
}

} // namespace platform

namespace platform {

void clickOnKeys(QWidget *form, std::initializer_list<std::pair<int, QAbstractButton *>> keys)
{
    std::vector<std::pair<int, QPointer<QAbstractButton>>> map;
    for (const auto &[key, button] : keys)
        map.emplace_back(key, button);
    // The buttons are held as QPointer, so a key whose button was deleted is still eaten but
    // clicks nothing.
    new KeyPreview(form, [map](QKeyEvent *e) {
        for (const auto &[key, button] : map)
            if (e->key() == key) {
                if (button)
                    button->click();
                return true;
            }
        return false;
    });
}

void onReturn(QWidget *control, std::function<void()> fn)
{
    onKey(control, [fn = std::move(fn)](QKeyEvent *e) {
        if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
            return false;
        fn();
        return true;
    });
}

void returnMovesFocus(QWidget *from, QWidget *next)
{
    onReturn(from, [next] { next->setFocus(); });
}

void returnMovesAlong(std::initializer_list<QWidget *> chain)
{
    QWidget *from = nullptr;
    // Pairs each control with the one after it; a chain of one control sets no handler.
    for (QWidget *next : chain) {
        if (from)
            returnMovesFocus(from, next);
        from = next;
    }
}

bool typesRefusedCharacter(const QKeyEvent *event, const std::function<bool(QChar)> &allowed)
{
    const QString text = event->text();
    // Empty text, or text starting with a non-printable character, means a control key, which
    // always passes. Otherwise one refused character is enough to refuse the key.
    if (text.isEmpty() || !text[0].isPrint())
        return false;
    for (QChar c : text)
        if (!allowed(c))
            return true;
    return false;
}

} // namespace platform
