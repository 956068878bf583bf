/*
 * Builds the recharge history window: a card-number box, four buttons and a grid bound to the
 * shared query DM1->ADOQuery30 over 充值记录. 查询 reopens that query for the typed card and 显示全部
 * reopens it for every row, both ordered by 日期. The grid only follows what the query holds, so the
 * buttons never touch the grid itself. EXCEL hands the grid and the save dialog to ExportGrid, and
 * 退出 closes the form. Every button handler is connected through platform::guarded.
 */
#include "sales/chongzhijilufrm.h"

#include "data/dm1frm.h"
#include "members/historylist.h"
#include "platform/dbgrideh.h"
#include "platform/guard.h"
#include "frame/exportgrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

Tchongzhijilu::Tchongzhijilu(QWidget *parent) : TChildForm(parent)
{
    setObjectName(QStringLiteral("chongzhijilu"));
    placeAt(0, 220);
    setBorderIcons(Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // setAutoDefault(false) keeps these buttons from becoming the default button.
    auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    BitBtn1 = button("BitBtn1", QStringLiteral("查询"));
    BitBtn3 = button("BitBtn3", QStringLiteral("显示全部"));
    BitBtn4 = button("BitBtn4", QStringLiteral("EXCEL"));
    BitBtn2 = button("BitBtn2", QStringLiteral("退出"));

    GroupBox1 = new QGroupBox(QStringLiteral("会员充值历史记录"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    DBGridEh1 = new platform::DBGridEh(GroupBox1);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    using platform::GridColumn;
    // The footer row pairs labels with totals: 合计次数 sits beside the row count under 姓名, and 合计金额
    // sits beside the sums of 充值金额 and 实收金额. 日期 cells are formatted with historyDateText.
    DBGridEh1->setColumns({
        GridColumn(QStringLiteral("会员卡号")).sized(100).centred().footerLabel(QStringLiteral("合计次数")),
        GridColumn(QStringLiteral("姓名")).sized(70).centred().footerCount(),
        GridColumn(QStringLiteral("日期")).sized(80).centred().formatted(historyDateText)
            .footerLabel(QStringLiteral("合计金额")),
        GridColumn(QStringLiteral("时间")).sized(70).centred(),
        GridColumn(QStringLiteral("充值金额")).sized(70).centred().footerSum(),
        GridColumn(QStringLiteral("实收金额")).sized(70).centred().footerSum(),
        GridColumn(QStringLiteral("经手人")).sized(70).centred(),
    });
    DBGridEh1->setFitColumns(true);
    DBGridEh1->setSortable(false);
    // The grid reads the live query, so reopening ADOQuery30 in the handlers below is enough to
    // refresh it.
    DBGridEh1->setSource(DM1->ADOQuery30);
    (new QVBoxLayout(GroupBox1))->addWidget(DBGridEh1);
    SaveDialog1 = createExportDialog(this);

    auto *head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("会员卡号"), this));
    head->addWidget(Edit1, 1);
    for (QPushButton *b : {BitBtn1, BitBtn3, BitBtn4, BitBtn2})
        head->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(GroupBox1, 1);
    resize(640, 480);

    connect(BitBtn1, &QPushButton::clicked, this, platform::guarded(this, &Tchongzhijilu::BitBtn1Click));
    connect(BitBtn3, &QPushButton::clicked, this, platform::guarded(this, &Tchongzhijilu::BitBtn3Click));
    connect(BitBtn4, &QPushButton::clicked, this, platform::guarded(this, &Tchongzhijilu::BitBtn4Click));
    connect(BitBtn2, &QPushButton::clicked, this, platform::guarded(this, &Tchongzhijilu::BitBtn2Click));
}

// Only the search box is cleared; the grid keeps the result of the last search.
void Tchongzhijilu::FormShow() { Edit1->clear(); }

void Tchongzhijilu::BitBtn1Click()
{
    data::SharedQuery *q = DM1->ADOQuery30;
    // The query is closed before its SQL changes, and the card number is bound as a parameter
    // rather than spliced into the text.
    q->close();
    q->setSql(QStringLiteral("SELECT * FROM 充值记录 WHERE 会员卡号 = ? ORDER BY 日期"));
    q->addBindValue(Edit1->text());
    q->open();
}

void Tchongzhijilu::BitBtn3Click()
{
    data::SharedQuery *q = DM1->ADOQuery30;
    q->close();
    q->setSql(QStringLiteral("SELECT * FROM 充值记录 ORDER BY 日期"));
    q->open();
}

void Tchongzhijilu::BitBtn4Click()
{
    ExportGrid(DBGridEh1, SaveDialog1, nullptr, QStringLiteral("会员充值记录"), QStringLiteral("提示"),
               QStringLiteral("导出数据成功！"));
}

void Tchongzhijilu::BitBtn2Click() { closeForm(); }
