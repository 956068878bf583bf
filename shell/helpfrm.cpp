/*
 * Shows the program's help. showProgramHelp opens help.chm from the program folder through the
 * platform's document opener when that file exists. Otherwise it shows a THelp dialog holding
 * help.html from the same folder. One THelp is kept at a time through a guarded pointer that
 * empties itself when the dialog, deleted on close, goes away, so a later request builds and loads
 * a fresh one.
 */
#include "shell/helpfrm.h"

#include "platform/environment.h"
#include "platform/messagebox.h"

#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {
const QString kGuide = QStringLiteral("help.html");
QPointer<THelp> helpWindow;
} // namespace

THelp::THelp(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("help"));
    setWindowTitle(QStringLiteral("系统帮助"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowMaximizeButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    Browser = new QTextBrowser(this);
    Browser->setObjectName(QStringLiteral("Browser"));
    // The guide links only to its own headings; nothing is opened outside.
    Browser->setOpenExternalLinks(false);
    Browser->setOpenLinks(true);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("BitBtn1"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Browser, 1);
    layout->addWidget(close, 0, Qt::AlignRight);
    // The default 780x620 is shrunk to the available screen area less 16 by 48. A 1024x600 area
    // gives 1008x552, so the window becomes 780x552, centred there.
    QSize size(780, 620);
    if (QScreen *s = QGuiApplication::primaryScreen()) {
        const QRect room = s->availableGeometry().adjusted(0, 0, -16, -48);
        size = size.boundedTo(room.size());
        resize(size);
        move(room.center() - QPoint(size.width() / 2, size.height() / 2));
    } else {
        resize(size);
    }
}

bool THelp::load()
{
    const QString path = platform::programDir() + kGuide;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // Relative images and links in the guide resolve against the program folder.
    Browser->setSearchPaths({platform::programDir()});
    Browser->setHtml(QString::fromUtf8(f.readAll()));
    return true;
}

void showProgramHelp(QWidget *parent)
{
    const QString chm = platform::programDir() + QStringLiteral("help.chm");
    if (QFile::exists(chm)) {
        platform::openDocument(chm);
        return;
    }
    if (!helpWindow) {
        auto *w = new THelp(parent);
        if (!w->load()) {
            // A dialog whose guide failed to load is never stored, so the next request tries the
            // file again.
            delete w;
            platform::showError(QStringLiteral("找不到帮助文件！"));
            return;
        }
        helpWindow = w;
    }
    helpWindow->show();
    helpWindow->raise();
    helpWindow->activateWindow();
}
