#include "platform/filedialog.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

// The file dialog's size, type and date columns show their texts whole (a
// Chinese date showed as "2026/1… 22:04", whatever the dialog's width).
TEST(FileDialog, DetailColumnsShowTheirTextsWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A fresh dialog: Qt's own settings (the remembered column widths) go to
    // a folder of the test's.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath(QStringLiteral("settings")));
    QFile file(dir.filePath(QStringLiteral("会员导出.xlsx")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(123456, 'x'));
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2026, 12, 28), QTime(22, 4)), QFileDevice::FileModificationTime));
    file.close();

    // The program shows dates as a Chinese locale writes them.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    platform::FileDialog dialog(platform::FileDialog::Kind::Open);
    dialog.setFilter(QStringLiteral("所有文件|*.*"));
    dialog.setInitialDir(dir.path());
    QStringList cut;
    int polls = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *shown = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!shown)
            return;
        auto *view = shown->findChild<QTreeView *>(QStringLiteral("treeView"));
        ASSERT_NE(view, nullptr);
        // The folder is read in the background: wait for its row, then its columns.
        const QModelIndex row = view->model()->index(0, 0, view->rootIndex());
        cut.clear();
        if (!row.isValid())
            cut << QStringLiteral("no row");
        const int padding = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
        for (int column = 1; row.isValid() && column < 4; ++column) {
            const QString text = row.siblingAtColumn(column).data().toString();
            if (text.isEmpty() || view->fontMetrics().horizontalAdvance(text) + padding > view->header()->sectionSize(column))
                cut << text;
        }
        if (cut.isEmpty() || ++polls == 100)
            shown->reject();
    });
    poll.start(50);
    EXPECT_FALSE(dialog.execute());
    QLocale::setDefault(before);
    EXPECT_EQ(cut.join(u'|').toStdString(), "");
}
