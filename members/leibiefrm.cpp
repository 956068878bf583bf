/*
 * Maintains the member card types. An entry area on the left adds a new type, and a grid over
 * DM1->ADOQuery4 lists the 卡类别 table, with tools to edit, delete and export the selected row.
 * Ticking points, discount or stored value enables the matching settings box, and unticking resets
 * it to its neutral value. Adding runs the ledger's check, shows the checked values, then saves
 * and reloads the grid. Editing copies the current row into the shared xiugaikaleibie dialog.
 * Leaving the name box checks that the name is free, except while the window is closing.
 */
#include "members/leibiefrm.h"

#include "data/connection.h"
#include "data/dm1frm.h"
#include "data/values.h"
#include "frame/refusals.h"
#include "ledger/cardtype.h"
#include "members/xiugaikaleibiefrm.h"
#include "platform/dbgrideh.h"
#include "platform/filedialog.h"
#include "platform/guard.h"
#include "platform/keypreview.h"
#include "platform/messagebox.h"
#include "platform/modal.h"
#include "platform/radiogroup.h"
#include "frame/exportgrid.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// These are the discount factors offered in the combo: 1 down to 0.1 in steps of 0.05, 19 entries
// in all. Index 0 is "1", no discount, and both reset and unticking discount return to it.
const QStringList kFactors{QStringLiteral("1"),    QStringLiteral("0.95"), QStringLiteral("0.9"),
                           QStringLiteral("0.85"), QStringLiteral("0.8"),  QStringLiteral("0.75"),
                           QStringLiteral("0.7"),  QStringLiteral("0.65"), QStringLiteral("0.6"),
                           QStringLiteral("0.55"), QStringLiteral("0.5"),  QStringLiteral("0.45"),
                           QStringLiteral("0.4"),  QStringLiteral("0.35"), QStringLiteral("0.3"),
                           QStringLiteral("0.25"), QStringLiteral("0.2"),  QStringLiteral("0.15"),
                           QStringLiteral("0.1")};

// Enter moves the focus to the target when it can take it; otherwise the
// focus stays where it is.
void enterMoves(QWidget *from, std::function<QWidget *()> to)
{
    // Enter is reported as handled in every case, so it never goes on to the widget's own key
    // handling.
    platform::onKey(from, [to](QKeyEvent *e) {
        if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
            return false;
        QWidget *target = to();
        // A disabled or hidden target leaves the focus in place. For example, with points unticked
        // the group holding Edit2 is disabled, so Enter on CheckBox3 stays there.
        if (target && target->isEnabled() && target->isVisible())
            target->setFocus(Qt::TabFocusReason);
        return true;
    });
}
} // namespace

Tleibie::Tleibie(QWidget *parent) : TChildForm(parent)
{
    setObjectName(QStringLiteral("leibie"));
    placeAt(0, 0);

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The combo is editable so that factors outside the list can be typed. NoInsert keeps typed
    // text out of the list, and having no completer means nothing rewrites what is typed.
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setCompleter(nullptr);

    auto *left = new QVBoxLayout;
    // Fills the left column with the type entry controls before they are wired up below.
    buildCardTypeControls(this, ComboBox1, left);

    SpeedButton1 = plainButton(QStringLiteral("修改信息"), "SpeedButton1", this);
    SpeedButton2 = plainButton(QStringLiteral("删除类型"), "SpeedButton2", this);
    SpeedButton4 = plainButton(QStringLiteral("导出数据"), "SpeedButton4", this);
    // Speed buttons are no tab stops and take no focus.
    for (QPushButton *b : {SpeedButton1, SpeedButton2, SpeedButton4}) {
        b->setFlat(true);
        b->setFocusPolicy(Qt::NoFocus);
    }

    RzGroupBox6 = new QGroupBox(QStringLiteral("会员卡类型列表"), this);
    RzGroupBox6->setObjectName(QStringLiteral("RzGroupBox6"));
    DBGridEh1 = new platform::DBGridEh(RzGroupBox6);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    using platform::GridColumn;
    // Each column shows a table field under a caption. The footer counts rows under 积分 beside the
    // 合计数量 label, and the flag fields are shown as yes/no.
    DBGridEh1->setColumns({
        GridColumn(QStringLiteral("卡类别"), QStringLiteral("会员卡类型")).sized(110).centred()
            .footerLabel(QStringLiteral("合计数量")),
        GridColumn(QStringLiteral("积分"), QStringLiteral("积分功能")).sized(60).centred().asYesNo().footerCount(),
        GridColumn(QStringLiteral("打折"), QStringLiteral("打折功能")).sized(60).centred().asYesNo(),
        GridColumn(QStringLiteral("储值"), QStringLiteral("储值功能")).sized(60).centred().asYesNo(),
        GridColumn(QStringLiteral("积分比例")).sized(60).centred(),
        GridColumn(QStringLiteral("折扣率")).sized(50).centred(),
        GridColumn(QStringLiteral("需要密码")).sized(60).centred().asYesNo(),
        GridColumn(QStringLiteral("积分区间下"), QStringLiteral("积分区间(下限)")).sized(90).centred(),
        GridColumn(QStringLiteral("积分区间上"), QStringLiteral("积分区间(上限)")).sized(90).centred(),
        GridColumn(QStringLiteral("允许兑换礼品")).sized(80).centred().asYesNo(),
        GridColumn(QStringLiteral("允许返现金")).sized(70).centred().asYesNo(),
    });
    DBGridEh1->setTitleHint(QStringLiteral("单击列头可排序！"));
    DBGridEh1->setSource(DM1->ADOQuery4);
    Label10 = new QLabel(RzGroupBox6);
    Label10->setObjectName(QStringLiteral("Label10"));
    Label10->setWordWrap(true);
    Label10->setText(QStringLiteral(
        "1、请根据实际需要选择会员卡的功能：积分、打折、储值，可以多选。\n"
        "2、积分功能：填写本类型会员卡消费多少元积1分，以及本类型卡的积分区间；会员卡按积分自动升级时"
        "依据积分区间确定卡类型，各类型的积分区间不要重叠（例如一种为100至1000，下一种为1001以上）。\n"
        "3、打折功能：填写折扣率，8折就是0.8、85折就是0.85、不打折就是1。\n"
        "4、储值功能：选择使用储值卡时是否必须输入储值卡密码。\n"
        "5、积分兑换：选择本类型的卡是否允许兑换礼品、是否允许返现金。\n"
        "6、请先设置好会员卡类型，然后再增加会员。"));
    {
        auto *g = new QVBoxLayout(RzGroupBox6);
        g->addWidget(DBGridEh1, 1);
        g->addWidget(Label10);
    }
    SaveDialog1 = createExportDialog(this);

    auto *right = new QVBoxLayout;
    auto *tools = new QHBoxLayout;
    tools->addWidget(SpeedButton1);
    tools->addWidget(SpeedButton2);
    tools->addWidget(SpeedButton4);
    tools->addStretch();
    right->addLayout(tools);
    right->addWidget(RzGroupBox6, 1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right, 1);
    resize(1000, 600);

    connect(BitBtn1, &QPushButton::clicked, this, platform::guarded(this, &Tleibie::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, platform::guarded(this, &Tleibie::BitBtn2Click));
    connect(SpeedButton1, &QPushButton::clicked, this, platform::guarded(this, &Tleibie::SpeedButton1Click));
    connect(SpeedButton2, &QPushButton::clicked, this, platform::guarded(this, &Tleibie::SpeedButton2Click));
    connect(SpeedButton4, &QPushButton::clicked, this, platform::guarded(this, &Tleibie::SpeedButton4Click));
    // A tick set by code runs its handler too, as the original's OnClick did.
    connect(CheckBox1, &QCheckBox::toggled, this, platform::guarded(this, &Tleibie::CheckBox1Click));
    connect(CheckBox2, &QCheckBox::toggled, this, platform::guarded(this, &Tleibie::CheckBox2Click));
    connect(CheckBox3, &QCheckBox::toggled, this, platform::guarded(this, &Tleibie::CheckBox3Click));
    connect(RzRadioGroup1, &platform::RadioGroup::clicked, this, platform::guarded(this, &Tleibie::RzRadioGroup1Click));
    platform::onExit(Edit1, [this] { Edit1Exit(); });
    filterNumberKeys(Edit2);
    filterNumberKeys(Edit3);
    filterNumberKeys(Edit4);

    // F2 and Esc press 确定 and 退出 anywhere in the window, so they run the same guarded handlers as
    // clicks.
    new platform::KeyPreview(this, [this](QKeyEvent *e) {
        if (e->key() == Qt::Key_F2) {
            BitBtn1->click();
            return true;
        }
        if (e->key() == Qt::Key_Escape) {
            BitBtn2->click();
            return true;
        }
        return false;
    });
    enterMoves(Edit1, [this] { return CheckBox1; });
    enterMoves(CheckBox1, [this] { return CheckBox2; });
    enterMoves(CheckBox2, [this] { return CheckBox3; });
    enterMoves(CheckBox3, [this] { return Edit2; });
    enterMoves(Edit2, [this] { return Edit3; });
    enterMoves(Edit3, [this] { return Edit4; });
    enterMoves(Edit4, [this] { return ComboBox1; });
    // From the factor box, Enter goes to the radio group's focus button. A radio click then moves
    // to CheckBox4, and Enter from there goes on to CheckBox5 and then 确定.
    enterMoves(ComboBox1, [this] { return RzRadioGroup1->focusButton(); });
    enterMoves(CheckBox4, [this] { return CheckBox5; });
    enterMoves(CheckBox5, [this] { return BitBtn1; });
}

void Tleibie::resetEntries()
{
    Edit1->clear();
    Edit2->clear();
    Edit3->clear();
    Edit4->clear();
    ComboBox1->setCurrentIndex(0);
    // Setting a tick to false fires its handler only when the state changes, so the group boxes
    // are also disabled explicitly below.
    CheckBox1->setChecked(false);
    CheckBox2->setChecked(false);
    CheckBox3->setChecked(false);
    // Gift exchange and cash back are allowed by default.
    CheckBox4->setChecked(true);
    CheckBox5->setChecked(true);
    RzRadioGroup1->setItemIndex(0);
    RzGroupBox2->setEnabled(false);
    RzGroupBox3->setEnabled(false);
    RzGroupBox4->setEnabled(false);
    Edit1->setFocus();
}

void Tleibie::FormShow()
{
    // The list is filled before resetEntries, whose setCurrentIndex(0) needs the items in order to
    // select "1".
    ComboBox1->clear();
    ComboBox1->addItems(kFactors);
    resetEntries();
    data::SharedQuery *q = DM1->ADOQuery4;
    // Each show reads the whole 卡类别 table into the grid.
    q->setSql(QStringLiteral("SELECT * FROM 卡类别"));
    q->open();
}

void Tleibie::BitBtn2Click()
{
    // The focus leaves the name box while the window goes, also after this
    // returns; only a refused close lets the check run again.
    m_closing = true;
    closeForm();
    // A window that is still visible means the close was refused.
    if (isVisible())
        m_closing = false;
}

void Tleibie::CheckBox1Click()
{
    if (CheckBox1->isChecked()) {
        RzGroupBox2->setEnabled(true);
        return;
    }
    // Unticking points empties the ratio and both range bounds, so a type without points carries
    // no leftover values.
    Edit2->clear();
    Edit3->clear();
    Edit4->clear();
    RzGroupBox2->setEnabled(false);
}

void Tleibie::CheckBox2Click()
{
    if (CheckBox2->isChecked()) {
        RzGroupBox3->setEnabled(true);
        return;
    }
    // Unticking discount returns the factor to "1".
    ComboBox1->setCurrentIndex(0);
    RzGroupBox3->setEnabled(false);
}

void Tleibie::CheckBox3Click()
{
    if (CheckBox3->isChecked()) {
        RzGroupBox4->setEnabled(true);
        return;
    }
    // Unticking stored value returns the password choice to item 0.
    RzRadioGroup1->setItemIndex(0);
    RzGroupBox4->setEnabled(false);
}

// Picking a password option moves on to the gift tick.
void Tleibie::RzRadioGroup1Click() { CheckBox4->setFocus(); }

void Tleibie::Edit1Exit()
{
    // Closing the window takes the focus away too; that is no leaving.
    if (m_closing || !isVisible())
        return;
    // A taken name is refused against Edit1 through the Name mapping, and the window stays open.
    frame::runCheck([this] { ledger::checkCardTypeNameFree(*DM1->ADOConnection1, Edit1->text()); },
                    {{ledger::Field::Name, Edit1}});
}

void Tleibie::BitBtn1Click()
{
    // The type is read from the entry boxes, with the factor taken as the combo's current text,
    // whether typed or picked.
    ledger::CardTypeEntry type = enteredCardType(ComboBox1->currentText());
    const frame::FieldControls controls = cardTypeControls(ComboBox1);
    // A factor that is not a number stops here with the conversion error.
    if (!frame::runCheck([&] { ledger::checkNewCardType(type); }, controls))
        return;
    // What a type without points or discount stores, shown as it is saved.
    showPointsSettings(type);
    ComboBox1->setEditText(type.factor);
    // A refused save leaves the entries as they are so they can be corrected.
    if (!frame::runSave([&] { ledger::addCardType(*DM1->ADOConnection1, type); }, controls))
        return;
    platform::showInfo(QStringLiteral("增加会员卡类型成功！"));
    resetEntries();
    // Closing and reopening reloads the grid so that the new type appears.
    DM1->ADOQuery4->close();
    DM1->ADOQuery4->open();
}

void Tleibie::SpeedButton1Click()
{
    // An empty list has no current row to edit.
    if (DM1->ADOQuery4->eof())
        return;
    // xiugaikaleibie is a single shared dialog, filled from the grid's current row each time
    // before it runs modally.
    Txiugaikaleibie *d = xiugaikaleibie;
    auto yes = [this](const QString &field) { return data::variantYesNo(DBGridEh1->currentValue(field)); };
    // Ticks first: their handlers empty the boxes that follow.
    d->CheckBox1->setChecked(yes(QStringLiteral("积分")));
    d->CheckBox2->setChecked(yes(QStringLiteral("打折")));
    d->CheckBox3->setChecked(yes(QStringLiteral("储值")));
    d->Edit1->setText(DBGridEh1->currentText(QStringLiteral("卡类别")));
    // OldTypeName keeps the name the row is stored under, even if Edit1 is changed in the dialog.
    d->OldTypeName = DBGridEh1->currentText(QStringLiteral("卡类别"));
    d->Edit2->setText(DBGridEh1->currentText(QStringLiteral("积分比例")));
    d->Edit3->setText(DBGridEh1->currentText(QStringLiteral("积分区间下")));
    d->Edit4->setText(DBGridEh1->currentText(QStringLiteral("积分区间上")));
    d->Edit5->setText(DBGridEh1->currentText(QStringLiteral("折扣率")));
    // Item 0 means a password is required and item 1 means it is not, following the row's 需要密码
    // flag.
    d->RzRadioGroup1->setItemIndex(yes(QStringLiteral("需要密码")) ? 0 : 1);
    d->CheckBox4->setChecked(yes(QStringLiteral("允许兑换礼品")));
    d->CheckBox5->setChecked(yes(QStringLiteral("允许返现金")));
    platform::runModal(d);
}

void Tleibie::SpeedButton2Click()
{
    if (DM1->ADOQuery4->eof())
        return;
    if (!platform::askOkCancel(QStringLiteral("确实删除该种会员卡类别？该操作不可恢复！请谨慎操作！"),
                               QStringLiteral("温馨提醒")))
        return;
    const QString name = DBGridEh1->currentText(QStringLiteral("卡类别"));
    const bool deleted = frame::runCheck([&] { ledger::deleteCardType(*DM1->ADOConnection1, name); });
    // The grid is reopened whether or not the delete went through, and only a success is
    // announced.
    DM1->ADOQuery4->reopen();
    if (deleted)
        platform::showInfo(QStringLiteral("删除成功！"));
}

void Tleibie::SpeedButton4Click()
{
    // Hands the grid, the export dialog and the query to ExportGrid, together with the success
    // message.
    ExportGrid(DBGridEh1, SaveDialog1, DM1->ADOQuery4, QStringLiteral("file1"), QStringLiteral("提示"),
               QStringLiteral("导出数据成功！"));
}
