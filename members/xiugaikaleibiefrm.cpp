#include "members/xiugaikaleibiefrm.h"

#include "data/connection.h"
#include "data/dm1frm.h"
#include "data/values.h"
#include "platform/error.h"
#include "platform/guard.h"
#include "platform/keypreview.h"
#include "platform/messagebox.h"
#include "platform/radiogroup.h"

#include <QKeyEvent>
#include <QVBoxLayout>

Txiugaikaleibie *xiugaikaleibie = nullptr;

Txiugaikaleibie::Txiugaikaleibie(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("xiugaikaleibie"));
    setWindowTitle(QStringLiteral("修改会员卡类型信息"));
    Edit5 = new QLineEdit(this);
    Edit5->setObjectName(QStringLiteral("Edit5"));
    auto *layout = new QVBoxLayout(this);
    buildCardTypeControls(this, Edit5, layout);

    connect(BitBtn1, &QPushButton::clicked, this, platform::guarded(this, &Txiugaikaleibie::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, platform::guarded(this, &Txiugaikaleibie::BitBtn2Click));
    connect(CheckBox1, &QCheckBox::toggled, this, platform::guarded(this, &Txiugaikaleibie::CheckBox1Click));
    connect(CheckBox2, &QCheckBox::toggled, this, platform::guarded(this, &Txiugaikaleibie::CheckBox2Click));
    connect(CheckBox3, &QCheckBox::toggled, this, platform::guarded(this, &Txiugaikaleibie::CheckBox3Click));
    platform::onExit(Edit1, [this] { Edit1Exit(); });
    filterNumberKeys(Edit5);
    new platform::KeyPreview(this, [this](QKeyEvent *e) {
        if (e->key() == Qt::Key_F2) {
            BitBtn1->click();
            return true;
        }
        if (e->key() == Qt::Key_Escape) {
            BitBtn2->click();
            return true;
        }
        return false;
    });
}

Txiugaikaleibie::~Txiugaikaleibie()
{
    if (xiugaikaleibie == this)
        xiugaikaleibie = nullptr;
}

void Txiugaikaleibie::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    RzGroupBox2->setEnabled(CheckBox1->isChecked());
    RzGroupBox3->setEnabled(CheckBox2->isChecked());
    RzGroupBox4->setEnabled(CheckBox3->isChecked());
}

void Txiugaikaleibie::BitBtn2Click() { reject(); }

void Txiugaikaleibie::CheckBox1Click()
{
    RzGroupBox2->setEnabled(CheckBox1->isChecked());
    if (!CheckBox1->isChecked()) {
        Edit2->clear();
        Edit3->clear();
        Edit4->clear();
    }
}

void Txiugaikaleibie::CheckBox2Click()
{
    RzGroupBox3->setEnabled(CheckBox2->isChecked());
    if (!CheckBox2->isChecked())
        Edit5->clear();
}

void Txiugaikaleibie::CheckBox3Click() { RzGroupBox4->setEnabled(CheckBox3->isChecked()); }

void Txiugaikaleibie::Edit1Exit()
{
    data::SharedQuery *q = DM1->ADOall;
    q->setSql(QStringLiteral("SELECT 卡类别 FROM 卡类别 WHERE 卡类别 = ? AND 卡类别 <> ?"));
    q->addBindValue(Edit1->text());
    q->addBindValue(OldTypeName);
    q->open();
    const bool exists = !q->eof();
    q->close();
    if (exists) {
        platform::showError(QStringLiteral("此卡类型已经存在！"));
        Edit1->clear();
        Edit1->setFocus();
    }
}

void Txiugaikaleibie::BitBtn1Click()
{
    auto refuse = [](const QString &text, QWidget *focus) {
        platform::showError(text);
        focus->setFocus();
    };
    if (Edit1->text().isEmpty())
        return refuse(QStringLiteral("会员卡类别名称不能为空！"), Edit1);
    if (!CheckBox1->isChecked() && !CheckBox2->isChecked() && !CheckBox3->isChecked())
        return refuse(QStringLiteral("至少要选择一种会员卡功能，请根据自己的实际需求选择会员卡的功能！"), CheckBox1);
    if (CheckBox1->isChecked()) {
        if (Edit2->text().isEmpty() || Edit2->text() == QStringLiteral("0"))
            return refuse(QStringLiteral("请正确填写本类会员卡消费多少元积1分！"), Edit2);
        if (Edit4->text().isEmpty() || Edit3->text().isEmpty())
            return refuse(QStringLiteral("请填写本类会员卡积分区间！"), Edit3);
    }
    if (CheckBox2->isChecked()) {
        if (Edit5->text().isEmpty())
            return refuse(QStringLiteral("请填写本类会员卡的折扣率！"), Edit5);
        const double factor = data::toNumber(Edit5->text());
        if (!(factor > 0) || factor > 1)
            return refuse(QStringLiteral("折扣率填写错误，请填写大于0、小于或等于1的数字！"), Edit5);
    }

    try {
        data::Transaction tx(*DM1->ADOConnection1);
        if (!CheckBox1->isChecked()) {
            Edit2->setText(QStringLiteral("0"));
            Edit3->setText(QStringLiteral("0"));
            Edit4->setText(QStringLiteral("0"));
        }
        if (!CheckBox2->isChecked())
            Edit5->setText(QStringLiteral("0"));
        const int changed = DM1->ADOConnection1->exec(
            QStringLiteral("UPDATE 卡类别 SET 卡类别 = ?, 积分 = ?, 打折 = ?, 储值 = ?, 积分比例 = ?, 折扣率 = ?, "
                           "需要密码 = ?, 积分区间下 = ?, 积分区间上 = ?, 允许兑换礼品 = ?, 允许返现金 = ? "
                           "WHERE 卡类别 = ?"),
            {Edit1->text(), int(CheckBox1->isChecked()), int(CheckBox2->isChecked()), int(CheckBox3->isChecked()),
             data::toNumber(Edit2->text()), data::toNumber(Edit5->text()), int(RzRadioGroup1->itemIndex() == 0),
             data::toNumber(Edit3->text()), data::toNumber(Edit4->text()), int(CheckBox4->isChecked()),
             int(CheckBox5->isChecked()), OldTypeName});
        // The type was deleted meanwhile: nothing changed, and that is no success.
        if (changed != 1)
            throw platform::Error(QStringLiteral("此卡类型已经不存在！"));
        tx.commit();
    } catch (const platform::Error &e) {
        platform::messageBox(e.text(), platform::applicationTitle(), platform::Icon::None);
        return;
    }
    platform::showInfo(QStringLiteral("修改会员卡类型信息成功！"));
    DM1->ADOQuery4->close();
    DM1->ADOQuery4->open();
    accept();
}
