#pragma once
#include <QDateEdit>

namespace platform {

// A date box that takes a whole typed date. Qt's own drops the first digit
// typed over a selection of several sections (Ctrl+A, then "2023-05-06" kept
// the old year), and a separator typed after a section that filled up and
// moved on skips the next section ("2023-05-06" gave 2023-01-05). A window's
// shortcut (F2 saves) pressed in the box takes the date as typed: a day of
// "3" still waits for a second digit until the box is left.
class DateEdit : public QDateEdit {
public:
    using QDateEdit::QDateEdit;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    // The last typed digit filled its section and the cursor moved on.
    bool m_movedOn = false;
};

} // namespace platform
