/*
 * Edits one existing member's personal data, card number and card type in a modal dialog, keyed by
 * OldCardNo, which the opener sets. Each time the dialog is shown, FormShow refills the card type,
 * sex and ID type lists while keeping the text the opener put in them. A save runs
 * ledger::editMember through runSave, refreshes the hub's list and accepts the dialog; a refusal
 * leaves it open.
 */
#include "members/xiugaihuiyuanfrm.h"

#include "data/dm1frm.h"
#include "frame/refusals.h"
#include "ledger/members.h"
#include "members/memberfields.h"
#include "platform/guard.h"
#include "platform/keypreview.h"
#include "platform/messagebox.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>

// This global points at the run-long instance; the hub reaches the dialog through it.
Txiugaihuiyuan *xiugaihuiyuan = nullptr;

namespace {
// Replaces a list's items and keeps the text the opener put in it.
void refill(QComboBox *box, const QStringList &items)
{
    // The current text is read before clear, because clearing the box loses it.
    const QString text = box->currentText();
    box->clear();
    box->addItems(items);
    box->setEditText(text);
}
} // namespace

Txiugaihuiyuan::Txiugaihuiyuan(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("xiugaihuiyuan"));
    setWindowTitle(QStringLiteral("修改会员信息"));
    buildMemberForm(this, {.phone = {Edit4, "Edit4"},
                           .mobile = {Edit5, "Edit5"},
                           .email = {Edit6, "Edit6"},
                           .idNumber = {Edit7, "Edit7"},
                           .notes = {Edit3, "Edit3"},
                           .notesCaption = QStringLiteral("备  注"),
                           .occupationsOnDropDown = true});

    auto *top = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(requiredGroup());
    left->addWidget(optionalGroup());
    top->addLayout(left, 1);
    top->addWidget(photoGroup());
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttonRow());
    resize(720, 430);
    // The dialog is centred on the primary screen's free area. This runs after resize, so rect
    // already has its final size.
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());

    connect(BitBtn1, &QPushButton::clicked, this, platform::guarded(this, &Txiugaihuiyuan::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, platform::guarded(this, &Txiugaihuiyuan::BitBtn2Click));
    connect(BitBtn8, &QPushButton::clicked, this, platform::guarded(this, &Txiugaihuiyuan::BitBtn8Click));
    connect(SpeedButton1, &QToolButton::clicked, this, platform::guarded(this, &Txiugaihuiyuan::SpeedButton1Click));
    platform::clickOnKeys(this, {{Qt::Key_F2, BitBtn1}, {Qt::Key_Escape, BitBtn2}});
    platform::onExit(Edit1, [this] { Edit1Exit(); });
    // Enter moves the focus along the form.
    platform::returnMovesAlong({Edit1, ComboBox1, Edit2, CheckBox1, ComboBox2, DateTimePicker1, ComboBox4, Memo1,
                                Edit4, Edit5, Edit6, ComboBox3, Edit7, DateTimePicker2, Edit3, BitBtn1});
}

void Txiugaihuiyuan::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // FormShow runs on every show, so the lists are rebuilt each time the hub opens the dialog.
    platform::runGuarded([this] { FormShow(); });
}

void Txiugaihuiyuan::FormShow()
{
    refill(ComboBox1, members::cardTypeNames());
    refill(ComboBox2, sexes());
    refill(ComboBox3, idTypes());
    allowCardTypes();
}

// The member's own old number is passed along, so keeping the card number unchanged does not count
// as a duplicate.
void Txiugaihuiyuan::Edit1Exit() { checkCardNumber(OldCardNo); }

void Txiugaihuiyuan::BitBtn1Click()
{
    // The card number is trimmed in the box before readDetails copies it, so surrounding spaces
    // are never saved.
    Edit1->setText(Edit1->text().trimmed());
    ledger::MemberEdit m;
    readDetails(m);
    m.oldCard = OldCardNo;
    if (!frame::runSave([&] { ledger::editMember(*DM1->ADOConnection1, m); },
                        {{ledger::Field::Card, Edit1}, {ledger::Field::CardType, ComboBox1}}))
        return;
    platform::showInfo(QStringLiteral("修改会员信息成功！"));
    // The hub's list, with its filter still in force.
    if (!DM1->ADOQuery1->sql().isEmpty())
        DM1->ADOQuery1->reopen();
    accept();
}

void Txiugaihuiyuan::BitBtn2Click() { reject(); }

// The dialog opens the card type window and then closes without saving.
void Txiugaihuiyuan::BitBtn8Click()
{
    openCardTypes();
    reject();
}

void Txiugaihuiyuan::SpeedButton1Click() { pickPhoto(); }
