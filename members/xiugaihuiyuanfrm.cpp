#include "members/xiugaihuiyuanfrm.h"

#include "data/dm1frm.h"
#include "frame/refusals.h"
#include "ledger/members.h"
#include "members/leibiefrm.h"
#include "members/memberfields.h"
#include "platform/filedialog.h"
#include "platform/guard.h"
#include "platform/widgets.h"
#include "platform/keypreview.h"
#include "platform/messagebox.h"
#include "frame/workspace.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

Txiugaihuiyuan *xiugaihuiyuan = nullptr;

namespace {
// The occupation list asks for the stored occupations afresh each time it
// drops down; the typed text stays.
class OccupationList : public QComboBox {
public:
    using QComboBox::QComboBox;
    void showPopup() override
    {
        platform::runGuarded([this] {
            const QString text = currentText();
            clear();
            addItems(members::storedOccupations());
            setEditText(text);
        });
        QComboBox::showPopup();
    }
};

// Replaces a list's items and keeps the text the opener put in it.
void refill(QComboBox *box, const QStringList &items)
{
    const QString text = box->currentText();
    box->clear();
    box->addItems(items);
    box->setEditText(text);
}
} // namespace

Txiugaihuiyuan::Txiugaihuiyuan(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("xiugaihuiyuan"));
    setWindowTitle(QStringLiteral("修改会员信息"));
    auto edit = [this](const char *name) { return platform::lineEdit(this, name); };
    auto list = [this](const char *name) {
        auto *c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        members::makeTypedList(c);
        return c;
    };
    auto date = [this](const char *name) { return platform::dateEdit(this, name); };
    Edit1 = edit("Edit1");
    ComboBox1 = list("ComboBox1");
    BitBtn8 = new QPushButton(QStringLiteral("..."), this);
    BitBtn8->setObjectName(QStringLiteral("BitBtn8"));
    BitBtn8->setToolTip(QStringLiteral("添加新的会员卡类别！"));
    BitBtn8->setFixedWidth(28);
    Edit2 = edit("Edit2");
    CheckBox1 = new QCheckBox(QStringLiteral("本会员卡根据积分自动升级"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    ComboBox2 = list("ComboBox2");
    DateTimePicker1 = date("DateTimePicker1");
    ComboBox4 = new OccupationList(this);
    ComboBox4->setObjectName(QStringLiteral("ComboBox4"));
    members::makeTypedList(ComboBox4);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setTabChangesFocus(true);
    Memo1->setFixedHeight(48);
    Edit4 = edit("Edit4");
    Edit5 = edit("Edit5");
    Edit6 = edit("Edit6");
    ComboBox3 = list("ComboBox3");
    Edit7 = edit("Edit7");
    DateTimePicker2 = date("DateTimePicker2");
    Edit3 = edit("Edit3");
    Edit15 = edit("Edit15");
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    Image1->setFixedSize(120, 150);
    Image1->hide();
    BitBtn1 = new QPushButton(QStringLiteral("保存(F2)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("退出(ESC)"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    for (QPushButton *b : {BitBtn1, BitBtn2, BitBtn8})
        b->setAutoDefault(false);
    OpenDialog1 = new platform::FileDialog(platform::FileDialog::Kind::Open, this);
    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));

    auto *required = new QGroupBox(QStringLiteral("必填信息"), this);
    auto *rf = new QFormLayout(required);
    rf->addRow(QStringLiteral("会员卡号"), Edit1);
    auto *typeRow = new QHBoxLayout;
    typeRow->addWidget(ComboBox1, 1);
    typeRow->addWidget(BitBtn8);
    rf->addRow(QStringLiteral("会员卡类型"), typeRow);
    rf->addRow(QStringLiteral("会员姓名"), Edit2);
    rf->addRow(CheckBox1);

    auto *optional = new QGroupBox(QStringLiteral("选填信息"), this);
    auto *og = new QGridLayout(optional);
    auto place = [optional, og](int row, int col, const QString &label, QWidget *w) {
        og->addWidget(new QLabel(label, optional), row, col * 2);
        og->addWidget(w, row, col * 2 + 1);
    };
    place(0, 0, QStringLiteral("会员性别"), ComboBox2);
    place(0, 1, QStringLiteral("会员生日"), DateTimePicker1);
    place(1, 0, QStringLiteral("单位职业"), ComboBox4);
    place(1, 1, QStringLiteral("固定电话"), Edit4);
    place(2, 0, QStringLiteral("移动电话"), Edit5);
    place(2, 1, QStringLiteral("电子邮件"), Edit6);
    place(3, 0, QStringLiteral("证件类型"), ComboBox3);
    place(3, 1, QStringLiteral("证件号码"), Edit7);
    place(4, 0, QStringLiteral("加入日期"), DateTimePicker2);
    place(4, 1, QStringLiteral("备  注"), Edit3);
    og->addWidget(new QLabel(QStringLiteral("地址"), optional), 5, 0);
    og->addWidget(Memo1, 5, 1, 1, 3);

    QGroupBox *photo = members::photoBox(this, Image1, Edit15, SpeedButton1);

    auto *top = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(required);
    left->addWidget(optional);
    top->addLayout(left, 1);
    top->addWidget(photo);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    resize(720, 430);
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());

    connect(BitBtn1, &QPushButton::clicked, this, platform::guarded(this, &Txiugaihuiyuan::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, platform::guarded(this, &Txiugaihuiyuan::BitBtn2Click));
    connect(BitBtn8, &QPushButton::clicked, this, platform::guarded(this, &Txiugaihuiyuan::BitBtn8Click));
    connect(SpeedButton1, &QToolButton::clicked, this, platform::guarded(this, &Txiugaihuiyuan::SpeedButton1Click));
    platform::clickOnKeys(this, {{Qt::Key_F2, BitBtn1}, {Qt::Key_Escape, BitBtn2}});
    platform::onExit(Edit1, [this] { Edit1Exit(); });
    // Enter moves the focus along the form.
    const QList<QWidget *> chain = {Edit1, ComboBox1, Edit2, CheckBox1, ComboBox2, DateTimePicker1, ComboBox4, Memo1,
                                    Edit4, Edit5, Edit6, ComboBox3, Edit7, DateTimePicker2, Edit3, BitBtn1};
    for (int i = 0; i + 1 < chain.size(); ++i)
        platform::returnMovesFocus(chain[i], chain[i + 1]);
}

void Txiugaihuiyuan::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    platform::runGuarded([this] { FormShow(); });
}

void Txiugaihuiyuan::FormShow()
{
    refill(ComboBox1, members::cardTypeNames());
    refill(ComboBox2, {QStringLiteral("男"), QStringLiteral("女")});
    refill(ComboBox3, {QStringLiteral("身份证"), QStringLiteral("军官证"), QStringLiteral("学生证")});
    BitBtn8->setEnabled(false);
    BitBtn8->setEnabled(members::mayEditCardTypes());
}


void Txiugaihuiyuan::Edit1Exit()
{
    // Closing the dialog takes the focus away too; that is no leaving.
    if (!isVisible())
        return;
    // Blanks around the number go when it is saved; check what will be saved.
    frame::runCheck([this] { ledger::checkNumberFree(*DM1->ADOConnection1, Edit1->text().trimmed(), OldCardNo); },
                    {{ledger::Field::Card, Edit1}});
}

void Txiugaihuiyuan::BitBtn1Click()
{
    Edit1->setText(Edit1->text().trimmed());
    ledger::MemberEdit m;
    m.oldCard = OldCardNo;
    m.card = Edit1->text();
    m.type = ComboBox1->currentText();
    m.name = Edit2->text();
    m.followsPoints = CheckBox1->isChecked();
    m.sex = ComboBox2->currentText();
    m.birthday = DateTimePicker1->date();
    m.occupation = ComboBox4->currentText();
    m.address = Memo1->toPlainText();
    m.phone = Edit4->text();
    m.mobile = Edit5->text();
    m.email = Edit6->text();
    m.idType = ComboBox3->currentText();
    m.idNumber = Edit7->text();
    m.joined = DateTimePicker2->date();
    m.notes = Edit3->text();
    m.photo = Edit15->text();
    if (!frame::runSave([&] { ledger::editMember(*DM1->ADOConnection1, m); },
                        {{ledger::Field::Card, Edit1}, {ledger::Field::CardType, ComboBox1}}))
        return;
    platform::showInfo(QStringLiteral("修改会员信息成功！"));
    // The hub's list, with its filter still in force.
    if (!DM1->ADOQuery1->sql().isEmpty())
        DM1->ADOQuery1->reopen();
    accept();
}

void Txiugaihuiyuan::BitBtn2Click() { reject(); }

void Txiugaihuiyuan::BitBtn8Click()
{
    if (frame::workspace())
        frame::workspace()->openChild<Tleibie>(QStringLiteral("会员卡类别设置"));
    reject();
}

void Txiugaihuiyuan::SpeedButton1Click()
{
    if (!OpenDialog1->execute(this))
        return;
    Edit15->setText(OpenDialog1->fileName());
    members::showPhoto(Image1, Edit15->text());
}
