/*
 * Builds the shared search form for the SMS tables: a number field with an all-numbers box, flat
 * search, export and close buttons, and a read-only row grid bound to the query given in Setup.
 * Subclasses pass the query, table, columns and two options, and may add buttons with addButton. A
 * search closes the query, replaces its SQL and reopens it, so the grid shows the new rows.
 */
#include "messaging/smsquery.h"

#include "data/connection.h"
#include "data/dm1frm.h"
#include "data/sharedquery.h"
#include "data/values.h"
#include "messaging/yuedufrm.h"
#include "platform/error.h"
#include "platform/gridfind.h"
#include "platform/guard.h"
#include "platform/modal.h"
#include "platform/widgets.h"
#include "frame/exportgrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

TSmsQuery::TSmsQuery(Setup setup, QWidget *parent) : TChildForm(parent), m_setup(std::move(setup))
{
    placeAt(0, m_setup.left);
    setBorderIcons(Qt::WindowCloseButtonHint);

    GroupBox1 = platform::named<QGroupBox>(this, "GroupBox1", QStringLiteral("查询条件"));
    Edit1 = platform::lineEdit(GroupBox1, "Edit1");
    CheckBox1 = platform::named<QCheckBox>(GroupBox1, "CheckBox1", QStringLiteral("查询全部手机号码"));
    auto *equals = new QLabel(QStringLiteral("="), GroupBox1);
    QPalette red = equals->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    equals->setPalette(red);
    auto *find = new QHBoxLayout(GroupBox1);
    find->addWidget(new QLabel(QStringLiteral("手机号码"), GroupBox1));
    find->addWidget(equals);
    find->addWidget(Edit1, 1);
    find->addWidget(CheckBox1);

    auto button = [this](const char *name, const QString &caption) {
        QPushButton *b = platform::pushButton(this, name, caption);
        b->setFlat(true);
        return b;
    };
    SpeedButton1 = button("SpeedButton1", QStringLiteral("开始查询"));
    SpeedButton7 = button("SpeedButton7", QStringLiteral("数据导出"));
    SpeedButton8 = button("SpeedButton8", QStringLiteral("退出"));
    // m_buttons is kept so addButton can still insert into this row after construction.
    m_buttons = new QHBoxLayout;
    m_buttons->addWidget(GroupBox1, 1);
    for (QPushButton *b : {SpeedButton1, SpeedButton7, SpeedButton8})
        m_buttons->addWidget(b);

    DBGridEh1 = platform::named<platform::DBGridEh>(this, "DBGridEh1");
    DBGridEh1->setColumns(m_setup.columns);
    DBGridEh1->setFitColumns(true);
    DBGridEh1->setTitleHint(QStringLiteral("单击列头可实现排序"));
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSource(m_setup.query);
    platform::enableFindDialog(DBGridEh1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(m_buttons);
    layout->addWidget(DBGridEh1, 1);
    setMinimumSize(700, 420);

    SaveDialog1 = createExportDialog(this);

    connect(SpeedButton1, &QPushButton::clicked, this, platform::guarded(this, &TSmsQuery::SpeedButton1Click));
    connect(SpeedButton7, &QPushButton::clicked, this, platform::guarded(this, &TSmsQuery::SpeedButton7Click));
    connect(SpeedButton8, &QPushButton::clicked, this, platform::guarded(this, &TSmsQuery::SpeedButton8Click));
}

void TSmsQuery::addButton(QPushButton *b)
{
    b->setFlat(true);
    // Inserting at SpeedButton7's index puts the new button between the search and export buttons,
    // as with the inbox's read button.
    m_buttons->insertWidget(m_buttons->indexOf(SpeedButton7), b);
}

void TSmsQuery::FormShow()
{
    // Each showing starts with an empty number and the single-number search.
    Edit1->clear();
    CheckBox1->setChecked(false);
    if (m_setup.closeOnShow)
        m_setup.query->close();
}

void TSmsQuery::SpeedButton1Click()
{
    data::SharedQuery *q = m_setup.query;
    // The query is closed before its SQL is replaced and its values are bound.
    q->close();
    if (CheckBox1->isChecked()) {
        // The table name comes from Setup and is set by each subclass. The number below is bound
        // as a value, so an empty number field finds the rows whose mobile equals the empty text.
        q->setSql(QStringLiteral("SELECT * FROM %1").arg(m_setup.table));
    } else {
        q->setSql(QStringLiteral("SELECT * FROM %1 WHERE mobile = ?").arg(m_setup.table));
        q->addBindValue(Edit1->text());
    }
    q->open();
}

void TSmsQuery::SpeedButton7Click()
{
    // Hands the grid, the save dialog and the query to ExportGrid, together with its file name and
    // message texts.
    ExportGrid(DBGridEh1, SaveDialog1, m_setup.query, QStringLiteral("file1"), QStringLiteral("提示"),
               QStringLiteral("导出数据成功！"));
}

void TSmsQuery::SpeedButton8Click() { closeForm(); }
