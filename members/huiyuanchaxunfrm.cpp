/*
 * Shows one member read-only, reached either by typing or swiping a card number into Edit1 or by
 * double-clicking a row in the finder's grid over DM1->ADOQuery7. The typed path first refuses
 * replaced numbers. Both paths then read the card's row through readCardState on the shared
 * DM1->ADOall. A missing card gets the no-such-card refusal and a lost one the offer of its loss
 * history. Only after that does showMember fill the labels, the photo and the purchase totals.
 * ShownCardNo records the shown card, so 详细记录 opens that card's points journal.
 */
#include "members/huiyuanchaxunfrm.h"

#include "data/dm1frm.h"
#include "data/sharedquery.h"
#include "frame/refusals.h"
#include "members/cardlookup.h"
#include "members/cardpanel.h"
#include "members/guashilishifrm.h"
#include "members/huankalishifrm.h"
#include "members/memberfields.h"
#include "members/memberfinder.h"
#include "platform/dbgrideh.h"
#include "platform/environment.h"
#include "platform/guard.h"
#include "platform/keypreview.h"
#include "platform/messagebox.h"
#include "platform/widgets.h"
#include "sales/xiangxijilufrm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPixmap>
#include <QVBoxLayout>

namespace {
struct CardState {
    bool found = false;
    bool lost = false;
};

// The shared DM1->ADOall is closed before and after use because other lookups reuse it. found is
// true when a row for the number exists.
CardState readCardState(const QString &cardNo)
{
    data::SharedQuery *q = DM1->ADOall;
    q->close();
    q->setSql(QStringLiteral("SELECT 挂失标志 FROM 会员卡信息 WHERE 卡号 = ?"));
    q->addBindValue(cardNo);
    q->open();
    const CardState state{!q->eof(), q->yesNo(QStringLiteral("挂失标志"))};
    q->close();
    return state;
}
} // namespace

Thuiyuanchaxun::Thuiyuanchaxun(QWidget *parent) : TChildForm(parent)
{
    setObjectName(QStringLiteral("huiyuanchaxun"));
    placeAt(0, 130);
    setBorderIcons(Qt::WindowCloseButtonHint);

    // Each value label is found by name and gets a 110-pixel minimum width and blue text, which
    // sets values apart from their captions.
    auto value = [this](const char *name) {
        auto *l = platform::named<QLabel>(this, name);
        l->setMinimumWidth(110);
        l->setStyleSheet(QStringLiteral("color: blue;"));
        return l;
    };
    Edit1 = platform::lineEdit(this, "Edit1");
    // The first callback empties the card box and the shown details. The second routes a picked
    // card through DBGridEh1DblClick, so picks get the same missing and lost checks as a
    // double-click.
    m_finder = new MemberFinder(this, DM1->ADOQuery7, QStringLiteral("GroupBox2"), QStringLiteral("请双击选中的会员"),
                                QStringLiteral("模糊查找"),
                                {[this] {
                                     Edit1->clear();
                                     clearDetails();
                                 },
                                 [this](const QString &card) { DBGridEh1DblClick(card); }});
    m_finder->adoptInto(this, &Thuiyuanchaxun::GroupBox2);
    DBGridEh1->setSource(DM1->ADOQuery7);

    Label16 = value("Label16");
    Label17 = value("Label17");
    Label18 = value("Label18");
    Label19 = value("Label19");
    Label20 = value("Label20");
    Label11 = value("Label11");
    Label21 = value("Label21");
    Label22 = value("Label22");
    Label23 = value("Label23");
    CheckBox1 = platform::named<QCheckBox>(this, "CheckBox1", QStringLiteral("挂失标志"));
    // Read-only: the view shows the flag, it never changes it.
    CheckBox1->setAttribute(Qt::WA_TransparentForMouseEvents);
    CheckBox1->setFocusPolicy(Qt::NoFocus);
    BitBtn4 = platform::pushButton(this, "BitBtn4", QStringLiteral("详细记录"));
    BitBtn2 = platform::pushButton(this, "BitBtn2", QStringLiteral("退出"));

    auto *photoBox = platform::named<QGroupBox>(this, "GroupBox3", QStringLiteral("照片"));
    Image1 = platform::named<QLabel>(photoBox, "Image1");
    Image1->setScaledContents(true);
    Image1->setFixedSize(120, 150);
    auto *photoLayout = new QVBoxLayout(photoBox);
    photoLayout->addWidget(Image1);

    auto *grid = new QGridLayout;
    auto caption = [this](const QString &text) { return new QLabel(text, this); };
    auto boxWithButton = [](QLineEdit *e, QPushButton *b) {
        auto *row = new QHBoxLayout;
        row->addWidget(e, 1);
        row->addWidget(b);
        return row;
    };
    grid->addWidget(caption(QStringLiteral("会员卡号")), 0, 0);
    grid->addWidget(Edit1, 0, 1);
    auto *hint = caption(QStringLiteral("刷卡或输入卡号后回车"));
    hint->setStyleSheet(QStringLiteral("color: red;"));
    grid->addWidget(hint, 0, 2, 1, 2);
    grid->addWidget(caption(QStringLiteral("会员姓名")), 1, 0);
    grid->addLayout(boxWithButton(Edit2, BitBtn5), 1, 1);
    grid->addWidget(caption(QStringLiteral("地   址")), 2, 0);
    grid->addLayout(boxWithButton(Edit3, BitBtn6), 2, 1, 1, 3);
    grid->addWidget(caption(QStringLiteral("固定电话")), 3, 0);
    grid->addLayout(boxWithButton(Edit4, BitBtn7), 3, 1);
    grid->addWidget(caption(QStringLiteral("移动电话")), 3, 2);
    grid->addLayout(boxWithButton(Edit5, BitBtn8), 3, 3);
    const std::pair<QString, QLabel *> values[] = {
        {QStringLiteral("会员类型:"), Label16}, {QStringLiteral("会员性别:"), Label17},
        {QStringLiteral("会员生日:"), Label18}, {QStringLiteral("证件号码："), Label19},
        {QStringLiteral("现有积分:"), Label20}, {QStringLiteral("卡内金额:"), Label11},
        {QStringLiteral("加入日期:"), Label21}, {QStringLiteral("消费次数:"), Label22},
        {QStringLiteral("累计金额:"), Label23},
    };
    // There are nine caption and value pairs, two per row from row 4. Pair i goes to row 4 + i/2,
    // with its caption in column (i%2)*2 and its value beside it. For example, i = 5 (卡内金额) lands
    // in row 6, columns 2 and 3, and i = 8 lands in row 8, columns 0 and 1, which leaves column 3
    // of row 8 free for CheckBox1.
    int row = 4;
    for (int i = 0; i < int(std::size(values)); ++i) {
        grid->addWidget(caption(values[i].first), row + i / 2, (i % 2) * 2);
        grid->addWidget(values[i].second, row + i / 2, (i % 2) * 2 + 1);
    }
    grid->addWidget(CheckBox1, row + 4, 3);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn4);
    buttons->addWidget(BitBtn2);

    auto *top = new QHBoxLayout;
    top->addLayout(grid, 1);
    top->addWidget(photoBox, 0, Qt::AlignTop);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->addWidget(GroupBox2, 1);
    setMinimumSize(620, 420);

    platform::onReturn(Edit1, [this] { Edit1KeyPress(); });
    connect(BitBtn4, &QPushButton::clicked, this, platform::guarded(this, &Thuiyuanchaxun::BitBtn4Click));
    connect(BitBtn2, &QPushButton::clicked, this, platform::guarded(this, &Thuiyuanchaxun::BitBtn2Click));
}

// Hides the photo and empties the value labels; the name, address and phone boxes are left as they
// are.
void Thuiyuanchaxun::clearDetails()
{
    Image1->hide();
    for (QLabel *l : {Label11, Label16, Label17, Label18, Label19, Label20, Label21, Label22, Label23})
        l->clear();
}

// Every opening starts empty: the boxes and details are cleared, the picker is hidden and the
// focus goes to the card box.
void Thuiyuanchaxun::FormShow()
{
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4, Edit5})
        e->clear();
    clearDetails();
    Edit1->setFocus();
    GroupBox2->hide();
}

// Returns true whatever the answer, so callers stop either way. OK opens this card's loss reports.
bool Thuiyuanchaxun::refuseLostCard(const QString &cardNo)
{
    if (platform::askOkCancel(QStringLiteral("此卡已经挂失，不能使用,需要打开挂失记录吗？"), QStringLiteral("系统提示"),
                              this))
        openLossHistoryOfCard(cardNo, QStringLiteral("挂失记录"));
    return true;
}

void Thuiyuanchaxun::Edit1KeyPress()
{
    const QString card = Edit1->text();
    // A replaced number stops here, before the card row is read, with only the offer of its
    // replacement history.
    if (IsCardReplaced(card)) {
        if (platform::askOkCancel(QStringLiteral("此卡已经更换，不能查询,需要打开换卡记录吗？"),
                                  QStringLiteral("系统提示"), this))
            openReplacementHistoryOfCard(card);
        return;
    }
    const CardState state = readCardState(card);
    if (!state.found) {
        frame::showRefusal(ledger::noSuchCard());
        return;
    }
    if (state.lost) {
        refuseLostCard(card);
        return;
    }
    showMember(card);
}

// The picker is hidden whatever the outcome, so a refused pick closes it as well.
void Thuiyuanchaxun::DBGridEh1DblClick(const QString &cardNo)
{
    const CardState state = readCardState(cardNo);
    if (!state.found) {
        frame::showRefusal(ledger::noSuchCard());
    } else if (state.lost) {
        refuseLostCard(cardNo);
    } else {
        // Edit1 takes the number before showMember is called, because showMember stores Edit1's
        // text as ShownCardNo.
        Edit1->setText(cardNo);
        showMember(cardNo);
    }
    GroupBox2->hide();
}

void Thuiyuanchaxun::showMember(const QString &cardNo)
{
    data::SharedQuery *q = DM1->ADOall;
    q->close();
    q->setSql(QStringLiteral("SELECT * FROM 会员卡信息 WHERE 卡号 = ?"));
    q->addBindValue(cardNo);
    q->open();
    // All values are read while the query is open. Only the photo path is kept past close, and the
    // photo is loaded after the shared query has been released.
    members::CardPanel{Label16, Edit2, Label17, Label19, Label18, Edit3, Edit4, Edit5, Label20, Label21}.show(*q);
    Label11->setText(q->text(QStringLiteral("卡内金额")));
    CheckBox1->setChecked(q->yesNo(QStringLiteral("挂失标志")));
    const QString photoPath = q->text(QStringLiteral("照片"));
    q->close();

    members::showPhoto(Image1, photoPath);
    // Both callers put cardNo into Edit1 first, so this equals cardNo.
    ShownCardNo = Edit1->text();

    Label22->setText(purchaseCountText(cardNo));
    Label23->setText(totalSpentText(cardNo));
}

void Thuiyuanchaxun::BitBtn4Click() { openPointsJournalOfCard(ShownCardNo); }

void Thuiyuanchaxun::BitBtn2Click() { closeForm(); }
