#include "sales/xiaofeijifenfrm.h"

#include "data/connection.h"
#include "data/dm1frm.h"
#include "data/select.h"
#include "data/values.h"
#include "frame/refusals.h"
#include "ledger/cardpassword.h"
#include "members/cardlookup.h"
#include "members/guashilishifrm.h"
#include "members/huankalishifrm.h"
#include "members/memberfields.h"
#include "members/memberfinder.h"
#include "members/mimafrm.h"
#include "platform/advstringgrid.h"
#include "platform/dbgrideh.h"
#include "platform/environment.h"
#include "platform/guard.h"
#include "platform/widgets.h"
#include "platform/inifile.h"
#include "platform/keypreview.h"
#include "platform/messagebox.h"
#include "sales/receipt.h"
#include "ledger/sale.h"
#include "sales/salecalc.h"
#include "sales/xiangxijilufrm.h"
#include "frame/session.h"
#include "frame/workspace.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

bool isDigitOrPoint(QChar c) { return (c >= u'0' && c <= u'9') || c == u'.'; }

// Money and amount boxes take digits and "." only (no minus sign).
bool refusedByAmountFilter(const QKeyEvent *e) { return platform::typesRefusedCharacter(e, isDigitOrPoint); }

QString ratioMessage(const QString &type)
{
    return QStringLiteral("你好,本卡所属的会员卡类型是：") + type + u'!' + type
           + QStringLiteral("的积分比例设置错误，积分比例不能为0，请进“会员卡类型设置”里重新设置！");
}

} // namespace

Txiaofeijifen::Txiaofeijifen(QWidget *parent) : TChildForm(parent)
{
    setObjectName(QStringLiteral("xiaofeijifen"));
    setWindowTitle(QStringLiteral("增加积分"));
    placeAt(0, 0);

    auto label = [this](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setMinimumWidth(90);
        return l;
    };
    auto edit = [this](const char *name) { return platform::lineEdit(this, name); };
    auto button = [this](const char *name, const QString &caption) { return platform::pushButton(this, name, caption); };

    Edit1 = edit("Edit1");
    m_finder = new MemberFinder(this, DM1->ADOQuery3, QStringLiteral("GroupBox3"), QStringLiteral("请双击选中的会员"),
                                QStringLiteral("输入信息后模糊查找！"),
                                {[this] { ResetMemberPanel(); },
                                 [this](const QString &card) { DBGridEh1DblClick(card); }});
    m_finder->adoptInto(this, &Txiaofeijifen::GroupBox3);

    Label50 = label("Label50");
    Label51 = label("Label51");
    Label52 = label("Label52");
    Label53 = label("Label53");
    Label54 = label("Label54");
    Label55 = label("Label55");
    Label56 = label("Label56");
    Label57 = label("Label57");
    Label58 = label("Label58");
    Label11 = label("Label11");
    Image1 = label("Image1");
    Image1->setScaledContents(true);
    Image1->setFixedSize(110, 130);
    Label21 = label("Label21");
    Label21->setText(QStringLiteral("单据编号："));
    Label22 = label("Label22");
    Label21->hide();
    Label22->hide();

    BitBtn2 = button("BitBtn2", QStringLiteral("显示消费详细历史记录(F3)"));
    BitBtn4 = button("BitBtn4", QStringLiteral("退出(ESC)"));
    BitBtn1 = button("BitBtn1", QStringLiteral("保存(F2)"));
    BitBtn1->setEnabled(false);

    Edit6 = edit("Edit6");
    Edit7 = edit("Edit7");
    BitBtn9 = button("BitBtn9", QStringLiteral("查找(F6)"));
    GroupBox4 = new QGroupBox(QStringLiteral("请双击选中的商品"), this);
    GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
    // It opens over the goods lines and amounts: an opaque box, not a see-through frame.
    GroupBox4->setAutoFillBackground(true);
    DBGridEh2 = new platform::DBGridEh(GroupBox4);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setColumns({platform::GridColumn(QStringLiteral("所属类别")).sized(80),
                           platform::GridColumn(QStringLiteral("商品编号")).sized(100),
                           platform::GridColumn(QStringLiteral("商品名称")).sized(160),
                           platform::GridColumn(QStringLiteral("单位")).sized(50),
                           platform::GridColumn(QStringLiteral("预设单价")).sized(70).aligned(Qt::AlignRight | Qt::AlignVCenter)});
    DBGridEh2->setFitColumns(true);
    BitBtn10 = new QPushButton(QStringLiteral("隐藏"), GroupBox4);
    BitBtn10->setObjectName(QStringLiteral("BitBtn10"));
    BitBtn10->setAutoDefault(false);
    auto *pickLayout = new QVBoxLayout(GroupBox4);
    pickLayout->addWidget(DBGridEh2);
    pickLayout->addWidget(BitBtn10, 0, Qt::AlignRight);
    GroupBox4->hide();

    AdvStringGrid1 = new platform::AdvStringGrid(this);
    AdvStringGrid1->setObjectName(QStringLiteral("AdvStringGrid1"));
    AdvStringGrid1->setRowCount(21);
    BitBtn11 = button("BitBtn11", QStringLiteral("删除商品(F4)"));
    BitBtn11->setToolTip(QStringLiteral("可以删除表格中录入错误的商品！"));
    BitBtn12 = button("BitBtn12", QStringLiteral("增加表格(F5)"));
    BitBtn12->setToolTip(QStringLiteral("表格行数不够时可以点此增加！"));
    Edit8 = edit("Edit8");
    Edit9 = edit("Edit9");
    Edit9->setReadOnly(true);
    Edit10 = edit("Edit10");
    Edit11 = edit("Edit11");
    Edit11->setReadOnly(true);

    RadioGroup1 = new QGroupBox(QStringLiteral("付款方式"), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioCash = new QRadioButton(QStringLiteral("现金"), RadioGroup1);
    RadioCash->setObjectName(QStringLiteral("RadioGroup1Item0"));
    RadioStoredValue = new QRadioButton(QStringLiteral("储值卡"), RadioGroup1);
    RadioStoredValue->setObjectName(QStringLiteral("RadioGroup1Item1"));
    m_payment = new QButtonGroup(this);
    m_payment->addButton(RadioCash, 0);
    m_payment->addButton(RadioStoredValue, 1);
    RadioCash->setChecked(true);
    // Filled, so that the stored-value choice can colour the whole box.
    RadioGroup1->setAutoFillBackground(true);
    m_cashLook = {RadioGroup1->palette(), Edit10->palette()};
    auto *radioLayout = new QHBoxLayout(RadioGroup1);
    radioLayout->addWidget(RadioCash);
    radioLayout->addWidget(RadioStoredValue);
    Edit12 = edit("Edit12");

    // Layout: member panel at the top, goods below, amounts and buttons at the bottom.
    auto *memberBox = new QGroupBox(QStringLiteral("会员信息"), this);
    // The panel's contents sit on an opaque page of their own: a lookup then
    // repaints the values that changed, not the group box frame around them.
    auto *member = new QWidget(memberBox);
    member->setObjectName(QStringLiteral("MemberPanel"));
    member->setAutoFillBackground(true);
    auto *memberLayout = new QVBoxLayout(memberBox);
    memberLayout->setContentsMargins(0, 0, 0, 0);
    memberLayout->addWidget(member);
    auto *mg = new QGridLayout(member);
    mg->setVerticalSpacing(2);
    auto *hint = new QLabel(QStringLiteral("刷卡或输入卡号后回车"), member);
    hint->setObjectName(QStringLiteral("Label10"));
    mg->addWidget(hint, 0, 0);
    mg->addWidget(Edit1, 0, 1, 1, 2);
    m_finder->placeRows(mg, 1, {QStringLiteral("会员姓名"), QStringLiteral("地   址"), QStringLiteral("电话号码"),
                                    QStringLiteral("移动电话")});
    const QString captions[] = {QStringLiteral("会员类型:"), QStringLiteral("会员性别:"), QStringLiteral("现有积分:"),
                                QStringLiteral("会员生日:"), QStringLiteral("卡内金额:"), QStringLiteral("加入日期:"),
                                QStringLiteral("消费次数:"), QStringLiteral("累计金额:"), QStringLiteral("介绍人卡号:"),
                                QStringLiteral("介绍人姓名:")};
    QLabel *values[] = {Label50, Label51, Label52, Label53, Label54, Label55, Label56, Label57, Label58, Label11};
    // Values of a fixed size, each painting its own background: a lookup
    // changes their texts without a new layout of the panel, and repaints
    // only the boxes that changed, not the frames behind them.
    // Wide enough for the longest value: a number of 15 significant digits
    // with its sign and point (a total spent reads "9625.09999999999"), or
    // a name of eight characters.
    const QFontMetrics fm = Label50->fontMetrics();
    const int valueWidth = std::max({130, fm.horizontalAdvance(QStringLiteral("-00000000.0000000")) + 8,
                                     fm.horizontalAdvance(QStringLiteral("会员会员会员会员")) + 8});
    for (QLabel *v : values) {
        v->setText(QStringLiteral("0"));
        v->setFixedSize(valueWidth, v->sizeHint().height());
        v->clear();
        v->setAutoFillBackground(true);
    }
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9, Edit10, Edit11, Edit12})
        e->setAutoFillBackground(true);
    auto keepPlace = Image1->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    Image1->setSizePolicy(keepPlace);
    for (int i = 0; i < 10; ++i) {
        mg->addWidget(new QLabel(captions[i], member), i % 5, 3 + (i / 5) * 2);
        mg->addWidget(values[i], i % 5, 4 + (i / 5) * 2);
    }
    auto *photo = new QGroupBox(QStringLiteral("照片"), member);
    auto *pl = new QVBoxLayout(photo);
    pl->addWidget(Image1);
    mg->addWidget(photo, 0, 7, 5, 1);

    auto *goods = new QGroupBox(QStringLiteral("详细消费项目"), this);
    auto *gl = new QVBoxLayout(goods);
    auto *search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("用条码枪直接扫描编号"), goods));
    search->addWidget(Edit6);
    search->addWidget(new QLabel(QStringLiteral("输入商品编码或名称或\n拼音字头进行模糊查找"), goods));
    search->addWidget(Edit7);
    search->addWidget(BitBtn9);
    // The line buttons share the search row: the grid below keeps the height.
    search->addSpacing(12);
    search->addWidget(BitBtn11);
    search->addWidget(BitBtn12);
    gl->addLayout(search);
    gl->addWidget(AdvStringGrid1);

    auto *amounts = new QGridLayout;
    amounts->addWidget(new QLabel(QStringLiteral("消费金额"), this), 0, 0);
    amounts->addWidget(Edit8, 0, 1);
    amounts->addWidget(new QLabel(QStringLiteral("元"), this), 0, 2);
    amounts->addWidget(new QLabel(QStringLiteral("折扣"), this), 0, 3);
    amounts->addWidget(Edit9, 0, 4);
    amounts->addWidget(new QLabel(QStringLiteral("折后金额（换货的情\n况可直接输入差价）"), this), 0, 5);
    amounts->addWidget(Edit10, 0, 6);
    amounts->addWidget(new QLabel(QStringLiteral("元"), this), 0, 7);
    amounts->addWidget(new QLabel(QStringLiteral("增加积分"), this), 0, 8);
    amounts->addWidget(Edit11, 0, 9);
    amounts->addWidget(new QLabel(QStringLiteral("分"), this), 0, 10);

    auto *help = new QGroupBox(QStringLiteral("说明"), this);
    auto *helpText = new QLabel(QStringLiteral("商品可用条码枪扫描编号录入，或按编码、名称、名称的拼音字头模糊查找录入；"
                                               "也可不录商品明细，直接输入折后金额保存；退货时录入数量为负数的商品保存；"
                                               "换货时可在折后金额中直接输入差价，或先退货再录入新商品；"
                                               "以往的消费记录请到详细历史记录中删除或更正。"),
                                help);
    helpText->setObjectName(QStringLiteral("Label19"));
    helpText->setWordWrap(true);
    auto *hl = new QVBoxLayout(help);
    hl->addWidget(helpText);

    help->setFixedWidth(250);
    AdvStringGrid1->setMinimumHeight(120);
    auto *middle = new QHBoxLayout;
    middle->addWidget(goods, 1);
    middle->addWidget(help);

    // Payment, note and the buttons on one row, so the window fits a 1366×768 till.
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(RadioGroup1);
    bottom->addWidget(new QLabel(QStringLiteral("备注"), this));
    bottom->addWidget(Edit12, 1);
    bottom->addWidget(Label21);
    bottom->addWidget(Label22);
    bottom->addWidget(BitBtn2);
    bottom->addWidget(BitBtn1);
    bottom->addWidget(BitBtn4);

    auto *layout = new QVBoxLayout(this);
    // Never smaller than its contents: a squeezed layout lays the buttons over
    // the goods lines.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    layout->addWidget(memberBox);
    layout->addLayout(middle, 1);
    layout->addLayout(amounts);
    layout->addLayout(bottom);
    // Fits the client area of a 1366×768 till under the menu and toolbar.
    resize(1180, 620);
    GroupBox3->setGeometry(300, 150, 420, 260);
    GroupBox4->setGeometry(300, 200, 560, 280);

    // Keys.
    new platform::KeyPreview(this, [this](QKeyEvent *e) { return FormKeyDown(e); });
    platform::onReturn(Edit1, [this] { Edit1KeyPress(); });
    // A card number typed after the lookup is no longer the card looked up.
    connect(Edit1, &QLineEdit::textEdited, this, [this] { setSaleEnabled(false); });
    platform::onReturn(Edit6, [this] { Edit6KeyDown(); });
    platform::onReturn(Edit7, [this] { BitBtn9Click(); });
    platform::onKey(Edit8, [](QKeyEvent *e) { return refusedByAmountFilter(e); });
    platform::onKey(Edit10, [](QKeyEvent *e) { return refusedByAmountFilter(e); });
    AdvStringGrid1->setKeyFilter([](int col, QChar c) {
        if (col == 5)
            return isDigitOrPoint(c);
        if (col == 6)
            return isDigitOrPoint(c) || c == u'-';
        return true;
    });
    AdvStringGrid1->setSelectCellHook([this](int col, int row, int, int) { AdvStringGrid1SelectCell(col, row); });
    AdvStringGrid1->setExitHook([this] { AdvStringGrid1Exit(); });

    connect(BitBtn1, &QPushButton::clicked, this, platform::guarded(this, &Txiaofeijifen::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, platform::guarded(this, &Txiaofeijifen::BitBtn2Click));
    connect(BitBtn4, &QPushButton::clicked, this, platform::guarded(this, &Txiaofeijifen::BitBtn4Click));
    connect(BitBtn9, &QPushButton::clicked, this, platform::guarded(this, &Txiaofeijifen::BitBtn9Click));
    connect(BitBtn10, &QPushButton::clicked, GroupBox4, &QWidget::hide);
    connect(BitBtn11, &QPushButton::clicked, this, platform::guarded(this, &Txiaofeijifen::BitBtn11Click));
    connect(BitBtn12, &QPushButton::clicked, this, platform::guarded(this, &Txiaofeijifen::BitBtn12Click));
    connect(DBGridEh2, &QAbstractItemView::doubleClicked, this, platform::guarded(this, &Txiaofeijifen::DBGridEh2DblClick));
    connect(Edit8, &QLineEdit::textChanged, this, platform::guarded(this, &Txiaofeijifen::Edit8Change));
    connect(Edit9, &QLineEdit::textChanged, this, platform::guarded(this, &Txiaofeijifen::Edit8Change));
    connect(Edit10, &QLineEdit::textChanged, this, platform::guarded(this, &Txiaofeijifen::Edit10Change));
    connect(m_payment, &QButtonGroup::idClicked, this, platform::guarded(this, &Txiaofeijifen::RadioGroup1Click));
    connect(RadioStoredValue, &QRadioButton::toggled, this, [this] { showPaymentKind(); });
}

void Txiaofeijifen::FormShow()
{
    AdvStringGrid1->setRowHeights(20);
    AdvStringGrid1->setTitles({QStringLiteral("序号"), QStringLiteral("所属类别"), QStringLiteral("商品编号"),
                               QStringLiteral("商品名称"), QStringLiteral("单位"), QStringLiteral("预设单价"),
                               QStringLiteral("数量"), QStringLiteral("金额")});
    const int widths[] = {35, 80, 100, 215, 50, 80, 50, 100};
    for (int c = 0; c < 8; ++c)
        AdvStringGrid1->setColumnWidth(c, widths[c]);
    RenumberItemRows(AdvStringGrid1);
    ResetSaleForm();
    // Boxes that were empty already did not change, so nothing refilled them.
    if (Edit8->text().isEmpty()) {
        Edit8Change();
        Edit11->clear();
    }
    Edit1->setFocus();
    setSaleEnabled(false);
    GroupBox3->hide();
    GroupBox4->hide();
    NextDocumentNumber();
}

void Txiaofeijifen::FormActivate() { NextDocumentNumber(); }

void Txiaofeijifen::NextDocumentNumber() { Label22->setText(::NextDocumentNumber()); }

void Txiaofeijifen::setSaleEnabled(bool on)
{
    Edit8->setEnabled(on);
    Edit11->setEnabled(on);
    BitBtn1->setEnabled(on);
    if (!on)
        m_lookedUpCard.clear();
}

void Txiaofeijifen::ResetSaleForm()
{
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7})
        e->clear();
    clearAmounts();
    Edit12->clear();
    Image1->hide();
    for (QLabel *l : {Label11, Label50, Label51, Label52, Label53, Label54, Label55, Label56, Label57, Label58})
        l->clear();
    setSaleEnabled(false);
}

// Empties Edit9, Edit8, Edit10 and Edit11, in that order. Their change
// handlers refill the first three with discount "1", total "0" and amount
// "0", passing through other values (each laid out, each amount priced in
// points that the emptied points box drops at once). Where that ride says
// nothing, its end is written directly; otherwise the handlers run.
void Txiaofeijifen::clearAmounts()
{
    if (amountsRefillQuietly()) {
        const QSignalBlocker quiet9(Edit9), quiet8(Edit8), quiet10(Edit10);
        Edit9->setText(QStringLiteral("1"));
        Edit8->setText(QStringLiteral("0"));
        Edit10->setText(QStringLiteral("0"));
    } else {
        Edit9->clear();
        Edit8->clear();
        Edit10->clear();
    }
    Edit11->clear();
}

// Whether emptying the amount boxes would only refill them, no handler
// showing a message: the total or the discount holds a text (both empty stay
// empty); the total, which the discount's handler reads while the total
// still holds it, and the amount it gives are numbers; and the amount's
// handler, which reads the shown type, finds it already read and not one
// whose points ratio of 0 it reports.
bool Txiaofeijifen::amountsRefillQuietly()
{
    const QString total = Edit8->text();
    if (total.isEmpty() && Edit9->text().isEmpty())
        return false;
    if (!total.isEmpty() && !Edit9->text().isEmpty()
        && !(data::isNumber(total) && data::isNumber(data::formatNumber(data::toNumber(total)))))
        return false;
    if (!m_typeRead || m_typeName != Label50->text())
        return false;
    return !(m_type.found && m_type.points && m_type.ratio == 0);
}

void Txiaofeijifen::ResetMemberPanel()
{
    for (QLineEdit *e : {Edit1, Edit6, Edit7})
        e->clear();
    Image1->hide();
    for (QLabel *l : {Label11, Label50, Label51, Label52, Label53, Label54, Label55, Label56, Label57, Label58})
        l->clear();
    setSaleEnabled(false);
}

bool Txiaofeijifen::FormKeyDown(QKeyEvent *e)
{
    auto clickIfEnabled = [](QPushButton *b) {
        if (b->isEnabled())
            b->click();
        return true;
    };
    switch (e->key()) {
    case Qt::Key_F2: return clickIfEnabled(BitBtn1);
    case Qt::Key_F3: return clickIfEnabled(BitBtn2);
    case Qt::Key_Escape: return clickIfEnabled(BitBtn4);
    case Qt::Key_F4: BitBtn11->click(); return true;
    case Qt::Key_F5: BitBtn12->click(); return true;
    case Qt::Key_F6: BitBtn9->click(); return true;
    case Qt::Key_F9: sales::openCashDrawerByKey(); return true;
    default: return false;
    }
}

Txiaofeijifen::MemberRow Txiaofeijifen::readMember(const QString &card)
{
    MemberRow m;
    const auto row = data::firstRow(
        *DM1->ADOConnection1,
        QStringLiteral("SELECT 挂失标志, 会员姓名, 地址, 固定电话, 移动电话, 会员卡类别, 性别, 积分, 会员生日, 卡内金额, "
                       "加入日期, 介绍人卡号, 介绍人姓名, 照片 FROM 会员卡信息 WHERE 卡号 = ?"),
        {card}, 14);
    if (!row)
        return m;
    const std::vector<QVariant> &r = *row;
    auto text = [&](int i) { return data::variantText(r[size_t(i)]); };
    m.found = true;
    m.lost = data::variantYesNo(r[0]);
    m.name = text(1);
    m.address = text(2);
    m.phone = text(3);
    m.mobile = text(4);
    m.type = text(5);
    m.sex = text(6);
    m.points = text(7);
    m.birthday = text(8);
    m.balance = text(9);
    m.joined = text(10);
    m.introducer = text(11);
    m.introducerName = text(12);
    m.photo = text(13);
    return m;
}

void Txiaofeijifen::Edit1KeyPress()
{
    const QString card = Edit1->text();
    // A refused card shows no member: the previous customer's details go
    // before its message or question, which would otherwise stand over them.
    if (IsCardReplaced(card)) {
        ResetSaleForm();
        if (platform::askOkCancel(QStringLiteral("此卡已经更换，不能使用,需要打开换卡记录吗？"),
                                  QStringLiteral("系统提示"), this))
            openReplacementHistoryOfCard(card);
        return;
    }
    const MemberRow member = readMember(card);
    if (!member.found) {
        ResetSaleForm();
        frame::showRefusal(ledger::noSuchCard());
        return;
    }
    if (member.lost) {
        ResetSaleForm();
        if (platform::askOkCancel(QStringLiteral("此卡已经挂失，不能使用,需要打开挂失记录吗？"),
                                  QStringLiteral("系统提示"), this))
            openLossHistoryOfCard(card, QStringLiteral("挂失记录"));
        return;
    }
    showMember(card, member);
}

void Txiaofeijifen::DBGridEh1DblClick(const QString &cardNo)
{
    const MemberRow member = readMember(cardNo);
    if (!member.found) {
        ResetSaleForm();
        frame::showRefusal(ledger::noSuchCard());
        GroupBox3->hide();
        return;
    }
    if (member.lost) {
        ResetSaleForm();
        if (platform::askOkCancel(QStringLiteral("此卡已经挂失，不能使用,需要打开挂失记录吗？"),
                                  QStringLiteral("系统提示"), this))
            openLossHistoryOfCard(cardNo, QStringLiteral("挂失历史记录"));
        GroupBox3->hide();
        return;
    }
    Edit1->setText(cardNo);
    if (showMember(cardNo, member))
        GroupBox3->hide();
}

const ledger::CardType &Txiaofeijifen::shownType()
{
    // Read once per lookup; the recalculations after it use what was read.
    if (!m_typeRead || m_typeName != Label50->text()) {
        m_typeName = Label50->text();
        m_type = ledger::readCardType(*DM1->ADOConnection1, m_typeName);
        m_typeRead = true;
    }
    return m_type;
}

// Steps shared by the lookup and the pick once the card is known to be good.
bool Txiaofeijifen::showMember(const QString &cardNo, const MemberRow &m)
{
    // Filled in one go: the values have fixed sizes (no new layout) and the
    // changes are painted together on the next pass of the event loop.
    m_typeRead = false;
    Edit2->setText(m.name);
    Edit3->setText(m.address);
    Edit4->setText(m.phone);
    Edit5->setText(m.mobile);
    Label50->setText(m.type);
    Label51->setText(m.sex);
    Label52->setText(m.points);
    Label53->setText(data::showDate(m.birthday));
    Label54->setText(m.balance);
    Label55->setText(data::showDate(m.joined));
    Label58->setText(m.introducer);
    Label11->setText(m.introducerName);

    members::showFittedPhoto(Image1, m.photo);
    ShownCardNo = cardNo;

    Label56->setText(purchaseCountText(cardNo));
    Label57->setText(totalSpentText(cardNo));

    const ledger::CardType &type = shownType();
    Edit9->setText(type.found && type.discount ? data::formatNumber(type.factor) : QStringLiteral("1"));
    if (Edit10->text().isEmpty())
        Edit10->setText(QStringLiteral("0"));
    if (type.found && type.points) {
        if (type.ratio == 0) {
            platform::showError(ratioMessage(Label50->text()));
            setSaleEnabled(false);
            return false;
        }
        // The lookup itself always rounds half up, whatever the rule says.
        Edit11->setText(data::formatNumber(pointsForAmount(data::toNumber(Edit10->text()), type.ratio,
                                                           QStringLiteral("四舍五入"))));
    }
    Edit7->setFocus();
    setSaleEnabled(true);
    m_lookedUpCard = cardNo;
    return true;
}

void Txiaofeijifen::BitBtn2Click()
{
    openPointsJournalOfCard(ShownCardNo);
}

void Txiaofeijifen::BitBtn4Click() { closeForm(); }

// ---- goods lines, amount and points ----

int Txiaofeijifen::firstFreeLine() const
{
    for (int r = 1; r < AdvStringGrid1->rowCount(); ++r) {
        bool free = true;
        for (int c = 1; c <= 5 && free; ++c)
            free = AdvStringGrid1->cell(c, r).isEmpty();
        if (free)
            return r;
    }
    return -1;
}

void Txiaofeijifen::fillLine(int row, const QStringList &values)
{
    for (int c = 0; c < 5; ++c)
        AdvStringGrid1->setCell(c + 1, row, values.value(c));
    AdvStringGrid1->setCell(6, row, QStringLiteral("1"));
    // A freshly filled line whose price is not a number gets no amount.
    if (data::isNumber(values.value(4)))
        AdvStringGrid1->setCell(7, row, data::formatNumber(data::toNumber(values.value(4))));
    else
        AdvStringGrid1->setCell(7, row, QString());
    AdvStringGrid1->scrollTo(AdvStringGrid1->model()->index(row, 0));
}

void Txiaofeijifen::computeLineAmount(int row)
{
    const QString price = AdvStringGrid1->cell(5, row);
    const QString quantity = AdvStringGrid1->cell(6, row);
    if (price.isEmpty() || quantity.isEmpty())
        return;
    AdvStringGrid1->setCell(7, row, data::formatNumber(data::toNumber(quantity) * data::toNumber(price)));
}

void Txiaofeijifen::recalculateTotal()
{
    double sum = 0;
    bool any = false;
    for (int r = 1; r < AdvStringGrid1->rowCount(); ++r) {
        const QString amount = AdvStringGrid1->cell(7, r);
        if (amount.isEmpty())
            continue;
        sum += data::toNumber(amount);
        any = true;
    }
    if (any)
        Edit8->setText(data::formatNumber(sum));
}

void Txiaofeijifen::Edit6KeyDown()
{
    data::SharedQuery *q = DM1->ADOall;
    q->setSql(QStringLiteral("SELECT 所属类别, 商品编号, 商品名称, 单位, 预设单价 FROM 商品档案 WHERE 商品编号 = ?"));
    q->addBindValue(Edit6->text());
    q->open();
    if (q->eof()) {
        q->close();
        Edit6->clear();
        Edit6->setFocus();
        return;
    }
    const QStringList values = {q->text(QStringLiteral("所属类别")), q->text(QStringLiteral("商品编号")),
                                q->text(QStringLiteral("商品名称")), q->text(QStringLiteral("单位")),
                                q->text(QStringLiteral("预设单价"))};
    q->close();
    const int row = firstFreeLine();
    if (row < 0)
        return;
    fillLine(row, values);
    recalculateTotal();
    Edit6->clear();
    Edit6->setFocus();
}

void Txiaofeijifen::BitBtn9Click()
{
    GroupBox4->show();
    GroupBox4->raise();
    data::SharedQuery *q = DM1->ADOQuery3;
    q->close();
    q->setSql(QStringLiteral("SELECT 所属类别, 商品编号, 商品名称, 单位, 预设单价 FROM 商品档案 "
                             "WHERE 商品编号 LIKE '%' || ? || '%' OR 商品名称 LIKE '%' || ? || '%' "
                             "OR 拼音编码 LIKE '%' || ? || '%'"));
    for (int i = 0; i < 3; ++i)
        q->addBindValue(Edit7->text());
    q->open();
    DBGridEh2->setSource(q);
    DBGridEh2->setFocus();
}

void Txiaofeijifen::DBGridEh2DblClick()
{
    data::SharedQuery *q = DM1->ADOQuery3;
    if (!q->isOpen() || q->isEmpty()) {
        GroupBox4->hide();
        Edit7->setFocus();
        return;
    }
    const int row = firstFreeLine();
    if (row < 0)
        return;
    QStringList values;
    for (const char16_t *field : {u"所属类别", u"商品编号", u"商品名称", u"单位", u"预设单价"})
        values << DBGridEh2->currentText(QString::fromUtf16(field));
    fillLine(row, values);
    recalculateTotal();
    GroupBox4->hide();
    Edit7->clear();
    Edit7->setFocus();
}

void Txiaofeijifen::AdvStringGrid1SelectCell(int, int row)
{
    if (row < 1)
        return;
    computeLineAmount(row);
    recalculateTotal();
}

void Txiaofeijifen::AdvStringGrid1Exit()
{
    for (int r = 1; r < AdvStringGrid1->rowCount(); ++r) {
        int filled = 0;
        for (int c : {2, 5, 6, 7})
            filled += AdvStringGrid1->cell(c, r).isEmpty() ? 0 : 1;
        if (filled != 0 && filled != 4) {
            platform::showError(QStringLiteral("请将详细消费项目表格填写完整！"));
            AdvStringGrid1->setCurrentCellIndex(AdvStringGrid1->currentColIndex() < 1 ? 1
                                                                                      : AdvStringGrid1->currentColIndex(),
                                                r);
            return;
        }
    }
}

void Txiaofeijifen::BitBtn11Click()
{
    const int row = AdvStringGrid1->currentRowIndex();
    if (!platform::askOkCancel(QStringLiteral("确实删除该行？"), QStringLiteral("删除"), this))
        return;
    if (row < 1)
        return;
    bool anyAmount = !AdvStringGrid1->cell(7, row).isEmpty();
    AdvStringGrid1->removeRow(row);
    RenumberItemRows(AdvStringGrid1);
    // The deleted line's amount must leave the total too; a total typed
    // without any goods line stays.
    double sum = 0;
    for (int r = 1; r < AdvStringGrid1->rowCount(); ++r)
        if (!AdvStringGrid1->cell(7, r).isEmpty()) {
            sum += data::toNumber(AdvStringGrid1->cell(7, r));
            anyAmount = true;
        }
    if (anyAmount)
        Edit8->setText(data::formatNumber(sum));
}

void Txiaofeijifen::BitBtn12Click()
{
    AdvStringGrid1->setRowCount(AdvStringGrid1->rowCount() + 5);
    RenumberItemRows(AdvStringGrid1);
}

void Txiaofeijifen::Edit8Change()
{
    if (Edit8->text().isEmpty())
        Edit8->setText(QStringLiteral("0"));
    if (Edit9->text().isEmpty())
        Edit9->setText(QStringLiteral("1"));
    Edit10->setText(data::formatNumber(data::toNumber(Edit8->text()) * data::toNumber(Edit9->text())));
}

void Txiaofeijifen::Edit10Change()
{
    if (Edit10->text().isEmpty()) {
        Edit10->setText(QStringLiteral("0"));
        return;
    }
    const ledger::CardType &type = shownType();
    if (!type.found || !type.points)
        return;
    if (type.ratio == 0) {
        platform::showError(ratioMessage(Label50->text()));
        return;
    }
    // The ini file is read only when points are computed (not on every reset).
    const QString rule = platform::IniFile(platform::programDir() + QStringLiteral("myini.ini"))
                             .readString(QStringLiteral("程序参数"), QStringLiteral("积分规则"), QStringLiteral("四舍五入"));
    Edit11->setText(data::formatNumber(pointsForAmount(data::toNumber(Edit10->text()), type.ratio, rule)));
}

// The stored-value choice stays from one sale to the next: while it stays,
// the choice and the amount it takes from the card are shown in a warning
// colour, so that a sale meant as cash is not taken from a balance.
void Txiaofeijifen::showPaymentKind()
{
    if (!RadioStoredValue->isChecked()) {
        RadioGroup1->setPalette(m_cashLook.group);
        Edit10->setPalette(m_cashLook.amount);
        return;
    }
    const QColor warning(0xc6, 0x28, 0x28);
    QPalette group = m_cashLook.group;
    group.setColor(QPalette::Window, warning);
    group.setColor(QPalette::WindowText, Qt::white);
    RadioGroup1->setPalette(group);
    QPalette amount = m_cashLook.amount;
    amount.setColor(QPalette::Base, warning);
    amount.setColor(QPalette::Text, Qt::white);
    Edit10->setPalette(amount);
}

void Txiaofeijifen::RadioGroup1Click()
{
    if (Edit1->text().isEmpty()) {
        platform::showError(QStringLiteral("请您先刷卡！"));
        return;
    }
    if (!shownType().storedValue)
        RadioCash->setChecked(true);
}

// ---- saving ----

void Txiaofeijifen::BitBtn1Click()
{
    // An open cell editor belongs to the sale too.
    if (AdvStringGrid1->isEditing()) {
        const int row = AdvStringGrid1->currentRowIndex();
        AdvStringGrid1->commitEditor();
        if (row >= 1) {
            computeLineAmount(row);
            recalculateTotal();
        }
    }
    // The save acts on the card that was looked up.
    const QString card = Edit1->text();
    if (card.isEmpty() || card != m_lookedUpCard) {
        platform::showError(QStringLiteral("请您先刷卡！"));
        setSaleEnabled(false);
        return;
    }
    data::Connection &c = *DM1->ADOConnection1;
    // The settings row is read once, at the start of the save: the receipt's
    // and the sale's own.
    const auto settingsRows = data::selectRows(
        c, QStringLiteral("SELECT 发送消费短信, 消费短信, 贡献, 打印小票, 打印机, 份数, 票尾1, 端口 FROM 系统设置"));
    const data::Row settingsRow = settingsRows.empty() ? data::Row() : settingsRows.front();
    const sales::ReceiptSettings receipt = sales::ReceiptSettings::fromRecord(settingsRow);

    ledger::Sale sale;
    sale.card = card;
    sale.memberName = Edit2->text();
    sale.mobile = Edit5->text();
    sale.cardType = Label50->text();
    sale.introducer = Label58->text();
    sale.factor = Edit9->text();
    sale.amount = Edit10->text();
    sale.note = Edit12->text();
    sale.storedValue = m_payment->checkedId() == 1;
    sale.operatorName = frame::operatorName();
    for (int r = 1; r < AdvStringGrid1->rowCount(); ++r)
        sale.lines.push_back({AdvStringGrid1->cell(1, r), AdvStringGrid1->cell(2, r), AdvStringGrid1->cell(3, r),
                              AdvStringGrid1->cell(4, r), AdvStringGrid1->cell(6, r), AdvStringGrid1->cell(7, r)});

    QString document;
    ledger::CardType type;
    const auto save = [&] {
        // Incomplete lines are refused before the points box is touched.
        ledger::checkLines(sale);
        if (Edit11->text().isEmpty())
            Edit11->setText(QStringLiteral("0"));
        sale.points = Edit11->text();
        ShownCardNo = card;
        type = ledger::checkSale(c, sale, ledger::saleSettingsOf(settingsRow)).type;
        // Copies that are not a whole number refuse the sale before it is written.
        if (receipt.printReceipt && sales::receiptTemplateNumber(receipt.width) != 0)
            data::toInteger(receipt.copies);
        // The password is asked before the write lock is taken: a prompt left
        // open must not hold up the SMS gateway. The save checks the sale
        // again under the lock.
        if (sale.storedValue && ledger::asksCardPassword(type))
            sale.password = askCardPassword();
        document = ledger::recordSale(c, sale);
    };
    const auto selectLine = [this](const ledger::Refusal &r) {
        if (r.line() >= 0)
            AdvStringGrid1->setCurrentCellIndex(1, r.line() + 1);
    };
    if (!frame::runSave(save, {}, selectLine))
        return;

    platform::showInfo(QStringLiteral("刷卡消费，增加积分成功！"));
    if (!sale.storedValue)
        sales::openCashDrawer(receipt, 4);
    if (!type.found || !type.points)
        Edit11->setText(QStringLiteral("0"));
    sales::printSaleReceipt(receipt, card, document);
    ResetSaleForm();
    Edit1->setFocus();
    setSaleEnabled(false);
    AdvStringGrid1->clearCells(1, 7);
    NextDocumentNumber();
}
