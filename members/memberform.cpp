/*
 * Builds the controls of the member form that the new-member window and the edit dialog share, and
 * offers the frames and helpers both windows use. buildMemberForm has to come first. It creates
 * every control in Tab order, writes the boxes the two forms name differently back into the
 * window's own members, and keeps them for later calls. requiredGroup, optionalGroup, photoGroup
 * and buttonRow each create a frame or row around these controls for the window to place.
 * readDetails copies the entries into a MemberDetails for saving.
 */
#include "members/memberform.h"

#include "data/dm1frm.h"
#include "frame/refusals.h"
#include "frame/session.h"
#include "frame/workspace.h"
#include "members/leibiefrm.h"
#include "members/memberfields.h"
#include "platform/filedialog.h"
#include "platform/guard.h"
#include "platform/widgets.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

namespace {
// An editable list that counts every typed character: no completer, and
// Enter never adds the text as an item.
void makeTypedList(QComboBox *box)
{
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr);
}

// The width at which a line edit shows `sample` whole: its frame and margins
// around the text, as QLineEdit sizes itself.
int widthShowing(QLineEdit *box, const QString &sample)
{
    QStyleOptionFrame frame;
    frame.initFrom(box);
    frame.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, box);
    // The text size is the sample's advance plus a small margin, and the style then adds the frame
    // around it.
    const QSize text(box->fontMetrics().horizontalAdvance(sample) + 4, box->fontMetrics().height());
    return box->style()->sizeFromContents(QStyle::CT_LineEdit, &frame, text, box).width();
}

// The occupation list that asks for the stored occupations afresh each time
// it drops down; the typed text stays.
class OccupationList : public QComboBox {
public:
    using QComboBox::QComboBox;
    void showPopup() override
    {
        // The refresh runs guarded and before the base popup, so the list still drops down when
        // the read fails.
        platform::runGuarded([this] {
            const QString text = currentText();
            // clear() also empties the edit text, so the typed text is saved first and put back
            // after the new items.
            clear();
            addItems(members::storedOccupations());
            setEditText(text);
        });
        QComboBox::showPopup();
    }
};
} // namespace

void MemberFormControls::buildMemberForm(QWidget *form, const MemberFormDifferences &differences)
{
    m_form = form;
    // Each helper makes a named control as a child of form; list also turns it into a typed list.
    auto edit = [form](const char *name) { return platform::lineEdit(form, name); };
    auto list = [form](const char *name) {
        auto *c = platform::named<QComboBox>(form, name);
        makeTypedList(c);
        return c;
    };
    auto date = [form](const char *name) { return platform::dateEdit(form, name); };

    Edit1 = edit("Edit1");
    ComboBox1 = list("ComboBox1");
    BitBtn8 = platform::pushButton(form, "BitBtn8", QStringLiteral("..."));
    BitBtn8->setToolTip(QStringLiteral("添加新的会员卡类别！"));
    BitBtn8->setFixedWidth(28);
    Edit2 = edit("Edit2");
    CheckBox1 = platform::named<QCheckBox>(form, "CheckBox1", QStringLiteral("本会员卡根据积分自动升级"));

    ComboBox2 = list("ComboBox2");
    DateTimePicker1 = date("DateTimePicker1");
    // Both branches give a typed list named ComboBox4; only the edit dialog's list reloads its
    // items on drop-down.
    if (differences.occupationsOnDropDown) {
        ComboBox4 = platform::named<OccupationList>(form, "ComboBox4");
        makeTypedList(ComboBox4);
    } else {
        ComboBox4 = list("ComboBox4");
    }
    Memo1 = platform::named<QPlainTextEdit>(form, "Memo1");
    Memo1->setTabChangesFocus(true);
    Memo1->setFixedHeight(48);
    // Each assignment stores the new box in the window's member through the NamedBox reference and
    // in this object's own pointer, which the layout and readDetails use.
    m_phone = differences.phone.box = edit(differences.phone.name);
    m_mobile = differences.mobile.box = edit(differences.mobile.name);
    m_email = differences.email.box = edit(differences.email.name);
    ComboBox3 = list("ComboBox3");
    m_idNumber = differences.idNumber.box = edit(differences.idNumber.name);
    DateTimePicker2 = date("DateTimePicker2");
    m_notes = differences.notes.box = edit(differences.notes.name);
    m_notesCaption = differences.notesCaption;
    // An 18-character ID number shows whole, and so does a phone number with
    // its area code and extension or an e-mail address of that length.
    const int wide = widthShowing(m_idNumber, QStringLiteral("00000000000000000X"));
    for (QLineEdit *box : {m_phone, m_mobile, m_email, m_idNumber, m_notes})
        box->setMinimumWidth(wide);

    Edit15 = edit("Edit15");
    SpeedButton1 = platform::named<QToolButton>(form, "SpeedButton1");
    SpeedButton1->setText(QStringLiteral("..."));
    Image1 = platform::named<QLabel>(form, "Image1");
    // A fixed 120x150 size with scaled contents stretches the picture to the frame. Image1 stays
    // hidden until a photo loads.
    Image1->setScaledContents(true);
    Image1->setFixedSize(120, 150);
    Image1->hide();

    BitBtn1 = platform::pushButton(form, "BitBtn1", QStringLiteral("保存(F2)"));
    BitBtn2 = platform::pushButton(form, "BitBtn2", QStringLiteral("退出(ESC)"));
    OpenDialog1 = new platform::FileDialog(platform::FileDialog::Kind::Open, form);
    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
}

QGroupBox *MemberFormControls::requiredGroup(const QList<std::pair<QString, QWidget *>> &rowsBeforeTick,
                                             QWidget *belowTick) const
{
    auto *required = new QGroupBox(QStringLiteral("必填信息"), m_form);
    auto *rows = new QFormLayout(required);
    rows->addRow(QStringLiteral("会员卡号"), Edit1);
    auto *typeRow = new QHBoxLayout;
    typeRow->addWidget(ComboBox1, 1);
    typeRow->addWidget(BitBtn8);
    rows->addRow(QStringLiteral("会员卡类型"), typeRow);
    rows->addRow(QStringLiteral("会员姓名"), Edit2);
    // The window's own rows go between the name and the tick, so the tick ends the fixed rows and
    // belowTick comes last.
    for (const auto &[label, box] : rowsBeforeTick)
        rows->addRow(label, box);
    rows->addRow(CheckBox1);
    if (belowTick)
        rows->addRow(belowTick);
    return required;
}

QGroupBox *MemberFormControls::optionalGroup(const std::function<void(QGridLayout *grid, int row)> &moreRows) const
{
    auto *optional = new QGroupBox(QStringLiteral("选填信息"), m_form);
    auto *grid = new QGridLayout(optional);
    const std::pair<QString, QWidget *> boxes[] = {
        {QStringLiteral("会员性别"), ComboBox2}, {QStringLiteral("会员生日"), DateTimePicker1},
        {QStringLiteral("单位职业"), ComboBox4}, {QStringLiteral("固定电话"), m_phone},
        {QStringLiteral("移动电话"), m_mobile},  {QStringLiteral("电子邮件"), m_email},
        {QStringLiteral("证件类型"), ComboBox3}, {QStringLiteral("证件号码"), m_idNumber},
        {QStringLiteral("加入日期"), DateTimePicker2}, {m_notesCaption, m_notes}};
    for (int i = 0; i < int(std::size(boxes)); ++i) {
        // Boxes go two to a row: i=3, the fixed phone, goes to row 1, with its caption in column 2
        // and the box in column 3. The ten boxes fill rows 0 to 4.
        grid->addWidget(new QLabel(boxes[i].first, optional), i / 2, (i % 2) * 2);
        grid->addWidget(boxes[i].second, i / 2, (i % 2) * 2 + 1);
    }
    // The two columns of boxes share the frame's width alike.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    if (moreRows)
        moreRows(grid, grid->rowCount());
    // The row count is read after moreRows, so the address always takes the last row, across
    // columns 1 to 3.
    const int addressRow = grid->rowCount();
    grid->addWidget(new QLabel(QStringLiteral("地址"), optional), addressRow, 0);
    grid->addWidget(Memo1, addressRow, 1, 1, 3);
    return optional;
}

QGroupBox *MemberFormControls::photoGroup() const
{
    auto *photo = new QGroupBox(QStringLiteral("照片"), m_form);
    auto *column = new QVBoxLayout(photo);
    // Stretch 1 gives the centred picture the spare height of the frame.
    column->addWidget(Image1, 1, Qt::AlignCenter);
    column->addWidget(new QLabel(QStringLiteral("照片存放位置"), photo));
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(Edit15);
    pathRow->addWidget(SpeedButton1);
    column->addLayout(pathRow);
    return photo;
}

QHBoxLayout *MemberFormControls::buttonRow() const
{
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    return buttons;
}

QStringList MemberFormControls::sexes() { return {QStringLiteral("男"), QStringLiteral("女")}; }

QStringList MemberFormControls::idTypes()
{
    return {QStringLiteral("身份证"), QStringLiteral("军官证"), QStringLiteral("学生证")};
}

void MemberFormControls::readDetails(ledger::MemberDetails &d) const
{
    // The texts go as typed; the card number is not trimmed here, unlike in checkCardNumber.
    d.card = Edit1->text();
    d.type = ComboBox1->currentText();
    d.name = Edit2->text();
    d.followsPoints = CheckBox1->isChecked();
    d.sex = ComboBox2->currentText();
    d.birthday = DateTimePicker1->date();
    d.occupation = ComboBox4->currentText();
    d.address = Memo1->toPlainText();
    d.phone = m_phone->text();
    d.mobile = m_mobile->text();
    d.email = m_email->text();
    d.idType = ComboBox3->currentText();
    d.idNumber = m_idNumber->text();
    d.joined = DateTimePicker2->date();
    d.notes = m_notes->text();
    d.photo = Edit15->text();
}

void MemberFormControls::allowCardTypes()
{
    // Greyed first: a failed look-up of the right leaves it so.
    BitBtn8->setEnabled(false);
    BitBtn8->setEnabled(frame::mayUse(QStringLiteral("会员卡类型设置")));
}

void MemberFormControls::openCardTypes()
{
    // Without a workspace the button does nothing.
    if (frame::workspace())
        frame::workspace()->openChild<Tleibie>(QStringLiteral("会员卡类别设置"));
}

void MemberFormControls::pickPhoto()
{
    // A cancelled dialog keeps the current path and picture.
    if (!OpenDialog1->execute(m_form))
        return;
    Edit15->setText(OpenDialog1->fileName());
    // The picture is loaded from the path just written into Edit15, so the box and the picture
    // always match.
    members::showPhoto(Image1, Edit15->text());
}

void MemberFormControls::checkCardNumber(const QString &own)
{
    // Closing the form takes the focus away too; that is no leaving.
    if (!m_form->isVisible())
        return;
    // Blanks around the number go when it is saved; check what will be saved.
    frame::runCheck([&] { ledger::checkNumberFree(*DM1->ADOConnection1, Edit1->text().trimmed(), own); },
                    {{ledger::Field::Card, Edit1}});
}
