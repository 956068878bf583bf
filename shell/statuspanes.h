#pragma once
#include <QTimer>
#include <QWidget>

// A status-bar pane whose text scrolls from right to left.
class TMarqueeStatus : public QWidget {
    Q_OBJECT
public:
    explicit TMarqueeStatus(QWidget *parent = nullptr);
    // Longer texts are cut to this many characters.
    static constexpr int kMaxCaption = 500;
    void setCaption(const QString &text);
    QString caption() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    int m_offset = 0;
    int m_textWidth = 0;
    QTimer m_timer;
};
