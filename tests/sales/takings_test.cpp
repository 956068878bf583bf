/*
 * Drives the Tbaobiao window over a fixed set of takings rows. It checks the per-operator sums,
 * detail rows and footers for each period entry, the report preview the F2 key opens, the Excel
 * file saved from that preview, and that sums of many 0.1 amounts stay exact. The fixture opens
 * the window through MAIN's N17 entry. Each test picks a period first, because the grids and the
 * printed list only fill after a period is chosen. A preview is read by scripting the modal dialog
 * before the key or button opens it.
 */
#include "data/dm1frm.h"
#include "platform/dbgrideh.h"
#include "platform/reportprinter.h"
#include "sales/baobiaofrm.h"
#include "shell/mainfrm.h"
#include "tests/support/builders.h"
#include "tests/support/testapp.h"

#include <QAction>
#include <QApplication>
#include <freexl.h>

using platform::BandKind;

// Each test starts from a fresh main window and the same ten takings rows.
class TakingsTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        createMain();
        QApplication::setActiveWindow(MAIN);
        // The clock stands at 2024-03-05 10:30.
        const struct {
            double amount;
            const char *day, *time, *kind, *who;
        } rows[] = {
            {100, "2024-03-05", "09:00:00", "现金", "张三"},
            {0.1, "2024-03-05", "09:10:00", "充值", "李四"},
            {0.2, "2024-03-05", "09:20:00", "充值", "李四"},
            {-30, "2024-03-05", "09:30:00", "现金", "张三"}, // a redemption's cash back
            {50, "2024-03-04", "18:00:00", "现金", "张三"},
            {20, "2024-03-31", "12:00:00", "充值", "王五"},
            {7, "2024-02-29", "12:00:00", "现金", "李四"},
            {8, "2024-12-31", "23:59:59", "现金", "王五"},
            {9, "2023-03-05", "10:00:00", "现金", "张三"},
            {11, "2025-01-01", "00:00:00", "现金", "张三"},
        };
        // The rows hit the period edges: 02-29, 03-31 and 12-31 of 2024 lie inside the year, while
        // the 2023 and 2025 rows lie outside every period.
        for (const auto &r : rows)
            build::Takings(r.amount).date(QString::fromUtf8(r.day)).time(QString::fromUtf8(r.time))
                .kind(QString::fromUtf8(r.kind)).by(QString::fromUtf8(r.who)).add();
        // N17 opens the window, which is then found among MAIN's children by its type.
        MAIN->N17->trigger();
        w = MAIN->findChild<Tbaobiao *>();
        ASSERT_NE(w, nullptr);
    }
    // The summary grid as shown: "operator=sum", sorted.
    QStringList summary() const
    {
        QStringList out;
        auto *m = w->DBGridEh1->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 0).data().toString() + u'=' + m->index(r, 1).data().toString();
        // Sorted because the tests do not rely on the grid's row order.
        out.sort();
        return out;
    }
    // Row count of the detail grid.
    int details() const { return w->DBGridEh2->model()->rowCount(); }
    // Previews the report and gives it back.
    platform::Report previewed()
    {
        platform::Report shown;
        // The handler must be queued before F2 so that it answers the preview dialog; it keeps a
        // copy of the report and rejects the dialog to close it.
        onModal([&](QDialog *d) {
            auto *preview = qobject_cast<platform::ReportPreview *>(d);
            EXPECT_NE(preview, nullptr);
            if (preview)
                shown = preview->report();
            return int(QDialog::Rejected);
        });
        pressKey(w, Qt::Key_F2);
        // No handler left pending shows that the preview really opened.
        EXPECT_EQ(pendingModals(), 0);
        return shown;
    }

    Tbaobiao *w = nullptr;
};

// Each period sums per operator over its whole days; the cash back lowers its
// operator's sum; the total is exact (0.1 + 0.2 is 0.3).
TEST_F(TakingsTest, PeriodsSumPerOperator)
{
    // Before any entry is chosen the picker shows the clock's day and neither query is open.
    EXPECT_EQ(w->DateTimePicker1->date(), QDate(2024, 3, 5));
    EXPECT_FALSE(DM1->ADOQuery23->isOpen());
    EXPECT_FALSE(DM1->ADOQuery24->isOpen());

    // Today: 张三 100 - 30 = 70, 李四 0.1 + 0.2 = 0.3, 4 rows, 70.3. The month adds 50 for 张三 and 20
    // for 王五: 6 rows, 140.3. The year adds 7 for 李四 and 8 for 王五: 8 rows, 155.3.
    const struct {
        QAction *entry;
        QStringList sums;
        int rows;
        const char *total, *label;
    } cases[] = {
        {w->N11, {QStringLiteral("张三=70"), QStringLiteral("李四=0.3")}, 4, "70.3", "当天"},
        {w->N21, {QStringLiteral("张三=120"), QStringLiteral("李四=0.3"), QStringLiteral("王五=20")}, 6, "140.3", "本月"},
        {w->N2,
         {QStringLiteral("张三=120"), QStringLiteral("李四=7.3"), QStringLiteral("王五=28")},
         8,
         "155.3",
         "本年"},
    };
    for (const auto &c : cases) {
        c.entry->trigger();
        EXPECT_EQ(summary(), c.sums) << c.label;
        EXPECT_EQ(details(), c.rows) << c.label;
        // Every total is checked in both grids' footers and in the jine field of ADOQuery25;
        // footer 1 of the detail grid holds the row count.
        EXPECT_EQ(w->DBGridEh1->footerText(1), QString::fromUtf8(c.total)) << c.label;
        EXPECT_EQ(w->DBGridEh2->footerText(1), QString::number(c.rows)) << c.label;
        EXPECT_EQ(w->DBGridEh2->footerText(3), QString::fromUtf8(c.total)) << c.label;
        EXPECT_EQ(DM1->ADOQuery25->text(QStringLiteral("jine")), QString::fromUtf8(c.total)) << c.label;
        EXPECT_EQ(w->Edit101->text(), QString::fromUtf8(c.label));
        EXPECT_EQ(w->Edit102->text(), QString::fromUtf8(c.label));
    }

    // A range includes both of its days.
    w->DateTimePicker1->setDate(QDate(2024, 2, 29));
    w->DateTimePicker2->setDate(QDate(2024, 3, 4));
    // N1 takes the range from the two pickers.
    w->N1->trigger();
    EXPECT_EQ(summary(), (QStringList{QStringLiteral("张三=50"), QStringLiteral("李四=7")}));
    EXPECT_EQ(w->Edit101->text(), QStringLiteral("2024-02-29"));
    EXPECT_EQ(w->Edit102->text(), QStringLiteral("2024-03-04"));
    w->DateTimePicker1->setDate(QDate(2024, 12, 31));
    w->DateTimePicker2->setDate(QDate(2024, 12, 31));
    w->N1->trigger();
    // The row at 23:59:59 still counts toward its day.
    EXPECT_EQ(summary(), QStringList{QStringLiteral("王五=8")});
    // Reversed days: nothing.
    w->DateTimePicker1->setDate(QDate(2024, 3, 5));
    w->DateTimePicker2->setDate(QDate(2024, 3, 4));
    w->N1->trigger();
    EXPECT_TRUE(summary().isEmpty());
    EXPECT_EQ(details(), 0);
}

// The preview shows the A4 list: title, the period after both date labels,
// one line per operator and per row, the total, and page numbers.
TEST_F(TakingsTest, PrintPreviewsTheList)
{
    w->N2->trigger();
    // Taken after the year entry, so the expected figures are the year's: three operators, eight
    // rows, 155.3.
    const platform::Report r = previewed();
    EXPECT_EQ(r.title, QStringLiteral("操作人员收款报表"));
    // An A4 page in millimetres with a 15 mm left margin.
    EXPECT_DOUBLE_EQ(r.page.width, 210);
    EXPECT_DOUBLE_EQ(r.page.length, 297);
    EXPECT_DOUBLE_EQ(r.page.margins.left(), 15);
    EXPECT_EQ(r.texts(BandKind::Title), QStringList{QStringLiteral("操作人员收款报表")});
    EXPECT_EQ(r.valueAfter(QStringLiteral("开始日期:")), QStringLiteral("本年"));
    EXPECT_EQ(r.valueAfter(QStringLiteral("结束日期:")), QStringLiteral("本年"));
    EXPECT_EQ(r.valueAfter(QStringLiteral("合计金额")), QStringLiteral("155.3"));
    const QStringList headers = r.texts(BandKind::Header);
    for (const char *t : {"汇总报表", "序号", "操作人员", "收款金额", "明细报表", "类别", "时间"})
        EXPECT_TRUE(headers.contains(QString::fromUtf8(t))) << t;
    const auto lines = r.bandsOf(BandKind::Line);
    // The three operator lines come first, then the eight detail lines.
    ASSERT_EQ(lines.size(), 3 + 8);
    QStringList operators;
    // Item 1 of an operator line holds the name and item 2 the sum; they are sorted because their
    // order is not fixed.
    for (int i = 0; i < 3; ++i)
        operators << lines[i]->items[1].text + u'=' + lines[i]->items[2].text;
    operators.sort();
    EXPECT_EQ(operators, (QStringList{QStringLiteral("张三=120"), QStringLiteral("李四=7.3"), QStringLiteral("王五=28")}));
    // Detail rows: number, amount, operator, kind, day, time; ordered by kind, then day.
    QStringList first;
    for (const auto &item : lines[3]->items)
        first << item.text;
    EXPECT_EQ(first, (QStringList{QStringLiteral("1"), QStringLiteral("0.1"), QStringLiteral("李四"),
                                  QStringLiteral("充值"), QStringLiteral("2024-03-05"), QStringLiteral("09:10:00")}))
        << first.join(u',').toStdString();
    const QStringList footer = r.texts(BandKind::PageFooter);
    ASSERT_EQ(footer.size(), 2);
    // The first footer item is the clock's time; the second keeps the page placeholders, not
    // resolved numbers.
    EXPECT_EQ(footer[0], QStringLiteral("2024-03-05 10:30:00"));
    EXPECT_EQ(footer[1], platform::kPageNumber + QStringLiteral(" of ") + platform::kPageCount);
    EXPECT_EQ(r.pageCount(), 1);

    // The same day in both pickers prints that date twice.
    w->N1->trigger();
    const platform::Report day = previewed();
    EXPECT_EQ(day.valueAfter(QStringLiteral("开始日期:")), QStringLiteral("2024-03-05"));
    EXPECT_EQ(day.valueAfter(QStringLiteral("结束日期:")), QStringLiteral("2024-03-05"));
    // Two operators, 张三 and 李四, and the day's four rows.
    EXPECT_EQ(day.bandsOf(BandKind::Line).size(), 2 + 4);
}

// Nothing prints before a period is chosen or for a period without takings;
// Esc closes the window.
TEST_F(TakingsTest, NothingToPrintAndEscCloses)
{
    // No handler is queued here, so a preview opening before a period is chosen would fail the
    // test.
    pressKey(w, Qt::Key_F2); // an unscripted preview would fail the test
    w->DateTimePicker1->setDate(QDate(2020, 1, 1));
    w->DateTimePicker2->setDate(QDate(2020, 1, 31));
    w->N1->trigger();
    EXPECT_TRUE(summary().isEmpty());
    // The button prints the same list: for the empty period it opens nothing and shows no message.
    w->BitBtn3->click();
    EXPECT_TRUE(messages().empty());
    pressKey(w, Qt::Key_Escape);
    // The closed window is deleted later, so the posted deletions run before it is looked up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(MAIN->findChildWindow(QStringLiteral("操作人员收款报表")), nullptr);
}

// A thousand takings of 0.1 sum to 100, not 99.9999999999986, in the grids
// and in the report's total.
TEST_F(TakingsTest, SumsAreExact)
{
    // A thousand rows of 0.1 on a day apart from the fixture's rows; summed as plain doubles they
    // would come to 99.9999999999986.
    exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                        "INSERT INTO 收款记录 (金额, 日期, 时间, 类别, 经手人) "
                        "SELECT 0.1, '2020-06-01', '08:00:00', '现金', '赵六' FROM n"));
    w->DateTimePicker1->setDate(QDate(2020, 6, 1));
    w->DateTimePicker2->setDate(QDate(2020, 6, 1));
    w->N1->trigger();
    EXPECT_EQ(summary(), QStringList{QStringLiteral("赵六=100")});
    EXPECT_EQ(w->DBGridEh2->footerText(3), QStringLiteral("100"));
    // The printed total must be exact as well as the grids' totals.
    EXPECT_EQ(previewed().valueAfter(QStringLiteral("合计金额")), QStringLiteral("100"));
}

// The preview saves the list as an Excel workbook: one row per line of the
// report, amounts as numbers.
TEST_F(TakingsTest, PreviewSavesTheListAsXls)
{
    w->N11->trigger();
    const QString file = folder() + QStringLiteral("takings");
    // Answers the save dialog with this name; the saved file gets .xls appended, as the open below
    // expects.
    chooseFile(file, 1);
    onModal([](QDialog *d) {
        auto *preview = qobject_cast<platform::ReportPreview *>(d);
        EXPECT_NE(preview, nullptr);
        // The action may be missing, so it is checked before being triggered.
        if (preview && preview->saveXlsAction())
            preview->saveXlsAction()->trigger();
        return int(QDialog::Rejected);
    });
    w->BitBtn3->click();
    // No handler left pending shows that the preview opened and the save ran.
    ASSERT_EQ(pendingModals(), 0);

    const void *h = nullptr;
    ASSERT_EQ(freexl_open((file + QStringLiteral(".xls")).toLocal8Bit().constData(), &h), FREEXL_OK);
    // The list is expected on the first worksheet.
    ASSERT_EQ(freexl_select_active_worksheet(h, 0), FREEXL_OK);
    unsigned int rows = 0;
    unsigned short columns = 0;
    freexl_worksheet_dimensions(h, &rows, &columns);
    QStringList lines;
    for (unsigned int r = 0; r < rows; ++r) {
        QStringList cells;
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue v;
            freexl_get_cell_value(h, r, c, &v);
            // Whole numbers and doubles are written as numbers, the latter with 15 significant
            // digits so 0.1 reads back as 0.1; empty cells add nothing, so a line's fields carry
            // no blanks.
            if (v.type == FREEXL_CELL_INT)
                cells << QString::number(v.value.int_value);
            else if (v.type == FREEXL_CELL_DOUBLE)
                cells << QString::number(v.value.double_value, 'g', 15);
            else if (v.type == FREEXL_CELL_TEXT || v.type == FREEXL_CELL_SST_TEXT)
                cells << QString::fromUtf8(v.value.text_value);
        }
        lines << cells.join(u'|');
    }
    freexl_close(h);
    EXPECT_EQ(lines.value(0), QStringLiteral("操作人员收款报表"));
    EXPECT_TRUE(lines.contains(QStringLiteral("汇总报表|开始日期:|当天|结束日期:|当天"))) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("合计金额|70.3"))) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("1|0.1|李四|充值|2024-03-05|09:10:00"))) << lines.join(u'\n').toStdString();
    // The sheet holds 12 non-empty lines in all for the day's list.
    EXPECT_EQ(lines.size(), 1 + 2 + 2 + 3 + 4);
}
