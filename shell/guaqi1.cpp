#include "shell/guaqi1.h"

#include "data/dbpassword.h"
#include "platform/guard.h"
#include "platform/messagebox.h"
#include "shell/login.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QVBoxLayout>

Tguaqi::Tguaqi(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("guaqi"));
    setWindowTitle(QStringLiteral("暂时离开"));
    // No border icons at all, under any window manager (some keep minimise
    // and close whatever a window asks): no frame of the window manager's, the
    // caption drawn by the dialog itself; above the program's windows.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setModal(true);

    auto *border = new QFrame(this);
    border->setFrameShape(QFrame::Box);
    border->setLineWidth(2);
    Caption = new QLabel(windowTitle(), border);
    Caption->setObjectName(QStringLiteral("Caption"));
    Caption->setAlignment(Qt::AlignCenter);
    Caption->setStyleSheet(QStringLiteral("background: #2E6B9E; color: white; font-weight: bold; padding: 4px;"));
    connect(this, &QWidget::windowTitleChanged, Caption, &QLabel::setText);
    auto *frame = new QGroupBox(border);
    auto *row = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("密码"), frame);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(frame);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEchoMode(QLineEdit::Password);
    row->addWidget(Label1);
    row->addWidget(Edit1);
    auto *buttons = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("离开"), frame);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("取消"), frame);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn3 = new QPushButton(QStringLiteral("唤醒"), frame);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    for (QPushButton *b : {BitBtn1, BitBtn2, BitBtn3}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    auto *inner = new QVBoxLayout(frame);
    inner->addLayout(row);
    inner->addLayout(buttons);
    auto *boxed = new QVBoxLayout(border);
    boxed->setContentsMargins(2, 2, 2, 2);
    boxed->addWidget(Caption);
    boxed->addWidget(frame);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(border);

    connect(BitBtn1, &QPushButton::clicked, this, platform::guarded(this, &Tguaqi::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, platform::guarded(this, &Tguaqi::BitBtn2Click));
    connect(BitBtn3, &QPushButton::clicked, this, platform::guarded(this, &Tguaqi::BitBtn3Click));

    resize(300, 150);
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

void Tguaqi::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void Tguaqi::FormShow()
{
    if (m_locked)
        return;
    Edit1->clear();
    Edit1->hide();
    Label1->hide();
    BitBtn3->hide();
    BitBtn1->show();
    BitBtn2->show();
}

void Tguaqi::BitBtn2Click() { QDialog::reject(); }

void Tguaqi::BitBtn1Click()
{
    m_locked = true;
    Edit1->show();
    Label1->show();
    BitBtn3->show();
    setWindowTitle(QStringLiteral("唤醒系统"));
    BitBtn2->hide();
    BitBtn1->hide();
    Edit1->clear();
    Edit1->setFocus();
    hideWindowsBehind();
}

void Tguaqi::hideWindowsBehind()
{
    // Member data on the child windows and other dialogs must not stay
    // readable while the till is left alone; the main window keeps only its
    // background.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w == this || !w->isVisible())
            continue;
        if (auto *area = w->findChild<QMdiArea *>()) {
            for (QMdiSubWindow *sub : area->subWindowList())
                if (sub->isVisible()) {
                    m_hidden << sub;
                    sub->hide();
                }
            continue;
        }
        if (w->isWindow()) {
            m_hidden << w;
            w->hide();
        }
    }
}

void Tguaqi::showWindowsBehind()
{
    for (const QPointer<QWidget> &w : std::as_const(m_hidden))
        if (w)
            w->show();
    m_hidden.clear();
}

void Tguaqi::BitBtn3Click()
{
    // Checked as at the login, against the operator's stored hash: no plain
    // password is kept in memory for the run.
    const QString stored = loginform ? loginform->OperatorPasswordHash : QString();
    if (loginform && data::OperatorPasswordMatches(stored, Edit1->text())) {
        Edit1->clear();
        // The lock screen stays above every window: its messages go above it.
        platform::messageBox(QStringLiteral("系统已被成功唤醒！"), QStringLiteral("提示"), platform::Icon::Information,
                             platform::Buttons::Ok, this);
        m_unlocking = true;
        m_locked = false;
        showWindowsBehind();
        accept();
        return;
    }
    platform::messageBox(QStringLiteral("对不起，密码错误！"), QStringLiteral("提示"), platform::Icon::Error,
                         platform::Buttons::Ok, this);
    Edit1->setFocus();
}

void Tguaqi::reject()
{
    // Esc: leaves the open dialog, never a locked one.
    if (!m_locked)
        QDialog::reject();
}

void Tguaqi::closeEvent(QCloseEvent *event)
{
    // Alt+F4 and the window manager's close do not unlock.
    if (m_locked && !m_unlocking) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void Tguaqi::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // A locked screen never goes to the taskbar: the program behind it stays
    // blocked and there would be no way back.
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized))
        QMetaObject::invokeMethod(this, [this] { showNormal(); raise(); activateWindow(); }, Qt::QueuedConnection);
}
