/*
 * Lets a member change a card's password. The card number is checked on Enter; then the old
 * password and the new one twice are entered, and 确定 applies the change. m_checkedCard holds the
 * number that the Enter check accepted. Any user edit of the number box clears it and disables 确定,
 * so the change is offered only for a number that passed the check. changeCardPassword gets both
 * the box text and the checked number, and its refusals are directed to the password boxes.
 */
#include "members/kamimaxiugaifrm.h"

#include "data/dm1frm.h"
#include "frame/refusals.h"
#include "ledger/cardpassword.h"
#include "ledger/cards.h"
#include "members/cardlookup.h"
#include "platform/guard.h"
#include "platform/widgets.h"
#include "platform/keypreview.h"
#include "platform/messagebox.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// For example, " 8801\r\n" gives "8801"; characters between the first and last kept ones are left
// untouched.
QString trimmedOfControls(const QString &text)
{
    // Blanks and control characters at both ends.
    qsizetype from = 0, to = text.size();
    while (from < to && (text[from].isSpace() || text[from].category() == QChar::Other_Control))
        ++from;
    while (to > from && (text[to - 1].isSpace() || text[to - 1].category() == QChar::Other_Control))
        --to;
    return text.mid(from, to - from);
}
} // namespace

Tkamimaxiugai::Tkamimaxiugai(QWidget *parent) : TChildForm(parent)
{
    setObjectName(QStringLiteral("kamimaxiugai"));
    placeAt(150, 330);
    auto edit = [this](const char *name, bool password) {
        return platform::lineEdit(this, name, password ? QLineEdit::Password : QLineEdit::Normal);
    };
    Edit1 = edit("Edit1", false);
    Edit2 = edit("Edit2", true);
    Edit3 = edit("Edit3", true);
    Edit4 = edit("Edit4", true);
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("退出"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    auto *form = new QFormLayout;
    form->addRow(new QLabel(QStringLiteral("刷卡或输入卡号后回车")));
    form->addRow(QStringLiteral("卡  号"), Edit1);
    form->addRow(QStringLiteral("旧密码"), Edit2);
    form->addRow(QStringLiteral("新密码"), Edit3);
    form->addRow(QStringLiteral("确认新密码"), Edit4);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(320, 220);

    connect(BitBtn1, &QPushButton::clicked, this, platform::guarded(this, &Tkamimaxiugai::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, platform::guarded(this, &Tkamimaxiugai::BitBtn2Click));
    // A number typed over the checked one must be checked again.
    connect(Edit1, &QLineEdit::textEdited, this, [this] {
        // textEdited fires only on user edits, so the setText in BitBtn1Click leaves the checked
        // number in place.
        m_checkedCard.clear();
        BitBtn1->setEnabled(false);
    });
    platform::onReturn(Edit1, [this] { Edit1KeyPress(); });
    // Enter walks from the old password to the new one, then the confirmation, then the 确定 button.
    platform::returnMovesFocus(Edit2, Edit3);
    platform::returnMovesFocus(Edit3, Edit4);
    platform::returnMovesFocus(Edit4, BitBtn1);
}

void Tkamimaxiugai::resetBoxes()
{
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4})
        e->clear();
    Edit1->setFocus();
    BitBtn1->setEnabled(false);
    m_checkedCard.clear();
}

void Tkamimaxiugai::FormShow() { resetBoxes(); }

void Tkamimaxiugai::Edit1KeyPress()
{
    const QString card = Edit1->text();
    // Cleared first so that any refusal below leaves no card accepted.
    m_checkedCard.clear();
    if (IsCardReplaced(card)) {
        platform::showError(QStringLiteral("此卡号已经被更换，不能使用!"));
        Edit1->clear();
        BitBtn1->setEnabled(false);
        return;
    }
    if (!ledger::cardHeld(*DM1->ADOConnection1, card)) {
        frame::showRefusal(ledger::noSuchCardAscii());
        BitBtn1->setEnabled(false);
        Edit1->clear();
        return;
    }
    m_checkedCard = card;
    Edit2->setFocus();
    BitBtn1->setEnabled(true);
}

void Tkamimaxiugai::BitBtn1Click()
{
    // Stray blanks or control characters around the number are removed before it is passed to the
    // change.
    Edit1->setText(trimmedOfControls(Edit1->text()));
    // The change acts on the card that was checked, checked once more now.
    const ledger::CardPasswordChange change{Edit1->text(), m_checkedCard, Edit2->text(), Edit3->text(),
                                            Edit4->text()};
    // A refusal about the card itself disables 确定, so the number must be checked again with Enter.
    // Password refusals leave the button on for another try.
    const auto cardGone = [this](const ledger::Refusal &r) {
        if (r.field() == ledger::Field::Card)
            BitBtn1->setEnabled(false);
    };
    if (!frame::runCheck([&] { ledger::changeCardPassword(*DM1->ADOConnection1, change); },
                         {{ledger::Field::OldPassword, Edit2}, {ledger::Field::Password, Edit3}}, cardGone))
        return;
    // On success every box is emptied, and the next card needs the Enter check again.
    platform::showInfo(QStringLiteral("储值卡密码修改成功！请操作人员提醒会员朋友牢记密码！"));
    resetBoxes();
}

void Tkamimaxiugai::BitBtn2Click() { closeForm(); }
