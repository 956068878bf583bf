#include "data/dm1frm.h"
#include "members/daorufrm.h"
#include "members/xinhuiyuanfrm.h"
#include "platform/dbgrideh.h"
#include "platform/gridexport.h"
#include "shell/mainfrm.h"
#include "tests/support/builders.h"
#include "tests/support/testapp.h"

#include <QApplication>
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
