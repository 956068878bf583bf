/*
 * Runs the recharge window. A card number typed or swiped into the card box and confirmed with
 * Return is looked up, and only a card whose type has the 储值 feature unlocks the confirm button
 * and is remembered in m_lookedUpCard. Typing over the number, a refusal or a finished recharge
 * disables the button and forgets the card. Confirming checks the entry, records the recharge on
 * DM1's connection, opens the cash drawer and prints the top-up receipt from the window's boxes.
 */
#include "sales/chongzhifrm.h"

#include "data/connection.h"
#include "data/dm1frm.h"
#include "data/values.h"
#include "frame/refusals.h"
#include "ledger/recharge.h"
#include "members/cardlookup.h"
#include "platform/environment.h"
#include "platform/guard.h"
#include "platform/keypreview.h"
#include "platform/messagebox.h"
#include "reports/topupreports.h"
#include "sales/receipt.h"
#include "frame/session.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// Return and the keypad's Enter count alike.
bool isReturn(const QKeyEvent *e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }

// Digits, ".", "-" and control keys only.
bool refusedByMoneyFilter(const QKeyEvent *e)
{
    return platform::typesRefusedCharacter(e, [](QChar c) { return (c >= u'0' && c <= u'9') || c == u'.' || c == u'-'; });
}
} // namespace

Tchongzhi::Tchongzhi(QWidget *parent) : TChildForm(parent)
{
    setObjectName(QStringLiteral("chongzhi"));
    setWindowTitle(QStringLiteral("会员充值"));
    placeAt(120, 350);
    auto edit = [this](const char *name, bool readOnly = false) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(readOnly);
        return e;
    };
    Edit2 = edit("Edit2");
    // The name and balance boxes are filled only by the lookup.
    Edit3 = edit("Edit3", true);
    Edit8 = edit("Edit8", true);
    Edit4 = edit("Edit4");
    Edit5 = edit("Edit5");
    Edit1 = edit("Edit1");
    // Edit1 stays hidden and holds the operator's name for the receipt.
    Edit1->hide();
    BitBtn4 = new QPushButton(QStringLiteral("确定充值(F2)"), this);
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    // Disabled until a card passes the lookup in Edit2KeyPress.
    BitBtn4->setEnabled(false);
    BitBtn3 = new QPushButton(QStringLiteral("退出(ESC)"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    for (QPushButton *b : {BitBtn3, BitBtn4})
        b->setAutoDefault(false);

    auto withUnit = [this](QLineEdit *e) {
        auto *row = new QHBoxLayout;
        row->addWidget(e);
        row->addWidget(new QLabel(QStringLiteral("元"), this));
        return row;
    };
    auto *form = new QFormLayout;
    form->addRow(new QLabel(QStringLiteral("直接刷卡或输入卡号后回车"), this));
    form->addRow(QStringLiteral("会员卡号"), Edit2);
    form->addRow(QStringLiteral("会员姓名"), Edit3);
    form->addRow(QStringLiteral("卡内金额"), withUnit(Edit8));
    form->addRow(QStringLiteral("本次充值"), withUnit(Edit4));
    form->addRow(QStringLiteral("实收金额"), withUnit(Edit5));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn4);
    buttons->addWidget(BitBtn3);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(340, 260);

    connect(BitBtn4, &QPushButton::clicked, this, platform::guarded(this, &Tchongzhi::BitBtn4Click));
    connect(BitBtn3, &QPushButton::clicked, this, platform::guarded(this, &Tchongzhi::BitBtn3Click));
    platform::clickOnKeys(this, {{Qt::Key_F2, BitBtn4}, {Qt::Key_Escape, BitBtn3}});
    platform::onReturn(Edit2, [this] { Edit2KeyPress(); });
    // Returning true swallows the key: Return moves on to the received box and is consumed even
    // when that box is disabled; other keys pass unless the money filter refuses them.
    platform::onKey(Edit4, [this](QKeyEvent *e) {
        if (isReturn(e)) {
            if (Edit5->isEnabled())
                Edit5->setFocus();
            return true;
        }
        return refusedByMoneyFilter(e);
    });
    platform::onKey(Edit5, [this](QKeyEvent *e) {
        if (isReturn(e)) {
            if (BitBtn4->isEnabled())
                BitBtn4->setFocus();
            return true;
        }
        return refusedByMoneyFilter(e);
    });
    // Leaving the amount box copies it into the received box, so the received amount starts equal
    // to the top-up and any earlier entry there is overwritten.
    platform::onExit(Edit4, [this] { Edit5->setText(Edit4->text()); });
    // A number typed after the lookup is no longer the card looked up.
    connect(Edit2, &QLineEdit::textEdited, this, [this] { setConfirmEnabled(false); });
}

void Tchongzhi::FormShow()
{
    for (QLineEdit *e : {Edit2, Edit3, Edit8, Edit4, Edit5})
        e->clear();
    // The operator is read when the window is shown, and the receipt takes it from here.
    Edit1->setText(frame::operatorName());
    Edit2->setFocus();
}


void Tchongzhi::setConfirmEnabled(bool on)
{
    BitBtn4->setEnabled(on);
    // Disabling also forgets the looked-up card; enabling leaves the card for the caller to set.
    if (!on)
        m_lookedUpCard.clear();
}

void Tchongzhi::refuseCard(const QString &message)
{
    platform::showError(message);
    setConfirmEnabled(false);
    for (QLineEdit *e : {Edit2, Edit3, Edit4, Edit8})
        e->clear();
    Edit2->setFocus();
}

void Tchongzhi::Edit2KeyPress()
{
    const QString card = Edit2->text();
    // A card number with no member row is refused with the shared no-such-card message.
    if (!openMemberRow(card)) {
        refuseCard(ledger::noSuchCardAscii().text());
        return;
    }
    data::SharedQuery *q = DM1->ADOall;
    Edit8->setText(q->text(QStringLiteral("卡内金额")));
    Edit3->setText(q->text(QStringLiteral("会员姓名")));
    const QString type = q->text(QStringLiteral("会员卡类别"));
    // The member query is closed before the card-type query runs on ADO123.
    q->close();
    data::SharedQuery *t = DM1->ADO123;
    // The card type is bound as a positional parameter rather than pasted into the SQL.
    t->setSql(QStringLiteral("SELECT * FROM 卡类别 WHERE 卡类别 = ?"));
    t->addBindValue(type);
    t->open();
    const bool storedValue = t->yesNo(QStringLiteral("储值"));
    t->close();
    if (!storedValue) {
        refuseCard(QStringLiteral("此卡号所属的会员卡类别没有“储值”功能！"));
        return;
    }
    setConfirmEnabled(true);
    m_lookedUpCard = card;
    Edit4->setFocus();
}

void Tchongzhi::BitBtn4Click()
{
    ledger::Recharge recharge;
    recharge.card = Edit2->text();
    recharge.memberName = Edit3->text();
    recharge.amount = Edit4->text();
    recharge.received = Edit5->text();
    recharge.operatorName = frame::operatorName();
    // An error on the amount field is reported against Edit4.
    const frame::FieldControls controls{{ledger::Field::Amount, Edit4}};
    if (!frame::runSave([&] { ledger::checkRecharge(recharge); }, controls))
        return;
    // The recharge acts on the card that was looked up.
    const QString card = m_lookedUpCard;
    // Both a card never looked up and a number changed since the lookup are refused, so the
    // recharge goes only to the card whose type was checked.
    if (card.isEmpty() || card != recharge.card) {
        refuseCard(ledger::noSuchCardAscii().text());
        return;
    }
    const sales::ReceiptSettings receipt = sales::ReceiptSettings::read();
    const bool saved = frame::runSave([&] {
        // Copies that are not a whole number refuse the recharge before it is written.
        if (receipt.printReceipt && sales::receiptTemplateNumber(receipt.width) != 0)
            data::toInteger(receipt.copies);
        ledger::recordRecharge(*DM1->ADOConnection1, recharge);
    }, controls);
    if (!saved)
        return;
    // The drawer opens and the success message shows only after the save went through.
    sales::openCashDrawer(receipt, 4);
    platform::showInfo(QStringLiteral("充值成功！"));
    sales::ReceiptJob job;
    job.kind = sales::ReceiptKind::TopUp;
    job.cardNo = card;
    // The boxes carry the window's texts as entered; the balance and points on the receipt come
    // from the card's row.
    job.boxes = {card, Edit3->text(), Edit4->text(), Edit5->text(), Edit1->text()};
    job.templates = reports::chongzhi::templates();
    sales::printReceipt(receipt, job);
    // Reopens the member table query over all cards now that the balance has changed.
    DM1->ADOQuery1->setSql(QStringLiteral("SELECT * FROM 会员卡信息"));
    DM1->ADOQuery1->open();
    for (QLineEdit *e : {Edit2, Edit4, Edit8, Edit5, Edit3})
        e->clear();
    setConfirmEnabled(false);
    Edit2->setFocus();
}

void Tchongzhi::BitBtn3Click() { closeForm(); }
