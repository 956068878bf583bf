// Start-up, in order: the application, the single-instance guard, the data
// module, the main window (connection, settings, login), the run-long dialogs,
// then the message loop.
#include "data/backup.h"
#include "data/dm1frm.h"
#include "platform/environment.h"
#include "platform/guard.h"
#include "platform/instancelock.h"
#include "platform/platformlook.h"
#include "platform/terminator.h"
#include "shell/mainfrm.h"
#include "shell/startup.h"
#include "shell/style.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // No display name: the window system would append it to every caption.
    app.setApplicationName(platform::applicationTitle());
    app.setQuitOnLastWindowClosed(false);

    // A second copy ends at once: no message, no window, no database access.
    platform::InstanceLock lock;
    if (!lock.tryLock(platform::programDir(), QStringLiteral("qingluhuiyuanjifenguanlixt")))
        return 0;
    // Copies a killed backup left half written (only this instance makes them).
    data::removeUnfinishedCopies(platform::programDir() + QStringLiteral("database/database.mdb"),
                                 {platform::programDir() + QStringLiteral("backup"),
                                  platform::programDir() + QStringLiteral("database")});

    applyProgramLook(app);
    app.setWindowIcon(platform::programIcon());
    platform::usePasswordStars(app);
    platform::loadPlatformTranslation(app);
    DM1 = new TDM1(&app);
    MAIN = new TMAIN;
    MAIN->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(MAIN, &QObject::destroyed, &app, [] { QCoreApplication::exit(0); });
    MAIN->FormCreate();
    createRunLongDialogs();
    if (platform::terminationRequested())
        return 0;
    return app.exec();
}
