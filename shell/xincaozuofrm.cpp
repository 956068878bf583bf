#include "shell/xincaozuofrm.h"

#include "data/connection.h"
#include "data/dbpassword.h"
#include "data/dm1frm.h"
#include "platform/error.h"
#include "platform/guard.h"
#include "platform/keypreview.h"
#include "platform/messagebox.h"

Txincaozuo *xincaozuo = nullptr;

namespace {
// Another operator took the number between the check and the save.
struct NumberTaken {};
} // namespace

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

void Txincaozuo::refuseTakenNumber()
{
    platform::showError(QStringLiteral("该操作人员编号已经存在！"));
    Edit1->clear();
    Edit2->clear();
    Edit3->clear();
    Edit4->clear();
    Edit1->setFocus();
}

void Txincaozuo::Edit1Exit()
{
    if (numberTaken(Edit1->text()))
        refuseTakenNumber();
}

void Txincaozuo::BitBtn1Click()
{
    if (Edit1->text().isEmpty()) {
        platform::showError(QStringLiteral("操作人员编号不能为空！"));
        Edit1->setFocus();
        return;
    }
    if (Edit3->text() != Edit4->text()) {
        platform::showError(QStringLiteral("两次密码不一致！"));
        Edit3->setFocus();
        return;
    }
    if (numberTaken(Edit1->text()))
        return refuseTakenNumber();

    const QString number = Edit1->text();
    try {
        data::Transaction tx(*DM1->ADOConnection1);
        // Checked again under the write lock: another program may have added it.
        if (numberTaken(number))
            throw NumberTaken{};
        DM1->ADOConnection1->exec(QStringLiteral("INSERT INTO 操作员 (操作员, 姓名, 密码) VALUES (?, ?, ?)"),
                                  {number, Edit2->text(), data::HashOperatorPassword(Edit3->text())});
        const qint64 base = maxXuhao();
        // Rows left behind by a deleted operator of the same number.
        DM1->ADOConnection1->exec(QStringLiteral("DELETE FROM 权限清单 WHERE bianhao = ?"), {number});
        writeRights(number, base);
        tx.commit();
    } catch (const NumberTaken &) {
        refuseTakenNumber();
        return;
    } catch (const platform::Error &e) {
        platform::messageBox(e.text(), platform::applicationTitle(), platform::Icon::None);
        return;
    }
    platform::showInfo(QStringLiteral("新增操作人员成功！"));
    UncheckAll();
    Edit1->setFocus();
}
