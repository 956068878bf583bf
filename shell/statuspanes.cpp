#include "shell/statuspanes.h"

#include <QEvent>
#include <QPainter>
#include <QWindow>

TMarqueeStatus::TMarqueeStatus(QWidget *parent) : QWidget(parent)
{
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(14);
    setFont(f);
    m_timer.setInterval(kStepMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { step(); });
}

void TMarqueeStatus::setCaption(const QString &text)
{
    // The ini line is free text; a huge one would be measured and laid out
    // at every step for the whole run.
    m_text = text.left(kMaxCaption);
    m_textWidth = fontMetrics().horizontalAdvance(m_text);
    m_offset = width();
    startOrStop();
    update();
}

QSize TMarqueeStatus::sizeHint() const { return {408, 20}; }

bool TMarqueeStatus::canBeSeen() const
{
    if (m_text.isEmpty() || !isVisible())
        return false;
    const QWidget *top = window();
    if (top->isMinimized())
        return false;
    const QWindow *handle = top->windowHandle();
    return handle && handle->isExposed();
}

void TMarqueeStatus::startOrStop()
{
    if (canBeSeen()) {
        if (!m_timer.isActive())
            m_timer.start();
    } else {
        m_timer.stop();
    }
}

void TMarqueeStatus::step()
{
    if (!canBeSeen()) {
        m_timer.stop();
        return;
    }
    m_offset -= kStepPixels;
    if (m_offset < -m_textWidth)
        m_offset = width();
    update();
}

void TMarqueeStatus::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The main window's state and its window system window tell when the
    // pane goes out of sight and comes back.
    QWidget *top = window();
    if (m_watched != top->windowHandle()) {
        if (m_watched)
            m_watched->removeEventFilter(this);
        top->removeEventFilter(this);
        top->installEventFilter(this);
        m_watched = top->windowHandle();
        if (m_watched)
            m_watched->installEventFilter(this);
    }
    startOrStop();
}

void TMarqueeStatus::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

bool TMarqueeStatus::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Expose:
    case QEvent::WindowStateChange:
    case QEvent::Show:
    case QEvent::Hide:
        // After the event has reached the window: exposure is known then.
        QMetaObject::invokeMethod(this, [this] { startOrStop(); }, Qt::QueuedConnection);
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TMarqueeStatus::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(Qt::red);
    p.drawText(QRect(m_offset, 0, m_textWidth + 4, height()),
               Qt::AlignVCenter | Qt::AlignLeft, m_text);
}
