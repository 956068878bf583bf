#pragma once
#include <QString>
#include <functional>

class QWidget;

namespace platform {

enum class Icon { None, Information, Warning, Error, Question };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

struct Message {
    QString text;
    QString caption;
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
};

// Every message and question of the program passes through here.
Answer messageBox(const QString &text, const QString &caption, Icon icon,
                  Buttons buttons = Buttons::Ok, QWidget *parent = nullptr);

inline void showInfo(const QString &text, const QString &caption = QStringLiteral("提示"))
{ messageBox(text, caption, Icon::Information); }
inline void showError(const QString &text, const QString &caption = QStringLiteral("提示"))
{ messageBox(text, caption, Icon::Error); }
inline void showWarning(const QString &text, const QString &caption = QStringLiteral("警告"))
{ messageBox(text, caption, Icon::Warning); }
// Question with OK/Cancel; true for OK.
bool askOkCancel(const QString &text, const QString &caption, QWidget *parent = nullptr);
// Question with Yes/No; true for Yes.
bool askYesNo(const QString &text, const QString &caption, QWidget *parent = nullptr);

// Test seam: when set, boxes are not shown; the hook answers them.
using MessageHook = std::function<Answer(const Message &)>;
void setMessageHook(MessageHook hook);

} // namespace platform
