/*
 * Adds operators in the shared OperatorDialog form. Each show starts from empty boxes with all
 * rights off. The number is checked as free when Edit1 loses focus. The save button checks the
 * whole entry, adds it, then clears the form for the next operator instead of closing.
 */
#include "shell/xincaozuofrm.h"

#include "data/dm1frm.h"
#include "platform/guard.h"
#include "platform/keypreview.h"
#include "platform/messagebox.h"

Txincaozuo *xincaozuo = nullptr;

Txincaozuo::Txincaozuo(QWidget *parent)
    : OperatorDialog(QStringLiteral("新增操作人员"), QStringLiteral("保存"), parent)
{
    setObjectName(QStringLiteral("xincaozuo"));
    connect(BitBtn1, &QPushButton::clicked, this, platform::guarded(this, &Txincaozuo::BitBtn1Click));
    platform::onExit(Edit1, [this] { platform::runGuarded([this] { Edit1Exit(); }); });
}

Txincaozuo::~Txincaozuo()
{
    if (xincaozuo == this)
        xincaozuo = nullptr;
}

void Txincaozuo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Clearing on every show means an entry typed earlier never reappears when the dialog is
    // opened again.
    UncheckAll();
    Edit1->setFocus();
    BitBtn3->setText(QStringLiteral("全选"));
}

void Txincaozuo::UncheckAll()
{
    setAllRights(false);
    Edit1->clear();
    Edit2->clear();
    Edit3->clear();
    Edit4->clear();
}

void Txincaozuo::emptyWithTakenNumber(const ledger::Refusal &r)
{
    // Only refusals whose empties() is true clear the other boxes; Edit1 keeps the number as
    // typed.
    if (r.empties())
        for (QLineEdit *e : {Edit2, Edit3, Edit4})
            e->clear();
}

void Txincaozuo::Edit1Exit()
{
    // No old number is passed here, unlike the edit dialog.
    frame::runCheck([this] { ledger::checkOperatorNumberFree(*DM1->ADOConnection1, Edit1->text()); },
                    entryControls(), [this](const ledger::Refusal &r) { emptyWithTakenNumber(r); });
}

void Txincaozuo::BitBtn1Click()
{
    data::Connection &c = *DM1->ADOConnection1;
    const ledger::OperatorEntry entry = entered();
    const auto refused = [this](const ledger::Refusal &r) { emptyWithTakenNumber(r); };
    if (!frame::runCheck([&] { ledger::checkNewOperator(c, entry); }, entryControls(), refused))
        return;

    if (!frame::runSave([&] { ledger::addOperator(c, entry); }, entryControls(), refused))
        return;
    platform::showInfo(QStringLiteral("新增操作人员成功！"));
    // After a successful add the dialog stays open, so operators can be entered in a row; focus
    // returns to the number.
    UncheckAll();
    Edit1->setFocus();
}
