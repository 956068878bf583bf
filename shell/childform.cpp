/*
 * Gives each child form its closing and two hooks: FormShow once at the first show and
 * FormActivate on every activation, both run through platform::runGuarded.
 */
#include "shell/childform.h"

#include "platform/guard.h"

#include <QEvent>
#include <QMdiSubWindow>

TChildForm::TChildForm(QWidget *parent) : QWidget(parent) {}

void TChildForm::closeForm()
{
    // Inside an MDI area the wrapping QMdiSubWindow is closed; otherwise the form itself is.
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

void TChildForm::notifyActivated()
{
    platform::runGuarded([this] { FormActivate(); });
}
