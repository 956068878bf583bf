/*
 * Shows Qt's colour dialog, or passes the dialog's object name and current colour to an installed
 * hook instead. In either case the kept colour changes only when the choice is confirmed.
 */
#include "platform/colordialog.h"

#include <QColorDialog>

namespace platform {

namespace {
ColorDialogHook &hook()
{
    static ColorDialogHook h;
    return h;
}
} // namespace

void setColorDialogHook(ColorDialogHook h) { hook() = std::move(h); }

ColorDialog::ColorDialog(QObject *parent) : QObject(parent) {}

bool ColorDialog::execute(QWidget *parent)
{
    if (hook()) {
        ColorDialogRequest r{objectName(), m_color};
        if (!hook()(r))
            return false;
        m_color = r.color;
        return true;
    }
    const QColor chosen = QColorDialog::getColor(m_color, parent);
    if (!chosen.isValid())
        return false;
    m_color = chosen;
    return true;
}

qint64 ColorDialog::colorNumber(const QColor &c)
{
    // Red is the low byte and blue sits at bits 16..23: the colour (1,2,3) gives 1 + 512 + 196608
    // = 197121.
    return qint64(c.red()) | (qint64(c.green()) << 8) | (qint64(c.blue()) << 16);
}

} // namespace platform
