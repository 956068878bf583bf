/*
 * Shows the members one card introduced, looked up by that card number. The operator types a card
 * into Edit1 and presses Enter or "查看". BitBtn3Click then runs a bound SELECT on table 团队 into
 * DM1->ADOQuery20, and the grid lists the result with a head count in its footer. Label3 gets the
 * 姓名 of the first returned row. FormShow empties the box, the name and the query each time the
 * window is shown.
 */
#include "members/tuanduifrm.h"

#include "data/dm1frm.h"
#include "platform/guard.h"
#include "platform/widgets.h"
#include "platform/keypreview.h"
#include "platform/messagebox.h"
#include "frame/exportgrid.h"
#include "frame/workspace.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

Ttuandui::Ttuandui(QWidget *parent) : TChildForm(parent)
{
    setObjectName(QStringLiteral("tuandui"));
    placeAt(0, 300);
    setBorderIcons(Qt::WindowCloseButtonHint);

    auto button = [this](const char *name, const QString &caption) { return platform::pushButton(this, name, caption); };
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setMinimumWidth(90);
    BitBtn3 = button("BitBtn3", QStringLiteral("查看"));
    BitBtn1 = button("BitBtn1", QStringLiteral("EXCEL"));
    BitBtn2 = button("BitBtn2", QStringLiteral("退出"));

    auto *head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("卡号"), this));
    head->addWidget(Edit1, 1);
    head->addWidget(new QLabel(QStringLiteral("姓名："), this));
    head->addWidget(Label3);
    head->addWidget(BitBtn3);
    head->addWidget(BitBtn1);
    head->addWidget(BitBtn2);

    auto *frame = new QGroupBox(QStringLiteral("团队成员信息"), this);
    frame->setObjectName(QStringLiteral("GroupBox1"));
    DBGridEh1 = new platform::DBGridEh(frame);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setColumns({
        platform::GridColumn(QStringLiteral("团队成员卡号")).sized(150).centred().footerLabel(QStringLiteral("合计人数")),
        platform::GridColumn(QStringLiteral("团队成员姓名")).sized(150).centred().footerCount(),
    });
    // Sorting is off and the two columns stretch to fill the frame.
    DBGridEh1->setSortable(false);
    DBGridEh1->setFitColumns(true);
    DBGridEh1->setSource(DM1->ADOQuery20);
    auto *inner = new QVBoxLayout(frame);
    inner->addWidget(DBGridEh1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(frame, 1);
    setMinimumSize(460, 420);

    SaveDialog1 = createExportDialog(this);

    connect(BitBtn3, &QPushButton::clicked, this, platform::guarded(this, &Ttuandui::BitBtn3Click));
    connect(BitBtn1, &QPushButton::clicked, this, platform::guarded(this, &Ttuandui::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, platform::guarded(this, &Ttuandui::BitBtn2Click));
    // Enter in the card box runs the lookup directly and is consumed. Any other key returns false
    // and reaches the box as usual.
    platform::onKey(Edit1, [this](QKeyEvent *e) {
        if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
            return false;
        BitBtn3Click();
        return true;
    });
}

void Ttuandui::FormShow()
{
    Edit1->clear();
    Label3->clear();
    DM1->ADOQuery20->close();
}

void Ttuandui::BitBtn3Click()
{
    // An empty card number is refused before any query runs, and focus goes back to the box.
    if (Edit1->text().isEmpty()) {
        platform::showError(QStringLiteral("请填写介绍人卡号！"));
        Edit1->setFocus();
        return;
    }
    data::SharedQuery *q = DM1->ADOQuery20;
    // The card number is bound rather than pasted into the text.
    q->setSql(QStringLiteral("SELECT * FROM 团队 WHERE 卡号 = ?"));
    q->addBindValue(Edit1->text());
    q->open();
    q->first();
    // The name label reads the first returned row's 姓名 field.
    Label3->setText(q->text(QStringLiteral("姓名")));
}

void Ttuandui::BitBtn1Click()
{
    // The export reads the same DM1->ADOQuery20 the grid lists.
    ExportGrid(DBGridEh1, SaveDialog1, DM1->ADOQuery20, QStringLiteral("file1"), QStringLiteral("提示"),
               QStringLiteral("导出数据成功！"));
}

void Ttuandui::BitBtn2Click() { closeForm(); }

Ttuandui *openTeamView() { return frame::workspace()->openChild<Ttuandui>(QStringLiteral("查看该会员介绍的全部会员信息")); }
