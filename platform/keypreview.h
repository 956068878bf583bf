#pragma once
#include <QObject>
#include <QPointer>
#include <functional>
#include <initializer_list>
#include <utility>

class QAbstractButton;
class QKeyEvent;
class QWidget;

namespace platform {

// A form that sees its keys before its controls: key presses aimed at the form
// or any widget inside it reach the handler first; returning true eats the key.
class KeyPreview : public QObject {
public:
    using Handler = std::function<bool(QKeyEvent *)>;
    KeyPreview(QWidget *form, Handler handler);
    ~KeyPreview() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_form;
    Handler m_handler;
    const QKeyEvent *m_lastEvent = nullptr;
    QPointer<QWidget> m_lastWidget;
    int m_lastKey = 0;
};

// A form that sees its keys first and clicks a button for some of them (F2
// saves, Esc closes ...). The key is eaten; a disabled button does nothing.
void clickOnKeys(QWidget *form, std::initializer_list<std::pair<int, QAbstractButton *>> keys);

// Calls `handler` for key presses of one control (OnKeyPress / OnKeyDown);
// returning true eats the key.
void onKey(QWidget *control, std::function<bool(QKeyEvent *)> handler);

// Enter (Return or the keypad's Enter) in a control runs `fn`; the key is eaten.
void onReturn(QWidget *control, std::function<void()> fn);
// Enter in `from` moves the focus to `next` (it does not click a button).
void returnMovesFocus(QWidget *from, QWidget *next);
// Enter in each control of `chain` but the last moves the focus to the next.
void returnMovesAlong(std::initializer_list<QWidget *> chain);
// True when the key types a printable character that `allowed` refuses
// (control keys such as Backspace always pass): a key filter eats it.
bool typesRefusedCharacter(const QKeyEvent *event, const std::function<bool(QChar)> &allowed);

// Calls `handler` when a control loses the focus to another control of the
// program (not to a message box, pop-up or another window).
void onExit(QWidget *control, std::function<void()> handler);

} // namespace platform
