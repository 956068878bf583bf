/*
 * Builds the base dialog shared by the new-operator and modify-operator dialogs. It lays out four
 * entry boxes in a two-row grid, then one check box per entry of operatorRights() inside titled
 * frames, one frame per group. Then come the select-all, save and exit buttons. Subclasses read
 * what was typed and ticked through entered() and map field names to boxes through
 * entryControls(). BitBtn1 gets no click handler here.
 */
#include "shell/operatordialog.h"

#include "platform/guard.h"
#include "platform/keypreview.h"
#include "platform/widgets.h"
#include "shell/rights.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

OperatorDialog::OperatorDialog(const QString &caption, const QString &saveCaption, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(caption);
    // CustomizeWindowHint with only the title and close hints leaves no minimise or maximise
    // button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    Edit1 = platform::lineEdit(this, "Edit1");
    Edit2 = platform::lineEdit(this, "Edit2");
    Edit3 = platform::lineEdit(this, "Edit3", QLineEdit::Password);
    Edit4 = platform::lineEdit(this, "Edit4", QLineEdit::Password);
    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("操作人员编号"), this), 0, 0);
    fields->addWidget(Edit1, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("操作人员姓名"), this), 0, 2);
    fields->addWidget(Edit2, 0, 3);
    fields->addWidget(new QLabel(QStringLiteral("密      码"), this), 1, 0);
    fields->addWidget(Edit3, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("确 认 密 码"), this), 1, 2);
    fields->addWidget(Edit4, 1, 3);

    GroupBox1 = platform::named<QGroupBox>(this, "GroupBox1", QStringLiteral("权限列表"));
    auto *frames = new QGridLayout(GroupBox1);
    QGroupBox *frame = nullptr;
    QVBoxLayout *frameLayout = nullptr;
    int frameCount = 0;
    for (const OperatorRight &r : operatorRights()) {
        // A new frame starts whenever the group differs from the previous right's group. Rights of
        // one group must therefore sit next to each other in the table, or that group gets a
        // second frame.
        if (!frame || frame->title() != r.group) {
            frame = new QGroupBox(r.group, GroupBox1);
            frameLayout = new QVBoxLayout(frame);
            // Frames fill four to a row. The table's seven groups take the cells (0,0) to (0,3),
            // then (1,0) to (1,2).
            frames->addWidget(frame, frameCount / 4, frameCount % 4, Qt::AlignTop);
            ++frameCount;
        }
        auto *box = new QCheckBox(r.name, frame);
        // Named after the right's number, not its position: the 27th box, for right 31, is
        // CheckBox31.
        box->setObjectName(QStringLiteral("CheckBox%1").arg(r.n));
        frameLayout->addWidget(box);
        RightBoxes.append(box);
    }

    BitBtn1 = platform::pushButton(this, "BitBtn1", saveCaption);
    BitBtn2 = platform::pushButton(this, "BitBtn2", QStringLiteral("退出"));
    BitBtn3 = platform::pushButton(this, "BitBtn3", QStringLiteral("全选"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn3);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(GroupBox1);
    layout->addLayout(buttons);

    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, Edit3);
    setTabOrder(Edit3, Edit4);
    // Return walks through the four boxes, and from the confirmation box it moves focus to the
    // save button.
    platform::returnMovesFocus(Edit1, Edit2);
    platform::returnMovesFocus(Edit2, Edit3);
    platform::returnMovesFocus(Edit3, Edit4);
    platform::returnMovesFocus(Edit4, BitBtn1);

    connect(BitBtn2, &QPushButton::clicked, this, platform::guarded(this, &OperatorDialog::BitBtn2Click));
    connect(BitBtn3, &QPushButton::clicked, this, platform::guarded(this, &OperatorDialog::BitBtn3Click));
}

void OperatorDialog::BitBtn2Click() { reject(); }

void OperatorDialog::BitBtn3Click()
{
    // The button's own text is the state. Ticking boxes by hand does not change it, so after "全选"
    // and one box unticked by hand, the next click still clears them all.
    if (BitBtn3->text() == QStringLiteral("全选")) {
        setAllRights(true);
        BitBtn3->setText(QStringLiteral("全清"));
    } else {
        setAllRights(false);
        BitBtn3->setText(QStringLiteral("全选"));
    }
}

void OperatorDialog::setAllRights(bool ticked)
{
    for (QCheckBox *box : RightBoxes)
        box->setChecked(ticked);
}

ledger::OperatorEntry OperatorDialog::entered() const
{
    ledger::OperatorEntry entry{
        .number = Edit1->text(), .name = Edit2->text(), .password = Edit3->text(), .passwordAgain = Edit4->text()};
    const auto &rights = operatorRights();
    // RightBoxes was filled one box per table entry, in table order, so index i names the same
    // right in both. Each ticked box adds that right's number and stored name.
    for (qsizetype i = 0; i < RightBoxes.size(); ++i)
        if (RightBoxes[i]->isChecked())
            entry.rights.push_back({rights[size_t(i)].n, rights[size_t(i)].name});
    return entry;
}

frame::FieldControls OperatorDialog::entryControls() const
{
    // Only the number and password fields are mapped. A check that names any other field finds no
    // box here.
    return {{ledger::Field::Number, Edit1}, {ledger::Field::Password, Edit3}};
}
