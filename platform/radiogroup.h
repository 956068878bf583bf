#pragma once
#include <QGroupBox>
#include <QList>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

namespace platform {

// A captioned group of exclusive choices (RzRadioGroup1): itemIndex() is the
// choice selected, -1 for none.
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString &caption, const QStringList &items, QWidget *parent = nullptr,
               Qt::Orientation orientation = Qt::Vertical);

    int itemIndex() const;
    // Selecting by code does not count as a click.
    void setItemIndex(int index);
    int count() const { return int(m_buttons.size()); }
    QRadioButton *button(int index) const { return m_buttons.value(index); }
    // The selected choice's button (the first when none), for the focus.
    QRadioButton *focusButton() const;

signals:
    // The operator clicked a choice (OnClick).
    void clicked(int index);

private:
    QButtonGroup *m_group;
    QList<QRadioButton *> m_buttons;
};

} // namespace platform
