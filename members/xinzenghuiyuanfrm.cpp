#include "members/xinzenghuiyuanfrm.h"

#include "data/dm1frm.h"
#include "frame/refusals.h"
#include "ledger/members.h"
#include "members/leibiefrm.h"
#include "members/memberfields.h"
#include "platform/dbgrideh.h"
#include "platform/environment.h"
#include "platform/filedialog.h"
#include "platform/guard.h"
#include "platform/widgets.h"
#include "platform/keypreview.h"
#include "platform/messagebox.h"
#include "reports/topupreports.h"
#include "sales/receipt.h"
#include "frame/session.h"
#include "frame/workspace.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace {
// Points and money boxes take digits and "." only; control keys pass.
bool refusedByNumberFilter(const QKeyEvent *e)
{
    return platform::typesRefusedCharacter(e, [](QChar c) { return (c >= u'0' && c <= u'9') || c == u'.'; });
}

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
    auto edit = [this](const char *name) { return platform::lineEdit(this, name); };
    auto list = [this](const char *name) {
        auto *c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        members::makeTypedList(c);
        return c;
    };
    auto date = [this](const char *name) { return platform::dateEdit(this, name); };
    auto button = [this](const char *name, const QString &caption) { return platform::pushButton(this, name, caption); };

    Edit1 = edit("Edit1");
    ComboBox1 = list("ComboBox1");
    BitBtn8 = button("BitBtn8", QStringLiteral("..."));
    BitBtn8->setToolTip(QStringLiteral("添加新的会员卡类别！"));
    BitBtn8->setFixedWidth(28);
    Edit2 = edit("Edit2");
    Edit3 = edit("Edit3");
    Edit3->setToolTip(QStringLiteral("填写本会员现有的积分，默认是“0！”"));
    CheckBox1 = new QCheckBox(QStringLiteral("本会员卡根据积分自动升级"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Edit4 = edit("Edit4");
    Edit14 = edit("Edit14");
    Edit5 = edit("Edit5");
    Edit5->setEchoMode(QLineEdit::Password);
    ComboBox2 = list("ComboBox2");
    DateTimePicker1 = date("DateTimePicker1");
    ComboBox4 = list("ComboBox4");
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setTabChangesFocus(true);
    Memo1->setFixedHeight(48);
    Edit7 = edit("Edit7");
    Edit8 = edit("Edit8");
    Edit9 = edit("Edit9");
    ComboBox3 = list("ComboBox3");
    Edit10 = edit("Edit10");
    DateTimePicker2 = date("DateTimePicker2");
    Edit11 = edit("Edit11");
    BitBtn9 = button("BitBtn9", QStringLiteral("..."));
    BitBtn9->setToolTip(QStringLiteral("查找介绍人信息！"));
    BitBtn9->setFixedWidth(28);
    Edit16 = edit("Edit16");
    Edit6 = edit("Edit6");
    Edit15 = edit("Edit15");
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    Image1->setFixedSize(120, 150);
    Image1->hide();
    Edit13 = edit("Edit13");
    Edit13->hide();
    BitBtn1 = button("BitBtn1", QStringLiteral("保存(F2)"));
    BitBtn2 = button("BitBtn2", QStringLiteral("退出(ESC)"));
    OpenDialog1 = new platform::FileDialog(platform::FileDialog::Kind::Open, this);
    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));

    // The introducer picker, hidden until called, over the form.
    GroupBox4 = new QGroupBox(QStringLiteral("请双击选中的介绍人！"), this);
    GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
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
    GroupBox4->hide();

    // Layout.
    auto *required = new QGroupBox(QStringLiteral("必填信息"), this);
    auto *rf = new QFormLayout(required);
    rf->addRow(QStringLiteral("会员卡号"), Edit1);
    auto *typeRow = new QHBoxLayout;
    typeRow->addWidget(ComboBox1, 1);
    typeRow->addWidget(BitBtn8);
    rf->addRow(QStringLiteral("会员卡类型"), typeRow);
    rf->addRow(QStringLiteral("会员姓名"), Edit2);
    rf->addRow(QStringLiteral("现有积分"), Edit3);
    rf->addRow(CheckBox1);
    auto *storedValue = new QGroupBox(QStringLiteral("储值卡设置"), required);
    auto *sf = new QFormLayout(storedValue);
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
    rf->addRow(storedValue);

    auto *optional = new QGroupBox(QStringLiteral("选填信息"), this);
    auto *og = new QGridLayout(optional);
    auto place = [optional, og](int row, int col, const QString &label, QWidget *w) {
        og->addWidget(new QLabel(label, optional), row, col * 2);
        og->addWidget(w, row, col * 2 + 1);
    };
    place(0, 0, QStringLiteral("会员性别"), ComboBox2);
    place(0, 1, QStringLiteral("会员生日"), DateTimePicker1);
    place(1, 0, QStringLiteral("单位职业"), ComboBox4);
    place(1, 1, QStringLiteral("固定电话"), Edit7);
    place(2, 0, QStringLiteral("移动电话"), Edit8);
    place(2, 1, QStringLiteral("电子邮件"), Edit9);
    place(3, 0, QStringLiteral("证件类型"), ComboBox3);
    place(3, 1, QStringLiteral("证件号码"), Edit10);
    place(4, 0, QStringLiteral("加入日期"), DateTimePicker2);
    place(4, 1, QStringLiteral("备   注"), Edit6);
    auto *introducer = new QHBoxLayout;
    introducer->addWidget(Edit11, 1);
    introducer->addWidget(BitBtn9);
    og->addWidget(new QLabel(QStringLiteral("介绍人卡号"), optional), 5, 0);
    og->addLayout(introducer, 5, 1);
    place(5, 1, QStringLiteral("介绍人姓名"), Edit16);
    og->addWidget(new QLabel(QStringLiteral("地址"), optional), 6, 0);
    og->addWidget(Memo1, 6, 1, 1, 3);

    QGroupBox *photo = members::photoBox(this, Image1, Edit15, SpeedButton1);

    auto *top = new QHBoxLayout;
    top->addWidget(required, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(optional);
    right->addWidget(photo);
    top->addLayout(right, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    resize(820, 560);
    GroupBox4->setGeometry(220, 120, 440, 300);

    connect(BitBtn1, &QPushButton::clicked, this, platform::guarded(this, &Txinzenghuiyuan::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, platform::guarded(this, &Txinzenghuiyuan::BitBtn2Click));
    connect(BitBtn3, &QPushButton::clicked, this, platform::guarded(this, &Txinzenghuiyuan::BitBtn3Click));
    connect(BitBtn4, &QPushButton::clicked, this, platform::guarded(this, &Txinzenghuiyuan::BitBtn4Click));
    connect(BitBtn8, &QPushButton::clicked, this, platform::guarded(this, &Txinzenghuiyuan::BitBtn8Click));
    connect(BitBtn9, &QPushButton::clicked, this, platform::guarded(this, &Txinzenghuiyuan::BitBtn9Click));
    connect(SpeedButton1, &QToolButton::clicked, this, platform::guarded(this, &Txinzenghuiyuan::SpeedButton1Click));
    connect(Edit12, &QLineEdit::textChanged, this, platform::guarded(this, &Txinzenghuiyuan::Edit12Change));
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, BitBtn3, &QPushButton::click);

    platform::clickOnKeys(this, {{Qt::Key_F2, BitBtn1}, {Qt::Key_Escape, BitBtn2}});
    platform::onExit(Edit1, [this] { Edit1Exit(); });
    platform::onExit(Edit4, [this] { Edit14->setText(Edit4->text()); });
    for (QLineEdit *e : {Edit3, Edit4, Edit14})
        platform::onKey(e, refusedByNumberFilter);
    // Enter moves the focus along the form; the introducer's number is looked up first.
    const QList<QWidget *> chain = {Edit1,  ComboBox1, Edit2, Edit3, CheckBox1, Edit4, Edit14, Edit5,
                                    ComboBox2, DateTimePicker1, ComboBox4, Memo1, Edit7, Edit6, Edit8, Edit9,
                                    ComboBox3, Edit10, DateTimePicker2, Edit11, Edit16, BitBtn1};
    for (int i = 0; i + 1 < chain.size(); ++i)
        if (chain[i] != Edit11)
            platform::returnMovesFocus(chain[i], chain[i + 1]);
    platform::onReturn(Edit11, [this] { Edit11KeyPress(); });
}

void Txinzenghuiyuan::FormShow()
{
    Edit13->setText(frame::operatorName());
    ResetForm();
    BitBtn8->setEnabled(false);
    BitBtn8->setEnabled(members::mayEditCardTypes());
}

void Txinzenghuiyuan::ResetForm()
{
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9, Edit10, Edit11, Edit14,
                         Edit15, Edit16})
        e->clear();
    Image1->hide();
    Memo1->clear();
    DateTimePicker1->setDate(platform::today());
    DateTimePicker2->setDate(platform::today());
    for (QComboBox *c : {ComboBox1, ComboBox2, ComboBox3, ComboBox4})
        c->clear();
    showFirst(ComboBox1, members::cardTypeNames());
    showFirst(ComboBox4, members::storedOccupations());
    showFirst(ComboBox2, {QStringLiteral("男"), QStringLiteral("女")});
    showFirst(ComboBox3, {QStringLiteral("身份证"), QStringLiteral("军官证"), QStringLiteral("学生证")});
    Edit1->setFocus();
}


void Txinzenghuiyuan::Edit1Exit()
{
    // Closing the window takes the focus away too; that is no leaving.
    if (!isVisible())
        return;
    // Blanks around the number go when it is saved; check what will be saved.
    frame::runCheck([this] { ledger::checkNumberFree(*DM1->ADOConnection1, Edit1->text().trimmed()); },
                    {{ledger::Field::Card, Edit1}});
}

void Txinzenghuiyuan::Edit11KeyPress()
{
    Edit16->setText(introducerName(Edit11->text().trimmed()));
    Edit16->setFocus();
}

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
    Edit11->clear();
    GroupBox4->show();
    GroupBox4->raise();
    Edit12->clear();
    loadIntroducers(QString(), false);
    Edit12->setFocus();
}

void Txinzenghuiyuan::Edit12Change() { loadIntroducers(Edit12->text(), true); }

void Txinzenghuiyuan::BitBtn3Click()
{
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

void Txinzenghuiyuan::BitBtn8Click()
{
    if (frame::workspace())
        frame::workspace()->openChild<Tleibie>(QStringLiteral("会员卡类别设置"));
}

void Txinzenghuiyuan::SpeedButton1Click()
{
    if (!OpenDialog1->execute(this))
        return;
    Edit15->setText(OpenDialog1->fileName());
    members::showPhoto(Image1, Edit15->text());
}

void Txinzenghuiyuan::BitBtn2Click() { closeForm(); }

void Txinzenghuiyuan::BitBtn1Click()
{
    const sales::ReceiptSettings receipt = sales::ReceiptSettings::read();
    ledger::NewMember m;
    m.card = Edit1->text();
    m.type = ComboBox1->currentText();
    m.name = Edit2->text();
    m.points = Edit3->text();
    m.followsPoints = CheckBox1->isChecked();
    m.topUp = Edit4->text();
    m.received = Edit14->text();
    m.password = Edit5->text();
    m.sex = ComboBox2->currentText();
    m.birthday = DateTimePicker1->date();
    m.occupation = ComboBox4->currentText();
    m.address = Memo1->toPlainText();
    m.phone = Edit7->text();
    m.mobile = Edit8->text();
    m.email = Edit9->text();
    m.idType = ComboBox3->currentText();
    m.idNumber = Edit10->text();
    m.joined = DateTimePicker2->date();
    m.introducer = Edit11->text();
    m.introducerName = Edit16->text();
    m.notes = Edit6->text();
    m.photo = Edit15->text();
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
    const QString card = m.card;
    const bool topUp = m.topUp != u"0";

    // Saved: the drawer, the message and the receipt follow.
    sales::openCashDrawer(receipt, 3);
    platform::showInfo(QStringLiteral("增加新会员成功！"));
    if (topUp) {
        sales::ReceiptJob job;
        job.kind = sales::ReceiptKind::TopUp;
        job.cardNo = card;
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
