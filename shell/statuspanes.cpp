#include "shell/statuspanes.h"

#include <QPainter>

TMarqueeStatus::TMarqueeStatus(QWidget *parent) : QWidget(parent)
{
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(14);
    setFont(f);
    m_timer.setInterval(20);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (--m_offset < -m_textWidth)
            m_offset = width();
        update();
    });
}

void TMarqueeStatus::setCaption(const QString &text)
{
    // The ini line is free text; a huge one would be measured and laid out
    // fifty times a second for the whole run.
    m_text = text.left(kMaxCaption);
    m_textWidth = fontMetrics().horizontalAdvance(m_text);
    m_offset = width();
    if (m_text.isEmpty())
        m_timer.stop();
    else
        m_timer.start();
    update();
}

QSize TMarqueeStatus::sizeHint() const { return {408, 20}; }

void TMarqueeStatus::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(Qt::red);
    p.drawText(QRect(m_offset, 0, m_textWidth + 4, height()),
               Qt::AlignVCenter | Qt::AlignLeft, m_text);
}
