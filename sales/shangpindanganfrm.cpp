/*
 * Runs the goods archive window: an entry box that adds a goods record, a filter row over four
 * columns, and a grid bound to DM1->ADOQuery13 with edit, delete and export buttons. FormShow
 * loads the list and resets the entry and filter boxes. Every later change to the filter text
 * swaps the query's statement, while saves and deletes rerun whatever statement is current, so an
 * active filter survives them. The edit dialog is filled from the grid's current row and gets that
 * row's id.
 */
#include "sales/shangpindanganfrm.h"

#include "data/dm1frm.h"
#include "frame/refusals.h"
#include "ledger/goods.h"
#include "platform/dbgrideh.h"
#include "platform/guard.h"
#include "platform/keypreview.h"
#include "platform/messagebox.h"
#include "platform/modal.h"
#include "sales/xiugaidanganfrm.h"
#include "frame/exportgrid.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {

bool isReturn(const QKeyEvent *e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }

// The columns the filter may search, as the list offers them.
const QStringList &filterColumns()
{
    // The order is the filter box's order: Edit5Change maps ComboBox2's index straight into this
    // list, so index 2 searches 商品名称.
    static const QStringList columns = {QStringLiteral("商品编号"), QStringLiteral("所属类别"),
                                        QStringLiteral("商品名称"), QStringLiteral("拼音编码")};
    return columns;
}

// The list as the window first loads it; the row id lets an edit or a delete
// act on the record picked even when others share its goods number.
QString allGoodsSql() { return QStringLiteral("SELECT rowid, * FROM 商品档案 ORDER BY 所属类别"); }

// The category box fills its list when it drops down.
class DropDownComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    // Set by the owner; left empty, the box drops down with whatever list it already holds.
    std::function<void()> onDropDown;

    void showPopup() override
    {
        // The fill runs through runGuarded before the popup opens, so the list shown is the one
        // just read.
        if (onDropDown)
            platform::runGuarded(onDropDown);
        QComboBox::showPopup();
    }
};

} // namespace

namespace sales {

void makeCategoryBox(QComboBox *box)
{
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr);
}

void fillGoodsCategories(QComboBox *box)
{
    // Saved first because clear() below also empties the edit text of an editable box; it is put
    // back at the end, so a newly typed category survives the drop-down.
    const QString typed = box->currentText();
    QStringList categories;
    data::SharedQuery *q = DM1->ADOall;
    // NULL categories are left out, and DISTINCT gives one sorted entry per category.
    q->setSql(QStringLiteral("SELECT DISTINCT 所属类别 FROM 商品档案 WHERE 所属类别 IS NOT NULL ORDER BY 所属类别"));
    q->open();
    for (; !q->eof(); q->next())
        categories << q->text(QStringLiteral("所属类别"));
    q->close();
    box->clear();
    box->addItems(categories);
    box->setEditText(typed);
}

void reopenGoodsList()
{
    data::SharedQuery *q = DM1->ADOQuery13;
    // Before the window's first FormShow the query has no statement, so there is nothing to rerun.
    if (!q->sql().isEmpty())
        q->reopen();
}

void enterMovesFocus(std::initializer_list<QWidget *> chain)
{
    // Copied to a vector for indexing; each widget gets a handler that moves to the one after it,
    // and the last gets none, so a chain of one does nothing.
    const std::vector<QWidget *> widgets(chain);
    for (size_t i = 0; i + 1 < widgets.size(); ++i) {
        QWidget *to = widgets[i + 1];
        platform::onKey(widgets[i], [to](QKeyEvent *e) {
            // Other keys return false and go on to the widget; returning true consumes the Enter.
            if (!isReturn(e))
                return false;
            to->setFocus();
            return true;
        });
    }
}

void enterClicks(QPushButton *button)
{
    platform::onKey(button, [button](QKeyEvent *e) {
        if (!isReturn(e))
            return false;
        button->click();
        return true;
    });
}

} // namespace sales

Tshangpindangan::Tshangpindangan(QWidget *parent) : TChildForm(parent)
{
    setObjectName(QStringLiteral("shangpindangan"));
    setWindowTitle(QStringLiteral("商品档案预录入"));
    placeAt(0, 100);

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *combo = new DropDownComboBox(GroupBox1);
    combo->onDropDown = [this] { ComboBox1DropDown(); };
    ComboBox1 = combo;
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    sales::makeCategoryBox(ComboBox1);
    auto edit = [](QWidget *parent, const char *name) {
        auto *e = new QLineEdit(parent);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    Edit1 = edit(GroupBox1, "Edit1");
    Edit2 = edit(GroupBox1, "Edit2");
    Edit3 = edit(GroupBox1, "Edit3");
    Edit4 = edit(GroupBox1, "Edit4");
    BitBtn1 = new QPushButton(QStringLiteral("保存(F2)"), GroupBox1);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("退出(ESC)"), GroupBox1);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    for (QPushButton *b : {BitBtn1, BitBtn2})
        b->setAutoDefault(false);
    auto *entry = new QFormLayout;
    entry->addRow(QStringLiteral("所属类别"), ComboBox1);
    entry->addRow(QStringLiteral("商品编号"), Edit1);
    entry->addRow(QStringLiteral("商品名称"), Edit2);
    entry->addRow(QStringLiteral("单   位"), Edit3);
    entry->addRow(QStringLiteral("预设单价"), Edit4);
    auto *entryButtons = new QHBoxLayout;
    entryButtons->addStretch();
    entryButtons->addWidget(BitBtn1);
    entryButtons->addWidget(BitBtn2);
    auto *entryLayout = new QVBoxLayout(GroupBox1);
    entryLayout->addLayout(entry);
    entryLayout->addLayout(entryButtons);

    GroupBox3 = new QGroupBox(QStringLiteral("说明"), this);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    auto *notes = new QLabel(QStringLiteral("1、所属类别第一次使用时直接输入，以后可以从下拉列表中选择。\n"
                                            "2、商品编号可以是本店自编的号码，也可以用扫描枪扫描商品条码。\n"
                                            "3、保存时自动生成商品名称的拼音首字母编码，以后可按拼音编码快速查找商品。"),
                             GroupBox3);
    notes->setWordWrap(true);
    (new QVBoxLayout(GroupBox3))->addWidget(notes);

    GroupBox2 = new QGroupBox(QStringLiteral("筛选条件"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    ComboBox2 = new QComboBox(GroupBox2);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    Edit5 = edit(GroupBox2, "Edit5");
    auto speedButton = [this](const char *name, const QString &caption) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setAutoRaise(true);
        return b;
    };
    SpeedButton1 = speedButton("SpeedButton1", QStringLiteral("修改信息"));
    SpeedButton2 = speedButton("SpeedButton2", QStringLiteral("删除"));
    SpeedButton4 = speedButton("SpeedButton4", QStringLiteral("导出数据"));
    auto *filter = new QHBoxLayout(GroupBox2);
    filter->addWidget(ComboBox2);
    filter->addWidget(new QLabel(QStringLiteral("包含"), GroupBox2));
    filter->addWidget(Edit5, 1);

    GroupBox4 = new QGroupBox(QStringLiteral("商品档案列表"), this);
    GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
    DBGridEh1 = new platform::DBGridEh(GroupBox4);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setColumns({
        platform::GridColumn(QStringLiteral("所属类别")).sized(110).footerLabel(QStringLiteral("合计数量")),
        platform::GridColumn(QStringLiteral("商品编号")).sized(130).footerCount(),
        platform::GridColumn(QStringLiteral("商品名称")).sized(180),
        platform::GridColumn(QStringLiteral("单位")).sized(60),
        platform::GridColumn(QStringLiteral("预设单价")).sized(80),
    });
    DBGridEh1->setTitleHint(QStringLiteral("单击列头可实现排序"));
    DBGridEh1->setSource(DM1->ADOQuery13);
    (new QVBoxLayout(GroupBox4))->addWidget(DBGridEh1);
    SaveDialog1 = createExportDialog(this);

    auto *top = new QHBoxLayout;
    top->addWidget(GroupBox1, 3);
    top->addWidget(GroupBox3, 2);
    auto *tools = new QHBoxLayout;
    tools->addWidget(GroupBox2, 1);
    tools->addWidget(SpeedButton1);
    tools->addWidget(SpeedButton2);
    tools->addWidget(SpeedButton4);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(tools);
    layout->addWidget(GroupBox4, 1);
    resize(640, 560);

    // Every click and the filter's text change go through platform::guarded with this form.
    connect(BitBtn1, &QPushButton::clicked, this, platform::guarded(this, &Tshangpindangan::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, platform::guarded(this, &Tshangpindangan::BitBtn2Click));
    connect(SpeedButton1, &QToolButton::clicked, this, platform::guarded(this, &Tshangpindangan::SpeedButton1Click));
    connect(SpeedButton2, &QToolButton::clicked, this, platform::guarded(this, &Tshangpindangan::SpeedButton2Click));
    connect(SpeedButton4, &QToolButton::clicked, this, platform::guarded(this, &Tshangpindangan::SpeedButton4Click));
    connect(Edit5, &QLineEdit::textChanged, this, platform::guarded(this, &Tshangpindangan::Edit5Change));
    platform::clickOnKeys(this, {{Qt::Key_F2, BitBtn1}, {Qt::Key_Escape, BitBtn2}});
    // Enter walks category, number, name, unit and price, then lands on the save button, where
    // enterClicks turns the next Enter into a save.
    sales::enterMovesFocus({ComboBox1, Edit1, Edit2, Edit3, Edit4, BitBtn1});
    sales::enterClicks(BitBtn1);
    // The price box takes digits and "." only.
    platform::onKey(Edit4, [](QKeyEvent *e) {
        const QString t = e->text();
        // Keys with no text or a non-printing first character (Backspace, arrows) pass; otherwise
        // a single character outside 0-9 and "." rejects the whole key.
        if (t.isEmpty() || !t[0].isPrint())
            return false;
        for (QChar c : t)
            if (!((c >= u'0' && c <= u'9') || c == u'.'))
                return true;
        return false;
    });
}

void Tshangpindangan::FormShow()
{
    data::SharedQuery *q = DM1->ADOQuery13;
    q->close();
    // This ordered full list is replaced by the filter's statement below, so the grid ends on the
    // filter query, which later reopens repeat.
    q->setSql(allGoodsSql());
    q->open();
    ComboBox2->clear();
    ComboBox2->addItems(filterColumns());
    // Index 0 selects 商品编号, the column the opening filter searches.
    ComboBox2->setCurrentIndex(0);
    // Only the entry boxes here; Edit5 follows, where clearing a non-empty text fires Edit5Change
    // through textChanged, and an already empty one needs the direct call because clear() on it
    // emits nothing.
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4})
        e->clear();
    // The window opens on the filter's result for an empty text.
    if (Edit5->text().isEmpty())
        Edit5Change();
    else
        Edit5->clear();
    // Empties the category list and text; the list comes back on the next drop-down.
    ComboBox1->clear();
}


void Tshangpindangan::ComboBox1DropDown() { sales::fillGoodsCategories(ComboBox1); }

void Tshangpindangan::BitBtn1Click()
{
    // The entries go as raw text, the price included; nothing here checks them.
    const ledger::GoodsEntry goods{Edit1->text(), Edit2->text(), Edit3->text(), ComboBox1->currentText(),
                                   Edit4->text()};
    // On a false return the entries stay as typed, for correction.
    if (!frame::runSave([&] { ledger::addGoods(*DM1->ADOConnection1, goods); }))
        return;
    platform::showInfo(QStringLiteral("增加商品档案成功！"));
    // Clearing Edit5 refilters on an empty text when it held one; reopenGoodsList then reruns that
    // statement so the new record appears.
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4, Edit5})
        e->clear();
    // setCurrentIndex(0) puts the first category back into the edit text; with no list loaded yet,
    // the text is cleared instead.
    if (ComboBox1->count() > 0)
        ComboBox1->setCurrentIndex(0);
    else
        ComboBox1->clearEditText();
    ComboBox1->setFocus();
    sales::reopenGoodsList();
}

void Tshangpindangan::BitBtn2Click() { closeForm(); }

void Tshangpindangan::SpeedButton1Click()
{
    if (DM1->ADOQuery13->eof() || DBGridEh1->currentRow() < 0)
        return;
    Txiugaidangan *d = xiugaidangan;
    // The dialog receives the row id and the old number as well as the field values it shows for
    // editing.
    d->OldRowId = DBGridEh1->currentValue(QStringLiteral("rowid")).toLongLong();
    d->OldGoodsCode = DBGridEh1->currentText(QStringLiteral("商品编号"));
    d->Edit1->setText(d->OldGoodsCode);
    d->Edit2->setText(DBGridEh1->currentText(QStringLiteral("商品名称")));
    d->ComboBox1->setEditText(DBGridEh1->currentText(QStringLiteral("所属类别")));
    d->Edit3->setText(DBGridEh1->currentText(QStringLiteral("单位")));
    d->Edit4->setText(DBGridEh1->currentText(QStringLiteral("预设单价")));
    // Nothing after the dialog reruns the list here.
    platform::runModal(d);
}

void Tshangpindangan::SpeedButton2Click()
{
    if (DM1->ADOQuery13->eof() || DBGridEh1->currentRow() < 0)
        return;
    // The record is named by its row id, so another record with the same goods number is left
    // alone.
    const qint64 row = DBGridEh1->currentValue(QStringLiteral("rowid")).toLongLong();
    if (!platform::askOkCancel(QStringLiteral("确实删除该商品档案？该操作不可恢复！请谨慎操作！"),
                               QStringLiteral("温馨提醒")))
        return;
    // The list is rerun whatever the outcome, so the grid matches the table after a refused delete
    // too; the success message follows only a delete that went through.
    const bool deleted = frame::runCheck([&] { ledger::deleteGoods(*DM1->ADOConnection1, row); });
    sales::reopenGoodsList();
    if (deleted)
        platform::showInfo(QStringLiteral("删除成功！"));
}

void Tshangpindangan::SpeedButton4Click()
{
    // Exports the grid as currently filtered, under the name 商品档案信息.
    ExportGrid(DBGridEh1, SaveDialog1, nullptr, QStringLiteral("商品档案信息"), QStringLiteral("提示"),
               QStringLiteral("导出数据成功！"));
}

void Tshangpindangan::Edit5Change()
{
    // currentIndex() is -1 when nothing is selected; any index outside the fixed list leaves the
    // query as it is.
    const int column = ComboBox2->currentIndex();
    if (column < 0 || column >= filterColumns().size())
        return;
    data::SharedQuery *q = DM1->ADOQuery13;
    q->close();
    // The column comes from the fixed list, the typed text goes as a value.
    q->setSql(QStringLiteral("SELECT rowid, * FROM 商品档案 WHERE \"%1\" LIKE '%' || ? || '%'")
                  .arg(filterColumns().at(column)));
    // Example: column 商品名称 and text 茶 give WHERE "商品名称" LIKE '%茶%'; an empty text gives '%%',
    // which matches every non-NULL value.
    q->addBindValue(Edit5->text());
    q->open();
}
