/*
 * Shows the stored-value password of a card to the operator who looks it up. The operator swipes
 * or types a card number and presses Enter. A replaced card is refused first, then a number with
 * no member row. Otherwise the password appears in read-only Edit2. Any edit the user makes to the
 * card number clears the shown password.
 */
#include "members/zhaohuimimafrm.h"

#include "data/dm1frm.h"
#include "frame/refusals.h"
#include "members/cardlookup.h"
#include "platform/guard.h"
#include "platform/keypreview.h"
#include "platform/messagebox.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

Tzhaohuimima::Tzhaohuimima(QWidget *parent) : TChildForm(parent)
{
    setObjectName(QStringLiteral("zhaohuimima"));
    placeAt(150, 330);
    auto *note = new QGroupBox(this);
    auto *noteLayout = new QVBoxLayout(note);
    for (const QString &line :
         {QStringLiteral("  说明：本功能是为了会员忘记密码后如何找回密"),
          QStringLiteral("码，该功能涉及会员的秘密，应该由专人负责，请"),
          QStringLiteral("系统管理员谨慎为其他各操作人员开放此权限！为"),
          QStringLiteral("会员找回密码的时候请认真核对会员的身份，以免"), QStringLiteral("产生不必要的麻烦！")})
        noteLayout->addWidget(new QLabel(line, note));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setReadOnly(true);
    Edit2->setMinimumHeight(32);
    BitBtn1 = new QPushButton(QStringLiteral("退出"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    auto *form = new QFormLayout;
    form->addRow(new QLabel(QStringLiteral("刷卡或输入卡号后回车！")));
    form->addRow(QStringLiteral("卡号"), Edit1);
    form->addRow(QStringLiteral("密码"), Edit2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(360, 300);

    connect(BitBtn1, &QPushButton::clicked, this, platform::guarded(this, &Tzhaohuimima::BitBtn1Click));
    platform::onReturn(Edit1, [this] { Edit1KeyPress(); });
    // Whatever was shown belongs to the number that was looked up.
    connect(Edit1, &QLineEdit::textEdited, Edit2, &QLineEdit::clear);
}

void Tzhaohuimima::FormShow()
{
    Edit1->clear();
    Edit2->clear();
}

void Tzhaohuimima::Edit1KeyPress()
{
    // The number is used as typed, without trimming.
    const QString card = Edit1->text();
    // The replaced-card check comes before the lookup, so a replaced card's password is never
    // shown.
    if (IsCardReplaced(card)) {
        platform::showError(QStringLiteral("此卡号已经被更换，不能使用!"));
        Edit1->clear();
        return;
    }
    data::SharedQuery *q = DM1->ADOall;
    q->setSql(QStringLiteral("SELECT 储值卡密码 FROM 会员卡信息 WHERE 卡号 = ?"));
    q->addBindValue(card);
    q->open();
    // An empty result means no member holds this number. The shared query is closed before the
    // refusal is shown.
    if (q->eof()) {
        q->close();
        frame::showRefusal(ledger::noSuchCardAscii());
        Edit1->clear();
        Edit2->clear();
        return;
    }
    Edit2->setText(q->text(QStringLiteral("储值卡密码")));
    q->close();
    Edit2->setFocus();
}

void Tzhaohuimima::BitBtn1Click() { closeForm(); }
