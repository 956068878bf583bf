/*
 * Collects a new member's card, personal details, starting points, an optional first top-up and an
 * optional introducer, then hands them to ledger::addNewMember in one save. The shared personal
 * boxes come from buildMemberForm; this window adds the points, stored-value and introducer boxes
 * and threads them into the Tab and Enter order. The introducer picker is a floating group box
 * over the form: BitBtn9 opens it, Edit12 re-queries DM1->ADOQuery18 on every change, and a
 * double-click or BitBtn3 copies the chosen card and name back. After a successful save the window
 * opens the cash drawer, prints a top-up receipt when money was paid in, refreshes the hub's list
 * and empties itself for the next member.
 */
#include "members/xinzenghuiyuanfrm.h"

#include "data/dm1frm.h"
#include "frame/refusals.h"
#include "ledger/members.h"
#include "members/memberfields.h"
#include "platform/dbgrideh.h"
#include "platform/environment.h"
#include "platform/guard.h"
#include "platform/widgets.h"
#include "platform/keypreview.h"
#include "platform/messagebox.h"
#include "reports/topupreports.h"
#include "sales/receipt.h"
#include "frame/session.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace {
// Points and money boxes take digits and "." only; control keys pass.
bool refusedByNumberFilter(const QKeyEvent *e)
{
    // Only the character itself is tested, so text such as "1.2.3" is not refused here. Any later
    // check on the value happens at save time.
    return platform::typesRefusedCharacter(e, [](QChar c) { return (c >= u'0' && c <= u'9') || c == u'.'; });
}

// Reads the name through the shared query DM1->ADOall and closes it again, so the query is free
// for the next user of it.
QString introducerName(const QString &cardNo)
{
    data::SharedQuery *q = DM1->ADOall;
    q->setSql(QStringLiteral("SELECT 会员姓名 FROM 会员卡信息 WHERE 卡号 = ?"));
    q->addBindValue(cardNo);
    q->open();
    const QString name = q->text(QStringLiteral("会员姓名"));
    q->close();
    return name;
}

// Clears the box, refills it and selects the first entry, so the box never opens blank while it
// has items. An empty list leaves the box with no selection.
void showFirst(QComboBox *box, const QStringList &items)
{
    box->clear();
    box->addItems(items);
    if (!items.isEmpty())
        box->setCurrentIndex(0);
}
} // namespace

Txinzenghuiyuan::Txinzenghuiyuan(QWidget *parent) : TChildForm(parent)
{
    setObjectName(QStringLiteral("xinzenghuiyuan"));
    setWindowTitle(QStringLiteral("新增会员"));
    placeAt(0, 100);
    // The designated fields bind the shared personal boxes to this window's own member names, so
    // Edit7 to Edit10 and Edit6 are the same widgets that buildMemberForm lays out.
    buildMemberForm(this, {.phone = {Edit7, "Edit7"},
                           .mobile = {Edit8, "Edit8"},
                           .email = {Edit9, "Edit9"},
                           .idNumber = {Edit10, "Edit10"},
                           .notes = {Edit6, "Edit6"},
                           .notesCaption = QStringLiteral("备   注")});
    auto edit = [this](const char *name) { return platform::lineEdit(this, name); };
    Edit3 = edit("Edit3");
    Edit3->setToolTip(QStringLiteral("填写本会员现有的积分，默认是“0！”"));
    Edit4 = edit("Edit4");
    Edit14 = edit("Edit14");
    // The card password box hides what is typed.
    Edit5 = platform::lineEdit(this, "Edit5", QLineEdit::Password);
    Edit11 = edit("Edit11");
    BitBtn9 = platform::pushButton(this, "BitBtn9", QStringLiteral("..."));
    BitBtn9->setToolTip(QStringLiteral("查找介绍人信息！"));
    BitBtn9->setFixedWidth(28);
    Edit16 = edit("Edit16");
    // This window's own boxes stand in the Tab order where they stand on the form.
    platform::tabAfter(Edit2, {Edit3});
    // Places the stored-value boxes right after CheckBox1 in the Tab chain, in the order top-up,
    // received, password.
    platform::tabAfter(CheckBox1, {Edit4, Edit14, Edit5});
    platform::tabAfter(DateTimePicker2, {Edit11, BitBtn9, Edit16});
    // Edit13 stays hidden. It holds the operator's name only so the top-up receipt can print it.
    Edit13 = edit("Edit13");
    Edit13->hide();

    // The introducer picker, hidden until called, over the form.
    GroupBox4 = new QGroupBox(QStringLiteral("请双击选中的介绍人！"), this);
    GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
    // It opens over the form's boxes: an opaque box, not a see-through frame.
    GroupBox4->setAutoFillBackground(true);
    // The picker's grid shows DM1->ADOQuery18. loadIntroducers reopens that query with or without
    // a filter, and the grid follows it.
    DBGridEh1 = new platform::DBGridEh(GroupBox4);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setColumns({platform::GridColumn(QStringLiteral("卡号")).sized(100),
                           platform::GridColumn(QStringLiteral("会员姓名")).sized(80),
                           platform::GridColumn(QStringLiteral("性别")).sized(40),
                           platform::GridColumn(QStringLiteral("移动电话")).sized(100)});
    DBGridEh1->setFitColumns(true);
    DBGridEh1->setSortable(false);
    DBGridEh1->setSource(DM1->ADOQuery18);
    Edit12 = new QLineEdit(GroupBox4);
    Edit12->setObjectName(QStringLiteral("Edit12"));
    BitBtn3 = new QPushButton(QStringLiteral("确定"), GroupBox4);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn4 = new QPushButton(QStringLiteral("取消"), GroupBox4);
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    for (QPushButton *b : {BitBtn3, BitBtn4})
        b->setAutoDefault(false);
    auto *pickLayout = new QVBoxLayout(GroupBox4);
    pickLayout->addWidget(DBGridEh1);
    auto *pickRow = new QHBoxLayout;
    pickRow->addWidget(new QLabel(QStringLiteral("卡号或姓名"), GroupBox4));
    pickRow->addWidget(Edit12, 1);
    pickRow->addWidget(BitBtn3);
    pickRow->addWidget(BitBtn4);
    pickLayout->addLayout(pickRow);
    // The picker is never added to the window's layout, so the layout does not place it.
    // setGeometry below fixes where it floats.
    GroupBox4->hide();

    // Layout.
    auto *storedValue = new QGroupBox(QStringLiteral("储值卡设置"), this);
    auto *sf = new QFormLayout(storedValue);
    // Puts the currency label after a money box on the same row.
    auto withUnit = [storedValue](QLineEdit *e) {
        auto *row = new QHBoxLayout;
        row->addWidget(e);
        row->addWidget(new QLabel(QStringLiteral("元"), storedValue));
        return row;
    };
    sf->addRow(QStringLiteral("首次充值"), withUnit(Edit4));
    sf->addRow(QStringLiteral("实收金额"), withUnit(Edit14));
    sf->addRow(QStringLiteral("储值卡密码"), Edit5);
    auto *note = new QLabel(QStringLiteral("以上储值卡设置只有会员卡类别具有“储值”功能时才需要填写。"), storedValue);
    note->setWordWrap(true);
    sf->addRow(note);
    QGroupBox *required = requiredGroup({{QStringLiteral("现有积分"), Edit3}}, storedValue);

    QGroupBox *optional = optionalGroup([this](QGridLayout *grid, int row) {
        auto *introducer = new QHBoxLayout;
        introducer->addWidget(Edit11, 1);
        introducer->addWidget(BitBtn9);
        grid->addWidget(new QLabel(QStringLiteral("介绍人卡号")), row, 0);
        grid->addLayout(introducer, row, 1);
        grid->addWidget(new QLabel(QStringLiteral("介绍人姓名")), row, 2);
        grid->addWidget(Edit16, row, 3);
    });

    // The personal boxes get the larger share: their texts are the longer ones.
    auto *top = new QHBoxLayout;
    top->addWidget(required, 2);
    auto *right = new QVBoxLayout;
    right->addWidget(optional);
    right->addWidget(photoGroup());
    top->addLayout(right, 3);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttonRow());
    resize(880, 560);
    // The picker's position is set after resize in window coordinates: a 440 by 300 box at 220,
    // 120 sits roughly in the middle of the 880 by 560 window.
    GroupBox4->setGeometry(220, 120, 440, 300);

    connect(BitBtn1, &QPushButton::clicked, this, platform::guarded(this, &Txinzenghuiyuan::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, platform::guarded(this, &Txinzenghuiyuan::BitBtn2Click));
    connect(BitBtn3, &QPushButton::clicked, this, platform::guarded(this, &Txinzenghuiyuan::BitBtn3Click));
    connect(BitBtn4, &QPushButton::clicked, this, platform::guarded(this, &Txinzenghuiyuan::BitBtn4Click));
    connect(BitBtn8, &QPushButton::clicked, this, platform::guarded(this, &Txinzenghuiyuan::BitBtn8Click));
    connect(BitBtn9, &QPushButton::clicked, this, platform::guarded(this, &Txinzenghuiyuan::BitBtn9Click));
    connect(SpeedButton1, &QToolButton::clicked, this, platform::guarded(this, &Txinzenghuiyuan::SpeedButton1Click));
    connect(Edit12, &QLineEdit::textChanged, this, platform::guarded(this, &Txinzenghuiyuan::Edit12Change));
    // A double-click on a grid row does exactly what the confirm button does, through
    // BitBtn3Click.
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, BitBtn3, &QPushButton::click);

    platform::clickOnKeys(this, {{Qt::Key_F2, BitBtn1}, {Qt::Key_Escape, BitBtn2}});
    platform::onExit(Edit1, [this] { Edit1Exit(); });
    // When focus leaves the top-up box, the received amount is set to the same text. A typist who
    // was paid exactly the top-up can skip Edit14, and a different amount can still be typed there
    // afterwards.
    platform::onExit(Edit4, [this] { Edit14->setText(Edit4->text()); });
    for (QLineEdit *e : {Edit3, Edit4, Edit14})
        platform::onKey(e, refusedByNumberFilter);
    // Enter moves the focus along the form; the introducer's number is looked up first.
    platform::returnMovesAlong({Edit1, ComboBox1, Edit2, Edit3, CheckBox1, Edit4, Edit14, Edit5, ComboBox2,
                                DateTimePicker1, ComboBox4, Memo1, Edit7, Edit6, Edit8, Edit9, ComboBox3, Edit10,
                                DateTimePicker2, Edit11});
    // Enter in the introducer's card box looks the name up instead of just moving on.
    // Edit11KeyPress then puts focus on Edit16, and Enter there goes to the save button.
    platform::onReturn(Edit11, [this] { Edit11KeyPress(); });
    platform::returnMovesFocus(Edit16, BitBtn1);
}

void Txinzenghuiyuan::FormShow()
{
    // The operator's name is set before ResetForm, which does not clear Edit13. It therefore
    // survives every reset until the window is shown again.
    Edit13->setText(frame::operatorName());
    ResetForm();
    allowCardTypes();
}

void Txinzenghuiyuan::ResetForm()
{
    // Edit13, the hidden operator box, and Edit12, the picker's search box, are not in this list
    // on purpose.
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9, Edit10, Edit11, Edit14,
                         Edit15, Edit16})
        e->clear();
    Image1->hide();
    Memo1->clear();
    DateTimePicker1->setDate(platform::today());
    DateTimePicker2->setDate(platform::today());
    // Each combo is cleared first so the lists below replace the old entries rather than add to
    // them.
    for (QComboBox *c : {ComboBox1, ComboBox2, ComboBox3, ComboBox4})
        c->clear();
    showFirst(ComboBox1, members::cardTypeNames());
    showFirst(ComboBox4, members::storedOccupations());
    showFirst(ComboBox2, sexes());
    showFirst(ComboBox3, idTypes());
    Edit1->setFocus();
}

void Txinzenghuiyuan::Edit1Exit() { checkCardNumber(); }

void Txinzenghuiyuan::Edit11KeyPress()
{
    // The card number is trimmed before the lookup, so a swiped number with trailing spaces still
    // matches.
    Edit16->setText(introducerName(Edit11->text().trimmed()));
    Edit16->setFocus();
}

// Closes the query before changing its SQL. With filtered set, both placeholders get the same
// text, so a row matches when its card number or its name contains that text. For example, "12"
// matches card 0012 and also a name containing "12". Unfiltered, every member is listed in card
// order.
void Txinzenghuiyuan::loadIntroducers(const QString &text, bool filtered)
{
    data::SharedQuery *q = DM1->ADOQuery18;
    q->close();
    if (filtered) {
        q->setSql(QStringLiteral("SELECT 卡号, 会员姓名, 性别, 移动电话 FROM 会员卡信息 "
                                 "WHERE 卡号 LIKE '%' || ? || '%' OR 会员姓名 LIKE '%' || ? || '%' ORDER BY 卡号"));
        q->addBindValue(text);
        q->addBindValue(text);
    } else {
        q->setSql(QStringLiteral("SELECT 卡号, 会员姓名, 性别, 移动电话 FROM 会员卡信息 ORDER BY 卡号"));
    }
    q->open();
}

void Txinzenghuiyuan::BitBtn9Click()
{
    // The introducer's card box is emptied as the picker opens. If the picker is then closed
    // without a choice, the box stays empty.
    Edit11->clear();
    GroupBox4->show();
    // raise puts the picker above the sibling boxes it overlaps, so it is not drawn underneath
    // them.
    GroupBox4->raise();
    Edit12->clear();
    loadIntroducers(QString(), false);
    Edit12->setFocus();
}

// Each change of the search text reopens the query, so the grid narrows as the user types.
void Txinzenghuiyuan::Edit12Change() { loadIntroducers(Edit12->text(), true); }

void Txinzenghuiyuan::BitBtn3Click()
{
    // With no current row, for example when the search matched nothing, the picker just closes and
    // the introducer boxes keep whatever they held.
    if (DBGridEh1->currentRow() < 0) {
        GroupBox4->hide();
        return;
    }
    Edit11->setText(DBGridEh1->currentText(QStringLiteral("卡号")));
    Edit16->setText(DBGridEh1->currentText(QStringLiteral("会员姓名")));
    Edit16->setFocus();
    GroupBox4->hide();
}

void Txinzenghuiyuan::BitBtn4Click() { GroupBox4->hide(); }

void Txinzenghuiyuan::BitBtn8Click() { openCardTypes(); }

void Txinzenghuiyuan::SpeedButton1Click() { pickPhoto(); }

void Txinzenghuiyuan::BitBtn2Click() { closeForm(); }

void Txinzenghuiyuan::BitBtn1Click()
{
    // The receipt settings are read before the save. The cash drawer and the receipt printing both
    // use this one copy.
    const sales::ReceiptSettings receipt = sales::ReceiptSettings::read();
    ledger::NewMember m;
    // readDetails fills the fields shared with the edit dialog, such as card, card type and
    // personal data. The lines below add the fields only this window has.
    readDetails(m);
    m.points = Edit3->text();
    m.topUp = Edit4->text();
    m.received = Edit14->text();
    m.password = Edit5->text();
    m.introducer = Edit11->text();
    m.introducerName = Edit16->text();
    m.operatorName = frame::operatorName();
    m.at = platform::now();
    // The boxes show what was saved or tried, with the defaults filled in,
    // before any message.
    auto showEntered = [&] {
        Edit1->setText(m.card);
        Edit3->setText(m.points);
        Edit4->setText(m.topUp);
        Edit14->setText(m.received);
        Edit5->setText(m.password);
    };
    // runSave returns false when the save did not go through. The list pairs each ledger field
    // with the box it came from: card, card type and introducer.
    const bool saved = frame::runSave(
        [&] {
            try {
                ledger::addNewMember(*DM1->ADOConnection1, m);
            } catch (...) {
                showEntered();
                throw;
            }
            showEntered();
        },
        {{ledger::Field::Card, Edit1}, {ledger::Field::CardType, ComboBox1}, {ledger::Field::Introducer, Edit11}});
    if (!saved)
        return;
    // The card number is copied out because ResetForm below empties the boxes. The top-up test
    // compares the text exactly with "0": "0" skips the receipt, while "100" prints one.
    const QString card = m.card;
    const bool topUp = m.topUp != u"0";

    // Saved: the drawer, the message and the receipt follow.
    sales::openCashDrawer(receipt, 3);
    platform::showInfo(QStringLiteral("增加新会员成功！"));
    if (topUp) {
        sales::ReceiptJob job;
        job.kind = sales::ReceiptKind::TopUp;
        job.cardNo = card;
        // The receipt is built from the box texts. showEntered has just set them to the saved
        // values, and this must happen before ResetForm clears them.
        job.boxes = {card, Edit2->text(), Edit4->text(), Edit14->text(), Edit13->text()};
        job.templates = reports::xinzenghuiyuan::templates();
        sales::printReceipt(receipt, job);
    }
    // The hub's list, with its filter still in force.
    if (!DM1->ADOQuery1->sql().isEmpty())
        DM1->ADOQuery1->reopen();
    ResetForm();
    Edit1->setFocus();
}
