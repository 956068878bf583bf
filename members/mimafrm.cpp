/*
 * Asks for a stored-value card password in a modal dialog and hands back the typed text. The
 * constructor builds the field and two buttons and ties Enter in the field to a click on "确定".
 * showEvent empties both the field and the stored answer on every showing. Only BitBtn1Click
 * copies the field into that answer, so askCardPassword returns the empty text for a prompt left
 * any other way.
 */
#include "members/mimafrm.h"

#include "platform/guard.h"
#include "platform/keypreview.h"
#include "platform/modal.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

Tmima *mima = nullptr;

Tmima::Tmima(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("mima"));
    setWindowTitle(QStringLiteral("请输入储值卡密码"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEchoMode(QLineEdit::Password);
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("退出"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // With auto-default off no button becomes the dialog's default, so Enter reaches "确定" only
    // through the onReturn hook below.
    for (QPushButton *b : {BitBtn1, BitBtn2})
        b->setAutoDefault(false);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("储值卡密码")));
    row->addWidget(Edit1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, platform::guarded(this, &Tmima::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, platform::guarded(this, &Tmima::BitBtn2Click));
    platform::onReturn(Edit1, [this] { BitBtn1->click(); });
    resize(280, 100);
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

void Tmima::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Edit1->clear();
    Edit1->setFocus();
    // The stored answer is cleared along with the field, so an answer from an earlier prompt
    // cannot outlive one left by "退出" or the close button.
    m_enteredPassword.clear();
}

void Tmima::BitBtn1Click()
{
    // The text is read before reject() so it is kept once the dialog has ended.
    m_enteredPassword = Edit1->text();
    // Both ways out end the prompt with the same result.
    reject();
}

void Tmima::BitBtn2Click() { reject(); }

QString askCardPassword()
{
    platform::runModal(mima);
    // This is read after runModal, so it holds what this showing confirmed, or the empty text.
    return mima->EnteredPassword();
}
