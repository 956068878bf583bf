/*
 * Builds the history windows from a Setup: a grid over a shared DM1 query, a quick find on a fixed
 * column list, 显示全部, an export and 退出. The query's rows come from whoever opened the window, from
 * BitBtn3Click or from BitBtn2Click. The last two rewrite that same shared query's SQL, so every
 * other user of the query sees the new rows too. FormShow only resets the find controls.
 * historyDateText and historyTimeText are the cell formatters that the subclasses attach to their
 * date and time columns.
 */
#include "members/historylist.h"

#include "data/sharedquery.h"
#include "data/values.h"
#include "platform/gridfind.h"
#include "platform/guard.h"
#include "platform/widgets.h"
#include "platform/keypreview.h"
#include "frame/exportgrid.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTime>
#include <QVBoxLayout>

QString historyDateText(const QVariant &stored) { return data::showDate(data::variantText(stored)); }

QString historyTimeText(const QVariant &stored)
{
    const QString text = data::variantText(stored);
    // Formats are tried in order, and the first that parses is shown as HH:mm:ss. For example,
    // "9:05" fails both seconds forms, parses as H:mm and shows as 09:05:00. Text that no format
    // parses is shown as stored.
    for (const QString &form : {QStringLiteral("HH:mm:ss"), QStringLiteral("H:mm:ss"), QStringLiteral("H:mm")}) {
        const QTime t = QTime::fromString(text, form);
        if (t.isValid())
            return t.toString(QStringLiteral("HH:mm:ss"));
    }
    return text;
}

THistoryList::THistoryList(Setup setup, QWidget *parent) : TChildForm(parent), m_setup(std::move(setup))
{
    placeAt(0, m_setup.left);
    setBorderIcons(Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);

    auto button = [this](const char *name, const QString &caption) { return platform::pushButton(this, name, caption); };
    GroupBox1 = new QGroupBox(QStringLiteral("快速查找"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    ComboBox1 = new QComboBox(GroupBox1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(false); // only the listed columns
    ComboBox1->setMinimumWidth(100);
    Edit1 = new QLineEdit(GroupBox1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    BitBtn3 = button("BitBtn3", QStringLiteral("查找"));
    BitBtn2 = button("BitBtn2", QStringLiteral("显示全部"));
    BitBtn6 = button("BitBtn6", QStringLiteral("EXCEL"));
    BitBtn1 = button("BitBtn1", QStringLiteral("退出"));

    auto *find = new QHBoxLayout(GroupBox1);
    find->addWidget(ComboBox1);
    find->addWidget(new QLabel(QStringLiteral("="), GroupBox1));
    find->addWidget(Edit1, 1);
    find->addWidget(BitBtn3);
    auto *head = new QHBoxLayout;
    head->addWidget(GroupBox1, 1);
    head->addWidget(BitBtn2);
    head->addWidget(BitBtn6);
    head->addWidget(BitBtn1);

    GroupBox2 = new QGroupBox(m_setup.gridCaption, this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    DBGridEh1 = new platform::DBGridEh(GroupBox2);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    QList<platform::GridColumn> columns;
    // Every column is centred on its way into the grid; m_setup keeps the columns as given.
    for (const platform::GridColumn &c : m_setup.columns)
        columns << c.centred();
    DBGridEh1->setColumns(columns);
    DBGridEh1->setFitColumns(true);
    DBGridEh1->setTitleHint(QStringLiteral("单击列头可实现排序"));
    DBGridEh1->setMultiSort(true);
    DBGridEh1->setSource(m_setup.query);
    platform::enableFindDialog(DBGridEh1);
    auto *frame = new QVBoxLayout(GroupBox2);
    frame->addWidget(DBGridEh1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(GroupBox2, 1);
    setMinimumSize(780, 460);

    SaveDialog1 = createExportDialog(this);

    connect(BitBtn3, &QPushButton::clicked, this, platform::guarded(this, &THistoryList::BitBtn3Click));
    connect(BitBtn2, &QPushButton::clicked, this, platform::guarded(this, &THistoryList::BitBtn2Click));
    connect(BitBtn6, &QPushButton::clicked, this, platform::guarded(this, &THistoryList::BitBtn6Click));
    connect(BitBtn1, &QPushButton::clicked, this, platform::guarded(this, &THistoryList::BitBtn1Click));
    // Return or Enter runs the find and is consumed; any other key returns false and reaches the
    // box.
    platform::onKey(Edit1, [this](QKeyEvent *e) {
        if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
            return false;
        BitBtn3Click();
        return true;
    });
}

void THistoryList::limitToLoadedRows(bool limited)
{
    // A false argument re-enables all three, so each call resets a window that another opener
    // reuses.
    for (QWidget *w : {static_cast<QWidget *>(GroupBox1), static_cast<QWidget *>(BitBtn2),
                       static_cast<QWidget *>(BitBtn6)})
        w->setEnabled(!limited);
}

void THistoryList::FormShow()
{
    // Runs on each showing: the column list is refilled and set to its first entry, and the value
    // is cleared, but the grid's query is left as it was.
    ComboBox1->clear();
    ComboBox1->addItems(m_setup.findColumns);
    ComboBox1->setCurrentIndex(0);
    Edit1->clear();
}

void THistoryList::BitBtn3Click()
{
    // The column comes from the fixed list, never from typed text; the value
    // is bound and compared exactly.
    const int chosen = ComboBox1->currentIndex();
    // No selection (-1) falls back to the first listed column.
    const QString column = m_setup.findColumns.value(chosen < 0 ? 0 : chosen);
    data::SharedQuery *q = m_setup.query;
    // Only the typed value is bound, and the stored value must equal it, so part of a name finds
    // nothing.
    q->setSql(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(m_setup.table, column));
    q->addBindValue(Edit1->text());
    q->open();
    DBGridEh1->setSource(q);
}

void THistoryList::BitBtn2Click()
{
    data::SharedQuery *q = m_setup.query;
    // No filter: every row of the table. This also drops an opener's one-card filter, which is why
    // limitToLoadedRows turns this button off.
    q->setSql(QStringLiteral("SELECT * FROM %1").arg(m_setup.table));
    q->open();
}

void THistoryList::BitBtn6Click()
{
    // No test for rows first: an empty list still gives a file of titles.
    ExportGrid(DBGridEh1, SaveDialog1, nullptr, m_setup.exportName, QStringLiteral("提示！"),
               QStringLiteral("倒出数据成功！"));
}

void THistoryList::BitBtn1Click() { closeForm(); }
