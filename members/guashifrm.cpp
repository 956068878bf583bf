/*
 * Reports a member card lost, or cancels that report, one card at a time. A card is looked up by
 * typing its number and pressing Return, or by picking it from the card side's finder. A lookup
 * that shows the card stores its number in m_lookedUpCard and enables confirm. Editing the number,
 * clearing the details or any refusal clears that number and disables confirm again, so confirm
 * acts only on the card last shown. Confirm runs the ledger check, asks for the card password when
 * the card type needs one, stamps the time, and saves a report or a cancellation as the radio
 * choice says, then reloads ADOQuery1 with every card.
 */
#include "members/guashifrm.h"

#include "frame/refusals.h"
#include "ledger/cardpassword.h"
#include "ledger/cards.h"
#include "data/dm1frm.h"
#include "members/mimafrm.h"
#include "platform/environment.h"
#include "platform/guard.h"
#include "platform/keypreview.h"
#include "platform/messagebox.h"
#include "platform/radiogroup.h"
#include "platform/widgets.h"
#include "frame/session.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

Tguashi::Tguashi(QWidget *parent) : TChildForm(parent)
{
    setObjectName(QStringLiteral("guashi"));
    setWindowTitle(QStringLiteral("会员卡挂失及取消挂失"));
    placeAt(120, 250);

    // The card side's hooks: a finder pick goes through DBGridEh1DblClick, the looked-up row's
    // 挂失标志 is copied into CheckBox1, and dropping the card disables confirm.
    buildCardSide(this, QStringLiteral("请输入要挂失的卡号后回车！"),
                  {.clearDetails = [this] { ClearDetails(); },
                   .pick = [this](const QString &card) { DBGridEh1DblClick(card); },
                   .showMore = [this](const data::SharedQuery &q) {
                       CheckBox1->setChecked(q.yesNo(QStringLiteral("挂失标志")));
                   },
                   .dropCard = [this] { setConfirmEnabled(false); }});
    CheckBox1 = platform::named<QCheckBox>(this, "CheckBox1", QStringLiteral("挂失标志"));
    // Only shows the stored flag; the action is chosen with RzRadioGroup1, whose index 0 makes a
    // report the default.
    CheckBox1->setEnabled(false);
    platform::tabAfter(Edit1, {CheckBox1});
    RzRadioGroup1 = new platform::RadioGroup(QString(), {QStringLiteral("挂失      "), QStringLiteral("取消挂失")}, this);
    RzRadioGroup1->setObjectName(QStringLiteral("RzRadioGroup1"));
    RzRadioGroup1->setItemIndex(0);
    BitBtn1 = platform::pushButton(this, "BitBtn1", QStringLiteral("确定（F2）"));
    BitBtn1->setEnabled(false);
    BitBtn2 = platform::pushButton(this, "BitBtn2", QStringLiteral("退出（ESC）"));

    QGridLayout *member = cardSideGrid(QStringLiteral("会员卡号"));
    member->addWidget(CheckBox1, 1, 3, 1, 2);
    auto *choice = new QHBoxLayout;
    choice->addWidget(new QLabel(QStringLiteral("请选择"), this));
    choice->addWidget(RzRadioGroup1);
    choice->addStretch();
    choice->addWidget(BitBtn1);
    choice->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(member);
    layout->addLayout(choice);
    resize(560, 330);

    platform::clickOnKeys(this, {{Qt::Key_F2, BitBtn1}, {Qt::Key_Escape, BitBtn2}});
    platform::onReturn(Edit1, [this] { Edit1KeyPress(); });
    // A number typed after the lookup is no longer the card looked up.
    connect(Edit1, &QLineEdit::textEdited, this, [this] { setConfirmEnabled(false); });
    connect(BitBtn1, &QPushButton::clicked, this, platform::guarded(this, &Tguashi::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, platform::guarded(this, &Tguashi::BitBtn2Click));
}

void Tguashi::FormShow()
{
    ResetForm();
    Edit1->setFocus();
}

void Tguashi::setConfirmEnabled(bool on)
{
    BitBtn1->setEnabled(on);
    if (!on)
        m_lookedUpCard.clear();
}

void Tguashi::ClearDetails()
{
    clearShownCard();
    CheckBox1->setChecked(false);
    // The card is no longer shown, so there is nothing to confirm.
    setConfirmEnabled(false);
}

void Tguashi::ResetForm()
{
    ClearDetails();
    clearFinderBoxes();
}

void Tguashi::cardShown()
{
    m_lookedUpCard = Edit1->text();
    BitBtn1->setEnabled(true);
    BitBtn1->setFocus();
}

void Tguashi::Edit1KeyPress()
{
    const QString card = Edit1->text();
    // When refuseRetiredCard returns true the number is not looked up, so a replaced card never
    // enables confirm from the typed path.
    if (refuseRetiredCard(card, QStringLiteral("此卡已经更换，不能使用,需要打开换卡记录吗？")))
        return;
    if (showMemberOf(card))
        cardShown();
}

void Tguashi::DBGridEh1DblClick(const QString &cardNo)
{
    const bool shown = showMemberOf(cardNo);
    // The pick list is hidden whether or not the lookup showed the card; a picked number skips the
    // retired-card question that the typed path asks.
    GroupBox2->hide();
    if (shown)
        cardShown();
}

void Tguashi::BitBtn1Click()
{
    // Any index other than 1 counts as a report, so an unset choice also reports the loss.
    const bool report = RzRadioGroup1->itemIndex() != 1;
    data::Connection &c = *DM1->ADOConnection1;
    // Confirm acts on the card that was looked up (editing the box disables it).
    ledger::CardLoss loss{m_lookedUpCard, frame::operatorName(), QDateTime(), CheckBox1->isChecked(), Label16->text()};
    // A refusal leaves the card shown, to be looked up again before another try.
    const auto lookUpAgain = [this](const ledger::Refusal &) { setConfirmEnabled(false); };
    // A refusal from the check runs lookUpAgain, which disables confirm and forgets the card, so
    // the next try needs a fresh lookup.
    if (!frame::runCheck([&] { report ? ledger::checkLossReport(c, loss) : ledger::checkLossCancel(c, loss); }, {},
                         lookUpAgain))
        return;
    // An empty card box stops here, before the password question and the save, even when the check
    // passed.
    if (Edit1->text().isEmpty()) {
        platform::showError(QStringLiteral("请将卡号填写完整！"));
        return;
    }
    // Asked before the write lock is taken; the save checks it under the lock.
    if (ledger::asksCardPassword(c, loss.cardType))
        loss.password = askCardPassword();

    // The time is set only now, after the password prompt, so it is when the save runs rather than
    // when confirm was pressed.
    loss.at = platform::now();
    if (!frame::runSave([&] { report ? ledger::reportLoss(c, loss) : ledger::cancelLoss(c, loss); }, {}, lookUpAgain))
        return;
    platform::showInfo(report ? QStringLiteral("挂失成功！") : QStringLiteral("取消挂失成功！"));
    setConfirmEnabled(false);
    ResetForm();
    // ADOQuery1 is reloaded with every card, so views on that shared query show the changed flag.
    DM1->ADOQuery1->setSql(QStringLiteral("SELECT * FROM 会员卡信息"));
    DM1->ADOQuery1->open();
}

void Tguashi::BitBtn2Click() { closeForm(); }
