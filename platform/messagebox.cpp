/*
 * Shows a modal message box with Chinese button labels and maps the clicked button to an Answer.
 * When a hook is set, the hook receives the message and its answer is returned, and no box is
 * shown. askOkCancel and askYesNo reduce the answer to true for Ok or Yes.
 */
#include "platform/messagebox.h"

#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

namespace platform {

namespace {
MessageHook &hook()
{
    // A function-local static, so the hook exists on first use; while it is empty, the real box is
    // shown.
    static MessageHook h;
    return h;
}

QMessageBox::Icon qtIcon(Icon icon)
{
    switch (icon) {
    case Icon::Information: return QMessageBox::Information;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Error: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::None: break;
    }
    return QMessageBox::NoIcon;
}
} // namespace

void setMessageHook(MessageHook h) { hook() = std::move(h); }

Answer messageBox(const QString &text, const QString &caption, Icon icon, Buttons buttons,
                  QWidget *parent)
{
    if (hook())
        return hook()(Message{text, caption, icon, buttons});

    QMessageBox box(qtIcon(icon), caption, text, QMessageBox::NoButton, parent);
    // A box over a window that stays above the others (the lock screen) must
    // stay above it too, or it opens underneath, blocking what it covers.
    if (parent && parent->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    auto add = [&box](const QString &label, QMessageBox::ButtonRole role) {
        // addButton returns the new button, which is kept so the click can be recognised below.
        return box.addButton(label, role);
    };
    QAbstractButton *ok = nullptr, *cancel = nullptr, *yes = nullptr, *no = nullptr;
    switch (buttons) {
    case Buttons::Ok:
        ok = add(QStringLiteral("确定"), QMessageBox::AcceptRole);
        break;
    case Buttons::OkCancel:
        ok = add(QStringLiteral("确定"), QMessageBox::AcceptRole);
        cancel = add(QStringLiteral("取消"), QMessageBox::RejectRole);
        break;
    case Buttons::YesNo:
        yes = add(QStringLiteral("是"), QMessageBox::YesRole);
        no = add(QStringLiteral("否"), QMessageBox::NoRole);
        break;
    case Buttons::YesNoCancel:
        yes = add(QStringLiteral("是"), QMessageBox::YesRole);
        no = add(QStringLiteral("否"), QMessageBox::NoRole);
        cancel = add(QStringLiteral("取消"), QMessageBox::RejectRole);
        break;
    }
    box.exec();
    // Each button pointer stays null unless its button set added it, so only buttons that exist
    // can match. When no listed button was clicked, the answer falls back by button set: Ok gives
    // Ok, YesNo gives No, and the others give Cancel.
    QAbstractButton *clicked = box.clickedButton();
    if (clicked && clicked == ok) return Answer::Ok;
    if (clicked && clicked == yes) return Answer::Yes;
    if (clicked && clicked == no) return Answer::No;
    if (clicked && clicked == cancel) return Answer::Cancel;
    // Closed by Esc or the close box.
    return buttons == Buttons::Ok ? Answer::Ok : (buttons == Buttons::YesNo ? Answer::No : Answer::Cancel);
}

bool askOkCancel(const QString &text, const QString &caption, QWidget *parent)
{
    return messageBox(text, caption, Icon::Question, Buttons::OkCancel, parent) == Answer::Ok;
}

bool askYesNo(const QString &text, const QString &caption, QWidget *parent)
{
    return messageBox(text, caption, Icon::Question, Buttons::YesNo, parent) == Answer::Yes;
}

} // namespace platform
