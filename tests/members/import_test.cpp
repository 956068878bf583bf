#include "data/dm1frm.h"
#include "members/daorufrm.h"
#include "members/xinhuiyuanfrm.h"
#include "platform/dbgrideh.h"
#include "platform/gridexport.h"
#include "platform/xlsreader.h"
#include "shell/mainfrm.h"
#include "tests/support/builders.h"
#include "tests/support/testapp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
const QStringList kAllHeaders = {
    QStringLiteral("卡号"),     QStringLiteral("会员卡类别"), QStringLiteral("会员姓名"),   QStringLiteral("积分"),
    QStringLiteral("卡内金额"), QStringLiteral("性别"),       QStringLiteral("证件类型"),   QStringLiteral("证件号码"),
    QStringLiteral("会员生日"), QStringLiteral("单位职业"),   QStringLiteral("地址"),       QStringLiteral("固定电话"),
    QStringLiteral("移动电话"), QStringLiteral("电子邮件"),   QStringLiteral("介绍人卡号"), QStringLiteral("介绍人姓名"),
    QStringLiteral("加入日期"), QStringLiteral("储值卡密码"), QStringLiteral("照片路径"),   QStringLiteral("备注")};

// A sheet row by header; headers not given are empty cells.
using SheetRow = QList<std::pair<QString, QVariant>>;
} // namespace

class ImportTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        platform::XlsSheet::setReaderProgram(QString::fromUtf8(XLSDUMP));
        platform::XlsSheet::setTimeLimit(10000);
        build::Member(u"1001"_s).type(u"储值卡"_s).name(u"张三"_s).points(10).balance(100).joined(u"2020-01-02"_s).add();
        createMain();
        QApplication::setActiveWindow(MAIN);
        MAIN->N29->trigger();
        hub = MAIN->findChild<Txinhuiyuan *>();
        ASSERT_NE(hub, nullptr);
    }

    // Writes a workbook through the program's own .xls export.
    QString workbook(const QStringList &headers, const QList<SheetRow> &rows)
    {
        platform::ExportTable t;
        t.titles = headers;
        t.forEachRow = [&](const platform::ExportTable::RowFn &fn) {
            for (const SheetRow &r : rows) {
                QVariantList cells(headers.size());
                for (const auto &[header, value] : r)
                    cells[headers.indexOf(header)] = value;
                fn(cells);
            }
        };
        const QString path = folder() + QStringLiteral("会员档案%1.xls").arg(++m_files);
        platform::exportToFile(platform::ExportFormat::Xls, t, path);
        return path;
    }

    // Opens the import from the hub, fills it and starts it; the dialog's result.
    int runImport(const QString &path, const QString &sheet = QStringLiteral("sheet1"))
    {
        int result = -1;
        onModal([&](QDialog *d) {
            auto *dlg = qobject_cast<Tdaoru *>(d);
            EXPECT_EQ(dlg, daoru);
            EXPECT_EQ(dlg->Edit1->text(), QStringLiteral("sheet1"));
            EXPECT_TRUE(dlg->Edit2->text().isEmpty());
            dlg->Edit2->setText(path);
            dlg->Edit1->setText(sheet);
            dlg->BitBtn1->click();
            stayedOpen = dlg->isVisible();
            return result = dlg->result();
        });
        hub->SpeedButton5->click();
        return result;
    }

    QVariant member(const QString &card, const QString &column)
    {
        return scalar(QStringLiteral("SELECT %1 FROM 会员卡信息 WHERE 卡号 = ?").arg(column), {card});
    }
    int members() { return scalar(QStringLiteral("SELECT COUNT(*) FROM 会员卡信息")).toInt(); }

    Txinhuiyuan *hub = nullptr;
    bool stayedOpen = false;
    int m_files = 0;
};

TEST_F(ImportTest, ImportsTheRowsWithTrimmedCardsDatesAndDefaults)
{
    // Headers in another order, with a column the import ignores.
    QStringList headers = kAllHeaders;
    std::reverse(headers.begin(), headers.end());
    headers.insert(3, QStringLiteral("其他"));
    const QString path = workbook(
        headers,
        {{{QStringLiteral("卡号"), QStringLiteral(" 3001 ")}, {QStringLiteral("会员卡类别"), QStringLiteral("储值卡")},
          {QStringLiteral("会员姓名"), QStringLiteral("赵一")}, {QStringLiteral("积分"), 12.5},
          {QStringLiteral("卡内金额"), QStringLiteral(" 88 ")}, {QStringLiteral("会员生日"), QStringLiteral("1985-7-9")},
          {QStringLiteral("加入日期"), QStringLiteral("2023/1/2")}, {QStringLiteral("储值卡密码"), QStringLiteral("123")},
          {QStringLiteral("照片路径"), QStringLiteral("photo/1.jpg")}, {QStringLiteral("备注"), QStringLiteral(" 老客户 ")},
          {QStringLiteral("其他"), QStringLiteral("x")}},
         {{QStringLiteral("卡号"), QStringLiteral("   ")}, {QStringLiteral("会员姓名"), QStringLiteral("无卡号")}},
         {},
         // A card number kept as a number cell, every optional value empty.
         {{QStringLiteral("卡号"), 3002}, {QStringLiteral("会员姓名"), QStringLiteral("赵二")}}});

    // Browse offers .xls files only; the hub's filter stays in force after the import.
    hub->ComboBox1->setCurrentIndex(1);
    hub->Edit1->setText(QStringLiteral("赵"));
    // The filter runs after the typing pause.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !hub->FilterTimer->isActive(); }));
    onFileDialog([&](platform::FileDialogRequest &r) {
        EXPECT_EQ(r.title, QStringLiteral("请选择相应的Excel文件"));
        EXPECT_EQ(r.filter, QStringLiteral("Excel(*.xls)|*.xls"));
        r.fileName = path;
        return true;
    });
    onModal([&](QDialog *d) {
        auto *dlg = qobject_cast<Tdaoru *>(d);
        dlg->SpeedButton1->click();
        EXPECT_EQ(dlg->Edit2->text(), path);
        dlg->Edit1->clear(); // an emptied sheet name reads "sheet1"
        dlg->BitBtn1->click();
        EXPECT_EQ(dlg->Edit1->text(), QStringLiteral("sheet1"));
        return dlg->result();
    });
    hub->SpeedButton5->click();

    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("从EXCEL批量导入会员档案成功!\n共导入2名会员。")});
    EXPECT_EQ(members(), 3);
    const QStringList columns = {QStringLiteral("会员卡类别"), QStringLiteral("会员姓名"), QStringLiteral("积分"),
                                 QStringLiteral("卡内金额"),   QStringLiteral("会员生日"), QStringLiteral("生日"),
                                 QStringLiteral("加入日期"),   QStringLiteral("储值卡密码"), QStringLiteral("照片"),
                                 QStringLiteral("备注"),       QStringLiteral("变卡"),     QStringLiteral("挂失标志")};
    QStringList first, second;
    for (const QString &c : columns) {
        first << member(QStringLiteral("3001"), c).toString();
        second << member(QStringLiteral("3002"), c).toString();
    }
    EXPECT_EQ(first, (QStringList{QStringLiteral("储值卡"), QStringLiteral("赵一"), QStringLiteral("12.5"),
                                  QStringLiteral("88"), QStringLiteral("1985-07-09"), QStringLiteral("7-9"),
                                  QStringLiteral("2023-01-02"), QStringLiteral("123"), QStringLiteral("photo/1.jpg"),
                                  QStringLiteral(" 老客户 "), QStringLiteral("0"), QStringLiteral("0")}));
    // No birthday or join date: today, so today's birthday reminder lists the member.
    EXPECT_EQ(second, (QStringList{QString(), QStringLiteral("赵二"), QStringLiteral("0"), QStringLiteral("0"),
                                   QStringLiteral("2024-03-05"), QStringLiteral("3-5"), QStringLiteral("2024-03-05"),
                                   QString(), QString(), QString(), QStringLiteral("0"), QStringLiteral("0")}));
    EXPECT_EQ(member(QStringLiteral("3001"), QStringLiteral("typeof(积分)")).toString(), QStringLiteral("real"));

    QStringList shown;
    for (int r = 0; r < hub->DBGridEh1->model()->rowCount(); ++r)
        shown << hub->DBGridEh1->model()->index(r, 0).data().toString();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("3001"), QStringLiteral("3002")}));
}

TEST_F(ImportTest, ErrorsStopAtTheirRowAndKeepTheRowsBefore)
{
    auto row = [](const QString &card, const QString &header = {}, const QVariant &value = {}) {
        SheetRow r{{QStringLiteral("卡号"), card}, {QStringLiteral("会员姓名"), QStringLiteral("某人")}};
        if (!header.isEmpty())
            r.append({header, value});
        return r;
    };
    struct Case {
        const char *what;
        QList<SheetRow> rows;
        QStringList headers;
        QString sheet;
        QString expected; // in the message
        QStringList imported;
    };
    QStringList noType = kAllHeaders;
    noType.removeAll(QStringLiteral("会员卡类别"));
    const Case cases[] = {
        {"bad points", {row(QStringLiteral("4001")), row(QStringLiteral("4002")),
                        row(QStringLiteral("4003"), QStringLiteral("积分"), QStringLiteral("12a")),
                        row(QStringLiteral("4004"))},
         kAllHeaders, QStringLiteral("sheet1"), QStringLiteral("第4行"), {QStringLiteral("4001"), QStringLiteral("4002")}},
        {"bad birthday", {row(QStringLiteral("4001")), row(QStringLiteral("4002"), QStringLiteral("会员生日"), QStringLiteral("1990-2-30"))},
         kAllHeaders, QStringLiteral("sheet1"), QStringLiteral("“1990-2-30”不是有效的日期"), {QStringLiteral("4001")}},
        {"bad join date", {row(QStringLiteral("4001"), QStringLiteral("加入日期"), QStringLiteral("昨天"))},
         kAllHeaders, QStringLiteral("sheet1"), QStringLiteral("“昨天”不是有效的日期"), {}},
        {"card held", {row(QStringLiteral("4001")), row(QStringLiteral("1001")), row(QStringLiteral("4002"))},
         kAllHeaders, QStringLiteral("sheet1"), QStringLiteral("卡号“1001”已经有会员使用"), {QStringLiteral("4001")}},
        {"card twice in the sheet", {row(QStringLiteral("4001")), row(QStringLiteral("4001 "))},
         kAllHeaders, QStringLiteral("sheet1"), QStringLiteral("第3行"), {QStringLiteral("4001")}},
        {"missing header", {row(QStringLiteral("4001"))}, noType, QStringLiteral("sheet1"),
         QStringLiteral("没有“会员卡类别”列"), {}},
        {"no such sheet", {row(QStringLiteral("4001"))}, kAllHeaders, QStringLiteral("会员'];--"),
         QStringLiteral("没有名为“会员'];--”的工作表"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        exec(QStringLiteral("DELETE FROM 会员卡信息 WHERE 卡号 <> '1001'"));
        clearMessages();
        const int result = runImport(workbook(c.headers, c.rows), c.sheet);
        EXPECT_NE(result, QDialog::Accepted);
        EXPECT_TRUE(stayedOpen);
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0].icon, platform::Icon::Error);
        EXPECT_TRUE(lastMessage().contains(c.expected)) << lastMessage().toStdString();
        QStringList imported;
        for (const QVariant &v : {member(QStringLiteral("4001"), QStringLiteral("卡号")),
                                  member(QStringLiteral("4002"), QStringLiteral("卡号")),
                                  member(QStringLiteral("4003"), QStringLiteral("卡号"))})
            if (!v.isNull())
                imported << v.toString();
        EXPECT_EQ(imported, c.imported);
        EXPECT_EQ(member(QStringLiteral("1001"), QStringLiteral("会员姓名")).toString(), QStringLiteral("张三"));
    }
}

// A path that names no file, or a folder, is told in Chinese before the
// reader runs; a file that is no workbook is the reader's to refuse.
TEST_F(ImportTest, FilesThatCannotBeReadAreRefused)
{
    QFile notExcel(folder() + QStringLiteral("会员.xls"));
    ASSERT_TRUE(notExcel.open(QIODevice::WriteOnly));
    notExcel.write("卡号,会员姓名\n5001,钱\n");
    notExcel.close();
    const QString missing = folder() + QStringLiteral("无.xls");
    const QString dir = folder() + QStringLiteral("backup");
    const struct {
        QString path, said;
    } cases[] = {
        {QStringLiteral("  "), QStringLiteral("请正确选择相关EXCEL文件的路径！")},
        {missing, QStringLiteral("找不到文件“%1”！请正确选择相关EXCEL文件的路径！").arg(missing)},
        {dir, QStringLiteral("“%1”是一个文件夹，不是EXCEL文件！请正确选择相关EXCEL文件的路径！").arg(dir)},
        {notExcel.fileName(), QStringLiteral("无法打开EXCEL文件")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        clearMessages();
        EXPECT_NE(runImport(c.path), QDialog::Accepted);
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_TRUE(lastMessage().startsWith(c.said)) << lastMessage().toStdString();
        if (c.path != notExcel.fileName()) {
            EXPECT_EQ(messages()[0].caption, QStringLiteral("警告"));
            EXPECT_EQ(messages()[0].icon, platform::Icon::Warning);
        }
    }
    EXPECT_EQ(members(), 1);
}

// The fixture was written by LibreOffice from members.fods beside it.
const QString kFixture = QString::fromUtf8(MEMBER_FIXTURES "/members.xls");

TEST_F(ImportTest, ImportsAWorkbookWrittenByLibreOffice)
{
    // Sheet "会员": titles in another order with a column the import ignores,
    // an empty text cell, a number kept as text, 11- and 18-digit numbers,
    // dates, a date-time, formulas, a note across shared-string records, a
    // two-line note, a row whose card number is blanks and an empty row.
    EXPECT_EQ(runImport(kFixture, QStringLiteral("会员")), QDialog::Accepted);
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("从EXCEL批量导入会员档案成功!\n共导入3名会员。")});
    EXPECT_EQ(members(), 4);
    const QStringList columns = {QStringLiteral("会员卡类别"), QStringLiteral("会员姓名"), QStringLiteral("积分"),
                                 QStringLiteral("卡内金额"),   QStringLiteral("证件号码"), QStringLiteral("会员生日"),
                                 QStringLiteral("生日"),       QStringLiteral("移动电话"), QStringLiteral("固定电话"),
                                 QStringLiteral("加入日期"),   QStringLiteral("储值卡密码"), QStringLiteral("照片")};
    auto values = [&](const QString &card) {
        QStringList v;
        for (const QString &c : columns)
            v << member(card, c).toString();
        return v;
    };
    EXPECT_EQ(values(QStringLiteral("3001")),
              (QStringList{QStringLiteral("储值卡"), QStringLiteral("赵一"), QStringLiteral("12.5"), QStringLiteral("88"),
                           QStringLiteral("110101198507090021"), QStringLiteral("1985-07-09"), QStringLiteral("7-9"),
                           QStringLiteral("13800138000"), QString(), QStringLiteral("2023-01-02"),
                           QStringLiteral("123"), QStringLiteral("photo/1.jpg")}));
    EXPECT_EQ(values(QStringLiteral("3002")),
              (QStringList{QStringLiteral("储值卡"), QStringLiteral("钱二"), QStringLiteral("10"), QStringLiteral("20"),
                           QString(), QStringLiteral("1990-12-31"), QStringLiteral("12-31"), QString(), QString(),
                           QStringLiteral("2022-06-30"), QString(), QString()}));
    EXPECT_EQ(values(QStringLiteral("3003")),
              (QStringList{QString(), QStringLiteral("孙三"), QStringLiteral("20"), QStringLiteral("0"), QString(),
                           QStringLiteral("2024-03-05"), QStringLiteral("3-5"), QString(), QStringLiteral("#12"),
                           QStringLiteral("2024-01-05"), QString(), QString()}));
    EXPECT_EQ(member(QStringLiteral("3001"), QStringLiteral("备注")).toString(), QString());
    EXPECT_EQ(member(QStringLiteral("3003"), QStringLiteral("备注")).toString(), QStringLiteral("第一行\n第二行"));
    QString note;
    for (int i = 0; i < 260; ++i)
        note += QStringLiteral("会员备注第%1段：澄枫会员管理系统导入测试。").arg(i);
    EXPECT_EQ(member(QStringLiteral("3002"), QStringLiteral("备注")).toString(), note);
}

TEST_F(ImportTest, WorkbookSheetsAndTheirMessages)
{
    struct Case {
        const char *what;
        QString sheet;
        QString expected; // the one message
    };
    // Run in turn on the same database.
    const Case cases[] = {
        {"emptied sheet name reads Sheet1", QString(), QStringLiteral("从EXCEL批量导入会员档案成功!\n共导入1名会员。")},
        {"an error at the fifth member keeps the four before it", QStringLiteral("第五行出错"),
         QStringLiteral("导入在工作表“第五行出错”第6行停止，此前各行已导入（4名会员）。\n"
                        "“会员生日”列的“1990-2-30”不是有效的日期！")},
        {"the same file again stops at its first member", QStringLiteral("第五行出错"),
         QStringLiteral("导入在工作表“第五行出错”第2行停止，此前各行已导入（0名会员）。\n"
                        "卡号“3201”已经有会员使用，不能重复导入！")},
        {"a sheet without its titles", QStringLiteral("无标题"),
         QStringLiteral("工作表“无标题”第1行的标题中没有“卡号”列，格式不正确，无法导入！")},
        {"a missing sheet", QStringLiteral("会员档案"), QStringLiteral("EXCEL文件中没有名为“会员档案”的工作表！")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clearMessages();
        runImport(kFixture, c.sheet);
        EXPECT_EQ(messageTexts(), QStringList{c.expected});
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(卡号) FROM (SELECT 卡号 FROM 会员卡信息 ORDER BY 卡号)")).toString(),
              QStringLiteral("1001,3101,3201,3202,3203,3204"));
    EXPECT_EQ(member(QStringLiteral("3101"), QStringLiteral("会员姓名")).toString(), QStringLiteral("小李"));
}

// The titles are a sheet's first row. An export of more than 65,535 members
// goes on in further sheets, each under the titles again: the import reads
// on from a full sheet into the next one with the same titles and says how
// many members came from which sheets. A sheet not full is a list of its
// own, and so is one under other titles. A stop names its sheet and the
// members already in.
TEST_F(ImportTest, TitlesAndAListOverSeveralSheets)
{
    struct Sheet {
        QString name;
        int titlesRow;
        QList<std::pair<int, QString>> members; // row, card number
        QString birthday = {};                  // of the last member
    };
    struct Case {
        const char *what;
        QList<Sheet> sheets;
        QString message;
        QString imported;
    };
    const QString footer = QStringLiteral("合计数量/积分/金额");
    const Sheet full{u"Sheet1"_s, 0, {{1, u"4001"_s}, {65535, u"4002"_s}}};
    const Sheet next{u"Sheet2"_s, 0, {{1, u"4003"_s}, {2, u"4004"_s}, {3, footer}}};
    const Case cases[] = {
        {"a full sheet goes on in the next",
         {full, next, {u"Sheet3"_s, 0, {{1, u"4005"_s}}}},
         u"从EXCEL批量导入会员档案成功!\n共从2个工作表导入4名会员：“Sheet1”2名，“Sheet2”2名。"_s,
         u"1001,4001,4002,4003,4004"_s},
        {"a stop in the next sheet",
         {full, {u"Sheet2"_s, 0, {{1, u"4003"_s}, {2, u"4004"_s}}, u"1990-2-30"_s}},
         u"导入在工作表“Sheet2”第3行停止，此前各行已导入（3名会员）。\n“会员生日”列的“1990-2-30”不是有效的日期！"_s,
         u"1001,4001,4002,4003"_s},
        {"a sheet not full", {{u"Sheet1"_s, 0, {{1, u"4001"_s}}}, next},
         u"从EXCEL批量导入会员档案成功!\n共导入1名会员。"_s, u"1001,4001"_s},
        {"other titles", {full, {u"说明"_s, 1, {{2, u"4003"_s}}}, next},
         u"从EXCEL批量导入会员档案成功!\n共导入2名会员。"_s, u"1001,4001,4002"_s},
        {"titles under an empty first row", {{u"Sheet1"_s, 1, {{2, u"4001"_s}}}},
         u"工作表“Sheet1”的第1行是空的：第1行应是各列的标题（卡号、会员姓名……），格式不正确，无法导入！"_s, u"1001"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        build::Workbook book;
        for (const Sheet &s : c.sheets) {
            std::vector<build::Workbook::Cell> cells;
            for (int i = 0; i < kAllHeaders.size(); ++i)
                cells.push_back({s.titlesRow, i, kAllHeaders[i]});
            for (const auto &[row, card] : s.members)
                cells.push_back({row, 0, card});
            if (!s.birthday.isEmpty())
                cells.push_back({s.members.back().first, 8, s.birthday});
            book.sheet(s.name, std::move(cells));
        }
        exec(QStringLiteral("DELETE FROM 会员卡信息 WHERE 卡号 <> '1001'"));
        clearMessages();
        runImport(book.write(folder() + QStringLiteral("long.xls")), QStringLiteral("Sheet1"));
        EXPECT_EQ(messageTexts(), QStringList{c.message});
        EXPECT_EQ(scalar(u"SELECT group_concat(卡号) FROM (SELECT 卡号 FROM 会员卡信息 ORDER BY 卡号)"_s).toString(),
                  c.imported);
    }
}

// The grid export's own workbook past 65,535 rows: its first sheet is full
// and the second starts under the titles again, so the import reads both.
TEST_F(ImportTest, TheExportsSecondSheetIsReadToo)
{
    QList<SheetRow> rows(65537);
    for (const int i : {0, 65534, 65535, 65536})
        rows[i] = {{QStringLiteral("卡号"), QString::number(5000 + i)}};
    EXPECT_EQ(runImport(workbook(kAllHeaders, rows)), QDialog::Accepted);
    EXPECT_EQ(messageTexts(),
              QStringList{u"从EXCEL批量导入会员档案成功!\n共从2个工作表导入4名会员：“Sheet1”2名，“Sheet2”2名。"_s});
    EXPECT_EQ(scalar(u"SELECT group_concat(卡号) FROM (SELECT 卡号 FROM 会员卡信息 ORDER BY 卡号)"_s).toString(),
              u"1001,5000,70534,70535,70536"_s);
}

// A reader that crashes, is killed (as by the kernel when memory runs out),
// hangs or writes nonsense: one error, nothing imported, and the program
// goes on to import the next file.
TEST_F(ImportTest, AReaderThatFailsImportsNothing)
{
    struct Case {
        const char *what;
        const char *script;
        QString expected;
        int limitMs = 10000;
    };
    const Case cases[] = {
        {"crash", "kill -SEGV $$", QStringLiteral("读取文件时出错，文件可能已损坏。")},
        {"killed", "kill -KILL $$", QStringLiteral("读取文件时出错，文件可能已损坏。")},
        {"sanitizer report", "echo '#sheet\tsheet1'; echo 'ERROR: AddressSanitizer' >&2; exit 1",
         QStringLiteral("读取文件时出错，文件可能已损坏。")},
        {"nonsense", "echo '卡号'", QStringLiteral("读取文件时出错，文件可能已损坏。")},
        {"hang", "exec sleep 30", QStringLiteral("读取文件超时，文件可能已损坏。"), 1500},
        {"refusal", "echo 'xlsdump: 工作簿设有打开密码' >&2; exit 2", QStringLiteral("工作簿设有打开密码")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        platform::XlsSheet::setTimeLimit(c.limitMs);
        const QString reader = folder() + QStringLiteral("reader.sh");
        QFile script(reader);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write("#!/bin/sh\n");
        script.write(c.script);
        script.write("\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        platform::XlsSheet::setReaderProgram(reader);
        clearMessages();
        EXPECT_NE(runImport(kFixture, QStringLiteral("会员")), QDialog::Accepted);
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(messageTexts(),
                  QStringList{QStringLiteral("无法打开EXCEL文件“%1”！\n%2").arg(kFixture, c.expected)});
        EXPECT_EQ(messages().front().icon, platform::Icon::Error);
        EXPECT_EQ(members(), 1);
    }
    platform::XlsSheet::setReaderProgram(folder() + QStringLiteral("无此程序"));
    clearMessages();
    runImport(kFixture, QStringLiteral("会员"));
    EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("无法打开EXCEL文件"))) << lastMessage().toStdString();
    EXPECT_EQ(members(), 1);

    platform::XlsSheet::setReaderProgram(QString::fromUtf8(XLSDUMP));
    clearMessages();
    EXPECT_EQ(runImport(kFixture, QStringLiteral("Sheet1")), QDialog::Accepted);
    EXPECT_EQ(members(), 2);
}

// A number that a replacement retired or that another member's bill still
// names is not imported: the import stops at its row, as for a number a
// member holds.
TEST_F(ImportTest, NumbersWithBillsOrRetiredStopTheImport)
{
    build::Journal().card(QStringLiteral("4009")).doc(QStringLiteral("0000000007")).points(5)
        .reason(QStringLiteral("购物消费")).add();
    build::Replacement(QStringLiteral("4008"), QStringLiteral("1001")).add();
    const struct {
        const char *card, *message;
    } cases[] = {
        {"4009", "导入在工作表“Sheet1”第3行停止，此前各行已导入（1名会员）。\n卡号“4009”：此卡号下还有积分增减记录，不能使用！"},
        {"4008", "导入在工作表“Sheet1”第3行停止，此前各行已导入（1名会员）。\n卡号“4008”：此卡号已经被更换，不能使用！"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.card);
        exec(QStringLiteral("DELETE FROM 会员卡信息 WHERE 卡号 <> '1001'"));
        clearMessages();
        const QString path = workbook(kAllHeaders, {{{QStringLiteral("卡号"), QStringLiteral("4001")}},
                                                    {{QStringLiteral("卡号"), QString::fromLatin1(c.card)}},
                                                    {{QStringLiteral("卡号"), QStringLiteral("4002")}}});
        EXPECT_NE(runImport(path), QDialog::Accepted);
        EXPECT_EQ(messageTexts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(卡号) FROM (SELECT 卡号 FROM 会员卡信息 ORDER BY 卡号)"))
                      .toString(),
                  QStringLiteral("1001,4001"));
    }
}

// An empty cell is stored as the empty text wherever it stands in its row:
// a NULL would drop the member out of the hub's filter on that column.
TEST_F(ImportTest, EmptyCellsAreTheEmptyText)
{
    const QString path = workbook(
        kAllHeaders, {{{QStringLiteral("卡号"), QStringLiteral("5001")}, {QStringLiteral("会员姓名"), QStringLiteral("前")}},
                      {{QStringLiteral("卡号"), QStringLiteral("5002")}, {QStringLiteral("备注"), QStringLiteral("后")}}});
    ASSERT_EQ(runImport(path), QDialog::Accepted);
    const QStringList texts = {QStringLiteral("会员卡类别"), QStringLiteral("会员姓名"),   QStringLiteral("性别"),
                               QStringLiteral("证件类型"),   QStringLiteral("证件号码"),   QStringLiteral("单位职业"),
                               QStringLiteral("地址"),       QStringLiteral("固定电话"),   QStringLiteral("移动电话"),
                               QStringLiteral("电子邮件"),   QStringLiteral("介绍人卡号"), QStringLiteral("介绍人姓名"),
                               QStringLiteral("储值卡密码"), QStringLiteral("照片"),       QStringLiteral("备注")};
    for (const QString &card : {QStringLiteral("5001"), QStringLiteral("5002")})
        for (const QString &column : texts)
            EXPECT_EQ(member(card, QStringLiteral("typeof(%1)").arg(column)).toString(), QStringLiteral("text"))
                << card.toStdString() << " " << column.toStdString();
}

// A shop moving to a new computer exports its members from the hub and
// imports the file into the new shop: every member's field the export
// writes comes back as it was, the loss flag and 自动升级 included, so a lost
// stored-value card stays lost. The export has no 储值卡密码, 照片路径 or 备注
// (a card password never leaves the program): before anything is written
// the operator is told which columns are missing and what they will hold,
// and No imports nothing. The export's footer row is no member.
TEST_F(ImportTest, TheHubsOwnExportComesBackInANewShop)
{
    using build::Member;
    exec(u"UPDATE 会员卡信息 SET 会员生日 = '1979-02-28', 生日 = '2-28'"_s);
    Member(u"1002"_s).type(u"金卡"_s).name(u"李四"_s).points(20.5).balance(0).sex(u"女"_s).birthday(u"1990-12-31"_s)
        .birthdayMonthDay(u"12-31"_s).joined(u"2021-06-30"_s).mobile(u"13800138000"_s).password(u"123"_s)
        .introducer(u"1001"_s).col(u"介绍人姓名"_s, u"张三"_s).follows(true).col(u"地址"_s, u"某市\n某路\t1号"_s)
        .col(u"备注"_s, u"老客户"_s).col(u"照片"_s, u"/photos/1002.jpg"_s).add();
    Member(u"1003"_s).type(u"储值卡"_s).name(u"王五"_s).points(12.35).balance(1234567.89).lost()
        .password(u"888"_s).birthday(u"2000-02-29"_s).birthdayMonthDay(u"2-29"_s).joined(u"2024-03-01"_s)
        .col(u"证件类型"_s, u"身份证"_s).col(u"证件号码"_s, u"110101200002291234"_s).col(u"单位职业"_s, u"教师"_s)
        .col(u"固定电话"_s, u"010-12345678"_s).col(u"电子邮件"_s, u"w@example.com"_s).col(u"备注"_s, u"挂失未补"_s).add();
    Member(u"#0004"_s).name(u"=1+1"_s).points(-3).balance(0.01).birthday(u"1985-07-09"_s).birthdayMonthDay(u"7-9"_s)
        .joined(u"2019-10-01"_s).add();
    // Every column of the member table, an empty one as the empty text: the
    // import stores an empty cell so.
    const QString columns = scalar(u"SELECT group_concat('coalesce(' || name || ', '''')', ' || ''|'' || ') "
                                   u"FROM pragma_table_info('会员卡信息')"_s)
                                .toString();
    auto table = [&] {
        return scalar(u"SELECT group_concat(line, char(10)) FROM (SELECT %1 AS line FROM 会员卡信息 ORDER BY 卡号)"_s
                          .arg(columns))
            .toString();
    };
    const QString exported = folder() + QStringLiteral("members.xls");
    DM1->ADOQuery1->reopen(); // the hub's grid, which the export writes
    chooseFile(exported, 5);
    hub->SpeedButton7->click();
    ASSERT_EQ(messageTexts(), QStringList{QStringLiteral("导出数据成功！")});
    // What the new shop gets: the same rows without those three columns.
    exec(u"UPDATE 会员卡信息 SET 储值卡密码 = '', 照片 = '', 备注 = ''"_s);
    const QString before = table();
    exec(QStringLiteral("DELETE FROM 会员卡信息"));

    for (const platform::Answer a : {platform::Answer::No, platform::Answer::Yes}) {
        clearMessages();
        answer(a);
        EXPECT_EQ(runImport(exported) == QDialog::Accepted, a == platform::Answer::Yes);
        ASSERT_FALSE(messages().empty());
        const platform::Message &question = messages().front();
        EXPECT_EQ(question.caption, QStringLiteral("询问"));
        EXPECT_EQ(question.icon, platform::Icon::Question);
        EXPECT_EQ(question.buttons, platform::Buttons::YesNo);
        EXPECT_TRUE(question.text.startsWith(QStringLiteral("工作表“Sheet1”中没有以下各列，导入的会员这几项都将为空：\n"
                                                             "储值卡密码（为空：需要密码的储值卡不输密码也能付款）\n"
                                                             "照片路径（为空：没有照片）\n备注（为空）\n")))
            << question.text.toStdString();
        if (a == platform::Answer::No) {
            EXPECT_EQ(messages().size(), 1u);
            EXPECT_TRUE(stayedOpen);
            EXPECT_EQ(members(), 0);
        }
    }
    EXPECT_EQ(messageTexts().mid(1), QStringList{QStringLiteral("从EXCEL批量导入会员档案成功!\n共导入4名会员。")});
    EXPECT_EQ(table(), before);
    EXPECT_EQ(member(u"1003"_s, u"挂失标志"_s).toInt(), 1);
}

// The sample workbook of the program folder, made by maketemplate with the
// program's own XLS writer, has every title the import reads: importing it
// as shipped succeeds and adds nobody. A copy the shop filled in is kept.
TEST_F(ImportTest, TheProgramFoldersTemplateHasTheColumnsTheImportReads)
{
    QProcess tool;
    tool.start(QString::fromUtf8(MAKETEMPLATE), {folder()});
    ASSERT_TRUE(tool.waitForFinished(30000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    const QString sample = folder() + QStringLiteral("会员档案.xls");
    ASSERT_TRUE(QFile::exists(sample));
    EXPECT_EQ(runImport(sample), QDialog::Accepted);
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("从EXCEL批量导入会员档案成功!\n共导入0名会员。")});
    EXPECT_EQ(members(), 1);

    QFile::remove(sample);
    QFile::copy(workbook(kAllHeaders, {{{u"卡号"_s, u"5001"_s}}}), sample);
    const QByteArray filled = [&] {
        QFile f(sample);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    tool.start(QString::fromUtf8(MAKETEMPLATE), {folder()});
    ASSERT_TRUE(tool.waitForFinished(30000));
    QFile f(sample);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), filled);
}

// A crafted workbook (a wide sparse sheet listed four times) is refused with
// a clear message before the program holds it, and nothing is imported; the
// member sheet of the same file imports, the wide ones never read.
TEST_F(ImportTest, ACraftedWorkbookIsRefusedWithAClearMessage)
{
    const QString crafted = build::wideSparseWorkbook(4).write(folder() + QStringLiteral("crafted.xls"));
    EXPECT_NE(runImport(crafted, QStringLiteral("宽表")), QDialog::Accepted);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].icon, platform::Icon::Error);
    EXPECT_TRUE(lastMessage().contains(QStringLiteral("工作表“宽表”超过"))) << lastMessage().toStdString();
    EXPECT_TRUE(lastMessage().contains(QStringLiteral("太大，无法导入"))) << lastMessage().toStdString();
    EXPECT_EQ(members(), 1);

    clearMessages();
    EXPECT_EQ(runImport(crafted), QDialog::Accepted);
    EXPECT_EQ(member(u"9000001"_s, u"会员姓名"_s).toString(), QStringLiteral("钱一"));
}

// A reader that takes long shows the progress dialog, titled as the import,
// and its "取消" stops the reading: nothing imported, no message, the dialog
// stays open for another file.
TEST_F(ImportTest, TheReadingShowsProgressAndCanBeStopped)
{
    const QString reader = folder() + QStringLiteral("slow.sh");
    QFile script(reader);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nexec sleep 30\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    platform::XlsSheet::setReaderProgram(reader);

    QString caption;
    bool hadCancel = false;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<QProgressDialog *>(w); p && p->isVisible()) {
                caption = p->windowTitle();
                hadCancel = p->findChild<QPushButton *>() != nullptr;
                p->cancel();
            }
    });
    poll.start();
    QElapsedTimer clock;
    clock.start();
    EXPECT_NE(runImport(kFixture, QStringLiteral("会员")), QDialog::Accepted);
    EXPECT_LT(clock.elapsed(), 9000); // stopped, not timed out
    EXPECT_EQ(caption, QStringLiteral("导入会员档案"));
    EXPECT_TRUE(hadCancel);
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(messages().empty()) << lastMessage().toStdString();
    EXPECT_EQ(members(), 1);
}
