/*
 * Runs the login dialog that also serves as the frame's session, the place other windows read the
 * logged-in operator and rights from. On its first show it fills the operator list and a parallel
 * list of stored passwords from the 操作员 table. Leaving or changing the number field resolves it to
 * a list item, ignoring case. 进入 checks the password, upgrades a plain stored value to a hash,
 * tells the main window whom to show and which entries to enable, then accepts. Five wrong
 * passwords in one dialog's life reject it.
 */
#include "shell/login.h"

#include "data/dbpassword.h"
#include "data/dm1frm.h"
#include "ledger/operators.h"
#include "platform/error.h"
#include "platform/guard.h"
#include "platform/keypreview.h"
#include "platform/messagebox.h"
#include "platform/modal.h"
#include "shell/mainfrm.h"
#include "shell/rights.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QTimer>

// Set by the main window when it creates the dialog.
Tloginform *loginform = nullptr;

namespace {
// Wrong passwords over all operators tried in this run.
int WrongPasswordCount = 0;
} // namespace

int Tloginform::wrongPasswordCount() { return WrongPasswordCount; }

Tloginform::Tloginform(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("loginform"));
    setWindowTitle(QStringLiteral("进入系统"));
    // Only the close box: no minimise or maximise under a window manager.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    platform::keepFromMinimising(this);
    // The count is shared across instances but starts again with each new dialog.
    WrongPasswordCount = 0;

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("操作员编号")), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("操作员姓名")), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("操作员密码")), 2, 0);
    cbusername = new QComboBox(this);
    cbusername->setObjectName(QStringLiteral("cbusername"));
    cbusername->setEditable(true);
    cbusername->setInsertPolicy(QComboBox::NoInsert);
    // The number field takes free text but neither adds it to the list nor completes it; matching
    // happens in cbusernameExit and button1Click.
    cbusername->setCompleter(nullptr);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // Shows the name looked up for the current number; filled only by code.
    Edit1->setReadOnly(true);
    edtpassword = new QLineEdit(this);
    edtpassword->setObjectName(QStringLiteral("edtpassword"));
    edtpassword->setEchoMode(QLineEdit::Password);
    grid->addWidget(cbusername, 0, 1);
    grid->addWidget(Edit1, 1, 1);
    grid->addWidget(edtpassword, 2, 1);
    auto *hint = new QLabel(QStringLiteral("系统管理员初始密码为 空"));
    hint->setStyleSheet(QStringLiteral("color: blue"));
    grid->addWidget(hint, 3, 0, 1, 2);
    button1 = new QPushButton(QStringLiteral("进入"), this);
    button1->setObjectName(QStringLiteral("button1"));
    button2 = new QPushButton(QStringLiteral("退出"), this);
    button2->setObjectName(QStringLiteral("button2"));
    for (QPushButton *b : {button1, button2}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(button1);
    buttons->addWidget(button2);
    grid->addLayout(buttons, 4, 0, 1, 2);
    setTabOrder(cbusername, Edit1);
    setTabOrder(Edit1, edtpassword);

    // Guarded slots, so an error in a handler does not escape the event loop.
    connect(button1, &QPushButton::clicked, this, platform::guarded(this, &Tloginform::button1Click));
    connect(button2, &QPushButton::clicked, this, platform::guarded(this, &Tloginform::button2Click));
    connect(cbusername, &QComboBox::editTextChanged, this, platform::guarded(this, &Tloginform::cbusernameChange));
    // Return in the number field moves on to the password, and Return in the password presses 进入.
    platform::returnMovesFocus(cbusername, edtpassword);
    platform::onExit(cbusername, [this] { cbusernameExit(); });
    platform::onReturn(edtpassword, [this] { button1->click(); });

    // A fixed size: no maximise box under window managers that keep one for
    // any resizable window.
    resize(320, 200);
    // Fixed at the larger of 320x200 and what the layout needs.
    setFixedSize(size().expandedTo(minimumSizeHint()));
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    // Registers the dialog as the current session; the destructor clears this only if it is still
    // the one registered.
    frame::setSession(this);
}

Tloginform::~Tloginform()
{
    if (frame::session() == this)
        frame::setSession(nullptr);
}

bool Tloginform::holdsRight(const QString &name) const { return operatorHoldsRight(OperatorNo, name); }

void Tloginform::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // FormShow runs only on the first show, not again when the dialog is shown later.
    if (!m_shown) {
        m_shown = true;
        platform::runGuarded([this] { FormShow(); });
    }
}

QString Tloginform::operatorName(const QString &number) const
{
    // The shared query is reused: each use sets its SQL, opens, reads and closes it again.
    data::SharedQuery *q = DM1->ADOall;
    q->setSql(QStringLiteral("SELECT 姓名 FROM 操作员 WHERE 操作员 = ?"));
    q->addBindValue(number);
    q->open();
    const QString name = q->text(QStringLiteral("姓名"));
    q->close();
    return name;
}

void Tloginform::LoadOperators()
{
    // Blocks editTextChanged while the list is rebuilt, so clearing and adding items does not run
    // a name lookup, and a focus move, for each item.
    const QSignalBlocker block(cbusername);
    cbusername->clear();
    StoredPasswords.clear();
    data::SharedQuery *q = DM1->ADOall;
    q->setSql(QStringLiteral("SELECT 操作员, 密码 FROM 操作员"));
    q->open();
    for (; !q->eof(); q->next()) {
        cbusername->addItem(q->text(QStringLiteral("操作员")));
        // Passwords are appended in the same order as the numbers, so item i of the combo box and
        // StoredPasswords[i] belong to the same operator.
        StoredPasswords << q->text(QStringLiteral("密码"));
    }
    q->close();
    // With no operators the selection is set to none, and 进入 then reports an unknown user.
    cbusername->setCurrentIndex(cbusername->count() > 0 ? 0 : -1);
    edtpassword->clear();
}

void Tloginform::FormShow()
{
    LoadOperators();
    cbusername->setFocus();
    Edit1->clear();
    Edit1->setText(operatorName(cbusername->currentText()));
}

void Tloginform::cbusernameChange()
{
    // Each edit of the number looks up a name; an unknown number gives an empty name.
    Edit1->setText(operatorName(cbusername->currentText()));
    edtpassword->setFocus();
}

void Tloginform::cbusernameExit()
{
    // Case-insensitive whole-text match: typing "a01" finds an item "A01" and replaces the text
    // with the item's own spelling.
    const int i = cbusername->findText(cbusername->currentText(), Qt::MatchFixedString);
    if (i >= 0) {
        if (cbusername->currentIndex() != i || cbusername->currentText() != cbusername->itemText(i))
            cbusername->setCurrentIndex(i);
        cbusername->setEditText(cbusername->itemText(i));
        return;
    }
    // An unknown number is reported only when focus went on to the password field, not when it
    // left for a button or another window.
    if (QApplication::focusWidget() == edtpassword) {
        platform::showError(QStringLiteral("不存在的用户！"));
        cbusername->setFocus();
        // After the key that moved the focus has been handled.
        QTimer::singleShot(0, cbusername, [this] { cbusername->lineEdit()->selectAll(); });
    }
}

void Tloginform::button1Click()
{
    // The operator whose password is checked is the operator who logs in: the
    // typed number is resolved to its item (ignoring case) first.
    const int i = cbusername->findText(cbusername->currentText(), Qt::MatchFixedString);
    // A typed number that matches no item, or an empty list, stops the login before any password
    // check.
    if (i < 0 || cbusername->count() == 0) {
        platform::showError(QStringLiteral("不存在的用户！"));
        cbusername->setFocus();
        cbusername->lineEdit()->selectAll();
        return;
    }
    const QString number = cbusername->itemText(i);
    if (cbusername->currentIndex() != i || cbusername->currentText() != number) {
        // Signals are blocked so fixing the text does not move focus, which cbusernameChange would
        // do; the name is then refreshed by hand.
        const QSignalBlocker block(cbusername);
        cbusername->setCurrentIndex(i);
        cbusername->setEditText(number);
        Edit1->setText(operatorName(number));
    }
    // value() returns an empty string if the index lies beyond the stored list.
    const QString stored = StoredPasswords.value(i);
    if (!data::OperatorPasswordMatches(stored, edtpassword->text())) {
        ++WrongPasswordCount;
        // The fifth wrong password (count 5 > 4) rejects the dialog; at program start a rejected
        // login ends the program.
        if (WrongPasswordCount > 4) {
            platform::showError(QStringLiteral("密码错误超过五次，软件将被关闭！"));
            reject();
            return;
        }
        platform::showError(QStringLiteral("密码错误，请重新输入！"));
        edtpassword->clear();
        return;
    }

    OperatorName = Edit1->text();
    OperatorNo = number;
    // The stored hash is kept for later checks; a plain stored value is replaced by a fresh hash
    // below.
    OperatorPasswordHash = stored;
    if (!data::isOperatorPasswordHash(stored)) {
        // A plain value from an older database: store its hash now. Should that
        // fail, the login goes on and the next login tries again.
        OperatorPasswordHash = data::HashOperatorPassword(edtpassword->text());
        try {
            ledger::storePasswordHash(*DM1->ADOConnection1, OperatorNo, OperatorPasswordHash);
        } catch (const platform::Error &) {
        }
    }
    // The dialog lives for the whole run: it keeps no typed password.
    edtpassword->clear();
    // MAIN may not exist yet; then only the session fields are set.
    if (MAIN) {
        MAIN->RzStatusPane1->setText(QStringLiteral("当前用户为:") + OperatorName);
        MAIN->applyRights(OperatorNo);
    }
    accept();
}

void Tloginform::button2Click() { reject(); }

void Tloginform::keyPressEvent(QKeyEvent *event)
{
    // Esc does not end the login (and with it the program); "退出" does.
    if (event->key() == Qt::Key_Escape) {
        // Esc is swallowed so QDialog does not reject, which would end the login.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
