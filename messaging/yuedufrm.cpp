/*
 * Builds the dialog that shows one received message: three labelled fields and a button that
 * accepts the dialog. yuedu is the single shared instance that the inbox fills and runs modally.
 */
#include "messaging/yuedufrm.h"

#include "platform/guard.h"
#include "platform/widgets.h"

#include <QFormLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

// Starts null. The inbox dereferences it when a message is read, so it must exist by then.
Tyuedu *yuedu = nullptr;

Tyuedu::Tyuedu(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("yuedu"));
    setWindowTitle(QStringLiteral("阅读短信"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    Edit1 = platform::lineEdit(this, "Edit1");
    Edit2 = platform::lineEdit(this, "Edit2");
    Memo1 = platform::named<QPlainTextEdit>(this, "Memo1");
    BitBtn1 = platform::pushButton(this, "BitBtn1", QStringLiteral("阅读完毕"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("接收时间"), Edit1);
    form->addRow(QStringLiteral("手机号码"), Edit2);
    form->addRow(QStringLiteral("短信内容"), Memo1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(BitBtn1, 0, Qt::AlignRight);
    resize(400, 300);
    // Centred on the primary screen's free area; with no screen, the dialog keeps its default
    // position.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    connect(BitBtn1, &QPushButton::clicked, this, platform::guarded(this, &Tyuedu::BitBtn1Click));
}

void Tyuedu::BitBtn1Click() { accept(); }
