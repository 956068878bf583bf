// A till that saves sales until it is killed: the real main window and sale
// window, offscreen, on the program folder given as the argument. Cash and
// stored-value sales alternate (see saleloop.h for what each sale holds).
// Prints "ready" before the first sale and "saved N" after each sale whose
// success message came; any other message or dialog prints "error: ..." and
// ends the program.
#include "data/dbpassword.h"
#include "data/dm1frm.h"
#include "data/select.h"
#include "data/values.h"
#include "platform/environment.h"
#include "platform/messagebox.h"
#include "platform/modal.h"
#include "sales/salecalc.h"
#include "sales/xiaofeijifenfrm.h"
#include "shell/login.h"
#include "shell/mainfrm.h"
#include "shell/startup.h"
#include "shell/style.h"
#include "tests/support/saleloop.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <cstdio>

extern "C" const char *__asan_default_options() { return "detect_leaks=0"; }

namespace {

[[noreturn]] void fail(const QString &what)
{
    std::printf("error: %s\n", qPrintable(what));
    std::fflush(stdout);
    std::_Exit(3);
}

const QString kSuccess = QStringLiteral("刷卡消费，增加积分成功！");

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    applyProgramLook(app);
    if (argc < 2)
        fail(QStringLiteral("usage: sale_loop PROGRAM_FOLDER"));
    const QString folder = QString::fromLocal8Bit(argv[1]);
    platform::setProgramDir(folder);
    QString lastMessage;
    platform::setMessageHook([&lastMessage](const platform::Message &m) {
        if (m.text != kSuccess)
            fail(m.text);
        lastMessage = m.text;
        return platform::Answer::Ok;
    });
    platform::setModalHook([](QDialog *d) -> int { fail(QStringLiteral("dialog ") + d->windowTitle()); });

    DM1 = new TDM1(&app);
    QString why;
    if (!DM1->ADOConnection1->open(platform::programDir() + QStringLiteral("database/database.mdb"),
                                   data::readDatabasePassword(folder), &why))
        fail(why);
    QStringList cards;
    for (const data::Row &r :
         data::selectRows(*DM1->ADOConnection1, QStringLiteral("SELECT 卡号 FROM 会员卡信息 ORDER BY 卡号")))
        cards << r.value(0).toString();
    if (cards.isEmpty())
        fail(QStringLiteral("no members"));

    loginform = new Tloginform;
    loginform->OperatorNo = QStringLiteral("0001");
    loginform->OperatorName = QStringLiteral("收银员");
    MAIN = new TMAIN;
    MAIN->applyRights(QStringLiteral("0001"));
    MAIN->show();
    createRunLongDialogs();
    MAIN->N35->trigger();
    auto *w = MAIN->findChild<Txiaofeijifen *>();
    if (!w)
        fail(QStringLiteral("no sale window"));
    QApplication::setActiveWindow(MAIN);
    QCoreApplication::processEvents();

    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        // Only this till writes sales, so the number taken by the save is this one.
        const qint64 document = data::toInteger(::NextDocumentNumber());
        platform::setFixedNow(saleloop::clockFor(document));
        w->Edit1->setFocus();
        w->Edit1->setText(cards[saleloop::memberFor(document, int(cards.size()))]);
        QTest::keyClick(w->Edit1, Qt::Key_Return);
        for (int k = 0; k < saleloop::linesFor(document); ++k) {
            w->Edit6->setFocus();
            w->Edit6->setText(saleloop::kGoods[k]);
            QTest::keyClick(w->Edit6, Qt::Key_Return);
        }
        (saleloop::paidByCard(document) ? w->RadioStoredValue : w->RadioCash)->click();
        lastMessage.clear();
        QTest::keyClick(w->Edit7, Qt::Key_F2);
        if (lastMessage != kSuccess)
            fail(QStringLiteral("sale %1 was not saved").arg(document));
        std::printf("saved %lld\n", static_cast<long long>(document));
        std::fflush(stdout);
    }
}
