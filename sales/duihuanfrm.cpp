/*
 * Runs the points redemption window. A card is looked up, checked and shown, and then points are
 * booked against it, either for gift lines picked from the 礼品 stock or for cash. lookup is the
 * only gate: it refuses replaced, unknown or lost cards and card types that forbid the chosen
 * mode. On success it enables that mode's boxes and the save button and records m_lookedUpCard.
 * setSaveEnabled(false) forgets that card, and editing the card box, resetting and toIdle all call
 * it. BitBtn1Click then saves only for the card the last accepted lookup showed. The save collects
 * the form into a ledger::Redemption and runs the checks and ledger::recordRedemption under
 * frame::runSave; after that it opens the drawer, prints and resets.
 */
#include "sales/duihuanfrm.h"

#include "data/connection.h"
#include "data/dm1frm.h"
#include "data/values.h"
#include "frame/refusals.h"
#include "members/cardlookup.h"
#include "members/cardpanel.h"
#include "members/guashilishifrm.h"
#include "members/huankalishifrm.h"
#include "members/memberfields.h"
#include "members/memberfinder.h"
#include "platform/advstringgrid.h"
#include "platform/dbgrideh.h"
#include "platform/environment.h"
#include "platform/guard.h"
#include "platform/keypreview.h"
#include "platform/messagebox.h"
#include "platform/radiogroup.h"
#include "reports/duihuanreports.h"
#include "sales/receipt.h"
#include "ledger/redemption.h"
#include "sales/salecalc.h"
#include "sales/xiangxijilufrm.h"
#include "frame/session.h"
#include "frame/workspace.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>
#include <vector>

namespace {

// Accepts ASCII digits and '.', with no limit on how many points are typed.
bool isDigitOrPoint(QChar c) { return (c >= u'0' && c <= u'9') || c == u'.'; }

// The points and cash boxes take digits and "." only.
bool refusedByAmountFilter(const QKeyEvent *e) { return platform::typesRefusedCharacter(e, isDigitOrPoint); }

// Row 0 of the gift grid holds the titles, so the grid starts with 21 rows: 20 item rows plus the
// title row. BitBtn12 adds five more at a time.
const int kGiftLines = 20;

} // namespace

Tduihuan::Tduihuan(QWidget *parent) : TChildForm(parent)
{
    setObjectName(QStringLiteral("duihuan"));
    setWindowTitle(QStringLiteral("积分兑换"));
    placeAt(0, 100);

    auto label = [this](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setMinimumWidth(80);
        return l;
    };
    auto edit = [this](const char *name, QWidget *parent = nullptr) {
        auto *e = new QLineEdit(parent ? parent : this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    auto button = [this](const char *name, const QString &caption, QWidget *parent = nullptr) {
        auto *b = new QPushButton(caption, parent ? parent : this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };

    RzRadioGroup1 = new platform::RadioGroup(QStringLiteral("选择兑换方式"),
                                             {QStringLiteral("礼品    "), QStringLiteral("现金")}, this);
    RzRadioGroup1->setObjectName(QStringLiteral("RzRadioGroup1"));
    RzRadioGroup1->setItemIndex(0);

    Edit1 = edit("Edit1");
    // The finder's first callback clears the member panel, and its second looks up the card picked
    // from its list. It searches through DM1->ADOQuery3, the same query that the gift search in
    // BitBtn9Click reopens.
    m_finder = new MemberFinder(this, DM1->ADOQuery3, QStringLiteral("GroupBox2"), QString(), QStringLiteral("模糊查找"),
                                {[this] { ResetRedemptionMemberPanel(); },
                                 [this](const QString &card) { DBGridEh1DblClick(card); }},
                                false);
    // GroupBox2 comes from the finder and must be set before it is positioned after the resize
    // below.
    m_finder->adoptInto(this, &Tduihuan::GroupBox2);

    Label16 = label("Label16");
    Label17 = label("Label17");
    Label18 = label("Label18");
    Label19 = label("Label19");
    Label20 = label("Label20");
    Label21 = label("Label21");
    // Image1 is a label that shows the member photo scaled into 110×130.
    Image1 = label("Image1");
    Image1->setScaledContents(true);
    Image1->setFixedSize(110, 130);

    Edit13 = edit("Edit13");
    Edit12 = edit("Edit12");

    GroupBox3 = new QGroupBox(QStringLiteral("兑换礼品信息"), this);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    Edit7 = edit("Edit7", GroupBox3);
    BitBtn9 = button("BitBtn9", QStringLiteral("查找(F5)"), GroupBox3);
    BitBtn11 = button("BitBtn11", QStringLiteral("删除礼品(F4)"), GroupBox3);
    BitBtn11->setToolTip(QStringLiteral("可以删除表格中录入错误的商品！"));
    BitBtn12 = button("BitBtn12", QStringLiteral("增加表格(F5)"), GroupBox3);
    BitBtn12->setToolTip(QStringLiteral("表格行数不够时可以点此增加！"));
    auto *lines = new QGroupBox(QStringLiteral("详细礼品项目"), GroupBox3);
    AdvStringGrid1 = new platform::AdvStringGrid(lines);
    AdvStringGrid1->setObjectName(QStringLiteral("AdvStringGrid1"));
    AdvStringGrid1->setRowCount(kGiftLines + 1);
    AdvStringGrid1->setMinimumHeight(180);
    // The grid's own edit triggers are kept so AdvStringGrid1SelectCell can restore them after
    // turning editing off.
    m_editTriggers = AdvStringGrid1->editTriggers();
    auto *linesLayout = new QVBoxLayout(lines);
    linesLayout->addWidget(AdvStringGrid1);
    auto *gl = new QVBoxLayout(GroupBox3);
    auto *search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("输入礼品名称"), GroupBox3));
    search->addWidget(Edit7);
    search->addWidget(new QLabel(QStringLiteral("进行模糊查找"), GroupBox3));
    search->addWidget(BitBtn9);
    search->addStretch();
    search->addWidget(BitBtn11);
    search->addWidget(BitBtn12);
    gl->addLayout(search);
    gl->addWidget(lines, 1);

    GroupBox4 = new QGroupBox(QStringLiteral("请双击选中的礼品"), this);
    GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
    // It floats over the gift lines: an opaque box, not a see-through frame.
    GroupBox4->setAutoFillBackground(true);
    DBGridEh2 = new platform::DBGridEh(GroupBox4);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setColumns({platform::GridColumn(QStringLiteral("礼品名称")).sized(170).aligned(Qt::AlignCenter),
                           platform::GridColumn(QStringLiteral("单位")).sized(50).aligned(Qt::AlignCenter),
                           platform::GridColumn(QStringLiteral("库存数量")).sized(70).aligned(Qt::AlignCenter)});
    BitBtn10 = button("BitBtn10", QStringLiteral("隐藏"), GroupBox4);
    auto *pickLayout = new QVBoxLayout(GroupBox4);
    pickLayout->addWidget(DBGridEh2);
    pickLayout->addWidget(BitBtn10, 0, Qt::AlignRight);
    // Hidden until a gift search shows it.
    GroupBox4->hide();

    BitBtn1 = button("BitBtn1", QStringLiteral("确定（F2）"));
    // Stays disabled until a lookup accepts a card.
    BitBtn1->setEnabled(false);
    BitBtn2 = button("BitBtn2", QStringLiteral("退出（ESC）"));
    BitBtn4 = button("BitBtn4", QStringLiteral("详细记录（F3）"));
    auto *numberCaption = new QLabel(QStringLiteral("单据编号："), this);
    // The caption and Label22 are hidden, so the document-number preview is never visible.
    numberCaption->hide();
    Label22 = label("Label22");
    Label22->hide();
    Label4 = label("Label4");
    Label4->setText(QStringLiteral("“F9”打开钱箱！"));

    // Layout: mode and member at the top, gifts below, points, cash and buttons at the right.
    auto *member = new QGroupBox(QStringLiteral("会员信息"), this);
    auto *mg = new QGridLayout(member);
    mg->setVerticalSpacing(2);
    mg->addWidget(new QLabel(QStringLiteral("刷卡或输入卡号后回车"), member), 0, 0, 1, 3);
    mg->addWidget(new QLabel(QStringLiteral("会员卡号"), member), 1, 0);
    mg->addWidget(Edit1, 1, 1, 1, 2);
    // The finder's rows start at grid row 2, under the prompt and the card box.
    m_finder->placeRows(mg, 2);
    const QString captions[] = {QStringLiteral("会员类型："), QStringLiteral("会员性别："), QStringLiteral("会员生日："),
                                QStringLiteral("证件号码："), QStringLiteral("现有积分："), QStringLiteral("加入日期：")};
    QLabel *values[] = {Label16, Label17, Label18, Label19, Label20, Label21};
    // Rows 0–5 of columns 3 and 4 pair each caption with its value label, and the photo box spans
    // those six rows in column 5.
    for (int i = 0; i < 6; ++i) {
        mg->addWidget(new QLabel(captions[i], member), i, 3);
        mg->addWidget(values[i], i, 4);
    }
    auto *photo = new QGroupBox(QStringLiteral("照片"), member);
    auto *pl = new QVBoxLayout(photo);
    pl->addWidget(Image1);
    mg->addWidget(photo, 0, 5, 6, 1);

    auto *amounts = new QGridLayout;
    amounts->addWidget(new QLabel(QStringLiteral("本次兑换积分"), this), 0, 0);
    amounts->addWidget(Edit13, 0, 1);
    amounts->addWidget(new QLabel(QStringLiteral("分"), this), 0, 2);
    amounts->addWidget(new QLabel(QStringLiteral("本次兑换现金"), this), 1, 0);
    amounts->addWidget(Edit12, 1, 1);
    amounts->addWidget(new QLabel(QStringLiteral("元"), this), 1, 2);

    auto *help = new QGroupBox(QStringLiteral("说明"), this);
    auto *helpText = new QLabel(QStringLiteral("以往的兑换记录如需删除或更正，请到详细历史记录中操作。"), help);
    helpText->setWordWrap(true);
    auto *hl = new QVBoxLayout(help);
    hl->addWidget(helpText);

    auto *right = new QVBoxLayout;
    right->addWidget(RzRadioGroup1);
    right->addLayout(amounts);
    right->addWidget(numberCaption);
    right->addWidget(Label22);
    right->addWidget(BitBtn1);
    right->addWidget(BitBtn4);
    right->addWidget(BitBtn2);
    right->addWidget(Label4);
    right->addWidget(help);
    right->addStretch();

    auto *left = new QVBoxLayout;
    left->addWidget(member);
    left->addWidget(GroupBox3, 1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);
    resize(960, 600);
    // Set after the resize: the finder box and the pick list float at fixed spots over the form,
    // and BitBtn9Click moves the pick list again.
    GroupBox2->setGeometry(200, 60, 420, 260);
    GroupBox4->setGeometry(150, 250, 360, 260);

    // Keys.
    new platform::KeyPreview(this, [this](QKeyEvent *e) { return FormKeyDown(e); });
    platform::onReturn(Edit1, [this] { Edit1KeyPress(); });
    // A card number typed after the lookup is no longer the card looked up.
    connect(Edit1, &QLineEdit::textEdited, this, [this] { setSaveEnabled(false); });
    // Return in the points box moves on to the cash box in cash mode, and to the gift search
    // otherwise.
    platform::onReturn(Edit13, [this] {
        if (Edit12->isEnabled())
            Edit12->setFocus();
        else
            Edit7->setFocus();
    });
    // Return in the cash box moves focus to the save button only when a lookup has enabled it.
    platform::onReturn(Edit12, [this] {
        if (BitBtn1->isEnabled())
            BitBtn1->setFocus();
    });
    platform::onReturn(Edit7, [this] { BitBtn9Click(); });
    // The filter returns true for a key it refuses.
    platform::onKey(Edit13, [](QKeyEvent *e) { return refusedByAmountFilter(e); });
    platform::onKey(Edit12, [](QKeyEvent *e) { return refusedByAmountFilter(e); });
    // The stock and quantity columns take digits, '.' and '-', while every other column takes any
    // character.
    AdvStringGrid1->setKeyFilter([](int col, QChar c) {
        if (col == 3 || col == 4)
            return isDigitOrPoint(c) || c == u'-';
        return true;
    });
    // Only the new current column is used; the other arguments are ignored.
    connect(AdvStringGrid1, &QTableWidget::currentCellChanged, this,
            [this](int, int col) { platform::runGuarded([&] { AdvStringGrid1SelectCell(col); }); });

    connect(BitBtn1, &QPushButton::clicked, this, platform::guarded(this, &Tduihuan::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, platform::guarded(this, &Tduihuan::BitBtn2Click));
    connect(BitBtn4, &QPushButton::clicked, this, platform::guarded(this, &Tduihuan::BitBtn4Click));
    connect(BitBtn9, &QPushButton::clicked, this, platform::guarded(this, &Tduihuan::BitBtn9Click));
    // Hiding the pick list needs no handler.
    connect(BitBtn10, &QPushButton::clicked, GroupBox4, &QWidget::hide);
    connect(BitBtn11, &QPushButton::clicked, this, platform::guarded(this, &Tduihuan::BitBtn11Click));
    connect(BitBtn12, &QPushButton::clicked, this, platform::guarded(this, &Tduihuan::BitBtn12Click));
    connect(DBGridEh2, &QAbstractItemView::doubleClicked, this, platform::guarded(this, &Tduihuan::DBGridEh2DblClick));
    connect(RzRadioGroup1, &platform::RadioGroup::clicked, this,
            [this](int index) { platform::runGuarded([&] { RzRadioGroup1Click(index); }); });
}

void Tduihuan::FormShow()
{
    // RenumberItemRows runs both before and after the titles and widths are set.
    RenumberItemRows(AdvStringGrid1);
    AdvStringGrid1->setRowHeights(20);
    AdvStringGrid1->setTitles({QStringLiteral("序号"), QStringLiteral("礼品名"), QStringLiteral("包装单位"),
                               QStringLiteral("库存数量"), QStringLiteral("兑换数量")});
    // Column widths for the number, gift name, unit, stock and quantity columns.
    const int widths[] = {35, 275, 80, 100, 100};
    for (int c = 0; c < 5; ++c)
        AdvStringGrid1->setColumnWidth(c, widths[c]);
    RenumberItemRows(AdvStringGrid1);
    // The form is cleared first, and then toIdle disables the points, cash, gift and save controls
    // until a lookup enables them. The floating boxes are hidden and a fresh document number is
    // fetched last.
    ResetRedemptionForm();
    Edit1->setFocus();
    toIdle();
    GroupBox2->hide();
    GroupBox4->hide();
    NextDocumentNumber();
}

// The preview number is refreshed on each activation as well as when the form is shown.
void Tduihuan::FormActivate() { NextDocumentNumber(); }

// The leading :: calls the free function, which this member shares its name with.
void Tduihuan::NextDocumentNumber() { Label22->setText(::NextDocumentNumber()); }

void Tduihuan::setSaveEnabled(bool on)
{
    // Disabling also forgets the looked-up card, so neither the save nor a mode click can act
    // until the next accepted lookup. Enabling leaves m_lookedUpCard for lookup to set.
    BitBtn1->setEnabled(on);
    if (!on)
        m_lookedUpCard.clear();
}

void Tduihuan::toIdle()
{
    // Only disables controls; nothing is cleared here.
    Edit12->setEnabled(false);
    Edit13->setEnabled(false);
    GroupBox3->setEnabled(false);
    setSaveEnabled(false);
}

void Tduihuan::ResetRedemptionForm()
{
    // Edit2–Edit5 are both the member panel's boxes and the finder's search boxes, so a reset
    // empties the finder's search too. The mode, the gift grid and the enabled state of the points
    // and cash boxes are left as they are; only saving is turned off.
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit13, Edit7, Edit12})
        e->clear();
    Image1->hide();
    for (QLabel *l : {Label16, Label17, Label18, Label19, Label20, Label21})
        l->clear();
    setSaveEnabled(false);
}

void Tduihuan::ResetRedemptionMemberPanel()
{
    // Called from the finder. It clears the card, the cash box, the labels and the photo, but
    // leaves Edit2–Edit5, the points box and the gift lines untouched.
    Edit1->clear();
    Edit12->clear();
    for (QLabel *l : {Label16, Label17, Label18, Label19, Label20, Label21})
        l->clear();
    Image1->hide();
    setSaveEnabled(false);
}

bool Tduihuan::FormKeyDown(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_F2:
        // F2 is consumed even when saving is disabled; it only clicks the button when the button
        // is enabled.
        if (BitBtn1->isEnabled())
            BitBtn1->click();
        return true;
    // These run their buttons' handlers whatever the buttons' state.
    case Qt::Key_Escape: platform::runGuarded([this] { BitBtn2Click(); }); return true;
    case Qt::Key_F3: platform::runGuarded([this] { BitBtn4Click(); }); return true;
    case Qt::Key_F4: platform::runGuarded([this] { BitBtn11Click(); }); return true;
    // F5 runs the gift search.
    case Qt::Key_F5: platform::runGuarded([this] { BitBtn9Click(); }); return true;
    case Qt::Key_F9: platform::runGuarded([] { sales::openCashDrawerByKey(); }); return true;
    default: return false;
    }
}

// ---- card lookup ----

void Tduihuan::Edit1KeyPress() { lookup(Edit1->text(), false); }

// A pick from the finder's member list looks up with picked set, so the number shown is the row's
// 卡号.
void Tduihuan::DBGridEh1DblClick(const QString &cardNo) { lookup(cardNo, true); }

// The lookup from the card box and from the member pick list; a pick also
// writes the number into the card box and hides the list where it ends.
void Tduihuan::lookup(const QString &cardNo, bool picked)
{
    // Refusals that follow a pick also close the member list.
    auto refuse = [&] {
        if (picked)
            GroupBox2->hide();
        ResetRedemptionForm();
    };
    // A replaced card is refused before any member row is read, and the user may open its
    // replacement history.
    if (IsCardReplaced(cardNo)) {
        if (platform::askOkCancel(QStringLiteral("此卡已经更换，不能使用,需要打开更换记录吗？"),
                                  QStringLiteral("系统提示"), this))
            openReplacementHistoryOfCard(cardNo);
        ResetRedemptionForm(); // the pick list stays
        return;
    }
    // The reads below take the member's row from DM1->ADOall.
    if (!openMemberRow(cardNo)) {
        frame::showRefusal(ledger::noSuchCard());
        refuse();
        return;
    }
    data::SharedQuery *q = DM1->ADOall;
    // The row is closed before the dialog, because the lost-card path reads nothing more from it.
    if (q->yesNo(QStringLiteral("挂失标志"))) {
        q->close();
        if (platform::askOkCancel(QStringLiteral("此卡已经挂失，不能使用,需要打开挂失记录吗？"),
                                  QStringLiteral("系统提示"), this))
            openLossHistoryOfCard(cardNo, QStringLiteral("挂失历史记录"));
        refuse();
        return;
    }
    // For a typed lookup, Edit1 keeps the text as typed; for a pick, it takes the stored 卡号.
    // m_lookedUpCard is taken from Edit1 either way.
    if (picked)
        Edit1->setText(q->text(QStringLiteral("卡号")));
    members::CardPanel{Label16, Edit2, Label17, Label19, Label18, Edit3, Edit4, Edit5, Label20, Label21}.show(*q);
    // The photo path is read before the query is closed.
    const QString photoPath = q->text(QStringLiteral("照片"));
    q->close();

    members::showPhoto(Image1, photoPath);
    // This is set before the card-type checks, so the journal button follows this card even if the
    // mode is refused below.
    ShownCardNo = Edit1->text();

    // The same query is reused for the card type, keyed by the type shown in Label16.
    q->setSql(QStringLiteral("SELECT * FROM 卡类别 WHERE 卡类别 = ?"));
    q->addBindValue(Label16->text());
    q->open();
    const bool allowsGifts = q->yesNo(QStringLiteral("允许兑换礼品"));
    const bool allowsCash = q->yesNo(QStringLiteral("允许返现金"));
    q->close();
    // RzRadioGroup1 index 1 means cash and anything else means gifts; each mode needs its own
    // permission on the card type.
    const bool cash = RzRadioGroup1->itemIndex() == 1;
    if (!cash && !allowsGifts) {
        platform::showError(QStringLiteral("对不起！此卡不允许兑换礼品！"));
        refuse();
        return;
    }
    if (cash && !allowsCash) {
        platform::showError(QStringLiteral("对不起！此卡不允许返现金！"));
        refuse();
        return;
    }

    // Exactly one of the gift part and the cash box is enabled, and Edit12's enabled state is what
    // the save and the mode click read as the mode.
    GroupBox3->setEnabled(!cash);
    Edit12->setEnabled(cash);
    // A gift redemption pays out no cash, whatever an earlier cash lookup left in the box.
    if (!cash)
        Edit12->clear();
    Edit13->setEnabled(true);
    if (picked)
        GroupBox2->hide();
    else
        Edit13->setFocus();
    BitBtn1->setEnabled(true);
    // Recorded last, so only a lookup that passed every check leaves a card to save.
    m_lookedUpCard = Edit1->text();
}

// A mode chosen after the lookup takes effect as at the lookup: the card
// type's permission for it is checked and its boxes enabled. Otherwise the
// save would book the other mode's redemption while the window shows this one.
void Tduihuan::RzRadioGroup1Click(int index)
{
    // Nothing happens without an accepted lookup, or when the clicked mode matches the one shown.
    // For example, after a gift lookup cashShown is false; clicking cash gives (1 == 1) == false,
    // which is false, so the stored card is looked up again with cash checked. When nothing is
    // looked up, the new index only affects the next lookup.
    const bool cashShown = Edit12->isEnabled();
    if (!BitBtn1->isEnabled() || m_lookedUpCard.isEmpty() || (index == 1) == cashShown)
        return;
    lookup(m_lookedUpCard, false);
}

// The journal opens for the card last shown, not for what is typed in Edit1 now.
void Tduihuan::BitBtn4Click() { openPointsJournalOfCard(ShownCardNo); }

void Tduihuan::BitBtn2Click() { closeForm(); }

// ---- gift lines ----

void Tduihuan::BitBtn9Click()
{
    // Under the search row, so its title leaves the search label readable.
    const QPoint below = Edit7->mapTo(this, QPoint(0, Edit7->height() + 6));
    // The box's x is clamped so it stays inside the form: for a 960-wide form, a 360-wide box and
    // below.x of 700, x becomes min(700, 600) = 600.
    GroupBox4->move(qMax(0, qMin(below.x(), width() - GroupBox4->width())), below.y());
    GroupBox4->show();
    GroupBox4->raise();
    data::SharedQuery *q = DM1->ADOQuery3;
    q->close();
    // Stock is summed per gift name and unit, so the same gift held in two units gives two rows.
    q->setSql(QStringLiteral("SELECT 礼品名称, 单位, SUM(数量) AS 库存数量 FROM 礼品 "
                             "WHERE 礼品名称 LIKE '%' || ? || '%' GROUP BY 礼品名称, 单位"));
    q->addBindValue(Edit7->text());
    q->open();
    // The source is set after the query opens. Because ADOQuery3 is shared with the finder,
    // DBGridEh2DblClick checks that this grid still shows it.
    DBGridEh2->setSource(q);
    DBGridEh2->setFocus();
}

void Tduihuan::DBGridEh2DblClick()
{
    data::SharedQuery *q = DM1->ADOQuery3;
    // With no gift rows to take from, the pick list just closes and focus goes back to the search
    // box.
    if (!q->isOpen() || q->isEmpty() || DBGridEh2->source() != q) {
        GroupBox4->hide();
        Edit7->setFocus();
        return;
    }
    int row = -1;
    // Finds the first item row whose name, unit, stock and quantity cells are all empty; row 0
    // holds the titles. With no free row the pick list stays open, and BitBtn12 can add rows.
    for (int r = 1; r < AdvStringGrid1->rowCount() && row < 0; ++r) {
        bool free = true;
        for (int c = 1; c <= 4 && free; ++c)
            free = AdvStringGrid1->cell(c, r).isEmpty();
        if (free)
            row = r;
    }
    if (row < 0)
        return;
    AdvStringGrid1->setCell(1, row, DBGridEh2->currentText(QStringLiteral("礼品名称")));
    AdvStringGrid1->setCell(2, row, DBGridEh2->currentText(QStringLiteral("单位")));
    AdvStringGrid1->setCell(3, row, DBGridEh2->currentText(QStringLiteral("库存数量")));
    // A picked gift starts with a quantity of 1.
    AdvStringGrid1->setCell(4, row, QStringLiteral("1"));
    GroupBox4->hide();
    Edit7->setFocus();
}

void Tduihuan::AdvStringGrid1SelectCell(int col)
{
    // Only the quantity column is edited; name, unit and stock come from the pick list.
    AdvStringGrid1->setEditTriggers(col >= 1 && col <= 3 ? QAbstractItemView::NoEditTriggers : m_editTriggers);
}

void Tduihuan::BitBtn11Click()
{
    // The row is read before the question, and rows below 1 remove nothing even after the user
    // confirms.
    const int row = AdvStringGrid1->currentRowIndex();
    if (!platform::askOkCancel(QStringLiteral("确实删除该行？"), QStringLiteral("删除"), this))
        return;
    if (row < 1)
        return;
    // Removing a row lowers the row count, and the numbering is redone for the rows that remain.
    AdvStringGrid1->removeRow(row);
    RenumberItemRows(AdvStringGrid1);
}

void Tduihuan::BitBtn12Click()
{
    // Adds five empty rows and numbers them.
    AdvStringGrid1->setRowCount(AdvStringGrid1->rowCount() + 5);
    RenumberItemRows(AdvStringGrid1);
}

// ---- saving ----

void Tduihuan::BitBtn1Click()
{
    // A quantity still being typed belongs to the redemption.
    AdvStringGrid1->commitEditor();
    // The save acts on the card that was looked up.
    const QString card = Edit1->text();
    // Editing the card box clears m_lookedUpCard, so a typed but unaccepted number fails here and
    // saving is turned off.
    if (card.isEmpty() || card != m_lookedUpCard) {
        platform::showError(QStringLiteral("请您先刷卡！"));
        setSaveEnabled(false);
        return;
    }
    const sales::ReceiptSettings receipt = sales::ReceiptSettings::read();

    ledger::Redemption redemption;
    redemption.card = card;
    redemption.memberName = Edit2->text();
    redemption.mobile = Edit5->text();
    redemption.cardType = Label16->text();
    redemption.pointsShown = Label20->text();
    // The mode the last accepted lookup set.
    redemption.cashMode = Edit12->isEnabled();
    redemption.operatorName = frame::operatorName();
    // Every row after the titles goes in, empty ones included, with name, unit and quantity from
    // columns 1, 2 and 4. The stock in column 3 is left out.
    for (int r = 1; r < AdvStringGrid1->rowCount(); ++r)
        redemption.lines.push_back({AdvStringGrid1->cell(1, r), AdvStringGrid1->cell(2, r), AdvStringGrid1->cell(4, r)});

    data::Connection &c = *DM1->ADOConnection1;
    QString document;
    const auto save = [&] {
        // Incomplete gift lines are refused before the boxes are touched.
        ledger::checkGiftLines(redemption);
        // Empty boxes become "0" on screen as well, even when a later check refuses the
        // redemption.
        if (Edit13->text().isEmpty())
            Edit13->setText(QStringLiteral("0"));
        if (Edit12->text().isEmpty())
            Edit12->setText(QStringLiteral("0"));
        redemption.points = Edit13->text();
        redemption.cash = Edit12->text();
        ledger::checkRedemption(redemption);
        ShownCardNo = card;
        // Copies that are not a whole number refuse the redemption before it is written.
        if (receipt.printReceipt && sales::receiptTemplateNumber(receipt.width) != 0)
            data::toInteger(receipt.copies);
        // The receipt prints the number that recordRedemption returns, not Label22's preview.
        document = ledger::recordRedemption(c, redemption);
    };
    const auto selectLine = [this](const ledger::Refusal &r) {
        if (r.line() >= 0)
            AdvStringGrid1->setCurrentCellIndex(4, r.line() + 1);
    };
    // When the save fails, the form keeps everything typed so the user can correct it.
    if (!frame::runSave(save, {}, selectLine))
        return;

    // The drawer, the message and the receipt follow only a successful save.
    sales::openCashDrawer(receipt, 4);
    platform::messageBox(QStringLiteral("兑换积分成功！"), QStringLiteral("系统提示"), platform::Icon::Question,
                         platform::Buttons::Ok, this);
    sales::ReceiptJob job;
    job.kind = sales::ReceiptKind::Redemption;
    job.cardNo = card;
    job.documentNo = document;
    job.templates = reports::duihuan::templates();
    sales::printReceipt(receipt, job);
    // The grid's cells in columns 1–4 are emptied, but its row count and numbering stay. toIdle
    // then disables the controls until the next lookup, and a new preview number is fetched.
    ResetRedemptionForm();
    for (int r = 1; r < AdvStringGrid1->rowCount(); ++r)
        for (int col = 1; col <= 4; ++col)
            AdvStringGrid1->setCell(col, r, QString());
    Edit1->setFocus();
    toIdle();
    NextDocumentNumber();
}
