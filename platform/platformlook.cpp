/*
 * Gives the program its Chinese look with three independent helpers. One draws a multi-size icon.
 * One sets a Chinese default locale and loads Qt's Chinese translation. One wraps the current
 * style in a proxy that masks password characters with an asterisk.
 */
#include "platform/platformlook.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTranslator>

namespace platform {

namespace {
class PasswordStarStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // Only the password-character hint is changed; every other hint goes to the wrapped base
        // style.
        if (hint == SH_LineEdit_PasswordCharacter)
            return u'*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};
} // namespace

QIcon programIcon()
{
    // Built once, by a lambda invoked on the first call; later calls return the same icon. Each of
    // the five sizes is drawn on its own, so small sizes are not scaled-down copies. All geometry
    // is a fraction of the size: at 32 px the card starts at (0.96, 5.44) and is 30.08 by 21.12
    // px.
    static const QIcon icon = [] {
        QIcon out;
        for (int size : {16, 24, 32, 48, 64}) {
            QPixmap pm(size, size);
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            p.setRenderHint(QPainter::Antialiasing);
            const QRectF card(size * 0.03, size * 0.17, size * 0.94, size * 0.66);
            QPainterPath path;
            path.addRoundedRect(card, size * 0.1, size * 0.1);
            p.fillPath(path, QColor(0x2E, 0x6B, 0x9E));
            p.fillRect(QRectF(card.left(), card.top() + card.height() * 0.18, card.width(), card.height() * 0.12),
                       QColor(0xE9, 0xA8, 0x3A));
            QFont f(QStringLiteral("Noto Sans CJK SC"));
            f.setBold(true);
            // The glyph is 42 percent of the icon's size, but never under 8 px: at 16 px, 0.42
            // gives 6, so 8 is used.
            f.setPixelSize(qMax(8, int(size * 0.42)));
            p.setFont(f);
            p.setPen(Qt::white);
            // The text box is the card without its top quarter, so the glyph centres below the
            // stripe.
            p.drawText(card.adjusted(0, card.height() * 0.25, 0, 0), Qt::AlignCenter, QStringLiteral("枫"));
            p.end();
            out.addPixmap(pm);
        }
        return out;
    }();
    return icon;
}

QTranslator *loadPlatformTranslation(QApplication &app)
{
    // Month and day names of the calendars, the file dialogs' type and date
    // columns: Chinese whatever the system's locale (C under many services).
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    auto *translator = new QTranslator(&app);
    // On a failed load the translator is deleted at once rather than kept as a child of the
    // application, and the Chinese default locale set above stays in force.
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return nullptr;
    }
    QApplication::installTranslator(translator);
    return translator;
}

void usePasswordStars(QApplication &app)
{
    // A fresh copy of the current style as the base: the application keeps
    // ownership of the one it has.
    QStyle *base = QStyleFactory::create(app.style()->name());
    // The application takes the new proxy as its style, and the proxy takes the freshly created
    // base style as its own.
    app.setStyle(new PasswordStarStyle(base));
}

} // namespace platform
