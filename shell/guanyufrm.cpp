/*
 * Shows the about box and paints its picture. productPicture draws on a transparent square pixmap
 * in a 100-unit space scaled to the requested size: first a tilted, rounded card with a gradient,
 * chip and stripes, then a leaf path over its upper right. The dialog places that picture beside a
 * sunken frame holding two bold, blue, centred labels, fixes its own size and centres itself. A
 * left click on the dialog or on any of its four child widgets closes it, through mousePressEvent
 * and an event filter.
 */
#include "shell/guanyufrm.h"

#include "platform/widgets.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

QPixmap productPicture(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // One unit is size/100 pixels: for a size of 137, s is 1.37, so the card centre at (50, 52)
    // lands at (68.5, 71.24).
    const qreal s = size / 100.0;
    p.scale(s, s);
    // A member card, tilted, with a maple leaf in the corner.
    p.save();
    p.translate(50, 52);
    p.rotate(-12);
    QLinearGradient card(-38, -24, 38, 24);
    card.setColorAt(0, QColor(0x2E, 0x6B, 0x9E));
    card.setColorAt(1, QColor(0x15, 0x3A, 0x5C));
    p.setPen(QPen(QColor(0x0D, 0x25, 0x3D), 1.2));
    p.setBrush(card);
    p.drawRoundedRect(QRectF(-38, -24, 76, 48), 6, 6);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE8, 0xC5, 0x6A));
    p.drawRoundedRect(QRectF(-30, -12, 14, 10), 2, 2); // chip
    p.setBrush(QColor(255, 255, 255, 170));
    for (int i = 0; i < 4; ++i)
        p.drawRect(QRectF(-30 + i * 12, 10, 9, 3));
    // restore drops the translate and rotate but keeps the scale set before save, so the leaf is
    // placed in the same 100-unit space, unrotated.
    p.restore();

    QPainterPath leaf;
    leaf.moveTo(0, -14);
    leaf.lineTo(3, -6);
    leaf.lineTo(10, -9);
    leaf.lineTo(7, -1);
    leaf.lineTo(13, 1);
    leaf.lineTo(5, 6);
    leaf.lineTo(6, 10);
    leaf.lineTo(0.8, 8);
    leaf.lineTo(0.8, 15);
    leaf.lineTo(-0.8, 15);
    leaf.lineTo(-0.8, 8);
    leaf.lineTo(-6, 10);
    leaf.lineTo(-5, 6);
    leaf.lineTo(-13, 1);
    leaf.lineTo(-7, -1);
    leaf.lineTo(-10, -9);
    leaf.lineTo(-3, -6);
    leaf.closeSubpath();
    // Scaled by 1.3, the leaf spans x from 55.1 to 88.9 and y from 11.8 to 49.5, inside the
    // 100-unit square.
    p.translate(72, 30);
    p.scale(1.3, 1.3);
    p.setPen(QPen(QColor(0x8A, 0x1C, 0x0C), 0.8));
    p.setBrush(QColor(0xD9, 0x4A, 0x1E));
    p.drawPath(leaf);
    return pm;
}

Tguanyu::Tguanyu(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("guanyu"));
    setWindowTitle(QStringLiteral("关于本系统"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(166, 202, 240));
    setPalette(pal);

    Image1 = platform::named<QLabel>(this, "Image1");
    // The pixmap is drawn at the label's own 137 pixels, so setScaledContents has nothing to
    // stretch.
    Image1->setFixedSize(137, 137);
    Image1->setScaledContents(true);
    Image1->setPixmap(productPicture(137));

    Bevel1 = platform::named<QFrame>(this, "Bevel1");
    Bevel1->setFrameShape(QFrame::Box);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Label1 = platform::named<QLabel>(Bevel1, "Label1", QStringLiteral("澄枫会员管理系统"));
    Label2 = platform::named<QLabel>(Bevel1, "Label2", QStringLiteral("版本：8.0"));
    auto font = [](QLabel *l, const QString &family, int px) {
        QFont f(family);
        f.setBold(true);
        f.setPixelSize(px);
        l->setFont(f);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, Qt::blue);
        l->setPalette(p);
        l->setAlignment(Qt::AlignCenter);
    };
    font(Label1, QStringLiteral("楷体_GB2312"), 21);
    font(Label2, QFont().family(), 19);
    auto *text = new QVBoxLayout(Bevel1);
    text->addStretch();
    text->addWidget(Label1);
    text->addWidget(Label2);
    text->addStretch();

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(Image1);
    layout->addWidget(Bevel1, 1);
    // The height of 141 is the 137-pixel picture plus the 2-pixel margins above and below.
    setFixedSize(382, 141);
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());

    // Clicks on the picture and the frame count as clicks on the window.
    for (QWidget *w : {static_cast<QWidget *>(Image1), static_cast<QWidget *>(Bevel1),
                       static_cast<QWidget *>(Label1), static_cast<QWidget *>(Label2)})
        w->installEventFilter(this);
}

void Tguanyu::FormClick() { close(); }
void Tguanyu::Label1Click() { close(); }
void Tguanyu::Label2Click() { close(); }

void Tguanyu::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        FormClick();
}

bool Tguanyu::eventFilter(QObject *watched, QEvent *event)
{
    // Left presses on the labels go to their own handlers, and presses on the picture or frame go
    // to FormClick. Returning true keeps the press from reaching the child, and every other event
    // goes on to QDialog.
    if (event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == Label1)
            Label1Click();
        else if (watched == Label2)
            Label2Click();
        else
            FormClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
