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
#include <QFile>
#include <QTest>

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
        platform::XlsWorkbook::setReaderProgram(QString::fromUtf8(XLSDUMP));
        platform::XlsWorkbook::setTimeLimit(10000);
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

    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("从EXCEL批量导入会员档案成功!")});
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
    QStringList noNote = kAllHeaders;
    noNote.removeAll(QStringLiteral("备注"));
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
        {"missing header", {row(QStringLiteral("4001"))}, noNote, QStringLiteral("sheet1"),
         QStringLiteral("没有“备注”列"), {}},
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

TEST_F(ImportTest, FilesThatCannotBeReadAreRefused)
{
    QFile notExcel(folder() + QStringLiteral("会员.xls"));
    ASSERT_TRUE(notExcel.open(QIODevice::WriteOnly));
    notExcel.write("卡号,会员姓名\n5001,钱\n");
    notExcel.close();
    for (const QString &path : {QStringLiteral("  "), notExcel.fileName(), folder() + QStringLiteral("无.xls")}) {
        clearMessages();
        EXPECT_NE(runImport(path), QDialog::Accepted);
        ASSERT_EQ(messages().size(), 1u);
        if (path.trimmed().isEmpty()) {
            EXPECT_EQ(messages()[0].text, QStringLiteral("请正确选择相关EXCEL文件的路径！"));
            EXPECT_EQ(messages()[0].caption, QStringLiteral("警告"));
            EXPECT_EQ(messages()[0].icon, platform::Icon::Warning);
        } else {
            EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("无法打开EXCEL文件"))) << lastMessage().toStdString();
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
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("从EXCEL批量导入会员档案成功!")});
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
        {"emptied sheet name reads Sheet1", QString(), QStringLiteral("从EXCEL批量导入会员档案成功!")},
        {"an error at the fifth member keeps the four before it", QStringLiteral("第五行出错"),
         QStringLiteral("导入在工作表第6行停止，此前各行已导入。\n“会员生日”列的“1990-2-30”不是有效的日期！")},
        {"the same file again stops at its first member", QStringLiteral("第五行出错"),
         QStringLiteral("导入在工作表第2行停止，此前各行已导入。\n卡号“3201”已经有会员使用，不能重复导入！")},
        {"a sheet without its titles", QStringLiteral("无标题"),
         QStringLiteral("工作表“无标题”中没有“卡号”列，格式不正确，无法导入！")},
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
        platform::XlsWorkbook::setTimeLimit(c.limitMs);
        const QString reader = folder() + QStringLiteral("reader.sh");
        QFile script(reader);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write("#!/bin/sh\n");
        script.write(c.script);
        script.write("\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        platform::XlsWorkbook::setReaderProgram(reader);
        clearMessages();
        EXPECT_NE(runImport(kFixture, QStringLiteral("会员")), QDialog::Accepted);
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(messageTexts(),
                  QStringList{QStringLiteral("无法打开EXCEL文件“%1”！\n%2").arg(kFixture, c.expected)});
        EXPECT_EQ(messages().front().icon, platform::Icon::Error);
        EXPECT_EQ(members(), 1);
    }
    platform::XlsWorkbook::setReaderProgram(folder() + QStringLiteral("无此程序"));
    clearMessages();
    runImport(kFixture, QStringLiteral("会员"));
    EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("无法打开EXCEL文件"))) << lastMessage().toStdString();
    EXPECT_EQ(members(), 1);

    platform::XlsWorkbook::setReaderProgram(QString::fromUtf8(XLSDUMP));
    clearMessages();
    EXPECT_EQ(runImport(kFixture, QStringLiteral("Sheet1")), QDialog::Accepted);
    EXPECT_EQ(members(), 2);
}

// A number that a replacement retired or that still names history rows is
// not imported: the import stops at its row, as for a number a member holds.
TEST_F(ImportTest, NumbersWithHistoryOrRetiredStopTheImport)
{
    build::Journal().card(QStringLiteral("4009")).points(5).reason(QStringLiteral("购物消费")).add();
    build::Replacement(QStringLiteral("4008"), QStringLiteral("1001")).add();
    const struct {
        const char *card, *message;
    } cases[] = {
        {"4009", "导入在工作表第3行停止，此前各行已导入。\n卡号“4009”：此卡号下还有历史记录，不能使用！"},
        {"4008", "导入在工作表第3行停止，此前各行已导入。\n卡号“4008”：此卡号已经被更换，不能使用！"},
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
