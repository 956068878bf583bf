/*
 * Lets the logged-in operator change their own password. Each show fills the read-only number and
 * name from loginform, or empties them when there is no login form. It also clears the three
 * password boxes and focuses the old one. Saving passes the number, old password, new password and
 * confirmation to ledger::changePassword. Only on success does it report and then end the whole
 * program.
 */
#include "shell/xiugaimimafrm.h"

#include "data/dm1frm.h"
#include "frame/refusals.h"
#include "ledger/operators.h"
#include "platform/guard.h"
#include "platform/widgets.h"
#include "platform/keypreview.h"
#include "platform/messagebox.h"
#include "platform/terminator.h"
#include "shell/login.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

Txiugaimima::Txiugaimima(QWidget *parent) : TChildForm(parent)
{
    setObjectName(QStringLiteral("xiugaimima"));
    placeAt(150, 350);
    auto edit = [this](const char *name, bool password) {
        return platform::lineEdit(this, name, password ? QLineEdit::Password : QLineEdit::Normal);
    };
    Edit1 = edit("Edit1", false);
    // Number and name come from the login and cannot be typed over.
    Edit1->setReadOnly(true);
    Edit5 = edit("Edit5", false);
    Edit5->setReadOnly(true);
    Edit2 = edit("Edit2", true);
    Edit3 = edit("Edit3", true);
    Edit4 = edit("Edit4", true);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("操作员编号"), Edit1);
    form->addRow(QStringLiteral("操作员姓名"), Edit5);
    form->addRow(QStringLiteral("旧密码"), Edit2);
    form->addRow(QStringLiteral("新密码"), Edit3);
    form->addRow(QStringLiteral("确认新密码"), Edit4);
    BitBtn1 = new QPushButton(QStringLiteral("保存(F2)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("退出(ESC)"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(320, 230);

    connect(BitBtn1, &QPushButton::clicked, this, platform::guarded(this, &Txiugaimima::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, platform::guarded(this, &Txiugaimima::BitBtn2Click));
    // F2 and Escape click the save and exit buttons, as their captions show.
    platform::clickOnKeys(this, {{Qt::Key_F2, BitBtn1}, {Qt::Key_Escape, BitBtn2}});
    // Return walks old password, new password, confirmation, then the save button; the read-only
    // boxes are outside the chain.
    platform::returnMovesFocus(Edit2, Edit3);
    platform::returnMovesFocus(Edit3, Edit4);
    platform::returnMovesFocus(Edit4, BitBtn1);
}

void Txiugaimima::FormShow()
{
    // Without a login form both boxes stay empty, and the change is then attempted with an empty
    // number.
    Edit1->setText(loginform ? loginform->OperatorNo : QString());
    Edit5->setText(loginform ? loginform->OperatorName : QString());
    Edit2->clear();
    Edit3->clear();
    Edit4->clear();
    Edit2->setFocus();
}

void Txiugaimima::BitBtn2Click() { closeForm(); }

void Txiugaimima::BitBtn1Click()
{
    const ledger::PasswordChange change{Edit1->text(), Edit2->text(), Edit3->text(), Edit4->text()};
    // Refusals map only to the old-password and new-password boxes; the confirmation box has no
    // entry in this list.
    if (!frame::runSave([&] { ledger::changePassword(*DM1->ADOConnection1, change); },
                        {{ledger::Field::OldPassword, Edit2}, {ledger::Field::Password, Edit3}}))
        return;
    platform::showInfo(QStringLiteral("修改成功！请重新登陆软件！"));
    // The program ends right after the message instead of going on with the new password.
    platform::terminateProgram();
}
