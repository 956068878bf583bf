/*
 * Builds a small dialog for the points-to-cash ratio, laid out as one sentence with a box for the
 * cash amount. Each show refills the box from myini.ini under 程序参数/现金比例, falling back to "1" when
 * the key is absent. Saving hands the typed text to ledger::saveCashRatio on DM1's connection.
 * Only a successful save shows the message and closes the dialog with accept; the exit button
 * rejects without saving.
 */
#include "shell/xianjinbilifrm.h"

#include "data/dm1frm.h"
#include "frame/refusals.h"
#include "ledger/settings.h"
#include "platform/environment.h"
#include "platform/guard.h"
#include "platform/inifile.h"
#include "platform/keypreview.h"
#include "platform/messagebox.h"
#include "platform/widgets.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

Txianjinbili *xianjinbili = nullptr;

Txianjinbili::Txianjinbili(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("xianjinbili"));
    setWindowTitle(QStringLiteral("现金兑换比例设置"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    Edit1 = platform::lineEdit(this, "Edit1");
    BitBtn1 = platform::pushButton(this, "BitBtn1", QStringLiteral("保存"));
    BitBtn2 = platform::pushButton(this, "BitBtn2", QStringLiteral("退出"));

    // The fixed "1" is drawn in 24-pixel bold blue, apart from the plain labels around the box.
    auto *one = new QLabel(QStringLiteral("1"), this);
    QFont f = one->font();
    f.setPixelSize(24);
    f.setBold(true);
    one->setFont(f);
    QPalette p = one->palette();
    p.setColor(QPalette::WindowText, Qt::blue);
    one->setPalette(p);
    auto *line = new QHBoxLayout;
    line->addWidget(new QLabel(QStringLiteral("积分"), this));
    line->addWidget(one);
    line->addWidget(new QLabel(QStringLiteral("分可以兑换现金"), this));
    line->addWidget(Edit1);
    line->addWidget(new QLabel(QStringLiteral("元"), this));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addLayout(line);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(349, 201);
    // Centres the dialog on the primary screen's available area; with no primary screen the window
    // system places it.
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());

    // Only ASCII digits and the point pass: QChar::isDigit alone would also accept full-width
    // digits such as '３', and the < 128 test refuses them.
    platform::onKey(Edit1, [](QKeyEvent *e) {
        return platform::typesRefusedCharacter(
            e, [](QChar c) { return (c.isDigit() && c.unicode() < 128) || c == u'.'; });
    });
    connect(BitBtn1, &QPushButton::clicked, this, platform::guarded(this, &Txianjinbili::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, platform::guarded(this, &Txianjinbili::BitBtn2Click));
}

void Txianjinbili::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    platform::runGuarded([this] { FormShow(); });
}

void Txianjinbili::FormShow()
{
    // Read again at every show, so a value typed and then left with the exit button is replaced
    // the next time.
    platform::IniFile ini(platform::programDir() + QStringLiteral("myini.ini"));
    Edit1->setText(ini.readString(QStringLiteral("程序参数"), QStringLiteral("现金比例"), QStringLiteral("1")));
    Edit1->setFocus();
}

void Txianjinbili::BitBtn2Click() { reject(); }

void Txianjinbili::BitBtn1Click()
{
    // The field list ties the CashRatio field to Edit1 for runSave's refusal handling; on failure
    // the method returns and the dialog stays open.
    if (!frame::runSave([this] { ledger::saveCashRatio(*DM1->ADOConnection1, Edit1->text()); },
                        {{ledger::Field::CashRatio, Edit1}}))
        return;
    platform::showInfo(QStringLiteral("保存成功！"));
    accept();
}
