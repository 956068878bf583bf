/*
 * A dialog for the interface style: the background picture path, two colour numbers and the
 * scrolling text. The scrolling text lives in myini.ini under 程序参数/滚动字幕. The other three values
 * are read from the 系统设置 table through the shared query DM1->ADOall and written back by
 * ledger::saveStyle. Values load at the first show, and the "..." buttons fill the boxes from a
 * file or colour dialog. 确定 writes the ini, then the database, then offers to end the program.
 */
#include "shell/beijingfrm.h"

#include "data/dm1frm.h"
#include "ledger/settings.h"
#include "platform/colordialog.h"
#include "platform/environment.h"
#include "platform/filedialog.h"
#include "platform/guard.h"
#include "platform/inifile.h"
#include "platform/messagebox.h"
#include "platform/terminator.h"
#include "platform/widgets.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace {
const QString kSection = QStringLiteral("程序参数");
const QString kMarqueeKey = QStringLiteral("滚动字幕");
// The file name is appended straight to the result of platform::programDir(), with no separator
// added here.
QString iniPath() { return platform::programDir() + QStringLiteral("myini.ini"); }
} // namespace

Tbeijing::Tbeijing(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("beijing"));
    setWindowTitle(QStringLiteral("更改软件界面风格"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // autoFillBackground makes the widget paint the palette's Window colour set below.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(240, 203, 166));
    setPalette(p);

    Edit1 = platform::lineEdit(this, "Edit1");
    Edit2 = platform::lineEdit(this, "Edit2");
    Edit3 = platform::lineEdit(this, "Edit3");
    Edit4 = platform::lineEdit(this, "Edit4");
    auto dots = [this](const char *name) {
        auto *b = platform::named<QToolButton>(this, name);
        b->setText(QStringLiteral("..."));
        return b;
    };
    SpeedButton1 = dots("SpeedButton1");
    SpeedButton2 = dots("SpeedButton2");
    SpeedButton3 = dots("SpeedButton3");
    BitBtn1 = platform::pushButton(this, "BitBtn1", QStringLiteral("确定"));
    BitBtn2 = platform::pushButton(this, "BitBtn2", QStringLiteral("退出"));

    OpenDialog2 = new platform::FileDialog(platform::FileDialog::Kind::Open, this);
    OpenDialog2->setObjectName(QStringLiteral("OpenDialog2"));
    ColorDialog1 = new platform::ColorDialog(this);
    ColorDialog1->setObjectName(QStringLiteral("ColorDialog1"));

    auto *grid = new QGridLayout;
    // Each row puts the label in column 0, the edit in column 1 and the button in column 2 only
    // when one is given. The scrolling-text row passes nullptr, so its text is typed in directly.
    auto row = [&](int r, const QString &caption, QLineEdit *edit, QToolButton *button) {
        grid->addWidget(new QLabel(caption, this), r, 0);
        grid->addWidget(edit, r, 1);
        if (button)
            grid->addWidget(button, r, 2);
    };
    row(0, QStringLiteral("背景图片"), Edit1, SpeedButton1);
    row(1, QStringLiteral("软件工具\n栏文字颜色"), Edit2, SpeedButton2);
    row(2, QStringLiteral("图片中部\n文字颜色"), Edit3, SpeedButton3);
    row(3, QStringLiteral("滚动字幕"), Edit4, nullptr);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(408, 304);
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());

    connect(SpeedButton1, &QToolButton::clicked, this, platform::guarded(this, &Tbeijing::SpeedButton1Click));
    connect(SpeedButton2, &QToolButton::clicked, this, platform::guarded(this, &Tbeijing::SpeedButton2Click));
    connect(SpeedButton3, &QToolButton::clicked, this, platform::guarded(this, &Tbeijing::SpeedButton3Click));
    connect(BitBtn1, &QPushButton::clicked, this, platform::guarded(this, &Tbeijing::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, platform::guarded(this, &Tbeijing::BitBtn2Click));
}

void Tbeijing::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The boxes are loaded at the first show only. A later show of the same instance keeps them as
    // they were left, not as stored.
    if (!m_shown) {
        m_shown = true;
        platform::runGuarded([this] { FormShow(); });
    }
}

void Tbeijing::FormShow()
{
    Edit4->setText(platform::IniFile(iniPath()).readString(kSection, kMarqueeKey, QString()));
    data::SharedQuery *q = DM1->ADOall;
    q->setSql(QStringLiteral("SELECT * FROM 系统设置"));
    q->open();
    Edit1->setText(q->text(QStringLiteral("背景")));
    Edit2->setText(q->text(QStringLiteral("颜色1")));
    Edit3->setText(q->text(QStringLiteral("颜色2")));
    q->close();
}

void Tbeijing::SpeedButton1Click()
{
    // A cancelled dialog or an empty file name leaves the current path in Edit1.
    if (OpenDialog2->execute(this) && !OpenDialog2->fileName().isEmpty())
        Edit1->setText(OpenDialog2->fileName());
}

void Tbeijing::SpeedButton2Click()
{
    // The colour is stored as the decimal text of colorNumber's value, not as a colour name;
    // SpeedButton3Click does the same for Edit3 with the same ColorDialog1.
    if (ColorDialog1->execute(this))
        Edit2->setText(QString::number(platform::ColorDialog::colorNumber(ColorDialog1->color())));
}

void Tbeijing::SpeedButton3Click()
{
    if (ColorDialog1->execute(this))
        Edit3->setText(QString::number(platform::ColorDialog::colorNumber(ColorDialog1->color())));
}

void Tbeijing::BitBtn2Click() { reject(); }

void Tbeijing::BitBtn1Click()
{
    // The ini first: when it cannot be written nothing reaches the database.
    platform::IniFile ini(iniPath());
    ini.writeString(kSection, kMarqueeKey, Edit4->text());
    ini.save();

    // The three values go in the order FormShow filled them: the background, then the two colours.
    ledger::saveStyle(*DM1->ADOConnection1, {Edit1->text(), Edit2->text(), Edit3->text()});

    // The question comes after both writes, so either answer keeps the new style. accept closes
    // the dialog before OK ends the program, and Cancel leaves the style for the next start.
    const bool restart = platform::askOkCancel(
        QStringLiteral("背景图片更换后的效果需要重新启动软件才能看到，您马上重新启动软件吗？"), QStringLiteral("询问"),
        this);
    accept();
    if (restart)
        platform::terminateProgram();
}
