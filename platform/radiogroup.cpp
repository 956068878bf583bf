/*
 * Builds a captioned box of radio buttons whose button-group ids equal their positions in the item
 * list. The group's checked id is therefore the selected index, and -1 means none. Buttons are
 * also kept in a list for lookup by index, and clicks are forwarded as the clicked signal with
 * that id.
 */
#include "platform/radiogroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QBoxLayout>

namespace platform {

RadioGroup::RadioGroup(const QString &caption, const QStringList &items, QWidget *parent,
                       Qt::Orientation orientation)
    : QGroupBox(caption, parent), m_group(new QButtonGroup(this))
{
    auto *layout = new QBoxLayout(orientation == Qt::Vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight,
                                  this);
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items[i], this);
        b->setObjectName(QStringLiteral("item%1").arg(i));
        m_group->addButton(b, i);
        m_buttons.append(b);
        layout->addWidget(b);
    }
    connect(m_group, &QButtonGroup::idClicked, this, &RadioGroup::clicked);
}

int RadioGroup::itemIndex() const { return m_group->checkedId(); }

void RadioGroup::setItemIndex(int index)
{
    // QList::value gives null for an index out of range, so -1 or any index that is too large
    // clears the selection instead.
    if (QRadioButton *b = m_buttons.value(index)) {
        b->setChecked(true);
    } else if (QAbstractButton *checked = m_group->checkedButton()) {
        // An exclusive group will not uncheck its checked button, so exclusivity is lifted only
        // while it is cleared.
        m_group->setExclusive(false);
        checked->setChecked(false);
        m_group->setExclusive(true);
    }
}

QRadioButton *RadioGroup::focusButton() const
{
    if (auto *b = qobject_cast<QRadioButton *>(m_group->checkedButton()))
        return b;
    return m_buttons.value(0);
}

} // namespace platform
