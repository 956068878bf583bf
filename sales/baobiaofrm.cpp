/*
 * Reports the takings recorded in 收款记录 per operator for a chosen period. Each menu action works
 * out a first and a last day and calls runPeriod. runPeriod reruns three shared DM1 queries with
 * the same two bound days: the per-operator sums shown in the left grid, every row shown in the
 * right grid, and the grand total. It also leaves the period's printed start and end in two hidden
 * edits. The print button reads the open queries and those edits into a TakingsReportData and
 * shows it in the preview.
 */
#include "sales/baobiaofrm.h"

#include "data/dm1frm.h"
#include "data/values.h"
#include "platform/dbgrideh.h"
#include "platform/environment.h"
#include "platform/guard.h"
#include "platform/keypreview.h"
#include "platform/reportprinter.h"
#include "platform/widgets.h"
#include "reports/baobiaoreport.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Days are stored as yyyy-MM-dd text, so a text range is a range of days.
const QString kPeriod = QStringLiteral(" FROM 收款记录 WHERE 日期 BETWEEN :first AND :last");
// Amounts summed as whole millionths: 0.1 + 0.2 gives 0.3.
const QString kSum = QStringLiteral("TOTAL(CAST(ROUND(金额 * 1000000) AS INTEGER)) / 1000000.0");

// Closes the query before replacing its SQL, then binds both days as text through data::dateText;
// every statement here uses the :first and :last names.
void runQuery(data::SharedQuery *q, const QString &sql, const QDate &first, const QDate &last)
{
    q->close();
    q->setSql(sql);
    q->bindValue(QStringLiteral(":first"), data::dateText(first));
    q->bindValue(QStringLiteral(":last"), data::dateText(last));
    q->open();
}

QString fieldText(const data::SharedQuery *q, const QVariantList &row, const QString &field)
{
    // QList::value gives an empty QVariant when the index falls outside the row, rather than
    // failing.
    return data::variantText(row.value(q->fieldIndex(field)));
}

} // namespace

Tbaobiao::Tbaobiao(QWidget *parent) : TChildForm(parent)
{
    setObjectName(QStringLiteral("baobiao"));
    placeAt(0, 200);
    setBorderIcons(Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);

    GroupBox1 = platform::named<QGroupBox>(this, "GroupBox1", QStringLiteral("查询条件"));
    DateTimePicker1 = platform::dateEdit(GroupBox1, "DateTimePicker1");
    DateTimePicker2 = platform::dateEdit(GroupBox1, "DateTimePicker2");
    RzMenuButton1 = platform::named<QToolButton>(GroupBox1, "RzMenuButton1");
    RzMenuButton1->setText(QStringLiteral("统计方式"));
    RzMenuButton1->setPopupMode(QToolButton::InstantPopup);
    PopupMenu1 = platform::named<QMenu>(RzMenuButton1, "PopupMenu1");
    auto entry = [this](const char *name, const QString &caption) {
        QAction *a = PopupMenu1->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    N11 = entry("N11", QStringLiteral("当天收款统计"));
    N21 = entry("N21", QStringLiteral("本月收款统计"));
    N2 = entry("N2", QStringLiteral("本年收款统计"));
    N1 = entry("N1", QStringLiteral("区间收款统计"));
    RzMenuButton1->setMenu(PopupMenu1);
    // The menu arrow is drawn inside the button: room for it beside the caption.
    RzMenuButton1->setMinimumWidth(RzMenuButton1->fontMetrics().horizontalAdvance(RzMenuButton1->text())
                                   + RzMenuButton1->style()->pixelMetric(QStyle::PM_MenuButtonIndicator) + 24);
    BitBtn3 = platform::pushButton(GroupBox1, "BitBtn3", QStringLiteral("打印(F2)"));
    BitBtn2 = platform::pushButton(GroupBox1, "BitBtn2", QStringLiteral("退出(ESC)"));
    // Edit101 and Edit102 stay hidden: runPeriod writes the period's start and end text into them,
    // and BitBtn3Click prints from them.
    Edit101 = platform::lineEdit(this, "Edit101");
    Edit102 = platform::lineEdit(this, "Edit102");
    Edit101->hide();
    Edit102->hide();
    auto *conditions = new QHBoxLayout(GroupBox1);
    conditions->addWidget(new QLabel(QStringLiteral("日期从"), GroupBox1));
    conditions->addWidget(DateTimePicker1);
    conditions->addWidget(new QLabel(QStringLiteral("到"), GroupBox1));
    conditions->addWidget(DateTimePicker2);
    conditions->addWidget(RzMenuButton1);
    conditions->addStretch();
    conditions->addWidget(BitBtn3);
    conditions->addWidget(BitBtn2);

    using platform::GridColumn;
    GroupBox2 = platform::named<QGroupBox>(this, "GroupBox2", QStringLiteral("操作员收款汇总报表"));
    DBGridEh1 = platform::named<platform::DBGridEh>(GroupBox2, "DBGridEh1");
    DBGridEh1->setColumns({
        GridColumn(QStringLiteral("经手人"), QStringLiteral("操作员")).footerLabel(QStringLiteral("总金额")),
        GridColumn(QStringLiteral("总金额"), QStringLiteral("金额")).footerSum(),
    });
    DBGridEh1->setFitColumns(true);
    DBGridEh1->setSortable(false);
    // The summary grid shows ADOQuery23, which runPeriod fills with the GROUP BY query.
    DBGridEh1->setSource(DM1->ADOQuery23);
    (new QVBoxLayout(GroupBox2))->addWidget(DBGridEh1);

    GroupBox3 = platform::named<QGroupBox>(this, "GroupBox3", QStringLiteral("收款明细"));
    DBGridEh2 = platform::named<platform::DBGridEh>(GroupBox3, "DBGridEh2");
    DBGridEh2->setColumns({
        GridColumn(QStringLiteral("经手人")).footerLabel(QStringLiteral("合计笔数")),
        GridColumn(QStringLiteral("类别")).footerCount(),
        GridColumn(QStringLiteral("日期"))
            .footerLabel(QStringLiteral("总金额"))
            .formatted([](const QVariant &v) { return data::showDate(data::variantText(v)); }),
        GridColumn(QStringLiteral("金额")).footerSum(),
    });
    DBGridEh2->setFitColumns(true);
    DBGridEh2->setSortable(false);
    DBGridEh2->setSource(DM1->ADOQuery24);
    (new QVBoxLayout(GroupBox3))->addWidget(DBGridEh2);

    auto *grids = new QHBoxLayout;
    // The summary and the details share the width 2 : 3.
    grids->addWidget(GroupBox2, 2);
    grids->addWidget(GroupBox3, 3);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addLayout(grids, 1);
    resize(760, 520);

    connect(N11, &QAction::triggered, this, platform::guarded(this, &Tbaobiao::N11Click));
    connect(N21, &QAction::triggered, this, platform::guarded(this, &Tbaobiao::N21Click));
    connect(N2, &QAction::triggered, this, platform::guarded(this, &Tbaobiao::N2Click));
    connect(N1, &QAction::triggered, this, platform::guarded(this, &Tbaobiao::N1Click));
    connect(BitBtn3, &QPushButton::clicked, this, platform::guarded(this, &Tbaobiao::BitBtn3Click));
    connect(BitBtn2, &QPushButton::clicked, this, platform::guarded(this, &Tbaobiao::BitBtn2Click));
    platform::clickOnKeys(this, {{Qt::Key_F2, BitBtn3}, {Qt::Key_Escape, BitBtn2}});
}

void Tbaobiao::FormShow()
{
    // Both grids' queries are closed so the window opens empty; nothing is fetched until a menu
    // action runs.
    DM1->ADOQuery23->close();
    DM1->ADOQuery24->close();
    DateTimePicker1->setDate(platform::today());
    DateTimePicker2->setDate(platform::today());
}

void Tbaobiao::runPeriod(const QDate &first, const QDate &last, const QString &startText, const QString &endText)
{
    // Sums 金额 per operator over the period. TOTAL gives 0.0 over no rows, and the division by
    // 1000000.0 keeps the fraction, where an integer division would drop it.
    runQuery(DM1->ADOQuery23, QStringLiteral("SELECT 经手人, %1 AS 总金额").arg(kSum) + kPeriod
                                  + QStringLiteral(" GROUP BY 经手人"),
             first, last);
    // Every row of the period, ordered by category, day and time.
    runQuery(DM1->ADOQuery24, QStringLiteral("SELECT *") + kPeriod + QStringLiteral(" ORDER BY 类别, 日期, 时间"),
             first, last);
    // The grand total over the same rows, read back as jine.
    runQuery(DM1->ADOQuery25, QStringLiteral("SELECT %1 AS jine").arg(kSum) + kPeriod, first, last);
    Edit101->setText(startText);
    Edit102->setText(endText);
}

void Tbaobiao::N11Click()
{
    // Today to today, so the BETWEEN covers one day.
    const QDate today = platform::now().date();
    runPeriod(today, today, QStringLiteral("当天"), QStringLiteral("当天"));
}

void Tbaobiao::N21Click()
{
    const QDate today = platform::now().date();
    const QDate first(today.year(), today.month(), 1);
    // The last day is the first of the next month less one day, which follows the month's length:
    // in a leap-year February, March 1 less a day is February 29.
    runPeriod(first, first.addMonths(1).addDays(-1), QStringLiteral("本月"), QStringLiteral("本月"));
}

void Tbaobiao::N2Click()
{
    const QDate today = platform::now().date();
    // The whole calendar year, January 1 to December 31.
    runPeriod(QDate(today.year(), 1, 1), QDate(today.year(), 12, 31), QStringLiteral("本年"), QStringLiteral("本年"));
}

void Tbaobiao::N1Click()
{
    // The days come straight from the pickers; a first day after the last matches no rows.
    const QDate first = DateTimePicker1->date();
    const QDate last = DateTimePicker2->date();
    runPeriod(first, last, data::showDate(data::dateText(first)), data::showDate(data::dateText(last)));
}

void Tbaobiao::BitBtn3Click()
{
    data::SharedQuery *summary = DM1->ADOQuery23;
    data::SharedQuery *detail = DM1->ADOQuery24;
    data::SharedQuery *total = DM1->ADOQuery25;
    // Printing needs a summary that is not at its end and at least one of summary and detail open;
    // otherwise the click does nothing.
    if (summary->eof() || !(summary->isOpen() || detail->isOpen()))
        return;
    reports::TakingsReportData d;
    d.startText = Edit101->text();
    d.endText = Edit102->text();
    // Summary lines are [operator, sum].
    summary->forEachRow([&](const QVariantList &row) {
        d.summary << QStringList{fieldText(summary, row, QStringLiteral("经手人")),
                                 fieldText(summary, row, QStringLiteral("总金额"))};
    });
    if (detail->isOpen())
        detail->forEachRow([&](const QVariantList &row) {
            d.details << QStringList{fieldText(detail, row, QStringLiteral("金额")),
                                     fieldText(detail, row, QStringLiteral("经手人")),
                                     fieldText(detail, row, QStringLiteral("类别")),
                                     data::showDate(fieldText(detail, row, QStringLiteral("日期"))),
                                     data::showTime(fieldText(detail, row, QStringLiteral("时间")))};
        });
    // The total is left empty when its query is closed.
    if (total->isOpen()) {
        total->first();
        d.total = total->text(QStringLiteral("jine"));
    }
    // The print time is taken now, when the preview is built.
    d.printedAt = platform::now();
    platform::previewReport(reports::takingsReport(d), this, true);
}

void Tbaobiao::BitBtn2Click() { closeForm(); }
