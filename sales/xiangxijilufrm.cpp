/*
 * Runs the points journal window over 流水记录 through DM1->ADOQuery19: a date range and one column
 * condition feed searchRecords, the grid follows the query, and the administrator can reverse the
 * whole bill of the selected row. From a card lookup, ADOQuery19 is first loaded with that card's
 * rows, and limitToLoadedRows then switches off the query, reversal and export controls for an
 * operator without the journal's right. Refresh reruns whatever statement the query holds, so a
 * card-only view stays card-only.
 */
#include "sales/xiangxijilufrm.h"

#include "data/connection.h"
#include "data/dm1frm.h"
#include "data/values.h"
#include "frame/refusals.h"
#include "ledger/reversal.h"
#include "members/historylist.h"
#include "platform/dbgrideh.h"
#include "platform/environment.h"
#include "platform/gridfind.h"
#include "platform/guard.h"
#include "platform/keypreview.h"
#include "platform/messagebox.h"
#include "sales/recordquery.h"
#include "frame/exportgrid.h"
#include "frame/session.h"
#include "frame/workspace.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace {

// The columns the condition may name, as the list offers them.
const QStringList &conditionColumns()
{
    // The order is ComboBox1's order: SpeedButton1Click maps the selected index into this list, so
    // index 3 searches 增减原因.
    static const QStringList columns = {QStringLiteral("卡号"), QStringLiteral("会员姓名"),
                                        QStringLiteral("会员卡类型"), QStringLiteral("增减原因")};
    return columns;
}

} // namespace

Txiangxijilu *openPointsJournal(const QString &caption) { return frame::workspace()->openChild<Txiangxijilu>(caption); }

Txiangxijilu *openPointsJournalOfCard(const QString &cardNo)
{
    // The card's rows are loaded before the window is found or opened, because FormShow runs no
    // query and the grid shows ADOQuery19 as it stands.
    data::SharedQuery *q = DM1->ADOQuery19;
    q->close();
    q->setSql(QStringLiteral("SELECT * FROM 流水记录 WHERE 卡号 = ?"));
    q->addBindValue(cardNo);
    q->open();
    Txiangxijilu *w = openPointsJournal(QStringLiteral("会员积分增减详细记录"));
    // The limit is applied only when a window came back; an operator who may use the journal gets
    // every control enabled again, even on a window that an earlier limited opening had
    // restricted.
    if (w)
        w->limitToLoadedRows(!frame::mayUse(QStringLiteral("会员积分增减历史记录")));
    return w;
}

void Txiangxijilu::limitToLoadedRows(bool limited)
{
    // SpeedButton6 and SpeedButton8 are not in the list: refresh and exit stay usable, and refresh
    // reruns the card's statement.
    for (QWidget *w : std::initializer_list<QWidget *>{DateTimePicker1, DateTimePicker2, CheckBox1, ComboBox1, Edit1,
                                                       CheckBox2, SpeedButton1, SpeedButton3, SpeedButton7})
        w->setEnabled(!limited);
}

Txiangxijilu::Txiangxijilu(QWidget *parent) : TChildForm(parent)
{
    setObjectName(QStringLiteral("xiangxijilu"));
    placeAt(0, 0);
    setBorderIcons(Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);

    // makeSearchConditions builds the two condition group boxes; the window keeps pointers to
    // their fields, while the boxes themselves only go into the layout.
    const SearchConditions c =
        makeSearchConditions(this, QStringLiteral("显示全部日期"), QStringLiteral("显示全部其他条件"), 100);
    QGroupBox *dates = c.dates;
    QGroupBox *other = c.other;
    DateTimePicker1 = c.DateTimePicker1;
    DateTimePicker2 = c.DateTimePicker2;
    CheckBox1 = c.CheckBox1;
    ComboBox1 = c.ComboBox1;
    Edit1 = c.Edit1;
    CheckBox2 = c.CheckBox2;

    auto speedButton = [this](const char *name, const QString &caption) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setAutoRaise(true);
        // The tool buttons never take focus, so clicking one leaves the focus in the condition
        // boxes.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    SpeedButton1 = speedButton("SpeedButton1", QStringLiteral("开始查询"));
    SpeedButton3 = speedButton("SpeedButton3", QStringLiteral("删除记录"));
    SpeedButton6 = speedButton("SpeedButton6", QStringLiteral("数据刷新"));
    SpeedButton7 = speedButton("SpeedButton7", QStringLiteral("数据导出"));
    SpeedButton8 = speedButton("SpeedButton8", QStringLiteral("退出"));
    Label4 = new QLabel(QStringLiteral("错误保存的记录请先把该单据号的记录删除，然后重新录入！"), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setStyleSheet(QStringLiteral("color: blue;"));

    DBGridEh1 = new platform::DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    using platform::GridColumn;
    DBGridEh1->setColumns({
        GridColumn(QStringLiteral("编号"), QStringLiteral("单据号")).sized(90).centred(),
        GridColumn(QStringLiteral("卡号")).sized(90).centred(),
        GridColumn(QStringLiteral("会员卡类型")).sized(80).centred().footerLabel(QStringLiteral("合计次数")),
        GridColumn(QStringLiteral("会员姓名")).sized(70).centred().footerCount(),
        GridColumn(QStringLiteral("兑换礼品")).sized(100).centred().footerLabel(QStringLiteral("合计")),
        GridColumn(QStringLiteral("返现金")).sized(60).centred().footerSum(),
        GridColumn(QStringLiteral("增减积分")).sized(60).centred().footerSum(),
        GridColumn(QStringLiteral("增减原因")).sized(70).centred(),
        GridColumn(QStringLiteral("日期")).sized(80).centred().formatted(historyDateText),
        GridColumn(QStringLiteral("时间")).sized(70).centred().formatted(historyTimeText),
        GridColumn(QStringLiteral("经手人")).sized(90).centred(), // room for "系统管理员"
        GridColumn(QStringLiteral("备注")).sized(80).centred(),
    });
    DBGridEh1->setFitColumns(true);
    DBGridEh1->setTitleHint(QStringLiteral("单击列头可实现排序"));
    DBGridEh1->setMultiSort(true);
    DBGridEh1->setSource(DM1->ADOQuery19);
    platform::enableFindDialog(DBGridEh1);
    SaveDialog1 = createExportDialog(this);

    auto *conditions = new QHBoxLayout;
    conditions->addWidget(dates);
    conditions->addWidget(other, 1);
    auto *tools = new QHBoxLayout;
    for (QToolButton *b : {SpeedButton1, SpeedButton3, SpeedButton6, SpeedButton7, SpeedButton8})
        tools->addWidget(b);
    tools->addSpacing(20);
    tools->addWidget(Label4, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(conditions);
    layout->addLayout(tools);
    layout->addWidget(DBGridEh1, 1);
    resize(900, 520);

    connect(SpeedButton1, &QToolButton::clicked, this, platform::guarded(this, &Txiangxijilu::SpeedButton1Click));
    connect(SpeedButton3, &QToolButton::clicked, this, platform::guarded(this, &Txiangxijilu::SpeedButton3Click));
    connect(SpeedButton6, &QToolButton::clicked, this, platform::guarded(this, &Txiangxijilu::SpeedButton6Click));
    connect(SpeedButton7, &QToolButton::clicked, this, platform::guarded(this, &Txiangxijilu::SpeedButton7Click));
    connect(SpeedButton8, &QToolButton::clicked, this, platform::guarded(this, &Txiangxijilu::SpeedButton8Click));
    // Enter in the condition value runs the search as a click on 开始查询 would, and is consumed.
    platform::onKey(Edit1, [this](QKeyEvent *e) {
        if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
            return false;
        SpeedButton1->click();
        return true;
    });
}

void Txiangxijilu::FormShow()
{
    // Each show resets the condition: first column, empty value, today to today, both show-all
    // boxes cleared.
    ComboBox1->clear();
    ComboBox1->addItems(conditionColumns());
    ComboBox1->setCurrentIndex(0);
    Edit1->clear();
    DateTimePicker1->setDate(platform::today());
    DateTimePicker2->setDate(platform::today());
    CheckBox1->setChecked(false);
    CheckBox2->setChecked(false);
}

void Txiangxijilu::SpeedButton1Click()
{
    // The column comes from the fixed list, never from typed text.
    const int chosen = ComboBox1->currentIndex();
    // A -1 index falls back to column 0 (卡号), so the column name always comes from the list.
    searchRecords(DM1->ADOQuery19, QStringLiteral("流水记录"), conditionColumns().value(chosen < 0 ? 0 : chosen),
                  Edit1->text(), CheckBox2->isChecked(), CheckBox1->isChecked(), DateTimePicker1->date(),
                  DateTimePicker2->date());
    // The grid is bound to ADOQuery19 already and followed the open: binding
    // it again would work the footers out a second time.
}

void Txiangxijilu::SpeedButton3Click()
{
    // The administrator check comes first, before any row or bill is looked at.
    if (!frame::isAdministrator()) {
        platform::showError(QStringLiteral("只有系统管理员有删除记录的权限！请用系统管理员身份登陆后进行本次操作！"));
        return;
    }
    // No row, no bill.
    if (DBGridEh1->currentRow() < 0)
        return;
    // The current row's 编号 names the bill; the check, the question and the reversal all use this
    // one value.
    const QString document = DBGridEh1->currentText(QStringLiteral("编号"));
    data::Connection &c = *DM1->ADOConnection1;
    // A bill that cannot be reversed is refused before the question; the
    // reversal checks it again under the write lock.
    if (!frame::runCheck([&] { ledger::checkBillReversal(c, document); }))
        return;
    if (!platform::askYesNo(QStringLiteral("确实要删除该单据号下的全部历史记录？该操作不可恢复！请谨慎操作！"),
                            QStringLiteral("删除询问")))
        return;
    // A failed or refused reversal returns here, so the grid is not refreshed and no success
    // message appears.
    if (!frame::runSave([&] { ledger::reverseBill(c, document); }))
        return;
    platform::showInfo(QStringLiteral("历史记录删除成功！如果原来的记录是错误输入请您重新录入！"));
    // Reruns the current statement so the grid shows the journal as it stands after the reversal.
    SpeedButton6Click();
}

void Txiangxijilu::SpeedButton6Click()
{
    data::SharedQuery *q = DM1->ADOQuery19;
    // With no statement nothing has been loaded yet, so there is nothing to rerun.
    if (q->sql().isEmpty())
        return;
    q->reopen();
}

void Txiangxijilu::SpeedButton7Click()
{
    // Exports the grid's current rows under 会员积分增减历史记录.
    ExportGrid(DBGridEh1, SaveDialog1, nullptr, QStringLiteral("会员积分增减历史记录"), QStringLiteral("提示"),
               QStringLiteral("导出数据成功！"));
}

void Txiangxijilu::SpeedButton8Click() { closeForm(); }
