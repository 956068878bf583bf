#pragma once
#include <QTimer>
#include <QWidget>

// A status-bar pane whose text scrolls from right to left, at 50 pixels a
// second (a pixel every 20 ms) in steps the eye still sees as smooth motion,
// and only while the pane can be seen: a minimised or hidden main window
// costs nothing.
class TMarqueeStatus : public QWidget {
    Q_OBJECT
public:
    explicit TMarqueeStatus(QWidget *parent = nullptr);
    // Longer texts are cut to this many characters.
    static constexpr int kMaxCaption = 500;
    // One step of the scroll.
    static constexpr int kStepMs = 40;
    static constexpr int kStepPixels = 2;
    void setCaption(const QString &text);
    QString caption() const { return m_text; }
    QSize sizeHint() const override;
    // Whether the text is moving now.
    bool isScrolling() const { return m_timer.isActive(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool canBeSeen() const;
    void startOrStop();
    void step();

    QString m_text;
    int m_offset = 0;
    int m_textWidth = 0;
    QTimer m_timer;
    QObject *m_watched = nullptr;
};
