/*
 * Edits one existing operator in the shared OperatorDialog form. The opener sets OldOperatorNo and
 * Edit1 first. Each show reloads the name and rights from the database and leaves the password
 * boxes blank. The confirm button checks and then saves through the ledger layer before closing
 * with accept.
 */
#include "shell/xgcaozuofrm.h"

#include "data/dm1frm.h"
#include "platform/guard.h"
#include "platform/keypreview.h"
#include "platform/messagebox.h"
#include "shell/rights.h"

Txgcaozuo *xgcaozuo = nullptr;

Txgcaozuo::Txgcaozuo(QWidget *parent)
    : OperatorDialog(QStringLiteral("修改操作人员信息"), QStringLiteral("确认修改"), parent)
{
    setObjectName(QStringLiteral("xgcaozuo"));
    connect(BitBtn1, &QPushButton::clicked, this, platform::guarded(this, &Txgcaozuo::BitBtn1Click));
    platform::onExit(Edit1, [this] { platform::runGuarded([this] { Edit1Exit(); }); });
}

Txgcaozuo::~Txgcaozuo()
{
    // Clears the global pointer only when it points at this instance, so destroying another
    // Txgcaozuo leaves the global alone.
    if (xgcaozuo == this)
        xgcaozuo = nullptr;
}

void Txgcaozuo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    platform::runGuarded([this] {
        BitBtn3->setText(QStringLiteral("全选"));
        data::SharedQuery *q = DM1->ADOall;
        q->setSql(QStringLiteral("SELECT 姓名 FROM 操作员 WHERE 操作员 = ?"));
        // The lookup uses whatever number the opener put into Edit1 before showing; an empty box
        // finds no name.
        q->addBindValue(Edit1->text());
        q->open();
        Edit2->setText(q->text(QStringLiteral("姓名")));
        q->close();
        // The stored password is never shown: empty boxes keep it.
        Edit3->clear();
        Edit4->clear();
        LoadRights();
    });
}

void Txgcaozuo::LoadRights()
{
    const auto &rights = operatorRights();
    for (qsizetype i = 0; i < RightBoxes.size(); ++i)
        RightBoxes[i]->setChecked(operatorHoldsRight(Edit1->text(), rights[size_t(i)].name));
}

void Txgcaozuo::Edit1Exit()
{
    // Passes OldOperatorNo with the typed number, where the new-operator dialog passes the typed
    // number alone.
    frame::runCheck([this] { ledger::checkOperatorNumberFree(*DM1->ADOConnection1, Edit1->text(), OldOperatorNo); },
                    entryControls());
}

void Txgcaozuo::BitBtn1Click()
{
    data::Connection &c = *DM1->ADOConnection1;
    ledger::OperatorEntry entry = entered();
    entry.oldNumber = OldOperatorNo;
    // The save runs only after the check passes; either refusal returns before accept, so the
    // dialog stays open.
    if (!frame::runCheck([&] { ledger::checkOperatorEdit(c, entry); }, entryControls()))
        return;

    if (!frame::runSave([&] { ledger::editOperator(c, entry); }, entryControls()))
        return;
    platform::showInfo(QStringLiteral("修改操作人员信息成功！"));
    accept();
}
