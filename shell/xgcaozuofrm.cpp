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

namespace {
struct NumberTaken {};
} // namespace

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

void Txgcaozuo::refuseTakenNumber()
{
    platform::showError(QStringLiteral("该操作人员编号已经存在！"));
    Edit1->clear();
    Edit1->setFocus();
}

void Txgcaozuo::Edit1Exit()
{
    if (numberTaken(Edit1->text(), OldOperatorNo))
        refuseTakenNumber();
}

void Txgcaozuo::BitBtn1Click()
{
    if (Edit1->text().isEmpty()) {
        platform::showError(QStringLiteral("操作人员编号不能为空！"));
        Edit1->setFocus();
        return;
    }
    if (numberTaken(Edit1->text(), OldOperatorNo))
        return refuseTakenNumber();
    if (Edit3->text() != Edit4->text()) {
        platform::showError(QStringLiteral("两次密码不一致！"));
        Edit3->setFocus();
        return;
    }

    const QString number = Edit1->text();
    try {
        data::Transaction tx(*DM1->ADOConnection1);
        if (numberTaken(number, OldOperatorNo))
            throw NumberTaken{};
        int changed = 0;
        if (Edit3->text().isEmpty())
            changed = DM1->ADOConnection1->exec(
                QStringLiteral("UPDATE 操作员 SET 操作员 = ?, 姓名 = ? WHERE 操作员 = ?"),
                {number, Edit2->text(), OldOperatorNo});
        else
            changed = DM1->ADOConnection1->exec(
                QStringLiteral("UPDATE 操作员 SET 操作员 = ?, 姓名 = ?, 密码 = ? WHERE 操作员 = ?"),
                {number, Edit2->text(), data::HashOperatorPassword(Edit3->text()), OldOperatorNo});
        // Deleted meanwhile: nothing changed, and that is no success.
        if (changed != 1)
            throw platform::Error(QStringLiteral("该操作人员已经不存在！"));
        DM1->ADOConnection1->exec(QStringLiteral("DELETE FROM 权限清单 WHERE bianhao = ?"), {OldOperatorNo});
        // A new number may carry rows a deleted operator left behind; they are
        // not rights anyone ticked here.
        if (number != OldOperatorNo)
            DM1->ADOConnection1->exec(QStringLiteral("DELETE FROM 权限清单 WHERE bianhao = ?"), {number});
        writeRights(number, maxXuhao());
        tx.commit();
    } catch (const NumberTaken &) {
        refuseTakenNumber();
        return;
    } catch (const platform::Error &e) {
        platform::messageBox(e.text(), platform::applicationTitle(), platform::Icon::None);
        return;
    }
    platform::showInfo(QStringLiteral("修改操作人员信息成功！"));
    accept();
}
