#include "data/dm1frm.h"
#include "platform/guard.h"
#include "platform/dbgrideh.h"
#include "platform/messagebox.h"
#include "sales/shangpindanganfrm.h"
#include "sales/xiaofeijifenfrm.h"
#include "sales/xiugaidanganfrm.h"
#include "shell/mainfrm.h"
#include "tests/support/builders.h"
#include "tests/support/testapp.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QTest>

namespace {
// Types any text key by key (QTest's own typing takes ASCII only).
void typeKeys(QWidget *w, const QString &text)
{
    for (QChar c : text) {
        QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}
} // namespace

class GoodsTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        createMain();
        QApplication::setActiveWindow(MAIN);
    }
    void open()
    {
        MAIN->N46->trigger();
        w = MAIN->findChild<Tshangpindangan *>();
        ASSERT_NE(w, nullptr);
    }
    void addRow(const QString &code, const QString &name, const QString &category, double price,
                const QString &unit = QStringLiteral("瓶"))
    {
        build::Goods(code).name(name).initials(QStringLiteral("x")).unit(unit).category(category).price(price).add();
    }
    // Types a record into the entry boxes, as the operator does, moving on with Enter.
    void type(const QString &category, const QString &code, const QString &name, const QString &unit,
              const QString &price)
    {
        w->ComboBox1->setFocus();
        typeKeys(w->ComboBox1, category);
        pressKey(w->ComboBox1, Qt::Key_Return);
        for (auto [box, text] : {std::pair{w->Edit1, code}, {w->Edit2, name}, {w->Edit3, unit}, {w->Edit4, price}}) {
            EXPECT_TRUE(box->hasFocus()) << box->objectName().toStdString();
            typeKeys(box, text);
            pressKey(box, Qt::Key_Return);
        }
        EXPECT_TRUE(w->BitBtn1->hasFocus());
    }
    int rows() const { return DM1->ADOQuery13->rowCount(); }
    QString goods()
    {
        return scalar(QStringLiteral("SELECT GROUP_CONCAT(所属类别 || '/' || 商品编号 || '/' || 商品名称 || '/' || 拼音编码 "
                                     "|| '/' || 单位 || '/' || 预设单价, ',') FROM (SELECT * FROM 商品档案 ORDER BY rowid)"))
            .toString();
    }
    // Selects the grid row whose goods name is `name`.
    void pick(const QString &name)
    {
        for (int r = 0; r < w->DBGridEh1->model()->rowCount(); ++r) {
            w->DBGridEh1->setCurrentRow(r);
            if (w->DBGridEh1->currentText(QStringLiteral("商品名称")) == name)
                return;
        }
        FAIL() << "no row " << name.toStdString();
    }

    Tshangpindangan *w = nullptr;
};

// The menu entry finds or opens the window by its caption; it opens listing
// every record, with the row count in the footer.
TEST_F(GoodsTest, OpensFromTheMenuListingEveryRecord)
{
    addRow(QStringLiteral("6901"), QStringLiteral("可口可乐"), QStringLiteral("饮料"), 3);
    addRow(QStringLiteral("6902"), QStringLiteral("矿泉水"), QStringLiteral("饮料"), 1.5);
    open();
    ASSERT_NE(MAIN->findChildWindow(QStringLiteral("商品档案预录入")), nullptr);
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(w->DBGridEh1->footerText(0), QStringLiteral("合计数量"));
    EXPECT_EQ(w->DBGridEh1->footerText(1), QStringLiteral("2"));
    EXPECT_EQ(w->ComboBox2->currentText(), QStringLiteral("商品编号"));
    EXPECT_EQ(w->ComboBox2->count(), 4);
    MAIN->N46->trigger();
    EXPECT_EQ(MAIN->findChildren<Tshangpindangan *>().size(), 1);
    ASSERT_NE(xiugaidangan, nullptr);
    EXPECT_EQ(xiugaidangan->windowTitle(), QStringLiteral("修改商品档案"));
}

// A record typed with Enter between the boxes and Enter on "保存(F2)" is
// stored with its initials code; the boxes are emptied for the next one.
TEST_F(GoodsTest, AddStoresTheInitialsCode)
{
    addRow(QStringLiteral("1"), QStringLiteral("面包"), QStringLiteral("食品"), 5);
    open();
    type(QStringLiteral("饮料"), QStringLiteral("6901234567892"), QStringLiteral("可口可乐（大）"), QStringLiteral("瓶"),
         QStringLiteral("3.5"));
    pressKey(w->BitBtn1, Qt::Key_Return);
    EXPECT_EQ(lastMessage(), QStringLiteral("增加商品档案成功！"));
    EXPECT_EQ(messages().back().icon, platform::Icon::Information);
    EXPECT_EQ(goods(), QStringLiteral("食品/1/面包/x/瓶/5.0,饮料/6901234567892/可口可乐（大）/kkkl（d）/瓶/3.5"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT typeof(预设单价) FROM 商品档案 WHERE 商品编号 = '6901234567892'")).toString(),
              QStringLiteral("real"));
    for (QLineEdit *e : {w->Edit1, w->Edit2, w->Edit3, w->Edit4, w->Edit5})
        EXPECT_TRUE(e->text().isEmpty());
    EXPECT_TRUE(w->ComboBox1->hasFocus());
    EXPECT_EQ(rows(), 2);

    // The category typed once is offered by the list afterwards; after a save
    // the box shows the list's first entry.
    w->ComboBox1->showPopup();
    w->ComboBox1->hidePopup();
    ASSERT_EQ(w->ComboBox1->count(), 2);
    EXPECT_EQ(w->ComboBox1->itemText(1), QStringLiteral("饮料"));
    w->ComboBox1->setEditText(QStringLiteral("饮料"));
    for (auto [box, text] : {std::pair{w->Edit1, QStringLiteral("6902")}, {w->Edit2, QStringLiteral("雪碧")},
                             {w->Edit3, QStringLiteral("瓶")}, {w->Edit4, QStringLiteral("3")}})
        box->setText(text);
    pressKey(w->Edit4, Qt::Key_F2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT 拼音编码 FROM 商品档案 WHERE 商品编号 = '6902'")).toString(), QStringLiteral("xb"));
    EXPECT_EQ(w->ComboBox1->currentText(), QStringLiteral("食品"));
    EXPECT_EQ(rows(), 3);

    // The sale's goods search finds it by its initials.
    MAIN->N35->trigger();
    auto *sale = MAIN->findChild<Txiaofeijifen *>();
    ASSERT_NE(sale, nullptr);
    sale->Edit7->setText(QStringLiteral("KKK"));
    sale->BitBtn9->click();
    ASSERT_EQ(sale->DBGridEh2->model()->rowCount(), 1);
    EXPECT_EQ(sale->DBGridEh2->model()->index(0, 2).data().toString(), QStringLiteral("可口可乐（大）"));
}

// The save commits before it shows its success message and empties the boxes.
TEST_F(GoodsTest, AddCommitsBeforeTheMessage)
{
    open();
    bool committed = false;
    platform::setMessageHook([&](const platform::Message &) {
        committed = !DM1->ADOConnection1->inTransaction() && !w->Edit2->text().isEmpty();
        return platform::Answer::Ok;
    });
    w->ComboBox1->setEditText(QStringLiteral("饮料"));
    w->Edit1->setText(QStringLiteral("1"));
    w->Edit2->setText(QStringLiteral("可乐"));
    w->Edit3->setText(QStringLiteral("瓶"));
    w->Edit4->setText(QStringLiteral("3"));
    w->BitBtn1->click();
    EXPECT_TRUE(committed);
}

// Incomplete entries and prices that are not numbers write nothing and keep
// what was typed; the price box drops every key but digits and ".".
TEST_F(GoodsTest, AddRefusesIncompleteEntriesAndBadPrices)
{
    open();
    const struct {
        const char *category, *code, *name, *unit, *price, *message;
    } cases[] = {
        {"", "1", "可乐", "瓶", "3", "信息不完整，不能保存！"},
        {"饮料", "", "可乐", "瓶", "3", "信息不完整，不能保存！"},
        {"饮料", "1", "", "瓶", "3", "信息不完整，不能保存！"},
        {"饮料", "1", "可乐", "", "3", "信息不完整，不能保存！"},
        {"饮料", "1", "可乐", "瓶", "", "信息不完整，不能保存！"},
        // Pasted past the key filter, or several points.
        {"饮料", "1", "可乐", "瓶", "3元", "“3元”不是有效的数字！"},
        {"饮料", "1", "可乐", "瓶", "1.2.3", "“1.2.3”不是有效的数字！"},
        {"饮料", "1", "可乐", "瓶", ".", "“.”不是有效的数字！"},
    };
    for (const auto &c : cases) {
        w->ComboBox1->setEditText(QString::fromUtf8(c.category));
        w->Edit1->setText(QString::fromUtf8(c.code));
        w->Edit2->setText(QString::fromUtf8(c.name));
        w->Edit3->setText(QString::fromUtf8(c.unit));
        w->Edit4->setText(QString::fromUtf8(c.price));
        clearMessages();
        w->BitBtn1->click();
        EXPECT_EQ(lastMessage(), QString::fromUtf8(c.message)) << c.price;
        EXPECT_EQ(w->Edit2->text(), QString::fromUtf8(c.name));
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 商品档案")).toInt(), 0);

    w->Edit4->clear();
    w->Edit4->setFocus();
    typeKeys(w->Edit4, QStringLiteral("a1b.5-中e"));
    EXPECT_EQ(w->Edit4->text(), QStringLiteral("1.5"));
}

// Mixed scripts, punctuation and a very long name are stored whole, with the
// initials of every Chinese character in place.
TEST_F(GoodsTest, AddKeepsLongAndMixedNames)
{
    open();
    const QString longName = QStringLiteral("特价：矿泉水500ml（２瓶装）").repeated(100);
    const QString names[] = {QStringLiteral("Coca-Cola 可口可乐 330ML"), longName};
    for (const QString &name : names) {
        w->ComboBox1->setEditText(QStringLiteral("饮料"));
        w->Edit1->setText(QStringLiteral("6901"));
        w->Edit2->setText(name);
        w->Edit3->setText(QStringLiteral("瓶"));
        w->Edit4->setText(QStringLiteral("2"));
        w->BitBtn1->click();
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT 拼音编码 FROM 商品档案 WHERE 商品名称 LIKE 'Coca%'")).toString(),
              QStringLiteral("coca-cola kkkl 330ml"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 拼音编码 FROM 商品档案 WHERE 商品名称 = ?"), {longName}).toString(),
              QStringLiteral("tj：kqs500ml（２pz）").repeated(100));
}

// The filter narrows the list at every key; the typed text is a value, never
// part of the statement.
TEST_F(GoodsTest, FilterNarrowsAtEveryKey)
{
    addRow(QStringLiteral("6901"), QStringLiteral("可口可乐"), QStringLiteral("饮料"), 3);
    addRow(QStringLiteral("6902"), QStringLiteral("矿泉水"), QStringLiteral("饮料"), 1.5);
    addRow(QStringLiteral("7001"), QStringLiteral("面包"), QStringLiteral("食品"), 5);
    exec(QStringLiteral("UPDATE 商品档案 SET 拼音编码 = CASE 商品名称 WHEN '可口可乐' THEN 'kkkl' WHEN '矿泉水' THEN 'kqs' "
                        "ELSE 'mb' END"));
    open();
    w->Edit5->setFocus();
    typeText(w->Edit5, QStringLiteral("69"));
    EXPECT_EQ(rows(), 2);
    typeText(w->Edit5, QStringLiteral("02"));
    EXPECT_EQ(rows(), 1);
    w->Edit5->clear();
    EXPECT_EQ(rows(), 3);

    w->ComboBox2->setCurrentIndex(3);
    ASSERT_EQ(w->ComboBox2->currentText(), QStringLiteral("拼音编码"));
    typeText(w->Edit5, QStringLiteral("kk"));
    ASSERT_EQ(rows(), 1);
    EXPECT_EQ(w->DBGridEh1->currentText(QStringLiteral("商品名称")), QStringLiteral("可口可乐"));
    EXPECT_EQ(w->DBGridEh1->footerText(1), QStringLiteral("1"));

    w->ComboBox2->setCurrentIndex(1);
    w->Edit5->setText(QStringLiteral("' OR 1=1 --"));
    EXPECT_EQ(rows(), 0);
    w->Edit5->setText(QStringLiteral("食"));
    EXPECT_EQ(rows(), 1);
}

// The edit dialog changes the record picked in the list, also its number,
// and leaves the other records with the same number alone.
TEST_F(GoodsTest, EditChangesThePickedRecordOnly)
{
    addRow(QStringLiteral("6901"), QStringLiteral("可口可乐"), QStringLiteral("饮料"), 3);
    addRow(QStringLiteral("6901"), QStringLiteral("百事可乐"), QStringLiteral("饮料"), 3);
    addRow(QStringLiteral("7001"), QStringLiteral("面包"), QStringLiteral("食品"), 5);
    open();
    w->Edit5->setText(QStringLiteral("69"));
    w->DBGridEh1->sortByTitle(2, Qt::DescendingOrder);
    pick(QStringLiteral("百事可乐"));
    onModal([](QDialog *d) {
        auto *x = qobject_cast<Txiugaidangan *>(d);
        EXPECT_EQ(x->OldGoodsCode, QStringLiteral("6901"));
        EXPECT_EQ(x->Edit2->text(), QStringLiteral("百事可乐"));
        EXPECT_EQ(x->Edit4->text(), QStringLiteral("3"));
        // The category list is filled when the dialog shows; the text stays.
        EXPECT_EQ(x->ComboBox1->currentText(), QStringLiteral("饮料"));
        EXPECT_EQ(x->ComboBox1->count(), 2);
        x->Edit1->setText(QStringLiteral("6909"));
        x->Edit2->setText(QStringLiteral("百事可乐无糖"));
        x->Edit4->setText(QStringLiteral("3.2"));
        x->ComboBox1->setEditText(QStringLiteral("碳酸饮料"));
        pressKey(x->Edit4, Qt::Key_F2);
        return d->result();
    });
    w->SpeedButton1->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("修改商品档案成功！"));
    EXPECT_EQ(goods(), QStringLiteral("饮料/6901/可口可乐/x/瓶/3.0,碳酸饮料/6909/百事可乐无糖/bsklwt/瓶/3.2,"
                                      "食品/7001/面包/x/瓶/5.0"));
    // The list is loaded again under the filter in force.
    EXPECT_EQ(rows(), 2);
}

// An incomplete or non-numeric entry keeps the dialog open and writes
// nothing; a record deleted meanwhile is not reported as changed.
TEST_F(GoodsTest, EditRefusals)
{
    addRow(QStringLiteral("6901"), QStringLiteral("可口可乐"), QStringLiteral("饮料"), 3);
    open();
    onModal([this](QDialog *d) {
        auto *x = qobject_cast<Txiugaidangan *>(d);
        x->Edit3->clear();
        x->BitBtn1->click();
        EXPECT_EQ(lastMessage(), QStringLiteral("信息不完整，不能保存！"));
        EXPECT_TRUE(x->isVisible());
        x->Edit3->setText(QStringLiteral("箱"));
        x->Edit4->setText(QStringLiteral("三元"));
        x->BitBtn1->click();
        EXPECT_EQ(lastMessage(), QStringLiteral("“三元”不是有效的数字！"));
        EXPECT_TRUE(x->isVisible());
        exec(QStringLiteral("DELETE FROM 商品档案"));
        x->Edit4->setText(QStringLiteral("3"));
        x->BitBtn1->click();
        EXPECT_EQ(lastMessage(), QStringLiteral("该商品档案已不存在，不能保存！"));
        EXPECT_TRUE(x->isVisible());
        pressKey(x->Edit1, Qt::Key_Escape);
        EXPECT_FALSE(x->isVisible());
        return d->result();
    });
    w->SpeedButton1->click();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 商品档案")).toInt(), 0);
}

// Deleting asks first; Cancel keeps the record, OK deletes the one picked
// and none of the others that share its number.
TEST_F(GoodsTest, DeleteAsksAndRemovesThePickedRecordOnly)
{
    addRow(QStringLiteral("6901"), QStringLiteral("可口可乐"), QStringLiteral("饮料"), 3);
    addRow(QStringLiteral("6901"), QStringLiteral("百事可乐"), QStringLiteral("饮料"), 3);
    open();
    pick(QStringLiteral("百事可乐"));
    answer(platform::Answer::Cancel);
    w->SpeedButton2->click();
    EXPECT_EQ(messages().back().caption, QStringLiteral("温馨提醒"));
    EXPECT_EQ(lastMessage(), QStringLiteral("确实删除该商品档案？该操作不可恢复！请谨慎操作！"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 商品档案")).toInt(), 2);
    pick(QStringLiteral("百事可乐"));
    answer(platform::Answer::Ok);
    w->SpeedButton2->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("删除成功！"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(商品名称) FROM 商品档案")).toString(), QStringLiteral("可口可乐"));
    EXPECT_EQ(rows(), 1);

    // Deleted meanwhile elsewhere: no success, and the list shows it gone.
    pick(QStringLiteral("可口可乐"));
    exec(QStringLiteral("DELETE FROM 商品档案"));
    answer(platform::Answer::Ok);
    w->SpeedButton2->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("该商品档案已不存在！"));
    EXPECT_EQ(messages().back().caption, platform::applicationTitle());
    EXPECT_EQ(messages().back().icon, platform::Icon::Error);
    EXPECT_EQ(rows(), 0);
}

// With nothing listed, "修改信息" and "删除" do nothing; Esc closes the window.
TEST_F(GoodsTest, EmptyListAndEsc)
{
    open();
    w->SpeedButton1->click();
    w->SpeedButton2->click();
    EXPECT_TRUE(messages().empty());
    pressKey(w->Edit1, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(MAIN->findChildWindow(QStringLiteral("商品档案预录入")), nullptr);
}

// "导出数据" writes every row the grid shows (under the filter, whichever is
// selected) with the goods archive's proposed name and message; an empty list
// still opens the dialog and writes a file without rows.
TEST_F(GoodsTest, ExportWritesTheShownRows)
{
    addRow(QStringLiteral("6901"), QStringLiteral("可口可乐"), QStringLiteral("饮料"), 3);
    addRow(QStringLiteral("6902"), QStringLiteral("矿泉水"), QStringLiteral("饮料"), 1.5);
    addRow(QStringLiteral("7001"), QStringLiteral("面包"), QStringLiteral("食品"), 5);
    open();
    w->Edit5->setText(QStringLiteral("69"));
    pick(QStringLiteral("矿泉水"));
    onFileDialog([this](platform::FileDialogRequest &r) {
        EXPECT_EQ(r.fileName, QStringLiteral("商品档案信息"));
        EXPECT_EQ(r.filterIndex, 5);
        r.fileName = folder() + QStringLiteral("goods");
        r.filterIndex = 2;
        return true;
    });
    w->SpeedButton4->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("导出数据成功！"));
    EXPECT_EQ(messages().back().caption, QStringLiteral("提示"));
    EXPECT_EQ(messages().back().icon, platform::Icon::Information);
    QFile f(folder() + QStringLiteral("goods.csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString csv = QString::fromUtf8(f.readAll());
    if (csv.startsWith(QChar(0xFEFF)))
        csv.remove(0, 1);
    EXPECT_EQ(csv, QStringLiteral("所属类别,商品编号,商品名称,单位,预设单价\r\n"
                                  "饮料,6901,可口可乐,瓶,3\r\n"
                                  "饮料,6902,矿泉水,瓶,1.5\r\n"
                                  "合计数量,2,,,\r\n"));

    w->Edit5->setText(QStringLiteral("none"));
    ASSERT_EQ(rows(), 0);
    chooseFile(folder() + QStringLiteral("empty"), 5);
    clearMessages();
    w->SpeedButton4->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("导出数据成功！"));
    EXPECT_TRUE(QFile::exists(folder() + QStringLiteral("empty.xls")));
}
