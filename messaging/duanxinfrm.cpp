/*
 * Sends one typed text message to a list of mobile numbers. The grid has a title row 0, serial
 * numbers in column 0 and numbers in column 1. Memo2Change caps the text at kMaxTextBytes as
 * measured by gbkLength, keeping the last accepted text in m_memoText. The buttons import every
 * member's mobile number, add rows, delete a row and send. Each grid action first commits any open
 * cell editor. A send passes every row's number, blanks included, to ledger::sendManualSms, then
 * empties the grid's numbers and the text.
 */
#include "messaging/duanxinfrm.h"

#include "data/dm1frm.h"
#include "data/sharedquery.h"
#include "data/values.h"
#include "frame/refusals.h"
#include "ledger/sms.h"
#include "platform/guard.h"
#include "platform/keypreview.h"
#include "platform/messagebox.h"
#include "platform/widgets.h"
#include "sales/salecalc.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QVBoxLayout>

// Counts one byte for ASCII and two for every other code unit or a newline. For example, "你好a"
// counts 2 + 2 + 1 = 5.
int gbkLength(const QString &text)
{
    int n = 0;
    for (const QChar c : text)
        n += c == u'\n' || c.unicode() >= 0x80 ? 2 : 1; // a surrogate pair counts 4, as GB18030 does
    return n;
}

Tduanxin::Tduanxin(QWidget *parent) : TChildForm(parent)
{
    setObjectName(QStringLiteral("duanxin"));
    placeAt(0, 300);
    setBorderIcons(Qt::WindowCloseButtonHint);

    GroupBox1 = platform::named<QGroupBox>(this, "GroupBox1", QStringLiteral("手机号码"));
    AdvStringGrid1 = platform::named<platform::AdvStringGrid>(GroupBox1, "AdvStringGrid1");
    AdvStringGrid1->setRowHeights(20);
    (new QVBoxLayout(GroupBox1))->addWidget(AdvStringGrid1);
    GroupBox2 = platform::named<QGroupBox>(this, "GroupBox2", QStringLiteral("短信内容"));
    Memo2 = platform::named<QPlainTextEdit>(GroupBox2, "Memo2");
    Memo2->setToolTip(QStringLiteral("请输入要发送的短信！"));
    Memo2->setPlaceholderText(QStringLiteral("请输入要发送的短信！"));
    (new QVBoxLayout(GroupBox2))->addWidget(Memo2);

    BitBtn2 = platform::pushButton(this, "BitBtn2", QStringLiteral("导入全部会员手机号码"));
    BitBtn3 = platform::pushButton(this, "BitBtn3", QStringLiteral("增加表格行数"));
    BitBtn5 = platform::pushButton(this, "BitBtn5", QStringLiteral("删除号码"));
    BitBtn1 = platform::pushButton(this, "BitBtn1", QStringLiteral("发送(F2)"));
    BitBtn4 = platform::pushButton(this, "BitBtn4", QStringLiteral("退出(ESC)"));

    auto *right = new QVBoxLayout;
    right->addWidget(GroupBox2, 1);
    for (QPushButton *b : {BitBtn2, BitBtn3, BitBtn5, BitBtn1, BitBtn4})
        right->addWidget(b);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(GroupBox1, 1);
    layout->addLayout(right, 1);
    setMinimumSize(600, 420);

    connect(BitBtn1, &QPushButton::clicked, this, platform::guarded(this, &Tduanxin::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, platform::guarded(this, &Tduanxin::BitBtn2Click));
    connect(BitBtn3, &QPushButton::clicked, this, platform::guarded(this, &Tduanxin::BitBtn3Click));
    connect(BitBtn4, &QPushButton::clicked, this, platform::guarded(this, &Tduanxin::BitBtn4Click));
    connect(BitBtn5, &QPushButton::clicked, this, platform::guarded(this, &Tduanxin::BitBtn5Click));
    connect(Memo2, &QPlainTextEdit::textChanged, this, [this] { Memo2Change(); });
    platform::clickOnKeys(this, {{Qt::Key_F2, BitBtn1}, {Qt::Key_Escape, BitBtn4}});
}

void Tduanxin::FormShow()
{
    data::SharedQuery *all = DM1->ADOall;
    all->setSql(QStringLiteral("SELECT COUNT(*) AS n FROM 会员卡信息"));
    all->open();
    const int members = int(all->number(QStringLiteral("n")));
    all->close();
    // With few or no members the grid still offers some rows to type into.
    AdvStringGrid1->setRowCount(std::max(2 * members, 11));
    AdvStringGrid1->setTitles({QStringLiteral("序号"), QStringLiteral("手机号码")});
    RenumberItemRows(AdvStringGrid1);
    AdvStringGrid1->setRowHeight(0, 20);
    AdvStringGrid1->setColumnWidth(0, 35);
    AdvStringGrid1->setColumnWidth(1, 200);
    Memo2->clear();
    AdvStringGrid1->setFocus();
}

void Tduanxin::Memo2Change()
{
    const QString text = Memo2->toPlainText();
    // m_memoText changes only when the new text fits, so it always holds the last text that was
    // within the limit.
    if (gbkLength(text) <= kMaxTextBytes) {
        m_memoText = text;
        return;
    }
    // Keep as much of what was typed or pasted as fits, as a limited edit box does.
    const QString &old = m_memoText;
    // The common start and end of the old and new text mark the inserted part. For example, old
    // "abc" and new "abXYZc" give prefix 2, suffix 1 and inserted "XYZ". The suffix loop stops
    // before the prefix in both strings, so the two never overlap.
    int prefix = 0;
    while (prefix < old.size() && prefix < text.size() && old[prefix] == text[prefix])
        ++prefix;
    int suffix = 0;
    while (suffix < old.size() - prefix && suffix < text.size() - prefix
           && old[old.size() - 1 - suffix] == text[text.size() - 1 - suffix])
        ++suffix;
    const QString inserted = text.mid(prefix, text.size() - prefix - suffix);
    const QString head = text.left(prefix);
    const QString tail = text.right(suffix);
    int room = kMaxTextBytes - gbkLength(head) - gbkLength(tail);
    QString kept;
    // Inserted characters are kept in order until the next one would pass the room left.
    // Everything after that point is dropped.
    for (const QChar c : inserted) {
        const int size = gbkLength(QString(c));
        if (size > room)
            break;
        kept += c;
        room -= size;
    }
    m_memoText = head + kept + tail;
    // The blocker stops setPlainText from calling this method again.
    const QSignalBlocker block(Memo2);
    Memo2->setPlainText(m_memoText);
    QTextCursor cursor = Memo2->textCursor();
    // The cursor goes right after the kept part of the insertion, where typing would have left it.
    cursor.setPosition(int(head.size() + kept.size()));
    Memo2->setTextCursor(cursor);
}

void Tduanxin::clearNumbers()
{
    // Only column 1 from row 1 down is emptied, so the titles and serial numbers stay.
    for (int r = 1; r < AdvStringGrid1->rowCount(); ++r)
        AdvStringGrid1->setCell(1, r, QString());
}

void Tduanxin::BitBtn2Click()
{
    AdvStringGrid1->commitEditor();
    clearNumbers();
    data::SharedQuery *all = DM1->ADOall;
    all->setSql(QStringLiteral("SELECT 移动电话 FROM 会员卡信息 ORDER BY 卡号"));
    all->open();
    QStringList numbers;
    // Members with no mobile number are skipped, so the numbers fill rows 1, 2 and so on without
    // gaps.
    all->forEachRow([&](const QVariantList &r) {
        const QString mobile = data::variantText(r.value(0));
        if (!mobile.isEmpty())
            numbers << mobile;
    });
    all->close();
    // Members added since the window opened still find a row.
    if (AdvStringGrid1->rowCount() < numbers.size() + 1) {
        AdvStringGrid1->setRowCount(int(numbers.size()) + 1);
        RenumberItemRows(AdvStringGrid1);
    }
    for (int i = 0; i < numbers.size(); ++i)
        AdvStringGrid1->setCell(1, i + 1, numbers[i]);
    // The current cell goes to the row after the last number, capped at the last row. With 5
    // numbers in 11 rows that is row 6; with 12 numbers the grid grows to 13 rows and the cell
    // goes to row 12.
    AdvStringGrid1->setCurrentCellIndex(1, std::min(int(numbers.size()) + 1, AdvStringGrid1->rowCount() - 1));
}

void Tduanxin::BitBtn3Click()
{
    AdvStringGrid1->commitEditor();
    // The grid gets ten more rows, and the serial column is renumbered over all of them.
    AdvStringGrid1->setRowCount(AdvStringGrid1->rowCount() + 10);
    RenumberItemRows(AdvStringGrid1);
}

void Tduanxin::BitBtn5Click()
{
    AdvStringGrid1->commitEditor();
    // The row is read before the question, so the row that was current when the button was pressed
    // is the one removed.
    const int row = AdvStringGrid1->currentRowIndex();
    if (!platform::askOkCancel(QStringLiteral("确实删除该行？"), QStringLiteral("删除")))
        return;
    // Row 0 and any index past the end are ignored.
    if (row < 1 || row >= AdvStringGrid1->rowCount())
        return; // the title row stays
    AdvStringGrid1->removeRow(row);
    RenumberItemRows(AdvStringGrid1);
}

void Tduanxin::BitBtn1Click()
{
    AdvStringGrid1->commitEditor();
    ledger::ManualSms sms{Memo2->toPlainText()};
    // Every row from 1 on is collected, empty ones included.
    for (int r = 1; r < AdvStringGrid1->rowCount(); ++r)
        sms.mobiles << AdvStringGrid1->cell(1, r);
    // A refusal about the text is tied to Memo2. When the send fails, the numbers and the text
    // stay for another try.
    if (!frame::runSave([&] { ledger::sendManualSms(*DM1->ADOConnection1, sms); }, {{ledger::Field::Text, Memo2}}))
        return;
    platform::showInfo(QStringLiteral("短信发送成功！"));
    clearNumbers();
    Memo2->clear();
    AdvStringGrid1->setFocus();
}

void Tduanxin::BitBtn4Click() { closeForm(); }
