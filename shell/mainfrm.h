#pragma once
#include "frame/workspace.h"

#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <memory>

class QStatusBar;
class TMaintenance;
class TMarqueeStatus;

// The main window: a multiple-document frame with the menus, the toolbar, the
// status bar and find-or-open of child windows (the workspace the windows use).
class TMAIN : public QMainWindow, public frame::Workspace {
    Q_OBJECT
public:
    explicit TMAIN(QWidget *parent = nullptr);
    ~TMAIN() override;

    // Start-up work done while the main window is created: ini text,
    // connection, settings, background, colours and the login. False when the
    // program is to end (no database, login not OK).
    bool FormCreate();

    // Find-or-open: looks for an open child with exactly this caption, in the
    // order the children were created; brings it back and reports true.
    bool FindChild(const QString &caption) override;
    QMdiSubWindow *findChildWindow(const QString &caption) const override;
    void addChildForm(TChildForm *form) override;

    // Enables the menu entries of an operator's rights (all 31 for "0001").
    void applyRights(const QString &operatorNo);
    // The 27 rights entries and the four administrator entries.
    QList<QAction *> rightsBoundEntries() const;

    QMdiArea *mdiArea() const { return m_mdi; }
    // The default name of the manual-backup save dialog.
    QString SaveDialog1FileName;
    // Backups, restore, initialisation, clearing and help (N3, N12, N4, N5, N6, N27).
    TMaintenance *Maintenance = nullptr;
    // This run's background picture path.
    QString backgroundPath() const { return m_backgroundPath; }

    // Menus and entries (designer names).
    QMenuBar *MainMenu1;
    QMenu *N1, *N45, *N9, *N34, *N13, *N21, *N38, *N26;
    QAction *N3, *N12, *N5, *N6, *N4, *N8;
    QAction *N46, *N44, *N11, *N24;
    QAction *N10, *N29, *N2, *N7, *N32, *N33, *N31, *N19, *N20;
    QAction *N35, *N37;
    QAction *N14, *N15, *N16;
    QAction *N18, *N22, *N23;
    QAction *N17, *N39, *N43, *N30, *N25, *N40, *N41, *N42;
    QAction *N27, *N28;

    QToolBar *RzToolbar2;
    QToolButton *RzToolButton9, *RzToolButton10, *RzToolButton4, *RzToolButton13, *RzToolButton14,
        *RzToolButton5, *RzToolButton6;
    QLabel *Image1;
    QLabel *Label1;
    QLabel *Label2;
    QStatusBar *RzStatusBar1;
    QLabel *RzStatusPane1;
    TMarqueeStatus *RzMarqueeStatus1;
    QLabel *RzClockStatus1;
    QTimer *Timer1;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    void buildToolbar();
    void buildStatusBar();
    void buildBackground();
    void connectEntries();
    QAction *entry(QMenu *menu, const char *name, const QString &caption);
    void FormShow();
    void Timer1Timer();
    void FormResize();
    void layoutBackground();
    void RzToolButton5Click();
    void N20Click();

    QMdiArea *m_mdi;
    QString m_backgroundPath;
    bool m_formShowDone = false;
    QTimer *m_clockTimer;
};

// The main window; created second at start-up, after DM1.
extern TMAIN *MAIN;
