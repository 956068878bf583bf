/*
 * Builds the card side that the loss report and card replacement windows share, and looks up the
 * card it shows. buildCardSide has to run first: it creates the hint, card box, member finder and
 * value labels, and it keeps the form and the window's hooks that every later method uses.
 * cardSideGrid then lays these controls into one grid. The two lookups report back to the window
 * only through the hooks, and showMemberOf reads the member's row from the shared DM1->ADOall
 * query.
 */
#include "members/lookedupcard.h"

#include "data/dm1frm.h"
#include "frame/refusals.h"
#include "members/cardlookup.h"
#include "members/cardpanel.h"
#include "members/huankalishifrm.h"
#include "members/memberfinder.h"
#include "platform/messagebox.h"
#include "platform/widgets.h"

#include <QGridLayout>

void LookedUpCardControls::buildCardSide(QWidget *form, const QString &hint, CardSideHooks hooks)
{
    m_form = form;
    m_hooks = std::move(hooks);
    Label10 = platform::named<QLabel>(form, "Label10", hint);
    Edit1 = platform::lineEdit(form, "Edit1");
    m_finder = new MemberFinder(form, DM1->ADOQuery7, QStringLiteral("GroupBox2"), QString(),
                                QStringLiteral("模糊查找"), {m_hooks.clearDetails, m_hooks.pick});
    // adoptInto points this object's Edit2..Edit5, BitBtn5..BitBtn8, DBGridEh1, BitBtn3 and
    // GroupBox2 at the finder's controls, which stay children of the form.
    m_finder->adoptInto(this, &LookedUpCardControls::GroupBox2);
    GroupBox2->setGeometry(140, 60, 380, 220);
    Label16 = valueLabel("Label16");
    Label17 = valueLabel("Label17");
    Label18 = valueLabel("Label18");
    Label19 = valueLabel("Label19");
    Label20 = valueLabel("Label20");
    Label21 = valueLabel("Label21");
}

QLabel *LookedUpCardControls::valueLabel(const char *name) const
{
    auto *l = platform::named<QLabel>(m_form, name);
    l->setMinimumWidth(90);
    return l;
}

QGridLayout *LookedUpCardControls::cardSideGrid(const QString &cardCaption, QLabel *balance) const
{
    auto *grid = new QGridLayout;
    grid->addWidget(Label10, 0, 0, 1, 3);
    grid->addWidget(new QLabel(cardCaption, m_form), 1, 0);
    grid->addWidget(Edit1, 1, 1);
    m_finder->placeRows(grid, 2);
    QList<std::pair<QString, QLabel *>> values = {
        {QStringLiteral("会员类型："), Label16}, {QStringLiteral("会员性别："), Label17},
        {QStringLiteral("会员生日："), Label18}, {QStringLiteral("证件号码："), Label19},
        {QStringLiteral("现有积分："), Label20}, {QStringLiteral("加入日期："), Label21}};
    // With a balance there are seven values: it goes in at index 5, so it lands on row 7 and the
    // join date moves down to row 8.
    if (balance)
        values.insert(values.size() - 1, {QStringLiteral("卡内金额："), balance});
    for (int i = 0; i < values.size(); ++i) {
        grid->addWidget(new QLabel(values[i].first, m_form), 2 + i, 3);
        grid->addWidget(values[i].second, 2 + i, 4);
    }
    return grid;
}

void LookedUpCardControls::clearShownCard()
{
    Edit1->clear();
    for (QLabel *l : {Label16, Label17, Label18, Label19, Label20, Label21})
        l->clear();
}

void LookedUpCardControls::clearFinderBoxes()
{
    for (QLineEdit *e : {Edit2, Edit3, Edit4, Edit5})
        e->clear();
}

bool LookedUpCardControls::refuseRetiredCard(const QString &cardNo, const QString &question)
{
    if (!IsCardReplaced(cardNo))
        return false;
    // The window's card actions are disabled before the question is asked, so the retired card
    // stays unusable whatever the answer. True is returned for OK and Cancel alike.
    m_hooks.dropCard();
    if (platform::askOkCancel(question, QStringLiteral("系统提示"), m_form))
        openReplacementHistoryOfCard(cardNo);
    return true;
}

bool LookedUpCardControls::showMemberOf(const QString &cardNo)
{
    if (!openMemberRow(cardNo)) {
        m_hooks.dropCard();
        frame::showRefusal(ledger::noSuchCard());
        return false;
    }
    data::SharedQuery *q = DM1->ADOall;
    Edit1->setText(q->text(QStringLiteral("卡号")));
    members::CardPanel{Label16, Edit2, Label17, Label19, Label18, Edit3, Edit4, Edit5, Label20, Label21}.show(*q);
    m_hooks.showMore(*q);
    // The query is closed only after the labels and the window's showMore have read the row, which
    // frees the shared query for its next use.
    q->close();
    return true;
}
