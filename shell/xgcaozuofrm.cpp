#include "shell/xgcaozuofrm.h"

#include "data/connection.h"
#include "data/dbpassword.h"
#include "data/dm1frm.h"
#include "platform/error.h"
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
    frame::runCheck([this] { ledger::checkOperatorNumberFree(*DM1->ADOConnection1, Edit1->text(), OldOperatorNo); },
                    entryControls());
}

void Txgcaozuo::BitBtn1Click()
{
    data::Connection &c = *DM1->ADOConnection1;
    ledger::OperatorEntry entry = entered();
    entry.oldNumber = OldOperatorNo;
    if (!frame::runCheck([&] { ledger::checkOperatorEdit(c, entry); }, entryControls()))
        return;

    const bool saved = frame::runSave(
        [&] {
            data::Transaction tx(c);
            // Checked again under the write lock: another program may have taken the number.
            ledger::checkOperatorEdit(c, entry);
            // Empty password boxes keep the stored password.
            const int changed =
                entry.password.isEmpty()
                    ? c.exec(QStringLiteral("UPDATE 操作员 SET 操作员 = ?, 姓名 = ? WHERE 操作员 = ?"),
                             {entry.number, entry.name, entry.oldNumber})
                    : c.exec(QStringLiteral("UPDATE 操作员 SET 操作员 = ?, 姓名 = ?, 密码 = ? WHERE 操作员 = ?"),
                             {entry.number, entry.name, data::HashOperatorPassword(entry.password), entry.oldNumber});
            // Deleted meanwhile: nothing changed, and that is no success.
            if (changed != 1)
                throw platform::Error(QStringLiteral("该操作人员已经不存在！"));
            c.exec(QStringLiteral("DELETE FROM 权限清单 WHERE bianhao = ?"), {entry.oldNumber});
            // A new number may carry rows a deleted operator left behind; they
            // are not rights anyone ticked here.
            if (entry.number != entry.oldNumber)
                c.exec(QStringLiteral("DELETE FROM 权限清单 WHERE bianhao = ?"), {entry.number});
            writeRights(entry.number, maxXuhao());
            tx.commit();
        },
        entryControls());
    if (!saved)
        return;
    platform::showInfo(QStringLiteral("修改操作人员信息成功！"));
    accept();
}
