/*
 * Builds the main window: an MDI area for child forms, a menu whose entries open those forms or
 * run maintenance tasks, a toolbar that triggers menu entries, a status bar with operator,
 * scrolling caption and clock, and background labels and a picture drawn inside the MDI viewport.
 * The constructor only builds and wires widgets. FormCreate must follow: it opens the database,
 * reads the shop's settings and runs the login, and either shows the window or ends the program.
 * After the first show a single timer tick checks whether the daily reminder should open.
 * applyRights enables entries for the logged-in operator.
 */
#include "shell/mainfrm.h"

#include "data/dberror.h"
#include "data/dbpassword.h"
#include "data/dm1frm.h"
#include "data/logowner.h"
#include "members/leibiefrm.h"
#include "platform/environment.h"
#include "platform/guard.h"
#include "platform/inifile.h"
#include "platform/messagebox.h"
#include "platform/modal.h"
#include "platform/progress.h"
#include "platform/terminator.h"
#include "shell/beijingfrm.h"
#include "shell/guaqi1.h"
#include "shell/guanyufrm.h"
#include "shell/login.h"
#include "shell/maintenance.h"
#include "shell/rights.h"
#include "shell/statuspanes.h"
#include "shell/xiugaimimafrm.h"
#include "members/guashifrm.h"
#include "shell/xtshezhifrm.h"
#include "members/guashilishifrm.h"
#include "members/huankafrm.h"
#include "members/huankalishifrm.h"
#include "members/huiyuanchaxunfrm.h"
#include "members/quanbuhuiyuanfrm.h"
#include "members/kamimaxiugaifrm.h"
#include "members/xinhuiyuanfrm.h"
#include "members/zhaohuimimafrm.h"
#include "messaging/duanxinfrm.h"
#include "messaging/fschaxunfrm.h"
#include "messaging/jshchaxunfrm.h"
#include "messaging/tixingfrm.h"
#include "sales/chongzhifrm.h"
#include "sales/duihuanfrm.h"
#include "sales/shangpindanganfrm.h"
#include "sales/xiaofeijifenfrm.h"
#include "sales/xiangxijilufrm.h"
#include "sales/chongzhijilufrm.h"
#include "sales/lipinjilufrm.h"
#include "sales/shuakajilufrm.h"
#include "sales/xiaofeijilufrm.h"
#include "sales/baobiaofrm.h"
#include "sales/kucunchaxunfrm.h"
#include "sales/rukufrm.h"

#include <QCloseEvent>
#include <QLocale>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>

// Cleared by the destructor when it points at the window being destroyed.
TMAIN *MAIN = nullptr;

namespace {
const QString kSection = QStringLiteral("程序参数");

// A colour setting: decimal integer, blue in the high byte, red in the low.
bool colourFromSetting(const QString &text, QColor &out)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok || text.trimmed().isEmpty())
        return false;
    out = QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
    return true;
}

// Three roles are set so plain labels, button captions and editable text all take the colour.
void setTextColour(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::ButtonText, c);
    p.setColor(QPalette::Text, c);
    w->setPalette(p);
}
} // namespace

TMAIN::TMAIN(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MAIN"));
    setWindowTitle(QStringLiteral("会员管理系统V8.0"));
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("MDIArea"));
    // A child window taller than a small screen can still be scrolled into view.
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdi);
    // Activation is passed on only to windows holding a TChildForm; sub is null when no window is
    // active.
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [](QMdiSubWindow *sub) {
        if (sub)
            if (auto *form = qobject_cast<TChildForm *>(sub->widget()))
                form->notifyActivated();
    });

    // Menus come first because the toolbar connects to their actions and connectEntries wires
    // them.
    buildMenus();
    buildToolbar();
    buildStatusBar();
    buildBackground();
    connectEntries();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Started in FormShow and stopped on its first timeout, so it fires once, shortly after the
    // first show.
    Timer1->setInterval(10);
    connect(Timer1, &QTimer::timeout, this, platform::guarded(this, &TMAIN::Timer1Timer));
    frame::setWorkspace(this);
}

TMAIN::~TMAIN()
{
    if (frame::workspace() == this)
        frame::setWorkspace(nullptr);
    if (MAIN == this)
        MAIN = nullptr;
}

// Names each action so rightsBoundEntries can find it again with findChild by name.
QAction *TMAIN::entry(QMenu *menu, const char *name, const QString &caption)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

void TMAIN::buildMenus()
{
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    auto top = [this](const char *name, const QString &caption) {
        QMenu *m = MainMenu1->addMenu(caption);
        m->setObjectName(QString::fromLatin1(name));
        // The menu's own action is named too, so a top-level menu can be found as an action like
        // the entries.
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        return m;
    };
    N1 = top("N1", QStringLiteral("数据操作"));
    N3 = entry(N1, "N3", QStringLiteral("数据备份"));
    N12 = entry(N1, "N12", QStringLiteral("数据恢复"));
    N5 = entry(N1, "N5", QStringLiteral("积分手动清零"));
    N6 = entry(N1, "N6", QStringLiteral("历史数据清除"));
    N4 = entry(N1, "N4", QStringLiteral("数据初始化"));
    N1->addSeparator();
    N8 = entry(N1, "N8", QStringLiteral("退出系统"));

    N45 = top("N45", QStringLiteral("软件期初设置"));
    N46 = entry(N45, "N46", QStringLiteral("商品档案管理"));
    N44 = entry(N45, "N44", QStringLiteral("软件系统设置"));
    N11 = entry(N45, "N11", QStringLiteral("修改操作员密码"));
    N24 = entry(N45, "N24", QStringLiteral("更改软件界面风格"));

    N9 = top("N9", QStringLiteral("会员卡管理"));
    N10 = entry(N9, "N10", QStringLiteral("会员卡类型设置"));
    N29 = entry(N9, "N29", QStringLiteral("会员信息管理"));
    N2 = entry(N9, "N2", QStringLiteral("会员信息查询"));
    N7 = entry(N9, "N7", QStringLiteral("储值卡充值"));
    N32 = entry(N9, "N32", QStringLiteral("会员卡挂失及取消挂失"));
    N33 = entry(N9, "N33", QStringLiteral("会员卡更换"));
    N31 = entry(N9, "N31", QStringLiteral("按条件查询会员信息"));
    N19 = entry(N9, "N19", QStringLiteral("储值卡密码修改"));
    N20 = entry(N9, "N20", QStringLiteral("储值卡密码忘记"));

    N34 = top("N34", QStringLiteral("基本业务"));
    N35 = entry(N34, "N35", QStringLiteral("刷卡消费，增加积分"));
    N37 = entry(N34, "N37", QStringLiteral("积分兑换"));

    N13 = top("N13", QStringLiteral("礼品管理"));
    N14 = entry(N13, "N14", QStringLiteral("礼品入库"));
    N15 = entry(N13, "N15", QStringLiteral("礼品库存查询"));
    N16 = entry(N13, "N16", QStringLiteral("礼品使用历史记录查询"));

    N21 = top("N21", QStringLiteral("短信管理"));
    N18 = entry(N21, "N18", QStringLiteral("特殊短信手动发送"));
    N22 = entry(N21, "N22", QStringLiteral("短信发送记录查询"));
    N23 = entry(N21, "N23", QStringLiteral("接收短信记录查询/阅读"));

    N38 = top("N38", QStringLiteral("报表中心"));
    N17 = entry(N38, "N17", QStringLiteral("操作人员收款报表"));
    N39 = entry(N38, "N39", QStringLiteral("会员积分增减历史记录"));
    N43 = entry(N38, "N43", QStringLiteral("会员消费记录"));
    N30 = entry(N38, "N30", QStringLiteral("会员充值历史记录"));
    N25 = entry(N38, "N25", QStringLiteral("储值卡刷卡历史记录"));
    N40 = entry(N38, "N40", QStringLiteral("会员卡挂失记录"));
    N41 = entry(N38, "N41", QStringLiteral("会员卡更换历史记录"));
    N42 = entry(N38, "N42", QStringLiteral("每日提醒"));

    N26 = top("N26", QStringLiteral("系统帮助"));
    N27 = entry(N26, "N27", QStringLiteral("帮助"));
    N28 = entry(N26, "N28", QStringLiteral("关于"));
}

void TMAIN::buildToolbar()
{
    RzToolbar2 = addToolBar(QStringLiteral("RzToolbar2"));
    RzToolbar2->setObjectName(QStringLiteral("RzToolbar2"));
    RzToolbar2->setMovable(false);
    RzToolbar2->setFixedHeight(44);
    RzToolbar2->setIconSize(QSize(32, 32));
    RzToolbar2->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(14);
    f.setBold(true);
    RzToolbar2->setFont(f);
    setTextColour(RzToolbar2, Qt::yellow);

    auto button = [this](const char *name, const QString &caption, QStyle::StandardPixmap icon, int width) {
        auto *b = new QToolButton(RzToolbar2);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setIcon(style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setFixedSize(width, 40);
        b->setAutoRaise(true);
        RzToolbar2->addWidget(b);
        RzToolbar2->addSeparator();
        return b;
    };
    RzToolButton9 = button("RzToolButton9", QStringLiteral("刷卡消费，增加积分"), QStyle::SP_DialogApplyButton, 179);
    RzToolButton10 = button("RzToolButton10", QStringLiteral("积分兑换"), QStyle::SP_DialogYesButton, 104);
    RzToolButton4 = button("RzToolButton4", QStringLiteral("会员管理"), QStyle::SP_DirHomeIcon, 104);
    RzToolButton13 = button("RzToolButton13", QStringLiteral("系统设置"), QStyle::SP_FileDialogDetailedView, 104);
    RzToolButton14 = button("RzToolButton14", QStringLiteral("系统帮助"), QStyle::SP_DialogHelpButton, 104);
    RzToolButton5 = button("RzToolButton5", QStringLiteral("暂时离开"), QStyle::SP_BrowserStop, 104);
    RzToolButton6 = button("RzToolButton6", QStringLiteral("退出系统"), QStyle::SP_DialogCloseButton, 104);

    // A button that clicks a menu entry does nothing while the entry is disabled.
    connect(RzToolButton9, &QToolButton::clicked, N35, &QAction::trigger);
    connect(RzToolButton10, &QToolButton::clicked, N37, &QAction::trigger);
    connect(RzToolButton4, &QToolButton::clicked, N29, &QAction::trigger);
    connect(RzToolButton13, &QToolButton::clicked, N44, &QAction::trigger);
    connect(RzToolButton14, &QToolButton::clicked, N27, &QAction::trigger);
    connect(RzToolButton5, &QToolButton::clicked, this, platform::guarded(this, &TMAIN::RzToolButton5Click));
    // Closing goes through closeEvent, which asks for confirmation.
    connect(RzToolButton6, &QToolButton::clicked, this, &QWidget::close);
}

void TMAIN::buildStatusBar()
{
    RzStatusBar1 = statusBar();
    RzStatusBar1->setObjectName(QStringLiteral("RzStatusBar1"));
    RzStatusBar1->setFixedHeight(22);
    RzStatusBar1->setSizeGripEnabled(false);
    RzStatusPane1 = new QLabel(RzStatusBar1);
    RzStatusPane1->setObjectName(QStringLiteral("RzStatusPane1"));
    RzStatusPane1->setFixedWidth(208);
    RzStatusPane1->setAlignment(Qt::AlignCenter);
    RzMarqueeStatus1 = new TMarqueeStatus(RzStatusBar1);
    RzMarqueeStatus1->setObjectName(QStringLiteral("RzMarqueeStatus1"));
    RzMarqueeStatus1->setFixedWidth(408);
    RzClockStatus1 = new QLabel(RzStatusBar1);
    RzClockStatus1->setObjectName(QStringLiteral("RzClockStatus1"));
    RzClockStatus1->setFixedWidth(287);
    RzClockStatus1->setAlignment(Qt::AlignCenter);
    RzStatusBar1->addWidget(RzStatusPane1);
    RzStatusBar1->addWidget(RzMarqueeStatus1);
    RzStatusBar1->addWidget(RzClockStatus1);

    m_clockTimer = new QTimer(this);
    // Shows the long date in Chinese and the time as HH:mm:ss; tick runs once at once so the clock
    // is not blank for the first second.
    auto tick = [this] {
        const QLocale zh(QLocale::Chinese, QLocale::China);
        const QDateTime t = platform::now();
        RzClockStatus1->setText(zh.toString(t.date(), QLocale::LongFormat) + u' '
                                + zh.toString(t.time(), QStringLiteral("HH:mm:ss")));
    };
    connect(m_clockTimer, &QTimer::timeout, this, tick);
    tick();
    m_clockTimer->start(1000);
}

void TMAIN::buildBackground()
{
    QWidget *vp = m_mdi->viewport();
    Image1 = new QLabel(vp);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    // The picture and labels let mouse clicks through to the MDI area underneath.
    Image1->setAttribute(Qt::WA_TransparentForMouseEvents);
    Image1->hide();

    Label1 = new QLabel(vp);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont f1(QStringLiteral("华文行楷"));
    f1.setPixelSize(67);
    Label1->setFont(f1);
    Label1->setFixedHeight(73);
    setTextColour(Label1, QColor(0, 0, 128));

    Label2 = new QLabel(QStringLiteral("澄枫会员管理系统"), vp);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont f2(QStringLiteral("楷体_GB2312"));
    f2.setPixelSize(80);
    f2.setBold(true);
    Label2->setFont(f2);
    Label2->setFixedHeight(89);
    setTextColour(Label2, QColor(0, 0, 128));
    // Sized to its text so FormResize can centre it by width; Label1 is sized the same way once
    // FormCreate sets the shop name.
    Label2->adjustSize();

    // Resizes of the viewport reach eventFilter, which relays out the background.
    vp->installEventFilter(this);
}

void TMAIN::connectEntries()
{
    // on connects a TMAIN member and open connects any callable; both run it guarded, so an error
    // does not escape the event loop.
    auto on = [this](QAction *a, void (TMAIN::*m)()) {
        connect(a, &QAction::triggered, this, platform::guarded(this, m));
    };
    auto open = [this](QAction *a, std::function<void()> fn) {
        connect(a, &QAction::triggered, this, [fn] { platform::runGuarded(fn); });
    };
    connect(N8, &QAction::triggered, this, &QWidget::close);
    Maintenance = new TMaintenance(this);
    // Maintenance entries connect to the TMaintenance object as context, so those connections end
    // when it is destroyed.
    for (auto [a, m] : {std::pair{N3, &TMaintenance::N3Click}, {N12, &TMaintenance::N12Click},
                        {N4, &TMaintenance::N4Click}, {N5, &TMaintenance::N5Click}, {N6, &TMaintenance::N6Click},
                        {N27, &TMaintenance::N27Click}})
        connect(a, &QAction::triggered, Maintenance, platform::guarded(Maintenance, m));
    open(N11, [this] { openChild<Txiugaimima>(QStringLiteral("修改操作员密码")); });
    open(N19, [this] { openChild<Tkamimaxiugai>(QStringLiteral("储值卡密码修改")); });
    open(N7, [this] { openChild<Tchongzhi>(QStringLiteral("储值卡充值")); });
    open(N35, [this] { openChild<Txiaofeijifen>(QStringLiteral("刷卡消费增加积分")); });
    open(N37, [this] { openChild<Tduihuan>(QStringLiteral("积分兑换")); });
    open(N46, [this] { openChild<Tshangpindangan>(QStringLiteral("商品档案预录入")); });
    open(N10, [this] { openChild<Tleibie>(QStringLiteral("会员卡类别设置")); });
    on(N20, &TMAIN::N20Click);
    open(N40, [] { openLossHistory(QStringLiteral("会员卡挂失历史记录")); });
    open(N41, [] { openReplacementHistory(QStringLiteral("会员卡更换历史记录")); });
    open(N29, [this] { openChild<Txinhuiyuan>(QStringLiteral("会员信息管理")); });
    open(N39, [] { openPointsJournal(QStringLiteral("会员积分增减历史记录")); });
    open(N43, [this] { openChild<Txiaofeijilu>(QStringLiteral("查询会员消费记录")); });
    open(N30, [this] { openChild<Tchongzhijilu>(QStringLiteral("会员充值历史记录")); });
    open(N25, [this] { openChild<Tshuakajilu>(QStringLiteral("储值卡刷卡历史记录")); });
    open(N16, [this] { openChild<Tlipinjilu>(QStringLiteral("礼品使用历史记录")); });
    open(N32, [this] { openChild<Tguashi>(QStringLiteral("会员卡挂失及取消")); });
    open(N33, [this] { openChild<Thuanka>(QStringLiteral("会员卡更换")); });
    open(N2, [this] { openChild<Thuiyuanchaxun>(QStringLiteral("会员信息查询")); });
    open(N31, [this] { openChild<Tquanbuhuiyuan>(QStringLiteral("按条件查询会员信息")); });
    // The dialog lives on the stack only for the modal run and is destroyed when the lambda
    // returns.
    open(N24, [] {
        Tbeijing dialog;
        platform::runModal(&dialog);
    });
    open(N28, [] {
        Tguanyu dialog;
        platform::runModal(&dialog);
    });
    open(N44, [this] { openChild<Txtshezhi>(QStringLiteral("系统设置")); });
    open(N14, [this] { openChild<Truku>(QStringLiteral("礼品入库")); });
    open(N15, [] { sales::openGiftStock(); });
    open(N17, [this] { openChild<Tbaobiao>(QStringLiteral("操作人员收款报表")); });
    open(N42, [this] { openChild<Ttixing>(QStringLiteral("每日提醒")); });
    open(N18, [this] { openChild<Tduanxin>(QStringLiteral("特殊短信发送")); });
    open(N22, [this] { openChild<Tfschaxun>(QStringLiteral("短信发送记录查询")); });
    open(N23, [this] { openChild<Tjshchaxun>(QStringLiteral("短信接收记录查询")); });
}

// Returns false after asking the program to end; true once login succeeds and the window is shown.
// The connection is closed before the log check, so the check and the open that follows both see
// the file as closed.
bool TMAIN::FormCreate()
{
    const QString dir = platform::programDir();
    {
        platform::IniFile ini(dir + QStringLiteral("myini.ini"));
        RzMarqueeStatus1->setCaption(ini.readString(kSection, QStringLiteral("滚动字幕"), QString()));
    }

    const QString dbPath = dir + QStringLiteral("database/database.mdb");
    DM1->ADOConnection1->close();
    // A log left beside the file by a program that had another file open
    // there is never replayed into this one.
    QString refused;
    try {
        // A non-empty return describes the log that was set aside and is shown as a warning; a
        // DbError instead refuses the file and skips the open.
        if (const QString aside = data::setAsideStrangerLog(dbPath, platform::now()); !aside.isEmpty())
            platform::messageBox(aside, QStringLiteral("提示"), platform::Icon::Warning);
    } catch (const data::DbError &e) {
        refused = e.text();
    }
    data::Connection &connection = *DM1->ADOConnection1;
    // Short-circuit: when the file was refused, open is not tried. The message comes from, in
    // order, the set-aside error, the connection's refusal, or a generic retry text with any open
    // problem on a new line.
    if (!refused.isEmpty() || !connection.open(dbPath, data::readDatabasePassword(dir))) {
        // A file the program refuses for good says why: a retry cannot help.
        if (refused.isEmpty())
            refused = connection.refusal();
        if (refused.isEmpty()) {
            refused = QStringLiteral("无法连接到指定的数据库！请重试！");
            if (!connection.openProblem().isEmpty())
                refused += u'\n' + connection.openProblem();
        }
        platform::messageBox(refused, QStringLiteral("错误"), platform::Icon::Error);
        platform::terminateProgram();
        return false;
    }
    // A damaged file opens for reading and for 数据恢复, its remedy.
    if (!connection.refusal().isEmpty())
        platform::messageBox(connection.refusal()
                                 + QStringLiteral("\n\n软件启动时检查数据库文件没有通过：在换上完好的数据库之前，软件只能查看数据，"
                                                  "不能保存，也不能备份。用备份恢复数据请使用“数据恢复”。"),
                             QStringLiteral("错误"), platform::Icon::Error);

    // Today's date in yyyy-MM-dd form, kept for use as a file name.
    SaveDialog1FileName = platform::today().toString(QStringLiteral("yyyy-MM-dd"));

    // All four start empty. An empty shop gives the title 会员管理系统V8.0, and an empty background
    // falls back to image/001.jpg in the program folder.
    QString shop, background, colour1, colour2;
    platform::runGuarded([&] {
        data::SharedQuery *q = DM1->ADOall;
        q->setSql(QStringLiteral("SELECT * FROM 系统设置"));
        q->open();
        shop = q->text(QStringLiteral("店铺"));
        background = q->text(QStringLiteral("背景"));
        colour1 = q->text(QStringLiteral("颜色1"));
        colour2 = q->text(QStringLiteral("颜色2"));
        q->close();
    });

    m_backgroundPath = background.isEmpty() ? dir + QStringLiteral("image/001.jpg") : background;
    setWindowTitle(shop + QStringLiteral("会员管理系统") + QStringLiteral("V8.0"));
    Label1->setText(shop);
    Label1->adjustSize();

    // A picture that cannot be loaded leaves the background hidden for this run.
    Image1->hide();
    QPixmap picture;
    if (platform::loadPicture(m_backgroundPath, picture)) {
        Image1->setPixmap(picture);
        Image1->show();
    }

    QColor c;
    // Each tool button is coloured as well as the bar, because the buttons carry their own
    // palettes.
    if (colourFromSetting(colour1, c)) {
        setTextColour(RzToolbar2, c);
        for (QToolButton *b : RzToolbar2->findChildren<QToolButton *>())
            setTextColour(b, c);
    }
    if (colourFromSetting(colour2, c)) {
        setTextColour(Label1, c);
        setTextColour(Label2, c);
    }
    // Places the picture and the centred labels now that the shop name has set Label1's size.
    layoutBackground();

    // The login is modal and created without a parent. 退出 or five wrong passwords reject it, and
    // the program then ends.
    loginform = new Tloginform();
    if (platform::runModal(loginform) == QDialog::Accepted) {
        // Without a window manager maximising does nothing: take the screen.
        if (QScreen *screen = QGuiApplication::primaryScreen())
            setGeometry(screen->availableGeometry());
        setWindowState(windowState() | Qt::WindowMaximized);
        show();
        return true;
    }
    platform::terminateProgram();
    return false;
}

void TMAIN::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // FormShow runs only on the first show.
    if (!m_formShowDone) {
        m_formShowDone = true;
        FormShow();
    }
}

void TMAIN::FormShow() { Timer1->start(); }

void TMAIN::Timer1Timer()
{
    // Stopped first so the check runs once. When the setting is 是 the 每日提醒 entry is triggered,
    // which does nothing if the operator's rights left it disabled.
    Timer1->stop();
    data::SharedQuery *q = DM1->ADOall;
    q->setSql(QStringLiteral("SELECT * FROM 系统设置"));
    q->open();
    const QString remind = q->text(QStringLiteral("每日提醒"));
    q->close();
    if (remind == u"是")
        N42->trigger();
}

void TMAIN::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

// Label2 is centred on the window's outer size and Label1 sits higher. For 1024x768 with Label2
// 640x89, Label2 goes to (192, 339); Label1, 73 high, gets y = (768 - 292) / 2 = 238.
void TMAIN::FormResize()
{
    // Outer size of the window; whole-number division.
    const QSize outer = frameGeometry().size();
    Label1->move((outer.width() - Label1->width()) / 2, (outer.height() - 4 * Label1->height()) / 2);
    Label2->move((outer.width() - Label2->width()) / 2, (outer.height() - Label2->height()) / 2);
}

void TMAIN::layoutBackground()
{
    // The picture fills the viewport and is lowered beneath the labels and child windows.
    Image1->setGeometry(m_mdi->viewport()->rect());
    Image1->lower();
    FormResize();
}

bool TMAIN::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_mdi->viewport() && event->type() == QEvent::Resize)
        layoutBackground();
    return QMainWindow::eventFilter(watched, event);
}

QMdiSubWindow *TMAIN::findChildWindow(const QString &caption) const
{
    // Searched in creation order, so with two windows of the same caption the older one is found.
    // A window's caption is taken from its form, or from the frame when it holds none.
    const auto list = m_mdi->subWindowList(QMdiArea::CreationOrder);
    for (QMdiSubWindow *sub : list) {
        const QString title = sub->widget() ? sub->widget()->windowTitle() : sub->windowTitle();
        if (title == caption)
            return sub;
    }
    return nullptr;
}

// Returns false when no window has the caption. Otherwise the window is restored from minimised or
// maximised, enabled, activated and focused, and the caller opens no second copy.
bool TMAIN::FindChild(const QString &caption)
{
    QMdiSubWindow *sub = findChildWindow(caption);
    if (!sub)
        return false;
    if (sub->isMinimized() || sub->isMaximized())
        sub->showNormal();
    sub->setEnabled(true);
    sub->show();
    m_mdi->setActiveSubWindow(sub);
    if (sub->widget())
        sub->widget()->setFocus();
    return true;
}

void TMAIN::addChildForm(TChildForm *form)
{
    // The size the form gave itself, if any, rather than the layout's preferred size.
    const QSize designed = form->testAttribute(Qt::WA_Resized) ? form->size() : QSize();
    auto *sub = new QMdiSubWindow;
    sub->setWidget(form);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(form->windowIcon());
    m_mdi->addSubWindow(sub);
    sub->adjustSize();
    // The frame adds its title bar and border to the designed size. (The
    // form's own size is not laid out yet here, so it cannot give that.)
    if (designed.isValid())
        sub->resize(designed + (sub->sizeHint() - form->sizeHint()));
    // Placed where the form asks, in MDI area coordinates.
    sub->move(form->placeLeft(), form->placeTop());
    sub->show();
    m_mdi->setActiveSubWindow(sub);
}

QList<QAction *> TMAIN::rightsBoundEntries() const
{
    QList<QAction *> list;
    for (const OperatorRight &r : operatorRights())
        list << MainMenu1->findChild<QAction *>(r.menuEntry);
    for (const QString &name : administratorEntries())
        list << MainMenu1->findChild<QAction *>(name);
    return list;
}

void TMAIN::applyRights(const QString &operatorNo)
{
    // Everything is disabled first so entries enabled for a previous operator do not carry over.
    for (QAction *a : rightsBoundEntries())
        a->setEnabled(false);
    // The administrator gets every rights-bound entry, and only the administrator gets the
    // administrator-only ones.
    if (operatorNo == kAdministratorNo) {
        for (QAction *a : rightsBoundEntries())
            a->setEnabled(true);
        return;
    }
    for (const OperatorRight &r : operatorRights())
        if (operatorHoldsRight(operatorNo, r.name))
            MainMenu1->findChild<QAction *>(r.menuEntry)->setEnabled(true);
}

void TMAIN::RzToolButton5Click()
{
    Tguaqi dialog;
    platform::runModal(&dialog);
}

void TMAIN::N20Click()
{
    // This entry is refused unless the administrator is logged in, whatever its enabled state.
    if (!loginform || loginform->OperatorNo != kAdministratorNo) {
        platform::showError(QStringLiteral("只有系统管理员有找回会员密码的权限！请用系统管理员身份登陆后进行本次操作！"));
        return;
    }
    openChild<Tzhaohuimima>(QStringLiteral("储值卡密码忘记，重新找回"));
}

void TMAIN::closeEvent(QCloseEvent *event)
{
    // Once the program is being ended, the window closes without asking.
    if (platform::terminationRequested()) {
        event->accept();
        return;
    }
    // Long work repaints the screen while it runs; a close request then must
    // not start the exit and its backup in the middle of it.
    if (platform::Progress::running()) {
        event->ignore();
        return;
    }
    // ok stays false if the question does not complete, so the close is then ignored.
    bool ok = false;
    platform::runGuarded([&] {
        ok = platform::askOkCancel(QStringLiteral("确实要退出本系统吗？"), QStringLiteral("系统提示"), this);
    });
    if (!ok) {
        event->ignore();
        return;
    }
    event->accept();
    // Shutdown work runs only after the close was accepted.
    platform::runGuarded([this] { Maintenance->FormClose(); });
}
