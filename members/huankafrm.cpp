/*
 * Replaces a member card with a new number. The old number is typed and confirmed with Return, or
 * picked from the card side's finder, and both paths refuse a retired number first. A lookup that
 * shows the card stores its number in m_lookedUpCard and enables the new-number box and confirm.
 * Editing the old number, clearing the details or a refusal that names the card disables them and
 * forgets the number. Confirm checks the replacement, asks for the card password when the card
 * type needs one, stamps the time and saves, then reloads ADOQuery1 with all cards and clears the
 * form.
 */
#include "members/huankafrm.h"

#include "frame/refusals.h"
#include "ledger/cardpassword.h"
#include "ledger/cards.h"
#include "data/dm1frm.h"
#include "members/huankalishifrm.h"
#include "members/mimafrm.h"
#include "platform/environment.h"
#include "platform/guard.h"
#include "platform/keypreview.h"
#include "platform/messagebox.h"
#include "platform/widgets.h"
#include "frame/session.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
// The lookup's question for a retired number, asked for a typed or a picked one.
const QString kRetiredQuestion = QStringLiteral("此卡已经更换，不能使用,需要打开更换记录吗？");
} // namespace

Thuanka::Thuanka(QWidget *parent) : TChildForm(parent)
{
    setObjectName(QStringLiteral("huanka"));
    setWindowTitle(QStringLiteral("会员卡更换"));
    placeAt(120, 250);

    buildCardSide(this, QStringLiteral("输入旧卡号后回车！"),
                  {.clearDetails = [this] { ClearDetails(); },
                   .pick = [this](const QString &card) { DBGridEh1DblClick(card); },
                   .showMore = [this](const data::SharedQuery &q) {
                       // The card side's extra detail here is the card's stored 卡内金额, shown in
                       // Label11.
                       Label11->setText(q.text(QStringLiteral("卡内金额")));
                   },
                   .dropCard = [this] { setReplaceEnabled(false); }});
    Edit12 = platform::lineEdit(this, "Edit12");
    // The new number can be typed only once a lookup has shown the old card.
    Edit12->setEnabled(false);
    platform::tabAfter(Edit1, {Edit12});
    Label11 = valueLabel("Label11");
    BitBtn1 = platform::pushButton(this, "BitBtn1", QStringLiteral("确定(F2)"));
    BitBtn1->setEnabled(false);
    BitBtn2 = platform::pushButton(this, "BitBtn2", QStringLiteral("退出(ESC)"));
    BitBtn4 = platform::pushButton(this, "BitBtn4", QStringLiteral("全部更换记录(F3)"));

    QGridLayout *member = cardSideGrid(QStringLiteral("旧卡号"), Label11);
    member->addWidget(new QLabel(QStringLiteral("新卡号"), this), 1, 3);
    member->addWidget(Edit12, 1, 4);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn4);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(member);
    layout->addLayout(buttons);
    resize(580, 360);

    platform::clickOnKeys(this, {{Qt::Key_F2, BitBtn1}, {Qt::Key_Escape, BitBtn2}, {Qt::Key_F3, BitBtn4}});
    platform::onReturn(Edit1, [this] { Edit1KeyPress(); });
    // Return in the new-number box only moves focus to confirm, and only while confirm is enabled;
    // it never saves.
    platform::onReturn(Edit12, [this] {
        if (BitBtn1->isEnabled())
            BitBtn1->setFocus();
    });
    // An old number typed after the lookup is no longer the card looked up.
    connect(Edit1, &QLineEdit::textEdited, this, [this] { setReplaceEnabled(false); });
    connect(BitBtn1, &QPushButton::clicked, this, platform::guarded(this, &Thuanka::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, platform::guarded(this, &Thuanka::BitBtn2Click));
    connect(BitBtn4, &QPushButton::clicked, this, platform::guarded(this, &Thuanka::BitBtn4Click));
}

void Thuanka::FormShow()
{
    ResetForm();
    Edit1->setFocus();
    setReplaceEnabled(false);
    // The finder's pick list starts hidden on each showing.
    GroupBox2->hide();
}

void Thuanka::setReplaceEnabled(bool on)
{
    Edit12->setEnabled(on);
    BitBtn1->setEnabled(on);
    if (!on)
        m_lookedUpCard.clear();
}

void Thuanka::ClearDetails()
{
    clearShownCard();
    Edit12->clear();
    Label11->clear();
    // No card is shown any more, so there is nothing to replace.
    setReplaceEnabled(false);
}

void Thuanka::ResetForm()
{
    ClearDetails();
    clearFinderBoxes();
}

bool Thuanka::showMember(const QString &cardNo)
{
    if (!showMemberOf(cardNo))
        return false;
    // The remembered number is read from Edit1 as the lookup left it, on the typed and the picked
    // path alike.
    m_lookedUpCard = Edit1->text();
    Edit12->setEnabled(true);
    BitBtn1->setEnabled(true);
    Edit12->setFocus();
    return true;
}

void Thuanka::Edit1KeyPress()
{
    const QString card = Edit1->text();
    if (refuseRetiredCard(card, kRetiredQuestion))
        return;
    showMember(card);
}

void Thuanka::DBGridEh1DblClick(const QString &cardNo)
{
    // On refusal the early return skips the hide below, so the pick list stays open for another
    // choice.
    if (refuseRetiredCard(cardNo, kRetiredQuestion))
        return; // the pick list stays
    showMember(cardNo);
    GroupBox2->hide();
}

void Thuanka::BitBtn4Click() { openAllReplacements(); }

void Thuanka::BitBtn1Click()
{
    data::Connection &c = *DM1->ADOConnection1;
    // The replacement acts on the card that was looked up (editing the box disables it).
    ledger::CardReplacement replacement{m_lookedUpCard, Edit12->text(), frame::operatorName(), QDateTime(),
                                        Label16->text()};
    // A card gone since the lookup must be looked up again.
    const auto refused = [this](const ledger::Refusal &r) {
        // Only a refusal about the old card forgets the lookup. A refusal about the new number or
        // the password leaves it, so the operator can correct the input and confirm again.
        if (r.field() == ledger::Field::Card)
            setReplaceEnabled(false);
    };
    // The widgets handed to runCheck and runSave for the fields a refusal can name: the new
    // number's box, and the confirm button for the card password.
    const frame::FieldControls controls{{ledger::Field::NewCard, Edit12}, {ledger::Field::CardPassword, BitBtn1}};
    if (!frame::runCheck([&] { ledger::checkReplacement(c, replacement); }, controls, refused))
        return;
    // Asked before the write lock is taken; the save checks it under the lock.
    if (ledger::asksCardPassword(c, replacement.cardType))
        replacement.password = askCardPassword();

    // Stamped after the password prompt, so the time is that of the save.
    replacement.at = platform::now();
    if (!frame::runSave([&] { ledger::replaceCard(c, replacement); }, controls, refused))
        return;
    platform::showInfo(QStringLiteral("会员卡更换、补发新卡成功!"));
    DM1->ADOQuery1->setSql(QStringLiteral("SELECT * FROM 会员卡信息"));
    DM1->ADOQuery1->open();
    ResetForm();
    setReplaceEnabled(false);
    GroupBox2->hide();
    // Focus returns to the old-number box for the next replacement.
    Edit1->setFocus();
}

void Thuanka::BitBtn2Click() { closeForm(); }
