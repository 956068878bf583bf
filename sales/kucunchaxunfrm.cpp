/*
 * Builds the gift stock window and supplies the distinct gift names and units that this window and
 * the stock-in window list. The window's grid is bound to the shared DM1->ADOQuery5, and each
 * action rewrites that query's SQL before reopening it: the filter adds a WHERE with two bound
 * values, and showing all drops it. Showing the window refills both lists and then runs the
 * show-all query. Deleting checks the right and a selected row, asks first, calls
 * ledger::deleteGiftStock on the DM1 connection, then reopens the list so the grid matches the
 * table.
 */
#include "sales/kucunchaxunfrm.h"

#include "data/connection.h"
#include "data/dm1frm.h"
#include "frame/refusals.h"
#include "ledger/giftstock.h"
#include "platform/dbgrideh.h"
#include "platform/guard.h"
#include "platform/keypreview.h"
#include "platform/messagebox.h"
#include "platform/widgets.h"
#include "frame/exportgrid.h"
#include "frame/session.h"
#include "frame/workspace.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Caption under which the workspace opens this window in openGiftStock.
const QString kCaption = QStringLiteral("礼品库存查询");

// The column name is spliced into the SQL text, so only the fixed column names of this file are
// passed. Runs on the shared DM1->ADOall and leaves it closed.
QStringList distinctOf(const QString &column)
{
    QStringList out;
    data::SharedQuery *q = DM1->ADOall;
    // The WHERE drops NULL and empty values, so neither list ever gets a blank entry.
    q->setSql(QStringLiteral("SELECT DISTINCT %1 FROM 礼品 WHERE %1 IS NOT NULL AND %1 <> ''").arg(column));
    q->open();
    for (; !q->eof(); q->next())
        out << q->text(column);
    q->close();
    return out;
}

// The stock per item; summed as whole millionths, so ten stock-ins of 0.1
// give 1 and not 0.9999999999999999.
const QString kStockSql = QStringLiteral(
    "SELECT 礼品名称, 单位, TOTAL(CAST(ROUND(数量 * 1000000) AS INTEGER)) / 1000000.0 AS 数量 FROM 礼品 ");
// Appended straight after kStockSql or after a WHERE that ends in a space. For example, show-all
// gives "... FROM 礼品 GROUP BY 礼品名称, 单位".
const QString kGroupBy = QStringLiteral("GROUP BY 礼品名称, 单位");

// Selects the first item so the box shows a value at once. With an empty list, the box is left
// with no text.
void fillList(QComboBox *box, const QStringList &items)
{
    box->clear();
    box->clearEditText(); // clear() keeps typed text when the list was empty
    box->addItems(items);
    if (!items.isEmpty())
        box->setCurrentIndex(0);
}

} // namespace

namespace sales {

QStringList giftNames() { return distinctOf(QStringLiteral("礼品名称")); }

QStringList giftUnits() { return distinctOf(QStringLiteral("单位")); }

void openGiftStock() { frame::workspace()->openChild<Tkucunchaxun>(kCaption); }

} // namespace sales

Tkucunchaxun::Tkucunchaxun(QWidget *parent) : TChildForm(parent)
{
    setObjectName(QStringLiteral("kucunchaxun"));
    placeAt(0, 300);

    GroupBox1 = platform::named<QGroupBox>(this, "GroupBox1", QStringLiteral("按礼品查询"));
    ComboBox1 = platform::named<QComboBox>(GroupBox1, "ComboBox1");
    ComboBox2 = platform::named<QComboBox>(GroupBox1, "ComboBox2");
    for (QComboBox *box : {ComboBox1, ComboBox2}) {
        // The query compares the names exactly: no completion, nothing inserted.
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setCompleter(nullptr);
    }
    BitBtn1 = platform::pushButton(GroupBox1, "BitBtn1", QStringLiteral("查询(F2)"));
    BitBtn2 = platform::pushButton(GroupBox1, "BitBtn2", QStringLiteral("显示全部(F3)"));
    BitBtn5 = platform::pushButton(this, "BitBtn5", QStringLiteral("删除"));
    BitBtn4 = platform::pushButton(this, "BitBtn4", QStringLiteral("EXCEL(F4)"));
    BitBtn4->setToolTip(QStringLiteral("将数据导出到EXCEL文件！"));
    BitBtn3 = platform::pushButton(this, "BitBtn3", QStringLiteral("退出(ESC)"));
    // Labels sit in column 0 and boxes in column 1, with the query button beside the name and
    // show-all beside the unit.
    auto *query = new QGridLayout(GroupBox1);
    query->addWidget(new QLabel(QStringLiteral("礼品名称"), GroupBox1), 0, 0);
    query->addWidget(ComboBox1, 0, 1);
    query->addWidget(new QLabel(QStringLiteral("包装单位"), GroupBox1), 1, 0);
    query->addWidget(ComboBox2, 1, 1);
    query->addWidget(BitBtn1, 0, 2);
    query->addWidget(BitBtn2, 1, 2);

    GroupBox2 = platform::named<QGroupBox>(this, "GroupBox2", QStringLiteral("礼品库存列表"));
    DBGridEh1 = platform::named<platform::DBGridEh>(GroupBox2, "DBGridEh1");
    using platform::GridColumn;
    // The unit column's footer carries the label, and the quantity footer sums the rows currently
    // shown.
    DBGridEh1->setColumns({
        GridColumn(QStringLiteral("礼品名称")).sized(300).centred(),
        GridColumn(QStringLiteral("单位")).sized(80).centred().footerLabel(QStringLiteral("合计数量")),
        GridColumn(QStringLiteral("数量")).sized(80).centred().footerSum(),
    });
    DBGridEh1->setSortable(false);
    // The grid shows whatever ADOQuery5 holds open, so BitBtn1Click, BitBtn2Click and the delete's
    // reopen all change it through this one query.
    DBGridEh1->setSource(DM1->ADOQuery5);
    (new QVBoxLayout(GroupBox2))->addWidget(DBGridEh1);
    SaveDialog1 = createExportDialog(this);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn5);
    buttons->addWidget(BitBtn4);
    buttons->addWidget(BitBtn3);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addLayout(buttons);
    // Stretch factor 1 gives the list all the spare height.
    layout->addWidget(GroupBox2, 1);
    resize(560, 520);

    connect(BitBtn1, &QPushButton::clicked, this, platform::guarded(this, &Tkucunchaxun::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, platform::guarded(this, &Tkucunchaxun::BitBtn2Click));
    connect(BitBtn5, &QPushButton::clicked, this, platform::guarded(this, &Tkucunchaxun::BitBtn5Click));
    connect(BitBtn4, &QPushButton::clicked, this, platform::guarded(this, &Tkucunchaxun::BitBtn4Click));
    connect(BitBtn3, &QPushButton::clicked, this, platform::guarded(this, &Tkucunchaxun::BitBtn3Click));
    // The keys click the buttons, so they take the same guarded path as a mouse click.
    platform::clickOnKeys(this, {{Qt::Key_F2, BitBtn1}, {Qt::Key_F3, BitBtn2}, {Qt::Key_F4, BitBtn4},
                                 {Qt::Key_Escape, BitBtn3}});
    // Return moves from name to unit and then to the query button.
    platform::returnMovesFocus(ComboBox1, ComboBox2);
    platform::returnMovesFocus(ComboBox2, BitBtn1);
}

// The lists are refilled on every show, so gifts stocked in since the last show appear. The window
// then opens on the full list.
void Tkucunchaxun::FormShow()
{
    fillList(ComboBox1, sales::giftNames());
    fillList(ComboBox2, sales::giftUnits());
    BitBtn2Click();
}

// Both texts must be non-empty. For example, name "茶杯" with no unit shows the error and puts focus
// back on the name.
void Tkucunchaxun::BitBtn1Click()
{
    const QString name = ComboBox1->currentText();
    const QString unit = ComboBox2->currentText();
    if (name.isEmpty() || unit.isEmpty()) {
        platform::showError(QStringLiteral("请输入正确的礼品名称和包装单位！"));
        ComboBox1->setFocus();
        return;
    }
    data::SharedQuery *q = DM1->ADOQuery5;
    q->close();
    // Values are bound, not spliced. Because the filter fixes both group keys, the result has at
    // most one row.
    q->setSql(kStockSql + QStringLiteral("WHERE 礼品名称 = ? AND 单位 = ? ") + kGroupBy);
    q->addBindValue(name);
    q->addBindValue(unit);
    q->open();
}

void Tkucunchaxun::BitBtn2Click()
{
    data::SharedQuery *q = DM1->ADOQuery5;
    q->close();
    // No WHERE, so the result has one row per name and unit pair.
    q->setSql(kStockSql + kGroupBy);
    q->open();
}

void Tkucunchaxun::BitBtn5Click()
{
    if (!frame::mayUse(QStringLiteral("礼品库存查询"))) {
        platform::showError(QStringLiteral("您没有“礼品库存查询”的权限！"));
        return;
    }
    data::SharedQuery *list = DM1->ADOQuery5;
    // A closed query or no current row, as with an empty result, leaves nothing to delete.
    if (!list->isOpen() || DBGridEh1->currentRow() < 0) {
        platform::showError(QStringLiteral("没有选中要删除的礼品！"));
        return;
    }
    if (!platform::askOkCancel(QStringLiteral("确实要删除该库存礼品？该操作不可恢复！请谨慎操作！"),
                               QStringLiteral("提示")))
        return;
    // Re-runs whatever SQL the list last had, filtered or not, so the grid drops the deleted item.
    // It does nothing if no SQL was ever set.
    const auto reopen = [list] {
        if (!list->sql().isEmpty())
            list->reopen();
    };
    try {
        // The item is picked by the current grid row's name and unit. Both are read before any
        // reopen moves the row.
        ledger::deleteGiftStock(*DM1->ADOConnection1, DBGridEh1->currentValue(QStringLiteral("礼品名称")).toString(),
                                DBGridEh1->currentValue(QStringLiteral("单位")).toString());
    } catch (const ledger::Refusal &r) {
        // Removed meanwhile by another window: the list shows it gone first.
        reopen();
        frame::showRefusal(r);
        return;
    }
    // The list is reopened before the success message, so the message appears over the updated
    // grid.
    reopen();
    platform::showInfo(QStringLiteral("删除成功！"));
}

void Tkucunchaxun::BitBtn4Click()
{
    // Exports the grid rows through ADOQuery5 under the name "file1".
    ExportGrid(DBGridEh1, SaveDialog1, DM1->ADOQuery5, QStringLiteral("file1"), QStringLiteral("提示！"),
               QStringLiteral("导出数据成功！"));
}

void Tkucunchaxun::BitBtn3Click() { closeForm(); }
