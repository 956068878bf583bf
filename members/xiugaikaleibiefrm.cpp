/*
 * Edits one existing card type in a modal dialog. CardTypeControls builds the shared controls, and
 * Edit5 is given to them as the factor box. Three check boxes each enable a settings group, and
 * turning off the first two also empties that group's boxes. The name is checked against other
 * types on leaving Edit1. A save first checks the entry, shows the stored form of the points
 * settings and factor, then runs ledger::editCardType keyed by OldTypeName and reopens
 * DM1->ADOQuery4.
 */
#include "members/xiugaikaleibiefrm.h"

#include "data/connection.h"
#include "data/dm1frm.h"
#include "data/values.h"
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
    // F2 saves and Esc cancels. Returning true consumes the key, so the focused box never receives
    // it.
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
    // The global is cleared only if it still points at this dialog, so no stale pointer to a
    // destroyed dialog remains.
    if (xiugaikaleibie == this)
        xiugaikaleibie = nullptr;
}

void Txiugaikaleibie::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The opener may set the check boxes without changing their state, and then no toggled signal
    // fires. Syncing here keeps each group's enabled state in line with its box.
    RzGroupBox2->setEnabled(CheckBox1->isChecked());
    RzGroupBox3->setEnabled(CheckBox2->isChecked());
    RzGroupBox4->setEnabled(CheckBox3->isChecked());
}

void Txiugaikaleibie::BitBtn2Click() { reject(); }

void Txiugaikaleibie::CheckBox1Click()
{
    RzGroupBox2->setEnabled(CheckBox1->isChecked());
    // Unchecking empties the group's boxes, so a disabled group is saved with empty values rather
    // than stale ones.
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

// Unlike the other two boxes, this one only disables its group and keeps the group's values.
void Txiugaikaleibie::CheckBox3Click() { RzGroupBox4->setEnabled(CheckBox3->isChecked()); }

void Txiugaikaleibie::Edit1Exit()
{
    // OldTypeName is passed so that keeping the type's own name passes the duplicate check.
    frame::runCheck([this] { ledger::checkCardTypeNameFree(*DM1->ADOConnection1, Edit1->text(), OldTypeName); },
                    {{ledger::Field::Name, Edit1}});
}

void Txiugaikaleibie::BitBtn1Click()
{
    ledger::CardTypeEntry type = enteredCardType(Edit5->text());
    type.oldName = OldTypeName;
    const frame::FieldControls controls = cardTypeControls(Edit5);
    // A factor that is not a number stops here with the conversion error.
    if (!frame::runCheck([&] { ledger::checkCardTypeEdit(type); }, controls))
        return;
    // What a type without points or discount stores, shown as it is saved.
    showPointsSettings(type);
    Edit5->setText(type.factor);
    // Edit5 already shows the normalized factor, so after a refusal the user sees the value that
    // was tried.
    if (!frame::runSave([&] { ledger::editCardType(*DM1->ADOConnection1, type); }, controls))
        return;
    platform::showInfo(QStringLiteral("修改会员卡类型信息成功！"));
    // Close then open reruns the card type list query, so the list shows the changed type.
    DM1->ADOQuery4->close();
    DM1->ADOQuery4->open();
    accept();
}
