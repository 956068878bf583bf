/*
 * Sets the application-wide look: substitutes for the font families the forms name, the Fusion
 * style, a base font and a palette.
 */
#include "shell/style.h"

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QStyleFactory>

void applyProgramLook(QApplication &app)
{
    const QString sans = QStringLiteral("Noto Sans CJK SC");
    const QString serif = QStringLiteral("Noto Serif CJK SC");
    // Each form font is mapped to the Noto CJK families, tried in list order. Text set in these
    // families still finds a CJK face.
    QFont::insertSubstitutions(QStringLiteral("宋体"), {sans, serif});
    QFont::insertSubstitutions(QStringLiteral("楷体_GB2312"), {serif, sans});
    QFont::insertSubstitutions(QStringLiteral("华文行楷"), {serif, sans});
    QFont::insertSubstitutions(QStringLiteral("黑体"), {sans});
    QFont::insertSubstitutions(QStringLiteral("微软雅黑"), {sans});

    // Where Fusion cannot be created, the platform's default style stays.
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(fusion);
    QFont base(sans);
    // A pixel size, so the base font does not follow the screen's DPI.
    base.setPixelSize(13);
    app.setFont(base);

    // Starts from the current palette, so roles not set here keep their values.
    QPalette p = app.palette();
    p.setColor(QPalette::Window, QColor(0xF3, 0xEF, 0xE6));
    p.setColor(QPalette::Button, QColor(0xE9, 0xE3, 0xD5));
    p.setColor(QPalette::Highlight, QColor(0x2E, 0x6B, 0x9E));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xE1));
    app.setPalette(p);
}
