#include "members/daorufrm.h"

#include "data/dm1frm.h"
#include "data/memberbook.h"
#include "ledger/memberimport.h"
#include "ledger/refusal.h"
#include "platform/environment.h"
#include "platform/error.h"
#include "platform/filedialog.h"
#include "platform/guard.h"
#include "platform/messagebox.h"
#include "platform/progress.h"
#include "platform/widgets.h"
#include "platform/xlsreader.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>

Tdaoru *daoru = nullptr;

namespace {

// Blanks and control characters off both ends, as the card number is stored.
QString trimmed(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= 32)
        ++b;
    while (e > b && s[e - 1].unicode() <= 32)
        --e;
    return s.mid(b, e - b);
}

// The sheet headers: the template's, in its order, then the two flags of the
// member hub's export.
const auto &kHeaders = data::kMemberBookHeaders;
enum Column {
    CardNo, CardType, Name, Points, Balance, Sex, IdType, IdNo, Birthday, Occupation, Address, Phone, Mobile,
    Email, IntroducerNo, IntroducerName, JoinDate, Password, Photo, Note, Lost, FollowsPoints, ColumnCount
};
static_assert(std::size(data::kMemberBookHeaders) == Lost);

QString title(Column c)
{
    return c == Lost ? data::hubLostTitle() : c == FollowsPoints ? data::hubFollowsPointsTitle()
                                                                  : QString::fromUtf16(kHeaders[c]);
}

// A column the sheet lacks lies past the end of every row: its cells read empty.
constexpr int kAbsent = std::numeric_limits<int>::max();

// Where the sheet has the column: its header, or the title the member hub's
// export gives it. The hub never exports 储值卡密码, 照片路径 and 备注 (the
// operator is asked before they are left empty), and the template has not the
// two flags (a card not lost, not following its points). -1 when a column
// that must be there is not.
int headerColumn(const QStringList &titles, Column c)
{
    const QString header = title(c);
    for (int i = 0; i < titles.size(); ++i)
        if (trimmed(titles[i]) == header)
            return i;
    if (c == CardType)
        for (int i = 0; i < titles.size(); ++i)
            if (trimmed(titles[i]) == data::hubCardTypeTitle())
                return i;
    return c >= Password ? kAbsent : -1;
}

// What a member gets for a column the sheet lacks, as the question before
// the import says it.
QString leftEmpty(Column c)
{
    switch (c) {
    case Password: return QStringLiteral("储值卡密码（为空：需要密码的储值卡不输密码也能付款）");
    case Photo: return QStringLiteral("照片路径（为空：没有照片）");
    default: return QStringLiteral("备注（为空）");
    }
}

// A sheet row as the books take it, by the columns where the titles stand.
ledger::ImportedMember memberOf(const QStringList &row, const int (&at)[ColumnCount], const QDate &today)
{
    // An empty cell is the empty text, wherever it stands in its row.
    auto cell = [&](Column c) { return at[c] < row.size() && !row[at[c]].isEmpty() ? row[at[c]] : QStringLiteral(""); };
    return {
        .card = trimmed(cell(CardNo)),
        .type = cell(CardType),
        .name = cell(Name),
        .points = trimmed(cell(Points)),
        .balance = trimmed(cell(Balance)),
        .sex = cell(Sex),
        .idType = cell(IdType),
        .idNumber = cell(IdNo),
        .birthday = trimmed(cell(Birthday)),
        .occupation = cell(Occupation),
        .address = cell(Address),
        .phone = cell(Phone),
        .mobile = cell(Mobile),
        .email = cell(Email),
        .introducer = cell(IntroducerNo),
        .introducerName = cell(IntroducerName),
        .joined = trimmed(cell(JoinDate)),
        .password = cell(Password),
        .photo = cell(Photo),
        .notes = cell(Note),
        .lost = cell(Lost),
        .followsPoints = cell(FollowsPoints),
        .today = today,
    };
}

// The count of members the import added, by sheet.
QString importedText(const std::vector<std::pair<QString, qint64>> &bySheet)
{
    qint64 total = 0;
    QStringList each;
    for (const auto &[name, members] : bySheet) {
        total += members;
        each << QStringLiteral("“%1”%2名").arg(name, QString::number(members));
    }
    if (bySheet.size() == 1)
        return QStringLiteral("共导入%1名会员。").arg(total);
    return QStringLiteral("共从%1个工作表导入%2名会员：%3。")
        .arg(QString::number(bySheet.size()), QString::number(total), each.join(QStringLiteral("，")));
}

} // namespace

Tdaoru::Tdaoru(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("daoru"));
    setWindowTitle(QStringLiteral("导入会员档案"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    GroupBox1 = platform::named<QGroupBox>(this, "GroupBox1", QStringLiteral("说明"));
    Label1 = platform::named<QLabel>(GroupBox1, "Label1",
                                     QStringLiteral("  1、可以从EXCEL文件中批量导入会员档案。\n"
                                                    "  2、EXCEL文件的格式请严格按照软件安装目录下的“会员档案.xls”文件的格式编辑，\n"
                                                    "否则格式不正确，无法导入。"));
    auto *note = new QVBoxLayout(GroupBox1);
    note->addWidget(Label1);

    GroupBox2 = platform::named<QGroupBox>(this, "GroupBox2", QStringLiteral("选择EXCEL文件"));
    Edit2 = platform::lineEdit(GroupBox2, "Edit2");
    SpeedButton1 = platform::named<QToolButton>(GroupBox2, "SpeedButton1");
    SpeedButton1->setText(QStringLiteral("..."));
    Edit1 = platform::lineEdit(GroupBox2, "Edit1");
    auto *file = new QGridLayout(GroupBox2);
    file->addWidget(new QLabel(QStringLiteral("文件路径"), GroupBox2), 0, 0);
    file->addWidget(Edit2, 0, 1);
    file->addWidget(SpeedButton1, 0, 2);
    file->addWidget(new QLabel(QStringLiteral("工作表名称"), GroupBox2), 1, 0);
    file->addWidget(Edit1, 1, 1);

    BitBtn1 = platform::pushButton(this, "BitBtn1", QStringLiteral("开始导入"));
    BitBtn2 = platform::pushButton(this, "BitBtn2", QStringLiteral("退出"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addWidget(GroupBox2);
    layout->addLayout(buttons);
    resize(520, 250);
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());

    OpenDialog1 = new platform::FileDialog(platform::FileDialog::Kind::Open, this);
    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
    OpenDialog1->setTitle(QStringLiteral("请选择相应的Excel文件"));
    OpenDialog1->setFilter(QStringLiteral("Excel(*.xls)|*.xls"));

    connect(SpeedButton1, &QToolButton::clicked, this, platform::guarded(this, &Tdaoru::SpeedButton1Click));
    connect(BitBtn1, &QPushButton::clicked, this, platform::guarded(this, &Tdaoru::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, platform::guarded(this, &Tdaoru::BitBtn2Click));
}

void Tdaoru::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    platform::runGuarded([this] { FormShow(); });
}

void Tdaoru::FormShow()
{
    Edit2->clear();
    Edit2->setFocus();
    Edit1->setText(QStringLiteral("sheet1"));
}

void Tdaoru::SpeedButton1Click()
{
    if (OpenDialog1->execute(this))
        Edit2->setText(OpenDialog1->fileName());
}

void Tdaoru::BitBtn2Click() { reject(); }

void Tdaoru::BitBtn1Click()
{
    const QString path = Edit2->text().trimmed();
    if (path.isEmpty()) {
        platform::showWarning(QStringLiteral("请正确选择相关EXCEL文件的路径！"));
        Edit2->setFocus();
        return;
    }
    // Said before the reader runs, which would word it in English.
    if (const QFileInfo file(path); !file.isFile()) {
        platform::showWarning((file.isDir() ? QStringLiteral("“%1”是一个文件夹，不是EXCEL文件！")
                                            : QStringLiteral("找不到文件“%1”！"))
                                  .arg(QDir::toNativeSeparators(path))
                              + QStringLiteral("请正确选择相关EXCEL文件的路径！"));
        Edit2->setFocus();
        return;
    }
    if (Edit1->text().isEmpty())
        Edit1->setText(QStringLiteral("sheet1"));
    const QString sheetName = Edit1->text();

    // Only the sheet asked for (and the sheets that go on from it) comes back
    // from the reader, within its limits. Until it is read nothing is
    // imported, so the operator may stop it.
    std::optional<platform::Progress> progress(std::in_place, QStringLiteral("导入会员档案"),
                                               QStringLiteral("正在读取EXCEL文件……"), 0,
                                               platform::Progress::Cancel::Yes);
    std::vector<platform::XlsRows> sheets;
    try {
        platform::XlsSheet sheet(path, sheetName, [&progress] {
            progress->setValue(0);
            return !progress->wasCanceled();
        });
        if (!sheet.found())
            throw platform::Error(QStringLiteral("EXCEL文件中没有名为“%1”的工作表！").arg(sheetName));
        sheets = sheet.takeSheets();
    } catch (const platform::XlsError &e) {
        if (e.failure == platform::XlsFailure::Canceled)
            return;
        throw;
    }
    progress.reset();

    // Every header must be there before the first row goes in. The titles
    // are the first row; a sheet whose first row is empty says so.
    int at[ColumnCount];
    const std::vector<QStringList> &first = sheets.front().rows;
    const QStringList titles = first.empty() ? QStringList() : first.front();
    const QString &named = sheets.front().name;
    if (std::all_of(titles.cbegin(), titles.cend(), [](const QString &t) { return trimmed(t).isEmpty(); }))
        throw platform::Error(
            QStringLiteral("工作表“%1”的第1行是空的：第1行应是各列的标题（卡号、会员姓名……），格式不正确，无法导入！")
                .arg(named));
    QStringList missing;
    for (int c = 0; c < ColumnCount; ++c) {
        at[c] = headerColumn(titles, Column(c));
        if (at[c] < 0)
            throw platform::Error(QStringLiteral("工作表“%1”第1行的标题中没有“%2”列，格式不正确，无法导入！")
                                      .arg(named, title(Column(c))));
        if (at[c] == kAbsent && c < Lost)
            missing << leftEmpty(Column(c));
    }
    // The member hub's export has no such columns: the operator decides
    // before anything is written whether the members may come without them.
    if (!missing.isEmpty()
        && !platform::askYesNo(QStringLiteral("工作表“%1”中没有以下各列，导入的会员这几项都将为空：\n%2\n\n"
                                              "“会员导出”的文件不含这几列。\n"
                                              "整店搬迁请用“数据备份”和“数据恢复”。\n\n仍要导入吗？")
                                   .arg(named, missing.join(u'\n')),
                               QStringLiteral("询问"), this))
        return;
    // The hub's export ends with its footer row: counts and sums, no member.
    std::vector<QStringList> &last = sheets.back().rows;
    if (last.size() > 1 && at[CardNo] < last.back().size() && trimmed(last.back()[at[CardNo]]) == data::hubFooterLabel())
        last.pop_back();

    qint64 total = 0;
    for (const platform::XlsRows &sheet : sheets)
        total += qint64(sheet.rows.size()) - 1;
    progress.emplace(QStringLiteral("导入会员档案"), QStringLiteral("正在导入会员档案……"));
    progress->setTotal(total);
    const QDate today = platform::today();
    // No transaction around them: each row goes in by itself, and an error
    // keeps the rows before it.
    std::vector<std::pair<QString, qint64>> imported;
    qint64 done = 0, members = 0;
    for (const platform::XlsRows &sheet : sheets) {
        imported.emplace_back(sheet.name, 0);
        for (size_t r = 1; r < sheet.rows.size(); ++r) {
            progress->setValue(++done);
            const ledger::ImportedMember member = memberOf(sheet.rows[r], at, today);
            if (member.card.isEmpty())
                continue;
            const auto stopped = [&](const QString &why) {
                return platform::Error(QStringLiteral("导入在工作表“%1”第%2行停止，此前各行已导入（%3名会员）。\n%4")
                                           .arg(sheet.name, QString::number(r + 1), QString::number(members), why));
            };
            try {
                ledger::importMember(*DM1->ADOConnection1, member);
            } catch (const ledger::Refusal &refusal) {
                throw stopped(refusal.text());
            } catch (const platform::Error &e) {
                throw stopped(e.text());
            }
            ++members;
            ++imported.back().second;
        }
    }

    progress.reset();
    platform::showInfo(QStringLiteral("从EXCEL批量导入会员档案成功!\n") + importedText(imported));
    data::SharedQuery *grid = DM1->ADOQuery1;
    if (!grid->sql().isEmpty())
        grid->reopen();
    accept();
}
