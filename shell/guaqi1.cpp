#include "shell/guaqi1.h"

#include "platform/guard.h"
#include "platform/messagebox.h"
#include "shell/login.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>

Tguaqi::Tguaqi(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("guaqi"));
    setWindowTitle(QStringLiteral("暂时离开"));
    // No border icons at all: no close box, no system menu.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    auto *frame = new QGroupBox(this);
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
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(frame);

    connect(BitBtn1, &QPushButton::clicked, this, platform::guarded(this, &Tguaqi::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, platform::guarded(this, &Tguaqi::BitBtn2Click));
    connect(BitBtn3, &QPushButton::clicked, this, platform::guarded(this, &Tguaqi::BitBtn3Click));

    resize(300, 120);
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
}

void Tguaqi::BitBtn3Click()
{
    const QString password = loginform ? loginform->OperatorPassword : QString();
    if (Edit1->text() == password) {
        platform::showInfo(QStringLiteral("系统已被成功唤醒！"));
        m_unlocking = true;
        m_locked = false;
        accept();
        return;
    }
    platform::showError(QStringLiteral("对不起，密码错误！"));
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
