#include "platform/progress.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>

using platform::Progress;

// The progress dialogs carry their work's own caption and no close, minimise
// or maximise box; work that cannot stop safely has no "取消" and ignores
// the close a window manager offers anyway, and Esc; work that can stop
// takes either as "取消".
TEST(ProgressTest, ACaptionOfItsOwnAndCancelOnlyWhereTheWorkCanStop)
{
    for (const Progress::Cancel cancel : {Progress::Cancel::No, Progress::Cancel::Yes}) {
        const bool cancellable = cancel == Progress::Cancel::Yes;
        SCOPED_TRACE(cancellable ? "can stop" : "cannot stop");
        Progress p(QStringLiteral("数据恢复"), QStringLiteral("正在恢复数据……"), 10, cancel);
        QProgressDialog *d = p.dialog();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("数据恢复"));
        for (const Qt::WindowType box : {Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint,
                                         Qt::WindowMaximizeButtonHint, Qt::WindowSystemMenuHint})
            EXPECT_FALSE(d->windowFlags().testFlag(box)) << box;
        const auto buttons = d->findChildren<QPushButton *>();
        EXPECT_EQ(!buttons.isEmpty() && buttons.first()->isVisibleTo(d), cancellable);
        d->show();
        d->close();
        EXPECT_EQ(d->isVisible(), !cancellable);
        EXPECT_EQ(p.wasCanceled(), cancellable);
        if (!cancellable) {
            d->reject(); // Esc
            EXPECT_TRUE(d->isVisible());
            EXPECT_FALSE(p.wasCanceled());
        }
    }
}

// Work of unknown length shows a busy bar once it has lasted a second, and so
// does a bar whose value stays (years of history counted before the first
// row goes): the dialog's own rule would restart its clock at every value of
// 0 and never show it.
TEST(ProgressTest, ABusyBarOrAValueThatStaysAppearsAfterASecond)
{
    for (const qint64 total : {0, 10}) {
        SCOPED_TRACE(total);
        Progress p(QStringLiteral("导入会员档案"), QStringLiteral("正在读取EXCEL文件……"), total, Progress::Cancel::Yes);
        QElapsedTimer clock;
        clock.start();
        while (!p.dialog()->isVisible() && clock.elapsed() < 5000) {
            p.setValue(0);
            QThread::msleep(20);
        }
        EXPECT_TRUE(p.dialog()->isVisible());
        EXPECT_GE(clock.elapsed(), 900);
        EXPECT_EQ(p.dialog()->maximum(), total > 0 ? 1000 : 0);
    }
}

namespace {
class PaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};
} // namespace

// One long step brings no new value: the screen is painted again at once
// (where a question just closed), and the dialog still appears after a second.
TEST(ProgressTest, OneLongStepKeepsTheScreenPaintedAndShowsTheDialogAfterASecond)
{
    PaintCounter window;
    window.show();
    QCoreApplication::processEvents();
    Progress p(QStringLiteral("数据整理"), QStringLiteral("正在删除历史记录……"), 10);
    const int paints = window.paints;
    window.update();
    p.keepPainted();
    EXPECT_GT(window.paints, paints);
    EXPECT_FALSE(p.dialog()->isVisible());
    QElapsedTimer clock;
    clock.start();
    while (!p.dialog()->isVisible() && clock.elapsed() < 5000) {
        p.keepPainted();
        QThread::msleep(20);
    }
    EXPECT_TRUE(p.dialog()->isVisible());
    EXPECT_GE(clock.elapsed(), 900);
    EXPECT_EQ(p.dialog()->value(), 0);
}
