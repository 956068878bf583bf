/*
 * Base behaviour of child forms: FormShow runs on the first show only and FormActivate on each
 * notifyActivated, both under platform::runGuarded; buttons from setBorderIcons go onto the
 * enclosing QMdiSubWindow, and again after each parent change.
 */
#include "frame/childform.h"

#include "platform/guard.h"
#include "platform/platformlook.h"

#include <QEvent>
#include <QMdiSubWindow>

TChildForm::TChildForm(QWidget *parent) : QWidget(parent) { setWindowIcon(platform::programIcon()); }

void TChildForm::closeForm()
{
    // Inside the frame the subwindow is closed, taking the form with it.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

void TChildForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        platform::runGuarded([this] { FormShow(); });
    }
}

void TChildForm::setBorderIcons(Qt::WindowFlags buttons)
{
    m_borderIcons = buttons;
    m_customBorder = true;
    applyBorderIcons();
}

void TChildForm::applyBorderIcons()
{
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (!m_customBorder || !sub)
        return;
    sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                        | m_borderIcons);
}

bool TChildForm::event(QEvent *event)
{
    const bool result = QWidget::event(event);
    // Buttons set in the constructor find no subwindow yet; this applies them once the frame wraps
    // the form.
    if (event->type() == QEvent::ParentChange)
        applyBorderIcons();
    return result;
}

void TChildForm::notifyActivated()
{
    platform::runGuarded([this] { FormActivate(); });
}
