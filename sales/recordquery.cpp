/*
 * Shared machinery of the history search windows. searchRecords builds a parameterised SELECT from
 * one column condition and a day range. makeSearchConditions builds the two condition frames.
 * TRecordQuery lays out the conditions, a button row and a grid over the setup's query. A subclass
 * passes a Setup to the constructor and must then call placeButtons with its three buttons. search
 * and exportRows read the controls and the Setup on every call.
 */
#include "sales/recordquery.h"

#include "platform/widgets.h"

#include "data/sharedquery.h"
#include "data/values.h"
#include "platform/environment.h"
#include "platform/gridfind.h"
#include "frame/exportgrid.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

// Table and column go into the SQL text; only the value and the days are bound. Closing first lets
// the SQL be replaced.
void searchRecords(data::SharedQuery *q, const QString &table, const QString &column, const QString &value,
                   bool anyValue, bool anyDay, const QDate &from, const QDate &to)
{
    q->close();
    QStringList where;
    QVariantList values;
    // For example, column 卡号, value "1001" and both flags off give WHERE "卡号" = ? AND 日期 BETWEEN ?
    // AND ?, bound as "1001", then the first day, then the last day.
    if (!anyValue) {
        if (value.isEmpty()) {
            // An empty box matches the empty text only; a NULL is no text.
            where << QStringLiteral("\"%1\" = ''").arg(column);
        } else {
            where << QStringLiteral("\"%1\" = ?").arg(column);
            values << value;
        }
    }
    if (!anyDay) {
        where << QStringLiteral("日期 BETWEEN ? AND ?");
        // Days are bound as data::dateText strings. BETWEEN includes both ends.
        values << data::dateText(from) << data::dateText(to);
    }
    QString sql = QStringLiteral("SELECT * FROM %1").arg(table);
    // With both flags set there is no WHERE, and the whole table is selected.
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    q->setSql(sql);
    // Bound in the order the placeholders were added: value first, then the days.
    for (const QVariant &v : values)
        q->addBindValue(v);
    q->open();
}

// The caller supplies the texts of both "all" boxes and the minimum width of the column box. The
// frames are named GroupBox1 and GroupBox2.
SearchConditions makeSearchConditions(QWidget *form, const QString &allDays, const QString &allOther,
                                      int columnBoxWidth)
{
    SearchConditions c;
    c.dates = platform::named<QGroupBox>(form, "GroupBox1", QStringLiteral("日期条件"));
    c.DateTimePicker1 = platform::dateEdit(c.dates, "DateTimePicker1");
    c.DateTimePicker2 = platform::dateEdit(c.dates, "DateTimePicker2");
    c.CheckBox1 = platform::named<QCheckBox>(c.dates, "CheckBox1", allDays);
    auto *dateRow = new QHBoxLayout(c.dates);
    dateRow->addWidget(new QLabel(QStringLiteral("日期从"), c.dates));
    dateRow->addWidget(c.DateTimePicker1);
    dateRow->addWidget(new QLabel(QStringLiteral("到"), c.dates));
    dateRow->addWidget(c.DateTimePicker2);
    dateRow->addWidget(c.CheckBox1);

    c.other = platform::named<QGroupBox>(form, "GroupBox2", QStringLiteral("其他条件"));
    c.ComboBox1 = platform::named<QComboBox>(c.other, "ComboBox1");
    c.ComboBox1->setEditable(false); // only the listed columns
    c.ComboBox1->setMinimumWidth(columnBoxWidth);
    auto *equals = new QLabel(QStringLiteral("="), c.other);
    equals->setStyleSheet(QStringLiteral("color: red;"));
    c.Edit1 = platform::lineEdit(c.other, "Edit1");
    c.CheckBox2 = platform::named<QCheckBox>(c.other, "CheckBox2", allOther);
    auto *otherRow = new QHBoxLayout(c.other);
    otherRow->addWidget(c.ComboBox1);
    otherRow->addWidget(equals);
    otherRow->addWidget(c.Edit1, 1);
    otherRow->addWidget(c.CheckBox2);
    return c;
}

TRecordQuery::TRecordQuery(Setup setup, QWidget *parent) : TChildForm(parent), m_setup(std::move(setup))
{
    placeAt(0, m_setup.left);

    const SearchConditions c =
        makeSearchConditions(this, QStringLiteral("查询全部日期"), QStringLiteral("查询全部其他条件"), 90);
    QGroupBox *dates = c.dates;
    QGroupBox *other = c.other;
    DateTimePicker1 = c.DateTimePicker1;
    DateTimePicker2 = c.DateTimePicker2;
    CheckBox1 = c.CheckBox1;
    ComboBox1 = c.ComboBox1;
    Edit1 = c.Edit1;
    CheckBox2 = c.CheckBox2;

    DBGridEh1 = new platform::DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    QList<platform::GridColumn> columns;
    // Every configured column is centred before the grid gets the list.
    for (const platform::GridColumn &c : m_setup.columns)
        columns << c.centred();
    DBGridEh1->setColumns(columns);
    DBGridEh1->setFitColumns(m_setup.fitColumns);
    DBGridEh1->setTitleHint(QStringLiteral("单击列头可实现排序"));
    DBGridEh1->setMultiSort(true);
    DBGridEh1->setSource(m_setup.query);
    platform::enableFindDialog(DBGridEh1);
    SaveDialog1 = createExportDialog(this);

    auto *conditions = new QHBoxLayout;
    conditions->addWidget(dates);
    conditions->addWidget(other, 1);
    // Stays empty until the subclass calls placeButtons.
    m_buttons = new QHBoxLayout;
    if (!m_setup.instruction.isEmpty()) {
        // Label4 exists only when an instruction is set; placeButtons checks it.
        Label4 = new QLabel(m_setup.instruction, this);
        Label4->setObjectName(QStringLiteral("Label4"));
        Label4->setStyleSheet(QStringLiteral("color: blue;"));
    }
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(conditions);
    layout->addLayout(m_buttons);
    layout->addWidget(DBGridEh1, 1);
    resize(900, 520);
}

// After a gap of 20, Label4 takes the spare width. Without it, a stretch keeps the buttons at the
// left.
void TRecordQuery::placeButtons(QAbstractButton *search, QAbstractButton *exportButton, QAbstractButton *closeButton)
{
    for (QAbstractButton *b : {search, exportButton, closeButton})
        m_buttons->addWidget(b);
    m_buttons->addSpacing(20);
    if (Label4)
        m_buttons->addWidget(Label4, 1);
    else
        m_buttons->addStretch(1);
}

// Resets the conditions on every show: first column, empty value, today for both days, both boxes
// unchecked. The query is closed so the grid starts empty.
void TRecordQuery::FormShow()
{
    ComboBox1->clear();
    ComboBox1->addItems(m_setup.conditionColumns);
    ComboBox1->setCurrentIndex(0);
    Edit1->clear();
    DateTimePicker1->setDate(platform::today());
    DateTimePicker2->setDate(platform::today());
    CheckBox1->setChecked(false);
    CheckBox2->setChecked(false);
    m_setup.query->close();
}

void TRecordQuery::search()
{
    // An index of -1 is mapped to the first listed column.
    const int chosen = ComboBox1->currentIndex();
    searchRecords(m_setup.query, m_setup.table, m_setup.conditionColumns.value(chosen < 0 ? 0 : chosen),
                  Edit1->text(), CheckBox2->isChecked(), CheckBox1->isChecked(), DateTimePicker1->date(),
                  DateTimePicker2->date());
}

void TRecordQuery::exportRows()
{
    // Passes nullptr for the query unless exportNeedsRows is set.
    ExportGrid(DBGridEh1, SaveDialog1, m_setup.exportNeedsRows ? m_setup.query : nullptr, m_setup.exportName,
               m_setup.exportCaption, QStringLiteral("导出数据成功！"));
}
