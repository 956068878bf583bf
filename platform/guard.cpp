/*
 * Gives the application title and runs handlers so that a platform Error or any std::exception
 * they throw ends as an error box captioned with that title.
 */
#include "platform/guard.h"

#include "platform/error.h"
#include "platform/messagebox.h"

#include <QString>

namespace platform {

QString applicationTitle() { return QStringLiteral("澄枫会员管理系统"); }

void runGuarded(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const Error &e) {
        messageBox(e.text(), applicationTitle(), Icon::Error);
    } catch (const std::exception &e) {
        messageBox(QString::fromUtf8(e.what()), applicationTitle(), Icon::Error);
    }
}

} // namespace platform
