#pragma once
#include <QColor>
#include <QObject>
#include <QString>
#include <functional>

class QWidget;

namespace platform {

// A colour dialog (ColorDialog1). It opens on the colour chosen last in it.
class ColorDialog : public QObject {
    Q_OBJECT
public:
    explicit ColorDialog(QObject *parent = nullptr);

    void setColor(const QColor &c) { m_color = c; }
    const QColor &color() const { return m_color; }

    // Shows the dialog; true when the operator confirmed a colour, then in color().
    bool execute(QWidget *parent = nullptr);

    // A colour as the settings store it: the decimal number red + green·256 + blue·65536.
    static qint64 colorNumber(const QColor &c);

private:
    QColor m_color = Qt::black;
};

// What a scripted colour dialog sees and answers.
struct ColorDialogRequest {
    QString objectName; // the dialog's designer name (ColorDialog1)
    QColor color;       // in: the colour it opens on; out: the colour chosen
};

// Test seam: when set, no dialog is shown; the hook answers (true for OK).
using ColorDialogHook = std::function<bool(ColorDialogRequest &)>;
void setColorDialogHook(ColorDialogHook hook);

} // namespace platform
